// The submission of one quotation file to the import service, and what its answer makes of
// the file: error lines in the error list, or a new name.
#include "import/ErrorLines.h"
#include "import/FileRename.h"
#include "import/QuotationNames.h"
#include "import/result/RunRecorder.h"
#include "platform/core/Exceptions.h"
#include "platform/data/TADOIBQuery.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/FileTexts.h"
#include "platform/files/NativeNames.h"
#include "platform/helpers/TextHelpers.h"
#include "platform/net/CheckResultServ.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/FileErrorText.h"
#include "platform/text/TextCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/BusyIndicator.h"
#include "shell/Cli_sup03300.h"

#include <QFileInfo>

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

}  // namespace

void TfrmImpPedCol::EnviaArq_Cot(const QString& path, const QString& workbookPath, QString& spreadsheetFlag) {
  lblImp->show();
  lblArquivo->show();
  // The bar shows the files done so far in the run.
  prgStatus->setValue(run_ ? run_->progressPercent() : 0);
  repaint();

  qryCentralCmp->Close();
  qryCentralCmp->ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(sup::FiliProc());
  qryCentralCmp->Open();

  // The file as the buyer reads it, in the lines of this file: for a generated quotation, the
  // workbook it came from.
  const QString shownPath = submittedFileName(path, workbookPath);
  stlColeta->Clear();
  // Only a regular file, and no more of it than the application server accepts: a pipe, a
  // device or an oversized file is this file's error line, and the run goes on.
  const sup::files::BoundedRead read = sup::files::readRegularFile(path, sup::clientSettings().maxRequestBytes);
  if (read.refused()) {
    generatedFiles.remove(path);
    const QString line = sup03300::errorLine(*msgPadrao, shownPath, sup::filetexts::notSent(read.refusal));
    lstErro->addItem(line);
    if (run_) run_->refusedByConversion({line});
    return;
  }
  stlColeta->SetText(sup::fromCp1252(read.bytes));
  if (run_) run_->quotationSent(read.bytes);

  // The quotation file generated from a workbook: its lines are read, the workbook stays.
  // Only a file that this run generated is deleted.
  generatedFiles.remove(path);

  try {
    BusyWhileServiceRuns busy;
    const sup::TRemoteValue reply = netImportPedCol->AppServer().Call(
        QStringLiteral("ImportarPedCol"),
        {sup::ByVal(qryCentralCmp->FieldByName(QStringLiteral("CDFILIAL")).AsString()),
         sup::ByVal(stlColeta->Text()), sup::ByRef(spreadsheetFlag)});
    cdsErro->setData(sup::CheckResultServ(reply, true, 4));
  } catch (const sup::ERequestTooLarge& refused) {
    // The server's size limit refused this file alone; the next file may pass.
    const std::uint64_t limit = refused.limit() > 0 ? refused.limit() : sup::clientSettings().maxRequestBytes;
    const QString line = sup03300::errorLine(*msgPadrao, shownPath, sup::filetexts::refusedBySize(limit));
    lstErro->addItem(line);
    if (run_) run_->refusedByService(0, {line});
    return;
  } catch (const sup::EAbort&) {
    throw;
  } catch (const sup::Exception& error) {
    // The message box names the file the buyer chose.
    if (sup::EmptyString(workbookPath)) throw;
    throw sup::Exception(QStringLiteral("%1: %2").arg(shownPath, error.message()));
  }

  if (cdsErro->IsEmpty()) {
    // Imported: the new name takes the file out of the file list. A file of that name that
    // is there already is kept, and the file keeps its own name; the buyer is told.
    const QString& imported = sup::EmptyString(workbookPath) ? path : workbookPath;
    const QString newName = sup::EmptyString(workbookPath) ? sup03300::importedQuotationPath(path)
                                                           : sup03300::importedWorkbookPath(workbookPath);
    int error = 0;
    if (!sup03300::renameKeepingExisting(imported, newName, &error)) {
      const QString shownNewName = sup::files::readableName(newName);
      const QString reason = sup::systemErrorReason(sup::FileAction::Write, shownNewName, error);
      const QString line = sup03300::errorLine(*msgPadrao, sup::files::readableName(imported),
                                               sup::filetexts::importedNotRenamed(shownNewName, reason));
      lstErro->addItem(line);
      if (run_) run_->importedNotRenamed(reason, {line});
      return;
    }
    if (run_) run_->imported(QFileInfo(sup::files::readableName(newName)).fileName());
    return;
  }
  const QStringList lines = sup03300::errorReportLines(*cdsErro, *msgPadrao, shownPath);
  lstErro->addItems(lines);
  if (run_) run_->refusedByService(cdsErro->RecordCount(), lines);
}
