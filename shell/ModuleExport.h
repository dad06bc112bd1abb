#pragma once
// The module is built with hidden symbols; only what is marked here is exported.
#define SUP03300_EXPORT __attribute__((visibility("default")))
