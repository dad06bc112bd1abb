// bench_read FILE: every cell of Sheet1 read through our reader alone (.xlsx, .xls or .ods
// by the file's content, as the import chooses it), as a program of its own that links nothing but the readers, so that
// its whole-process time and memory are the reader's. Prints the seconds of the reading
// itself (after the program has started) first, then what it read.

#include <chrono>
#include <cstdio>

#include "platform/workbook/WorkbookFormats.h"

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  const auto start = std::chrono::steady_clock::now();
  try {
    auto book = workbook::openWorkbookFile(argv[1], workbook::ReaderKind::Xlsx);
    auto sheet = book->openSheet("Sheet1");
    workbook::Row row;
    std::size_t rows = 0, cells = 0, bytes = 0;
    double sum = 0;
    while (sheet->next(row)) {
      ++rows;
      for (const workbook::Cell& c : row.cells) {
        ++cells;
        bytes += c.text.size();
        sum += c.number;
      }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.6f s: %zu rows, %zu cells, %zu text bytes, %.2f\n", seconds, rows, cells, bytes, sum);
    return rows > 0 ? 0 : 1;
  } catch (const workbook::Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
