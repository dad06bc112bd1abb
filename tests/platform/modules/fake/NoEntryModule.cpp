// A module that loads but exports another name than its description's entry point.
extern "C" __attribute__((visibility("default"))) void OutraEntrada() {}
