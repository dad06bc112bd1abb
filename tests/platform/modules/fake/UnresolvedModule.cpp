// A module that needs a variable no library gives: loading it fails.
extern "C" int supFakeMissingVariable;
extern "C" __attribute__((visibility("default"))) void IniProc() { ++supFakeMissingVariable; }
