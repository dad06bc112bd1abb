// The submission of one quotation file to the import service, and what its answer makes of
// the file: error lines in the error list, or a new name.
#include "import/ErrorLines.h"
#include "import/FileRename.h"
#include "import/ImportRun.h"
#include "platform/data/ADOIBQuery.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/helpers/StringList.h"
#include "platform/helpers/TextHelpers.h"
#include "platform/net/CheckResultServ.h"
#include "platform/net/NetConnection.h"
#include "platform/settings/ClientSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/BusyIndicator.h"
#include "rules/QuotationNames.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>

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

}  // namespace

void submitQuotationFile(ImportScreenView& view, ImportService& service, const QString& path,
                         const QString& workbookPath, QString& spreadsheetFlag) {
  view.importingCaption.show();
  view.fileName.show();
  view.progress.setValue(0);
  view.repaint();

  sup::TADOIBQuery& centralBranch = service.centralBranch;
  centralBranch.Close();
  centralBranch.ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(sup::FiliProc());
  centralBranch.Open();

  service.fileLines.Clear();
  service.fileLines.LoadFromFile(path);

  // The quotation file generated from a workbook: its lines are read, the workbook stays.
  if (isWorkbookName(view.fileName.text()) && QFile::exists(path)) QFile::remove(path);

  {
    BusyWhileServiceRuns busy;
    const sup::TRemoteValue reply = service.connection.AppServer().Call(
        QStringLiteral("ImportarPedCol"),
        {sup::ByVal(centralBranch.FieldByName(QStringLiteral("CDFILIAL")).AsString()),
         sup::ByVal(service.fileLines.Text()), sup::ByRef(spreadsheetFlag)});
    service.errorRows.setData(sup::CheckResultServ(reply, true, 4));
  }

  if (service.errorRows.IsEmpty()) {
    // Imported: the new name takes the file out of the file list. A file of that name that
    // is there already is kept, and the file keeps its own name.
    if (sup::EmptyString(workbookPath)) {
      renameKeepingExisting(path, importedQuotationPath(path));
    } else {
      renameKeepingExisting(workbookPath, importedWorkbookPath(workbookPath));
    }
    return;
  }
  view.errorList.addItems(errorReportLines(service.errorRows, view.catalogue, path));
}

}  // namespace sup03300
