#!/usr/bin/env bash
# scripts/install-deps on a machine where packages are missing and the user is
# neither root nor has sudo: one line on standard error that says so, exit 1,
# and apt-get never started. dpkg, id and apt-get are stand-ins on the PATH.
set -euo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/install-deps"
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
printf '#!/bin/sh\nexit 1\n' >"$fake/dpkg"                   # nothing is installed
printf '#!/bin/sh\necho 1000\n' >"$fake/id"                  # not root
printf '#!/bin/sh\ntouch "%s/apt-ran"\n' "$fake" >"$fake/apt-get"
chmod +x "$fake"/*
for tool in bash env; do ln -s "$(command -v "$tool")" "$fake/$tool"; done

status=0
PATH="$fake" "$fake/bash" "$script" --test >"$fake/out" 2>"$fake/err" || status=$?
[ "$status" -eq 1 ] || { echo "exit code $status, not 1"; exit 1; }
[ ! -s "$fake/out" ] || { echo "standard output: $(cat "$fake/out")"; exit 1; }
[ "$(wc -l <"$fake/err")" -eq 1 ] || { echo "not one line: $(cat "$fake/err")"; exit 1; }
grep -q "neither root nor sudo" "$fake/err" || { echo "unclear: $(cat "$fake/err")"; exit 1; }
grep -q "tmux" "$fake/err" || { echo "the test-only packages are not named"; exit 1; }
[ ! -e "$fake/apt-ran" ] || { echo "apt-get ran"; exit 1; }

# Without --test only the build's packages are wanted.
PATH="$fake" "$fake/bash" "$script" 2>"$fake/err" || true
if grep -q "tmux" "$fake/err"; then echo "a build asks for test-only packages"; exit 1; fi
echo "install_deps_test: one line, exit 1, nothing installed"
