// Thin wiring for `taviked`: the real platform in, the exit code out.
int main() { return 0; }
