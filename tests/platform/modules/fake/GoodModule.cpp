// A module with its entry point: each call counts.
extern "C" {
__attribute__((visibility("default"))) int fakeEntryCalls = 0;
__attribute__((visibility("default"))) void IniProc() { ++fakeEntryCalls; }
}
