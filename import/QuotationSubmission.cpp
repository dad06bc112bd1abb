// The submission of one quotation file to the import service, and what its answer makes of
// the file: error lines in the error list, or a new name.
#include "import/ErrorLines.h"
#include "import/FileRename.h"
#include "import/QuotationNames.h"
#include "platform/data/TADOIBQuery.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/helpers/TextHelpers.h"
#include "platform/net/CheckResultServ.h"
#include "platform/settings/ClientSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/BusyIndicator.h"
#include "shell/Cli_sup03300.h"

#include <QFile>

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

}  // namespace

void TfrmImpPedCol::EnviaArq_Cot(const QString& path, const QString& workbookPath, QString& spreadsheetFlag) {
  lblImp->show();
  lblArquivo->show();
  prgStatus->setValue(0);
  repaint();

  qryCentralCmp->Close();
  qryCentralCmp->ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(sup::FiliProc());
  qryCentralCmp->Open();

  stlColeta->Clear();
  stlColeta->LoadFromFile(path);

  // The quotation file generated from a workbook: its lines are read, the workbook stays.
  if (sup03300::isWorkbookName(lblArquivo->text()) && QFile::exists(path)) QFile::remove(path);

  {
    BusyWhileServiceRuns busy;
    const sup::TRemoteValue reply = netImportPedCol->AppServer().Call(
        QStringLiteral("ImportarPedCol"),
        {sup::ByVal(qryCentralCmp->FieldByName(QStringLiteral("CDFILIAL")).AsString()),
         sup::ByVal(stlColeta->Text()), sup::ByRef(spreadsheetFlag)});
    cdsErro->setData(sup::CheckResultServ(reply, true, 4));
  }

  if (cdsErro->IsEmpty()) {
    // Imported: the new name takes the file out of the file list. A file of that name that
    // is there already is kept, and the file keeps its own name.
    if (sup::EmptyString(workbookPath)) {
      sup03300::renameKeepingExisting(path, sup03300::importedQuotationPath(path));
    } else {
      sup03300::renameKeepingExisting(workbookPath, sup03300::importedWorkbookPath(workbookPath));
    }
    return;
  }
  lstErro->addItems(sup03300::errorReportLines(*cdsErro, *msgPadrao, path));
}
