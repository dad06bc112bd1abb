// The submission of one quotation file to the import service, and what its answer makes of
// the file: error lines in the error list, or a new name.
#include "import/ErrorLines.h"
#include "import/FileRename.h"
#include "import/ImportRun.h"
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
#include "platform/ui/Application.h"
#include "platform/ui/BusyIndicator.h"
#include "rules/GeneratedFiles.h"
#include "rules/QuotationNames.h"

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

  // The path as the buyer reads it, in the lines of this file.
  const QString shownPath = sup::files::readableName(path);
  service.fileLines.Clear();
  // Only a regular file, and no more of it than the application server accepts: a pipe, a
  // device or an oversized file is this file's error line, and the run goes on.
  const sup::files::BoundedRead read = sup::files::readRegularFile(path, sup::clientSettings().maxRequestBytes);
  if (read.refused()) {
    view.generatedFiles.remove(path);
    view.errorList.addItem(errorLine(view.catalogue, shownPath, sup::filetexts::notSent(read.refusal)));
    return;
  }
  service.fileLines.SetText(sup::fromCp1252(read.bytes));

  // The quotation file generated from a workbook: its lines are read, the workbook stays.
  // Only a file that this run generated is deleted.
  view.generatedFiles.remove(path);

  try {
    BusyWhileServiceRuns busy;
    const sup::TRemoteValue reply = service.connection.AppServer().Call(
        QStringLiteral("ImportarPedCol"),
        {sup::ByVal(centralBranch.FieldByName(QStringLiteral("CDFILIAL")).AsString()),
         sup::ByVal(service.fileLines.Text()), sup::ByRef(spreadsheetFlag)});
    service.errorRows.setData(sup::CheckResultServ(reply, true, 4));
  } catch (const sup::ERequestTooLarge& refused) {
    // The server's size limit refused this file alone; the next file may pass.
    const std::uint64_t limit = refused.limit() > 0 ? refused.limit() : sup::clientSettings().maxRequestBytes;
    view.errorList.addItem(errorLine(view.catalogue, shownPath, sup::filetexts::refusedBySize(limit)));
    return;
  }

  if (service.errorRows.IsEmpty()) {
    // Imported: the new name takes the file out of the file list. A file of that name that
    // is there already is kept, and the file keeps its own name; the buyer is told.
    const QString& imported = sup::EmptyString(workbookPath) ? path : workbookPath;
    const QString newName =
        sup::EmptyString(workbookPath) ? importedQuotationPath(path) : importedWorkbookPath(workbookPath);
    int error = 0;
    if (!renameKeepingExisting(imported, newName, &error)) {
      const QString shownNewName = sup::files::readableName(newName);
      const QString reason = sup::systemErrorReason(sup::FileAction::Write, shownNewName, error);
      view.errorList.addItem(errorLine(view.catalogue, sup::files::readableName(imported),
                                       sup::filetexts::importedNotRenamed(shownNewName, reason)));
    }
    return;
  }
  view.errorList.addItems(errorReportLines(service.errorRows, view.catalogue, shownPath));
}

}  // namespace sup03300
