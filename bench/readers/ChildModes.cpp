#include "bench/readers/ChildModes.h"

#include <sqlite3.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "platform/data/DBGeral.h"
#include "platform/modules/ModuleLoader.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/RegionalSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/RotiGeral.h"
#include "platform/workbook/WorkbookFormats.h"
#include "platform/workbook/WorkbookQuery.h"

namespace bench {
namespace {

std::unique_ptr<workbook::Workbook> openWorkbook(const char* file) {
  return workbook::openWorkbookFile(file, workbook::ReaderKind::Xlsx);
}

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int queryMode(const char* file) {
  sup::setFormatSettings(sup::FormatSettings::ptBR());
  sup::TWorkbookQuery query;
  query.ConnectionString = QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=") + QString::fromUtf8(file);
  query.Open();
  const QStringList columns = query.FieldNames();
  std::size_t rows = 0, chars = 0;
  for (query.First(); !query.Eof(); query.Next()) {
    ++rows;
    for (const QString& column : columns)
      chars += static_cast<std::size_t>(query.FieldByName(column).AsString().size());
  }
  std::printf("%zu rows, %zu characters\n", rows, chars);
  return rows > 0 ? 0 : 1;
}

int baselineMode(const char* file, const char* database) {
  const auto start = std::chrono::steady_clock::now();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
  sqlite3_stmt* product = nullptr;
  sqlite3_stmt* brand = nullptr;
  sqlite3_prepare_v2(db, "SELECT CDARVPROD FROM PRODUTO WHERE CDARVPROD = ?", -1, &product, nullptr);
  sqlite3_prepare_v2(db, "SELECT CDMARCA, NMMARCA FROM MARCA WHERE CDMARCA = ?", -1, &brand, nullptr);

  auto book = openWorkbook(file);
  auto sheet = book->openSheet("Sheet1");
  workbook::Row row;
  sheet->next(row);  // the names
  std::size_t found = 0, lookups = 0;
  while (sheet->next(row)) {
    if (row.cells.size() < 12) continue;
    const std::string_view key = row.cells[7].text.substr(1);
    const std::string brandCode = "000" + std::string(row.cells[9].text);
    sqlite3_bind_text(product, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    found += sqlite3_step(product) == SQLITE_ROW;
    sqlite3_reset(product);
    sqlite3_bind_text(brand, 1, brandCode.c_str(), -1, SQLITE_TRANSIENT);
    found += sqlite3_step(brand) == SQLITE_ROW;
    sqlite3_reset(brand);
    lookups += 2;
  }
  sqlite3_finalize(product);
  sqlite3_finalize(brand);
  sqlite3_close(db);
  std::printf("%.6f\n", since(start));
  std::fprintf(stderr, "%zu look-ups, %zu found\n", lookups, found);
  return found == lookups ? 0 : 1;
}

int convertCallMode(int argc, char** argv, const char* file, const char* database) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  sup::setMessageSink(std::make_unique<sup::HeadlessMessageSink>(true));
  sup::TApplication application;
  QMainWindow window;
  auto* area = new QMdiArea(&window);
  window.setCentralWidget(area);
  window.show();
  application.setMainForm(&window, area);

  sup::ClientSettings settings;
  settings.serverPort = 1;  // no application server
  settings.database.path = QString::fromUtf8(database);
  sup::setClientSettings(settings);
  sup::setFormatSettings(sup::FormatSettings::ptBR());
  sup::TdtmDBGeral data;
  data.open(settings.database);
  sup::dtmDBGeral = &data;

  sup::LoadedModule module;
  for (const sup::ModuleDescription& d : sup::findModules(QStringLiteral(SUP_BINARY_DIR "/modules"))) {
    if (d.code == QLatin1String("SUP03300")) module = sup::loadModule(d);
  }
  if (!module.entry) return 2;
  module.entry();
  auto* screen = *reinterpret_cast<sup::TfrmRotiGeral**>(module.library->resolve("frmImpPedCol"));

  const QString workbookPath = QString::fromUtf8(file);
  QString result;
  const auto start = std::chrono::steady_clock::now();
  QMetaObject::invokeMethod(screen, "GeraArq_Cot", Qt::DirectConnection, Q_RETURN_ARG(QString, result),
                            Q_ARG(QString, workbookPath));
  const double seconds = since(start);
  std::printf("%.6f\n", seconds);
  const bool failed = result.startsWith(workbookPath);
  if (failed) std::fprintf(stderr, "%s\n", result.toUtf8().constData());
  screen->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  sup::dtmDBGeral = nullptr;
  return failed ? 1 : 0;
}

}  // namespace bench
