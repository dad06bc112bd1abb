// The Import button: one run over the files selected in the file list, in list order.
#include "import/Characters.h"
#include "import/ErrorLines.h"
#include "import/QuotationNames.h"
#include "import/result/ResultTexts.h"
#include "import/result/RunRecorder.h"
#include "platform/core/Exceptions.h"
#include "platform/files/NativeNames.h"
#include "platform/settings/ClientSettings.h"
#include "platform/ui/Application.h"
#include "shell/Cli_sup03300.h"

#include <QMainWindow>
#include <QStatusBar>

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
  explicit RunEndStep(TfrmImpPedCol& screen) : screen_(screen) { screen_.generatedFiles.forgetAll(); }
  ~RunEndStep() {
    screen_.generatedFiles.removeAll();
    // A different mask makes the list read its folder.
    screen_.flbArquivo->setMask(QStringLiteral(" "));
    screen_.flbArquivo->setMask(QStringLiteral("*.cot;*.xls*"));
    screen_.lblImp->hide();
    screen_.lblArquivo->hide();
    screen_.setHeight(kIdleHeight);
    screen_.grbDadosRel->setFixedHeight(kIdleGroupHeight);
  }
  RunEndStep(const RunEndStep&) = delete;
  RunEndStep& operator=(const RunEndStep&) = delete;

 private:
  TfrmImpPedCol& screen_;
};

/// The host's status bar, when there is one.
QStatusBar* hostStatusBar() {
  sup::TApplication* application = sup::Application();
  QMainWindow* main = application ? application->MainForm() : nullptr;
  return main ? main->statusBar() : nullptr;
}

/// The run under way, as the screen knows it: set for the length of the run, and the host's
/// status bar cleared at its end.
class RunUnderWay {
 public:
  RunUnderWay(sup03300::RunRecorder*& slot, sup03300::RunRecorder& run) : slot_(slot) { slot_ = &run; }
  ~RunUnderWay() {
    slot_ = nullptr;
    if (QStatusBar* bar = hostStatusBar()) bar->clearMessage();
  }
  RunUnderWay(const RunUnderWay&) = delete;
  RunUnderWay& operator=(const RunUnderWay&) = delete;

 private:
  sup03300::RunRecorder*& slot_;
};

QString messageOf(const std::exception& error) {
  if (const auto* own = dynamic_cast<const sup::Exception*>(&error)) return own->message();
  return QString::fromUtf8(error.what());
}

}  // namespace

void TfrmImpPedCol::showRunProgress() {
  if (!run_) return;
  prgStatus->setValue(run_->progressPercent());
  const QString caption = run_->progressCaption();
  lblArquivo->setText(caption);
  if (QStatusBar* bar = hostStatusBar()) {
    bar->showMessage(QStringLiteral("%1 %2 (%3%)").arg(lblImp->text(), caption).arg(run_->progressPercent()));
  }
  repaint();
}

void TfrmImpPedCol::sbtConfirmaClick(QObject*) {
  // A close during the run waits for the call under way, then breaks the run off before the
  // next file; the screen closes once the end step has run.
  BusyScope busy(*this);
  RunEndStep endStep(*this);

  // The spreadsheet flag: "S" when any selected entry is a workbook. Every submission of the
  // run passes this one variable on, by reference.
  QString spreadsheetFlag = QStringLiteral("N");
  if (flbArquivo->SelCount() > 0) {
    const int count = flbArquivo->Count();
    for (int i = 0; i < count; ++i) {
      if (flbArquivo->Selected(i) && sup03300::isWorkbookName(flbArquivo->Items(i))) {
        spreadsheetFlag = QStringLiteral("S");
      }
    }
  }
  if (flbArquivo->SelCount() == 0) sup::MensErro(msgPadrao->Msg(QStringLiteral("N_arq_inf")), true);

  lstErro->clear();
  setHeight(kRunningHeight);
  grbDadosRel->setFixedHeight(kRunningGroupHeight);

  const int count = flbArquivo->Count();
  QStringList selected;
  for (int i = 0; i < count; ++i) {
    if (flbArquivo->Selected(i)) selected << sup::files::readableName(flbArquivo->Items(i));
  }
  sup03300::RunRecorder recorder(flbArquivo->Directory(), sup::FiliProc(), selected);
  {
    RunUnderWay underWay(run_, recorder);
    try {
      int position = 0;
      for (int i = 0; i < count; ++i) {
        if (CloseRequested()) break;
        if (!flbArquivo->Selected(i)) continue;
        recorder.startFile(position++);
        QString workbookPath;
        QString comparisonPrefix;
        QString path = sup03300::joinFolderAndName(flbArquivo->Directory(), flbArquivo->Items(i));
        // A name that is not UTF-8 keeps its bytes in the path and is shown as the list shows it.
        const QString name = sup::files::readableName(flbArquivo->Items(i));
        // The caption tells the buyer which file of how many; it ends with the entry's name.
        lblImp->show();
        lblArquivo->show();
        showRunProgress();
        if (sup03300::isWorkbookName(name)) {
          workbookPath = path;
          path = GeraArq_Cot(path);
          // An error text begins with the workbook's path; a generated file's path does not.
          comparisonPrefix = sup03300::firstChars(path, sup03300::charCount(workbookPath)).toString();
        } else if (sup03300::isQuotationFileName(name)) {
          comparisonPrefix = path;
        }
        if (workbookPath == comparisonPrefix) {
          // A failed conversion's error text, or the path of a file of neither kind.
          const QString text = sup::files::readableName(path);
          lstErro->addItems(sup03300::splitErrorText(text));
          recorder.refusedByConversion({text});
        } else {
          EnviaArq_Cot(path, workbookPath, spreadsheetFlag);
        }
        showRunProgress();
      }
    } catch (const std::exception& error) {
      recorder.brokeOff(messageOf(error));
      keepRunResult(recorder.finish());
      throw;
    }
  }

  if (CloseRequested()) {
    // The screen closes once the end step has run: the journal keeps the run, no window opens.
    recorder.brokeOff(sup03300::texts::closedDuringRun());
    keepRunResult(recorder.finish(), false);
    return;
  }
  if (lstErro->count() == 0) {
    msgPadrao->ShowMsg(QStringLiteral("Importa"), sup::TMsgDlgType::mtInformation, sup::mbOK, 0);
  }
  keepRunResult(recorder.finish());
}
