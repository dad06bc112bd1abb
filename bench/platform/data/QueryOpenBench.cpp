// The cost of a look-up as the spreadsheet conversion makes them: close, set the
// parameter, open, read a field; two per workbook row (product and brand), on the demo
// SQLite database.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "platform/data/ADOIBQuery.h"
#include "platform/data/DBGeral.h"
#include "tools/demo/DemoDatabase.h"

namespace {

// A database in a temporary directory with an open data module. The order of the members matters:
// the module is destroyed before the directory, so the file is removed only after its user is
// gone.
struct DemoDatabase {
  QTemporaryDir dir;
  sup::TdtmDBGeral module;
  DemoDatabase() {
    sup::DatabaseSettings settings;
    settings.driver = QStringLiteral("sqlite");
    settings.path = dir.filePath(QStringLiteral("compras.sqlite"));
    // The file must be created and filled before the module opens it.
    demo::createDemoDatabase(settings.path);
    module.open(settings);
  }
};

// The database and both queries are set up outside the timed loop. The library may call this
// function several times while it settles the iteration count, and each call builds a fresh
// database.
void BM_ProductAndBrandLookups(benchmark::State& state) {
  DemoDatabase db;
  sup::TADOIBQuery product(nullptr, QStringLiteral("qryProduto"));
  product.setDataModule(&db.module);
  product.SQL = QStringList{QStringLiteral("SELECT CDARVPROD FROM PRODUTO WHERE CDARVPROD = :CDARVPROD")};
  sup::TADOIBQuery brand(nullptr, QStringLiteral("qryMarca"));
  brand.setDataModule(&db.module);
  brand.SQL = QStringList{QStringLiteral("SELECT CDMARCA, NMMARCA FROM MARCA WHERE CDMARCA = :MARCA")};
  brand.AddStringField(QStringLiteral("CDMARCA"), 5);
  brand.AddStringField(QStringLiteral("NMMARCA"), 12);

  // Six products and five brands have no common factor, so a pair comes back only after 30 rows.
  const QString products[] = {"1001234", "1001250", "1001268", "1002010", "1003005", "9999999"};
  const QString brands[] = {"00012", "00015", "00020", "00031", "99999"};
  std::size_t row = 0;
  for (auto _ : state) {
    product.Close();
    product.ParamByName(QStringLiteral("CDARVPROD")).setAsString(products[row % 6]);
    product.Open();
    // Keeps the compiler from dropping a read whose result is not used.
    benchmark::DoNotOptimize(product.FieldByName(QStringLiteral("CDARVPROD")).AsString());
    brand.Close();
    brand.ParamByName(QStringLiteral("MARCA")).setAsString(brands[row % 5]);
    brand.Open();
    benchmark::DoNotOptimize(brand.FieldByName(QStringLiteral("NMMARCA")).AsString());
    ++row;
  }
  // One item is one workbook row, hence two look-ups.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetLabel("workbook rows");
}
BENCHMARK(BM_ProductAndBrandLookups);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Takes the library's own options out of argv, so that what remains can be rejected as unknown.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
