// Reading a supplier's .xls of 65,535 rows of 13 columns from disk: open, read every row of
// "Sheet1". The workbook is built here in the layout LibreOffice writes: shared strings
// (accented product names, one per row, a note every 50th row), two dates in a date
// format, a price. read_peak_kb is how far the process's peak memory rose above what it held
// before the runs (Linux: the peak is reset once the file is written).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/workbook/WorkbookReader.h"
#include "tests/platform/workbook/xls/BiffBuilder.h"

using namespace xlstest;

namespace {

std::string supplierWorkbook(std::uint16_t rows) {
  std::vector<std::u16string> strings{
      u"REGIAO",         u"NOME_REGIAO", u"VALIDADE_INI",     u"VALIDADE_FIN", u"COMPRADOR",         u"NOME_COMPRADOR",
      u"FORNECEDOR",     u"PRODUTO",     u"NOME_PROD",        u"MARCA",        u"NOME_MARCA",        u"VRUN",
      u"OBS_FORNECEDOR", u"012",         u"GRANDE SÃO PAULO", u"COMP01",       u"José da Conceição", u"J12345678000199",
      u"União Ltda"};
  std::string cells;
  for (std::uint16_t c = 0; c < 13; ++c) cells += labelSst(0, c, c);
  for (std::uint16_t r = 1; r < rows; ++r) {
    auto add = [&](const std::u16string& s) {
      strings.push_back(s);
      return std::uint32_t(strings.size() - 1);
    };
    auto digits = [](unsigned v) {
      const std::string text = std::to_string(v);
      return std::u16string(text.begin(), text.end());
    };
    cells += labelSst(r, 0, 13) + labelSst(r, 1, 14);
    cells += rk(r, 2, (45352u << 2) | 2, 1) + rk(r, 3, (45382u << 2) | 2, 1);
    cells += labelSst(r, 4, 15) + labelSst(r, 5, 16) + labelSst(r, 6, 17);
    cells += labelSst(r, 7, add(u"X" + digits(1000000u + r)));
    cells += labelSst(r, 8, add(u"Açúcar refinado " + digits(r % 7 + 1) + u" kg – lote nº " + digits(r)));
    cells += labelSst(r, 9, add(digits(10000u + r % 900)));
    cells += labelSst(r, 10, 18);
    cells += number(r, 11, 1 + (r % 1000) * 0.137);
    if (r % 50 == 0) cells += labelSst(r, 12, add(u"Entrega em até " + digits(r % 9) + u" dias úteis — preço à vista"));
  }
  const std::string globals = format8(164, u"DD/MM/YYYY") + xfRecord(0) + xfRecord(164) + sstInRecords(strings);
  return xlsFile(oneSheet(cells, globals));
}

/// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 where there is none.
double statusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1));
  }
  return 0;
}

void resetPeakMemory() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

struct WorkbookFile {
  std::filesystem::path path;
  explicit WorkbookFile(std::uint16_t rows) {
    path = std::filesystem::temp_directory_path() / ("bench-xls-" + std::to_string(::getpid()) + ".xls");
    const std::string bytes = supplierWorkbook(rows);
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  ~WorkbookFile() { std::filesystem::remove(path); }
};

void BM_ReadSupplierWorkbook(benchmark::State& state) {
  const WorkbookFile file(std::uint16_t(state.range(0)));
  resetPeakMemory();
  const double before = statusKb("VmRSS");
  std::size_t cells = 0;
  for (auto _ : state) {
    auto book = workbook::openXlsFile(file.path.string());
    auto sheet = book->openSheet("Sheet1");
    workbook::Row row;
    while (sheet->next(row)) cells += row.cells.size();
    benchmark::DoNotOptimize(cells);
  }
  state.counters["read_peak_kb"] = statusKb("VmHWM") - before;
  state.counters["file_kb"] = double(std::filesystem::file_size(file.path)) / 1024;
  state.SetItemsProcessed(std::int64_t(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(BM_ReadSupplierWorkbook)->Arg(1000)->Arg(65535)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
