/*
 * Runs one of two workloads and returns its outcome as an exit code: reading a workbook through
 * the query component, or calling a module screen's conversion by name. The second first sets up
 * the application, main window, settings and database, then enters the module. It runs no event
 * loop, so the call and the clean-up are driven by hand.
 */
#include "bench/readers/ChildModes.h"

#include <sqlite3.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <chrono>
#include <cstdio>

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
  // A workbook that yields no rows counts as a failure.
  return rows > 0 ? 0 : 1;
}

int convertCallMode(int argc, char** argv, const char* file, const char* database) {
  // Must precede QApplication, which picks its platform plugin while being constructed.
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
  // The global borrows this local, so it is cleared again before the function returns.
  sup::dtmDBGeral = &data;

  sup::LoadedModule module;
  for (const sup::ModuleDescription& d : sup::findModules(QStringLiteral(SUP_BINARY_DIR "/modules"))) {
    if (d.code == QLatin1String("SUP03300")) module = sup::loadModule(d);
  }
  if (!module.entry) return 2;
  module.entry();
  // The symbol is a variable, so resolve gives its address and one dereference gives the screen.
  auto* screen = *reinterpret_cast<sup::TfrmRotiGeral**>(module.library->resolve("frmImpPedCol"));

  const QString workbookPath = QString::fromUtf8(file);
  QString result;
  const auto start = std::chrono::steady_clock::now();
  // A direct connection runs the method in this thread before returning, so the timing covers it
  // whole and result is filled.
  QMetaObject::invokeMethod(screen, "GeraArq_Cot", Qt::DirectConnection, Q_RETURN_ARG(QString, result),
                            Q_ARG(QString, workbookPath));
  const double seconds = since(start);
  std::printf("%.6f\n", seconds);
  // A result beginning with the workbook's path means failure: for "/tmp/a.xls", "/tmp/a.xls: x"
  // exits 1.
  const bool failed = result.startsWith(workbookPath);
  if (failed) std::fprintf(stderr, "%s\n", result.toUtf8().constData());
  screen->close();
  // Without an event loop, pending deferred deletions must be delivered here, while the database
  // object still exists.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  sup::dtmDBGeral = nullptr;
  return failed ? 1 : 0;
}

}  // namespace bench
