// bench_read FILE: every cell of Sheet1 read through our reader alone (.xlsx or .xls by
// the file's content), as a program of its own that links nothing but the readers, so that
// its whole-process time and memory are the reader's.

#include <cstdio>
#include <fstream>

#include "platform/workbook/WorkbookReader.h"

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  std::ifstream in(argv[1], std::ios::binary);
  char head[2] = {};
  in.read(head, 2);
  in.close();
  try {
    auto book = head[0] == 'P' && head[1] == 'K' ? workbook::openXlsxFile(argv[1]) : workbook::openXlsFile(argv[1]);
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
