// The program that compiles the test programs' shared headers (TestHeaders.h); it does
// nothing itself.
int main() { return 0; }
