// bench_read FILE: every cell of Sheet1 read through our reader alone (.xlsx, .xls or .ods
// by the file's content, as the import chooses it), as a program of its own that links nothing but the readers, so that
// its whole-process time and memory are the reader's.

#include <cstdio>

#include "platform/workbook/WorkbookFormats.h"

int main(int argc, char** argv) {
  if (argc != 2) return 64;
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
    std::printf("%zu rows, %zu cells, %zu text bytes, %.2f\n", rows, cells, bytes, sum);
    return rows > 0 ? 0 : 1;
  } catch (const workbook::Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
