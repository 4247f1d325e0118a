// Thin wiring for `tavik`: the real platform in, the exit code out.
int main() { return 0; }
