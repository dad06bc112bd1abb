// sup-headless import [--settings FILE] [--report FILE] FOLDER [FILE ...]
//
// An unattended import: the folder list is pointed at FOLDER, the named files of the file list
// are selected (every entry when none is named) and the Import button is pressed, as a buyer
// would. Each line of the error list is printed on standard output; every message box (its kind
// and text) goes to standard error as the screen shows it.
//
// With --report FILE the run's result (every file's outcome, the counts) is written to FILE as
// JSON; the counts are the last line on standard error.
//
// Exit code: 0 when the run ended with its success message, 1 when it ended with error lines,
// 2 when an error broke it off (the error's message box is printed) or the run could not start.

#include <QApplication>
#include <QListWidget>
#include <QToolButton>
#include <cstdio>
#include <optional>

#include "platform/text/UserTexts.h"
#include "platform/ui/Application.h"
#include "platform/ui/DirectoryListBox.h"
#include "platform/ui/FileListBox.h"
#include "platform/ui/MessageSink.h"
#include "tools/headless/HeadlessSession.h"
#include "tools/headless/RunReport.h"

namespace headless {
namespace {

constexpr int kImported = 0;
constexpr int kErrorLines = 1;

int importCommand(HeadlessSession& session, const QStringList& options, const QString&) {
  QStringList rest = options;
  bool reportMissing = false;
  const QString reportPath = takeReportOption(rest, reportMissing);
  if (reportMissing) return usageError("import", sup::userText("headless.reportPedeArquivo"));
  QString unknown;
  const QStringList arguments = operands(rest, unknown);
  if (!unknown.isEmpty()) return unknownOption("import", unknown);
  if (arguments.isEmpty()) return usageError("import");
  // The report's file is begun before anything is imported: a path that cannot be written
  // refuses the run, and no file is imported and renamed without its report.
  std::optional<ReportFile> report;
  if (!reportPath.isEmpty()) {
    QString refusal;
    report = ReportFile::begin(reportPath, refusal);
    if (!report) {
      printLine(stderr, QStringLiteral("error: ") + sup::userText("headless.relatorioNaoPodeSerGravado", {refusal}));
      return kBrokenOff;
    }
  }
  TfrmImpPedCol* screen = session.importScreen();
  if (!screen) {
    printLine(stderr, QStringLiteral("error: ") + sup::userText("headless.telaSemControlesDaImportacao"));
    return kBrokenOff;
  }
  sup::TDirectoryListBox* folders = screen->drlDiretorio;
  sup::TFileListBox* files = screen->flbArquivo;
  QListWidget* errors = screen->lstErro;
  QToolButton* importButton = screen->sbtConfirma;

  const QString folder = arguments.first();
  if (!folders->setDirectory(folder)) {
    printLine(stderr, QStringLiteral("error: ") + sup::userText("headless.diretorioNaoEncontrado", {folder}));
    return kBrokenOff;
  }
  files->Update();

  const QStringList named = arguments.mid(1);
  for (const QString& name : named) {
    bool listed = false;
    for (int i = 0; i < files->Count(); ++i) listed = listed || files->Items(i) == name;
    if (!listed) {
      printLine(stderr,
                QStringLiteral("error: ") + sup::userText("headless.arquivoForaDaLista", {name, folders->Directory()}));
      return kBrokenOff;
    }
  }
  for (int i = 0; i < files->Count(); ++i) files->setSelected(i, named.isEmpty() || named.contains(files->Items(i)));

  bool brokenOff = false;
  const QMetaObject::Connection listening = QObject::connect(sup::Application(), &sup::TApplication::exceptionHandled,
                                                             [&](const QString&, bool) { brokenOff = true; });
  const qsizetype shownBefore = sup::messageSink().shown().size();
  importButton->click();
  QApplication::processEvents();
  QObject::disconnect(listening);

  for (int i = 0; i < errors->count(); ++i) printLine(stdout, errors->item(i)->text());
  if (!reportRun(session, report ? &*report : nullptr)) return kBrokenOff;

  if (brokenOff) return kBrokenOff;
  if (errors->count() > 0) return kErrorLines;
  const QList<sup::ShownMessage>& shown = sup::messageSink().shown();
  for (qsizetype i = shownBefore; i < shown.size(); ++i) {
    if (shown[i].type == sup::TMsgDlgType::mtInformation) return kImported;
  }
  return kBrokenOff;
}

const CommandRegistration importRegistration("import", "[--settings FILE] [--report FILE] FOLDER [FILE ...]",
                                             "headless.ajudaImport", importCommand);

}  // namespace
}  // namespace headless
