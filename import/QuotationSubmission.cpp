// The submission of one quotation file to the import service, and what its answer makes of
// the file: error lines in the error list, or a new name.
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>

#include "import/ErrorLines.h"
#include "import/FileRename.h"
#include "import/ImportRun.h"
#include "import/result/RunRecorder.h"
#include "platform/core/Exceptions.h"
#include "platform/data/ADOIBQuery.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/FileTexts.h"
#include "platform/files/NativeNames.h"
#include "platform/helpers/StringList.h"
#include "platform/helpers/TextHelpers.h"
#include "platform/net/CheckResultServ.h"
#include "platform/net/NetConnection.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/FileErrorText.h"
#include "platform/text/TextCodec.h"
#include "platform/text/UserTexts.h"
#include "platform/ui/Application.h"
#include "platform/ui/BusyIndicator.h"
#include "rules/GeneratedFiles.h"
#include "rules/QuotationNames.h"

namespace sup03300 {
namespace {

/// The busy indicator for the length of the service's work; closed also when the call or its
/// reply fails, so that a failed import leaves no indicator turning over the main window.
class BusyWhileServiceRuns {
 public:
  BusyWhileServiceRuns() {
    sup::TApplication* application = sup::Application();
    sup::ActiveShowAvi(application ? application->MainForm() : nullptr, sup::saServiceRunning);
  }
  ~BusyWhileServiceRuns() { sup::DeactiveShowAvi(); }
  BusyWhileServiceRuns(const BusyWhileServiceRuns&) = delete;
  BusyWhileServiceRuns& operator=(const BusyWhileServiceRuns&) = delete;
};

/// How lines and messages name the file submitted: a quotation file by its path, the
/// quotation generated from a workbook by the workbook the buyer chose (the generated file is
/// gone by the time the service answers).
QString submittedFileName(const QString& path, const QString& workbookPath) {
  return sup::EmptyString(workbookPath) ? sup::files::readableName(path)
                                        : sup::files::readableName(workbookPath) + QStringLiteral(" (convertido)");
}

bool isSpreadsheetFlag(const QString& flag) { return flag == u"S" || flag == u"N"; }

/// What the service stored, from the reply's properties (docs/protocol.md); a server that does
/// not say, or says what this client does not know, leaves it Unknown.
StoredQuotation storedQuotationOf(const sup::DataPacket& reply) {
  const auto property = [&](const char* name) {
    const auto at = reply.properties.find(QLatin1String(name));
    return at == reply.properties.end() ? QString() : at->second;
  };
  StoredQuotation stored;
  const QString kind = property("IDIMPORTACAO");
  if (kind == u"N") stored.kind = StoredQuotation::Kind::New;
  if (kind == u"S") stored.kind = StoredQuotation::Kind::Replaced;
  if (kind == u"I") stored.kind = StoredQuotation::Kind::AlreadyStored;
  stored.number = property("NRCOTACAO");
  stored.version = property("NRSUBST");
  if (stored.kind != StoredQuotation::Kind::New)
    stored.earlierImport = QDateTime::fromString(property("DTIMPORTACAO"), Qt::ISODate);
  return stored;
}

/// The file read, as it was read: the quotation file by the descriptor it was read through, a
/// workbook as its conversion read it (or, outside a run, as it is now).
std::optional<sup::files::FileVersion> versionRead(const RunRecorder* run, const QString& workbookPath,
                                                   const sup::files::FileVersion& quotationRead) {
  if (sup::EmptyString(workbookPath)) return quotationRead;
  return run ? run->workbookRead() : sup::files::currentVersion(workbookPath);
}

/// Imported: the new name takes the file out of the file list. Only the very file that was read
/// takes it: a file put in its place or changed since keeps its name, and so does a file whose
/// new name is taken already; the buyer is told.
void renameImported(ImportScreenView& view, const QString& path, const QString& workbookPath,
                    const sup::files::FileVersion& quotationRead) {
  RunRecorder* const run = view.recorder;
  const QString& imported = sup::EmptyString(workbookPath) ? path : workbookPath;
  const QString newName =
      sup::EmptyString(workbookPath) ? importedQuotationPath(path) : importedWorkbookPath(workbookPath);
  const std::optional<sup::files::FileVersion> read = versionRead(run, workbookPath, quotationRead);
  const RenameOfRead renamed = read ? renameTheFileRead(imported, newName, *read) : RenameOfRead{};
  QString reason;
  QString message;
  switch (read ? renamed.outcome : RenameOfRead::Outcome::Changed) {
    case RenameOfRead::Outcome::Renamed:
      if (run) run->imported(QFileInfo(sup::files::readableName(newName)).fileName());
      return;
    case RenameOfRead::Outcome::Failed: {
      const QString shownNewName = sup::files::readableName(newName);
      reason = sup::systemErrorReason(sup::FileAction::Write, shownNewName, renamed.error);
      message = sup::filetexts::importedNotRenamed(shownNewName, reason);
      break;
    }
    case RenameOfRead::Outcome::Replaced:
      reason = sup::userText("importacao.outroArquivo");
      break;
    case RenameOfRead::Outcome::Changed:
      reason = sup::userText(read ? "importacao.conteudoAlterado" : "importacao.planilhaMudouNaConversao");
      break;
    case RenameOfRead::Outcome::Gone:
      reason = sup::userText("importacao.naoExisteMais");
      break;
  }
  if (message.isEmpty()) message = sup::userText("importacao.naoRenomeadoMudou", {reason});
  const QString line = errorLine(view.catalogue, sup::files::readableName(imported), message);
  view.errorList.addItem(line);
  if (run) run->importedNotRenamed(reason, {line});
}

}  // namespace

void submitQuotationFile(ImportScreenView& view, ImportService& service, const QString& path,
                         const QString& workbookPath, QString& spreadsheetFlag) {
  view.importingCaption.show();
  view.fileName.show();
  // The bar shows the files done so far in the run.
  RunRecorder* const run = view.recorder;
  view.progress.setValue(run ? run->progressPercent() : 0);
  view.repaint();

  sup::TADOIBQuery& centralBranch = service.centralBranch;
  centralBranch.Close();
  centralBranch.ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(sup::FiliProc());
  centralBranch.Open();

  // The file as the buyer reads it, in the lines of this file: for a generated quotation, the
  // workbook it came from.
  const QString shownPath = submittedFileName(path, workbookPath);
  service.fileLines.Clear();
  // Only a regular file, and no more of it than the application server accepts: a pipe, a
  // device or an oversized file is this file's error line, and the run goes on.
  const sup::files::BoundedRead read = sup::files::readRegularFile(path, sup::clientSettings().maxRequestBytes);
  if (read.refused()) {
    view.generatedFiles.remove(path);
    const QString line = errorLine(view.catalogue, shownPath, sup::filetexts::notSent(read.refusal));
    view.errorList.addItem(line);
    if (run) run->refusedByConversion({line});
    return;
  }
  service.fileLines.SetText(sup::fromCp1252(read.bytes));
  // The text goes as its lines, each ended by CR LF: the digest is of that text in
  // Windows-1252, as the service stores it, not of the file's own line ends.
  const QString text = service.fileLines.Text();
  if (run) run->quotationSent(sup::toCp1252(text));

  // The quotation file generated from a workbook: its lines are read, the workbook stays.
  // Only a file that this run generated is deleted.
  view.generatedFiles.remove(path);

  StoredQuotation stored;
  try {
    BusyWhileServiceRuns busy;
    // The flag the service writes back is taken only when it is one the run knows.
    QString flagBack = spreadsheetFlag;
    sup::TRemoteValue reply = service.connection.AppServer().Call(
        QStringLiteral("ImportarPedCol"), {sup::ByVal(centralBranch.FieldByName(QStringLiteral("CDFILIAL")).AsString()),
                                           sup::ByVal(text), sup::ByRef(flagBack)});
    // The reply's rows are handed on, not copied: a large reply is held once.
    sup::DataPacket rows = sup::CheckResultServ(std::move(reply), true, 4);
    stored = storedQuotationOf(rows);
    service.errorRows.setData(std::move(rows));
    if (isSpreadsheetFlag(flagBack)) spreadsheetFlag = flagBack;
  } catch (const sup::ERequestTooLarge& refused) {
    // The server's size limit refused this file alone; the next file may pass.
    const std::uint64_t limit = refused.limit() > 0 ? refused.limit() : sup::clientSettings().maxRequestBytes;
    const QString line = errorLine(view.catalogue, shownPath, sup::filetexts::refusedBySize(limit));
    view.errorList.addItem(line);
    if (run) run->refusedByService(0, {line});
    return;
  } catch (const sup::EAbort&) {
    throw;
  } catch (const sup::Exception& error) {
    // The message box names the file the buyer chose.
    if (sup::EmptyString(workbookPath)) throw;
    throw sup::Exception(QStringLiteral("%1: %2").arg(shownPath, error.message()));
  }

  if (service.errorRows.IsEmpty()) {
    if (run) run->stored(stored);
    renameImported(view, path, workbookPath, read.version);
    return;
  }
  const QStringList lines = errorReportLines(service.errorRows, view.catalogue, shownPath);
  view.errorList.addItems(lines);
  if (run) run->refusedByService(service.errorRows.RecordCount(), lines);
}

}  // namespace sup03300
