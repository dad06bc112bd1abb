// Opens the input as a .xls workbook and reads every row of every sheet, the first sheet
// twice (rewind). A workbook::Error is the expected answer to a bad input; anything else
// (a crash, a sanitizer report, another exception, a leak, a hang) is a finding.
//
// An input that begins with the compound file's signature is a .xls file as it stands, so
// that real workbooks are seeds as they are. Any other input begins with a mode byte: when it
// is odd the rest is a workbook stream, wrapped in a sound compound file first so that
// mutations reach the records instead of breaking the container; when it is even the rest is
// the file itself.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/workbook/WorkbookReader.h"
#include "tests/platform/workbook/xls/BiffBuilder.h"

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
  if (size == 0) return 0;
  static constexpr unsigned char kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::string bytes;
  if (size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0) {
    bytes.assign(reinterpret_cast<const char*>(data), size);
  } else {
    bytes.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) != 0) bytes = xlstest::xlsFile(bytes, (data[0] & 2) != 0 ? "Book" : "Workbook");
  }
  volatile std::size_t sink = 0;
  try {
    auto book = workbook::openXlsMemory(std::move(bytes));
    sink = sink + static_cast<std::size_t>(book->date1904());
    bool first = true;
    for (const auto& name : book->sheetNames()) {
      auto sheet = book->openSheet(name);
      workbook::Row row;
      while (sheet->next(row)) sink = sink + touch(row);
      if (first) {
        sheet->rewind();
        while (sheet->next(row)) sink = sink + touch(row);
        first = false;
      }
    }
  } catch (const workbook::Error&) {
  }
  return 0;
}
