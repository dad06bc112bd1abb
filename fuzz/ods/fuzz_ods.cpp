// Opens the input as a .ods workbook and reads every row of every sheet, and the first row
// again after a rewind. A workbook::Error is the expected answer to a bad input; anything
// else (a crash, a sanitizer report, another exception, a leak, a hang) is a finding.
// Mutations mostly keep the zip container whole (fuzz/package/ZipFuzzing.h); the dictionary
// holds the sheet's markup, its repeat counts and value types among them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/package/ZipFuzzing.h"

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
  return fuzzing::mutateZip(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    auto book = workbook::openOdsMemory(std::string(reinterpret_cast<const char*>(data), size));
    fuzzing::readEverything(*book);
  } catch (const workbook::Error&) {
  }
  return 0;
}
