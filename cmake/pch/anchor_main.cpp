// Only gives the precompiled headers of this kind of target something to compile.
int main() { return 0; }
