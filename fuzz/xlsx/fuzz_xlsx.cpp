// Opens the input as a .xlsx workbook and reads every row of every sheet, twice for the
// first row (rewind). A workbook::Error is the expected answer to a bad input; anything
// else (a crash, a sanitizer report, another exception, a leak, a hang) is a finding.

#include "platform/workbook/WorkbookReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Reads every byte of every text, so that a view into freed memory is reported.
std::size_t touch(const workbook::Row& row) {
  std::size_t sum = row.index;
  for (const auto& cell : row.cells) {
    sum += static_cast<std::size_t>(cell.kind);
    for (char c : cell.text) sum += static_cast<unsigned char>(c);
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  volatile std::size_t sink = 0;
  try {
    auto book = workbook::openXlsxMemory(std::string(reinterpret_cast<const char*>(data), size));
    sink = sink + static_cast<std::size_t>(book->date1904());
    for (const auto& name : book->sheetNames()) {
      auto sheet = book->openSheet(name);
      workbook::Row row;
      while (sheet->next(row)) sink = sink + touch(row);
      sheet->rewind();
      if (sheet->next(row)) sink = sink + touch(row);
    }
  } catch (const workbook::Error&) {
  }
  return 0;
}
