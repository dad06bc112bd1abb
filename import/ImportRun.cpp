// The Import button: one run over the files selected in the file list, in list order.
#include "import/Characters.h"
#include "import/ErrorLines.h"
#include "import/QuotationNames.h"
#include "platform/files/NativeNames.h"
#include "shell/Cli_sup03300.h"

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

}  // namespace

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
  for (int i = 0; i < count; ++i) {
    if (CloseRequested()) return;
    if (!flbArquivo->Selected(i)) continue;
    QString workbookPath;
    QString comparisonPrefix;
    QString path = sup03300::joinFolderAndName(flbArquivo->Directory(), flbArquivo->Items(i));
    // A name that is not UTF-8 keeps its bytes in the path and is shown as the list shows it.
    lblArquivo->setText(sup::files::readableName(flbArquivo->Items(i)));
    const QString name = lblArquivo->text();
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
      lstErro->addItems(sup03300::splitErrorText(sup::files::readableName(path)));
    } else {
      EnviaArq_Cot(path, workbookPath, spreadsheetFlag);
    }
  }

  if (CloseRequested()) return;
  if (lstErro->count() == 0) {
    msgPadrao->ShowMsg(QStringLiteral("Importa"), sup::TMsgDlgType::mtInformation, sup::mbOK, 0);
  }
}
