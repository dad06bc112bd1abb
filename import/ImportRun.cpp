// The Import button: one run over the files selected in the file list, in list order.
#include "import/ImportRun.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>

#include "import/ErrorLines.h"
#include "import/result/ResultTexts.h"
#include "import/result/RunRecorder.h"
#include "platform/core/Exceptions.h"
#include "platform/files/NativeNames.h"
#include "platform/settings/ClientSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileListBox.h"
#include "platform/ui/Messages.h"
#include "rules/ErrorText.h"
#include "rules/GeneratedFiles.h"
#include "rules/QuotationNames.h"

namespace sup03300 {
namespace {

constexpr int kRunningHeight = 351;
constexpr int kRunningGroupHeight = 322;
constexpr int kIdleHeight = 310;
constexpr int kIdleGroupHeight = 281;

/// The end step of a run: whether the run ends normally or an exception breaks it off, every
/// quotation file the run generated and did not submit is deleted, the file list reads its
/// folder again (so that files imported and renamed before a break leave it, and the selection
/// is gone), the progress labels are hidden and the screen goes back to its idle size. When a
/// file went to the service, the other screens of the process are told (the quotation map asks
/// again).
class RunEndStep {
 public:
  explicit RunEndStep(ImportScreenView& view) : view_(view) { view_.generatedFiles.forgetAll(); }
  ~RunEndStep() {
    view_.generatedFiles.removeAll();
    // A different mask makes the list read its folder.
    view_.fileList.setMask(QStringLiteral(" "));
    view_.fileList.setMask(fileListMask());
    view_.importingCaption.hide();
    view_.fileName.hide();
    view_.resize(kIdleHeight, kIdleGroupHeight);
    if (submitted_)
      if (sup::TApplication* application = sup::Application()) application->NotifyQuotationsStored();
  }
  void fileSubmitted() { submitted_ = true; }
  RunEndStep(const RunEndStep&) = delete;
  RunEndStep& operator=(const RunEndStep&) = delete;

 private:
  ImportScreenView& view_;
  bool submitted_ = false;
};

/// The host's status bar, when there is one.
QStatusBar* hostStatusBar() {
  sup::TApplication* application = sup::Application();
  QMainWindow* main = application ? application->MainForm() : nullptr;
  return main ? main->statusBar() : nullptr;
}

/// The run under way, as the screen knows it: its slot points at the run's recorder for the
/// length of the run, and the host's status bar is cleared at its end.
class RunUnderWay {
 public:
  RunUnderWay(RunRecorder*& slot, RunRecorder& run) : slot_(slot) { slot_ = &run; }
  ~RunUnderWay() {
    slot_ = nullptr;
    if (QStatusBar* bar = hostStatusBar()) bar->clearMessage();
  }
  RunUnderWay(const RunUnderWay&) = delete;
  RunUnderWay& operator=(const RunUnderWay&) = delete;

 private:
  RunRecorder*& slot_;
};

/// Forced repaints of the screen during a run, a few a second at most: a batch of small files
/// moves on faster than a buyer can read, and every repaint is time the run does not import.
class RepaintPace {
 public:
  static constexpr qint64 kEveryMs = 200;
  bool due() {
    if (last_.isValid() && last_.elapsed() < kEveryMs) return false;
    last_.start();
    return true;
  }

 private:
  QElapsedTimer last_;
};

/// The bar, the caption "k de N: name" and the host's status bar, as the run stands.
void showProgress(ImportScreenView& view, const RunRecorder& run, RepaintPace& pace) {
  view.progress.setValue(run.progressPercent());
  const QString caption = run.progressCaption();
  view.fileName.setText(caption);
  if (QStatusBar* bar = hostStatusBar()) {
    bar->showMessage(
        QStringLiteral("%1 %2 (%3%)").arg(view.importingCaption.text(), caption).arg(run.progressPercent()));
  }
  if (pace.due()) view.repaint();
}

QString messageOf(const std::exception& error) {
  if (const auto* own = dynamic_cast<const sup::Exception*>(&error)) return own->message();
  return QString::fromUtf8(error.what());
}

}  // namespace

void runImport(ImportScreenView& view, const ImportSteps& steps) {
  // The run walks the list by position: a file arriving meanwhile shows after the run.
  const sup::TFileListBox::Hold hold(view.fileList);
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
  QStringList selected;
  for (int i = 0; i < count; ++i) {
    if (files.Selected(i)) selected << sup::files::readableName(files.Items(i));
  }
  RunRecorder recorder(files.Directory(), sup::FiliProc(), selected);
  RepaintPace pace;
  {
    RunUnderWay underWay(view.recorder, recorder);
    try {
      int position = 0;
      for (int i = 0; i < count; ++i) {
        if (view.closeRequested() || view.cancelRequested()) break;
        if (!files.Selected(i)) continue;
        recorder.startFile(position++);
        QString workbookPath;
        QString path = joinFolderAndName(files.Directory(), files.Items(i));
        // A name that is not UTF-8 keeps its bytes in the path and is shown as the list shows it.
        const QString name = sup::files::readableName(files.Items(i));
        // The caption tells the buyer which file of how many; it ends with the entry's name.
        view.importingCaption.show();
        view.fileName.show();
        showProgress(view, recorder, pace);
        // An entry of neither kind is reported by its path, as a failed conversion by its text.
        bool failed = true;
        if (isWorkbookName(name)) {
          workbookPath = path;
          // The workbook the conversion reads: the same file before and after it, or none.
          const std::optional<sup::files::FileVersion> before = sup::files::currentVersion(workbookPath);
          path = steps.convert(path);
          failed = isErrorText(path, workbookPath);
          const std::optional<sup::files::FileVersion> after = sup::files::currentVersion(workbookPath);
          recorder.workbookRead(before == after ? before : std::nullopt);
        } else if (isQuotationFileName(name)) {
          failed = false;
        }
        if (failed) {
          const QString text = sup::files::readableName(path);
          view.errorList.addItems(splitErrorText(text));
          recorder.refusedByConversion({text});
        } else {
          endStep.fileSubmitted();
          steps.submit(path, workbookPath, spreadsheetFlag);
        }
        showProgress(view, recorder, pace);
      }
    } catch (const std::exception& error) {
      recorder.brokeOff(messageOf(error));
      view.keepResult(recorder.finish(), true);
      throw;
    }
  }

  if (view.closeRequested()) {
    // The screen closes once the end step has run: the result is kept, no window opens.
    recorder.brokeOff(texts::closedDuringRun());
    view.keepResult(recorder.finish(), false);
    return;
  }
  if (view.cancelRequested() && recorder.done() < recorder.total()) {
    recorder.cancelled(texts::cancelledRun(), texts::cancelledBeforeFile());
    view.keepResult(recorder.finish(), true);
    return;
  }
  // Success only when every file was imported and renamed: a file with no line of its own
  // is never counted a success.
  if (view.errorList.count() == 0 && recorder.everyFileImported()) {
    view.catalogue.ShowMsg(QStringLiteral("Importa"), sup::TMsgDlgType::mtInformation, sup::mbOK, 0);
  }
  view.keepResult(recorder.finish(), true);
}

}  // namespace sup03300
