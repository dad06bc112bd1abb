// The submission of one quotation file to the import service, and what its answer makes of
// the file: error lines in the error list, or a new name.
#include "import/ErrorLines.h"
#include "import/FileRename.h"
#include "import/QuotationNames.h"
#include "import/result/RunRecorder.h"
#include "platform/core/Exceptions.h"
#include "platform/data/TADOIBQuery.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/helpers/TextHelpers.h"
#include "platform/net/CheckResultServ.h"
#include "platform/settings/ClientSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/BusyIndicator.h"
#include "platform/text/TextCodec.h"
#include "shell/Cli_sup03300.h"

#include <QFile>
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
  return sup::EmptyString(workbookPath) ? path : workbookPath + QStringLiteral(" (convertido)");
}

/// Why a file could not be given its new name.
QString renameFailure(const QString& target) {
  return QFileInfo::exists(target) ? QStringLiteral("já existe o arquivo %1.").arg(QFileInfo(target).fileName())
                                   : QStringLiteral("não foi possível renomeá-lo para %1.").arg(QFileInfo(target).fileName());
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

  stlColeta->Clear();
  stlColeta->LoadFromFile(path);
  if (run_) run_->quotationSent(sup::toCp1252(stlColeta->Text()));

  // The quotation file generated from a workbook: its lines are read, the workbook stays.
  if (sup03300::isWorkbookName(lblArquivo->text()) && QFile::exists(path)) QFile::remove(path);

  try {
    BusyWhileServiceRuns busy;
    const sup::TRemoteValue reply = netImportPedCol->AppServer().Call(
        QStringLiteral("ImportarPedCol"),
        {sup::ByVal(qryCentralCmp->FieldByName(QStringLiteral("CDFILIAL")).AsString()),
         sup::ByVal(stlColeta->Text()), sup::ByRef(spreadsheetFlag)});
    cdsErro->setData(sup::CheckResultServ(reply, true, 4));
  } catch (const sup::EAbort&) {
    throw;
  } catch (const sup::Exception& error) {
    // The message box names the file the buyer chose.
    if (sup::EmptyString(workbookPath)) throw;
    throw sup::Exception(QStringLiteral("%1: %2").arg(submittedFileName(path, workbookPath), error.message()));
  }

  if (cdsErro->IsEmpty()) {
    // Imported: the new name takes the file out of the file list. A file of that name that
    // is there already is kept, and the file keeps its own name.
    const QString from = sup::EmptyString(workbookPath) ? path : workbookPath;
    const QString to = sup::EmptyString(workbookPath) ? sup03300::importedQuotationPath(path)
                                                      : sup03300::importedWorkbookPath(workbookPath);
    const bool renamed = sup03300::renameKeepingExisting(from, to);
    if (run_ && renamed) run_->imported(QFileInfo(to).fileName());
    if (run_ && !renamed) run_->importedNotRenamed(renameFailure(to), {});
    return;
  }
  const QStringList lines = sup03300::errorReportLines(*cdsErro, *msgPadrao, submittedFileName(path, workbookPath));
  lstErro->addItems(lines);
  if (run_) run_->refusedByService(cdsErro->RecordCount(), lines);
}
