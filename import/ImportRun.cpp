// The Import button: one run over the files selected in the file list, in list order.
#include "import/ImportRun.h"

#include "import/ErrorLines.h"
#include "platform/files/NativeNames.h"
#include "platform/ui/FileListBox.h"
#include "platform/ui/Messages.h"
#include "rules/ErrorText.h"
#include "rules/GeneratedFiles.h"
#include "rules/QuotationNames.h"

#include <QLabel>
#include <QListWidget>

namespace sup03300 {
namespace {

constexpr int kRunningHeight = 351;
constexpr int kRunningGroupHeight = 322;
constexpr int kIdleHeight = 310;
constexpr int kIdleGroupHeight = 281;

/// The end step of a run: whether the run ends normally or an exception breaks it off, every
/// quotation file the run generated and did not submit is deleted, the file list reads its
/// folder again (so that files imported and renamed before a break leave it, and the selection
/// is gone), the progress labels are hidden and the screen goes back to its idle size.
class RunEndStep {
 public:
  explicit RunEndStep(ImportScreenView& view) : view_(view) { view_.generatedFiles.forgetAll(); }
  ~RunEndStep() {
    view_.generatedFiles.removeAll();
    // A different mask makes the list read its folder.
    view_.fileList.setMask(QStringLiteral(" "));
    view_.fileList.setMask(QStringLiteral("*.cot;*.xls*"));
    view_.importingCaption.hide();
    view_.fileName.hide();
    view_.resize(kIdleHeight, kIdleGroupHeight);
  }
  RunEndStep(const RunEndStep&) = delete;
  RunEndStep& operator=(const RunEndStep&) = delete;

 private:
  ImportScreenView& view_;
};

}  // namespace

void runImport(ImportScreenView& view, const ImportSteps& steps) {
  RunEndStep endStep(view);
  sup::TFileListBox& files = view.fileList;

  // The spreadsheet flag: "S" when any selected entry is a workbook. Every submission of the
  // run passes this one variable on, by reference.
  QString spreadsheetFlag = QStringLiteral("N");
  if (files.SelCount() > 0) {
    const int count = files.Count();
    for (int i = 0; i < count; ++i) {
      if (files.Selected(i) && isWorkbookName(files.Items(i))) {
        spreadsheetFlag = QStringLiteral("S");
      }
    }
  }
  if (files.SelCount() == 0) sup::MensErro(view.catalogue.Msg(QStringLiteral("N_arq_inf")), true);

  view.errorList.clear();
  view.resize(kRunningHeight, kRunningGroupHeight);

  const int count = files.Count();
  for (int i = 0; i < count; ++i) {
    if (view.closeRequested()) return;
    if (!files.Selected(i)) continue;
    QString workbookPath;
    QString path = joinFolderAndName(files.Directory(), files.Items(i));
    // A name that is not UTF-8 keeps its bytes in the path and is shown as the list shows it.
    view.fileName.setText(sup::files::readableName(files.Items(i)));
    const QString name = view.fileName.text();
    // An entry of neither kind is reported by its path, as a failed conversion by its text.
    bool failed = true;
    if (isWorkbookName(name)) {
      workbookPath = path;
      path = steps.convert(path);
      failed = isErrorText(path, workbookPath);
    } else if (isQuotationFileName(name)) {
      failed = false;
    }
    if (failed) {
      view.errorList.addItems(splitErrorText(sup::files::readableName(path)));
    } else {
      steps.submit(path, workbookPath, spreadsheetFlag);
    }
  }

  if (view.closeRequested()) return;
  if (view.errorList.count() == 0) {
    view.catalogue.ShowMsg(QStringLiteral("Importa"), sup::TMsgDlgType::mtInformation, sup::mbOK, 0);
  }
}

}  // namespace sup03300
