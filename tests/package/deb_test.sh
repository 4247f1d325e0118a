#!/usr/bin/env bash
# The Debian package as a user gets it: unpacked into a scratch root (dpkg -x,
# so nothing of this machine changes), its dependencies checked, both programs
# asked for their version, and the demo menus run from there in a real
# terminal (tmux), with the editor's help found in the unpacked tree; then
# installed and removed with dpkg -i and -r in a scratch root of its own.
#
#   tests/package/deb_test.sh path/to/tavik_1.0_amd64.deb
set -euo pipefail
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tavik-deb.XXXXXX")
socket="tavik-deb-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
fail() { echo "deb_test: $*" >&2; exit 1; }

# What it depends on is what the programs link, and this machine has it.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libc6 libstdc++6; do
  [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed"
done
for package in $(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g'); do
  dpkg -s "$package" >/dev/null 2>&1 || fail "dependency $package is not installable here"
done

# Debian's own checks of a package (errors and warnings fail).
if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error,warning "$deb" 2>/dev/null || fail "lintian finds faults in the package"
else
  echo "deb_test: lintian skipped (not installed)"
fi

dpkg -x "$deb" "$scratch/root"
usr="$scratch/root/usr"
for file in bin/tavik bin/taviked share/tavik/E1.HLP share/tavik/E2.HLP share/man/man1/tavik.1.gz \
  share/man/man1/taviked.1.gz share/man/man5/tavik-menu.5.gz share/doc/tavik/copyright share/doc/tavik/changelog.gz \
  share/doc/tavik/examples/MENU.MNU; do
  [ -e "$usr/$file" ] || fail "the package lacks /usr/$file"
done
if command -v man >/dev/null 2>&1; then
  for page in tavik taviked tavik-menu; do
    MANPATH="$usr/share/man" man -w "$page" >/dev/null || fail "man does not find $page"
  done
fi
version=$(dpkg-deb -f "$deb" Version)
[ "$("$usr/bin/tavik" --version)" = "tavik $version" ] || fail "tavik --version"
[ "$("$usr/bin/taviked" --version)" = "taviked $version" ] || fail "taviked --version"

# Waits until the pane shows $1 (up to 30 seconds on a loaded machine).
wait_for() {
  for _ in $(seq 300); do
    tmux -L "$socket" capture-pane -p -t demo 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  tmux -L "$socket" capture-pane -p -t demo 2>/dev/null || true
  fail "the screen never showed: $1"
}

# The demo, copied out of the package's examples as its manual page says.
cp -r "$usr/share/doc/tavik/examples" "$scratch/demo"
tmux -L "$socket" -f /dev/null new-session -d -s demo -x 80 -y 25 \
  "cd '$scratch/demo' && PATH='$usr/bin':\$PATH TAVIK_DELAY_SCALE=0.01 TAVIK_PRINTER= \
   TAVIK_PRINTER_FILE='$scratch/demo/LPT1.TXT' tavik M; echo ended \$?; sleep 60"
wait_for "TAVIK  Main Menu"
tmux -L "$socket" send-keys -t demo M-x
wait_for "ended 0"
tmux -L "$socket" kill-session -t demo

# The unpacked editor finds its help files in the unpacked tree, not in /usr.
tmux -L "$socket" -f /dev/null new-session -d -s demo -x 80 -y 25 \
  "cd '$scratch/demo' && TAVIK_DELAY_SCALE=0.01 '$usr/bin/taviked' NOTES.TXT; sleep 60"
wait_for "F1=help"
tmux -L "$socket" send-keys -t demo F1
wait_for "TAVIKED keys"
tmux -L "$socket" kill-session -t demo

# dpkg -i and -r against a dpkg database of its own in the scratch root: the
# package installs as a package (the machine's libraries stand outside that
# database, hence --force-depends) and leaves nothing behind when removed.
db="$scratch/dpkg"
mkdir -p "$db/var/lib/dpkg/info" "$db/var/lib/dpkg/updates"
touch "$db/var/lib/dpkg/status"
dpkg --root="$db" --force-depends --force-not-root -i "$deb" >/dev/null 2>&1 ||
  fail "dpkg -i into the scratch root"
dpkg --root="$db" -s tavik | grep -q "^Status: install ok installed" || fail "not installed"
[ "$("$db/usr/bin/tavik" --version)" = "tavik $version" ] || fail "installed tavik --version"
dpkg --root="$db" --force-not-root -r tavik >/dev/null 2>&1 || fail "dpkg -r"
[ ! -e "$db/usr/bin/tavik" ] && [ ! -e "$db/usr/share/tavik" ] || fail "dpkg -r left files"
echo "deb_test: $(basename "$deb") unpacked and installed, --version and the demo ran"
