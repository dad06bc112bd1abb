// The run's result on the screen: the result button under Import, the error list's menu, the
// result window, and the journal that every run is appended to.
#include <QJsonDocument>
#include <QStyle>

#include "import/result/ResultTexts.h"
#include "import/result/RunJournal.h"
#include "platform/settings/ClientSettings.h"
#include "platform/ui/Application.h"
#include "shell/Cli_sup03300.h"
#include "shell/ErrorListActions.h"
#include "shell/ImportGlyph.h"
#include "shell/ResultWindow.h"

namespace {

// Below the screen code, in the column of buttons.
constexpr QRect kResultButtonGeometry(3, 74, 49, 49);

}  // namespace

// Expects panMenu and lstErro to exist already. The button starts disabled and is enabled once a
// result that is not empty arrives.
void TfrmImpPedCol::createResultControls() {
  sbtResultado = new sup::TButtonFlat(panMenu);
  sbtResultado->setObjectName(QStringLiteral("sbtResultado"));
  sbtResultado->setGeometry(kResultButtonGeometry);
  sbtResultado->setText(sup03300::texts::resultButtonCaption());
  sbtResultado->setToolTip(sup03300::texts::resultButtonHint());
  sbtResultado->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  sbtResultado->setIconSize(QSize(24, 24));
  sbtResultado->setEnabled(false);
  sup::connectGuarded(sbtResultado, &QToolButton::clicked, this, [this](bool) { sbtResultadoClick(sbtResultado); });

  sup03300::installErrorListActions(lstErro, [this] { return flbArquivo->Directory(); });
}

void TfrmImpPedCol::sbtResultadoClick(QObject*) {
  if (runResult_.empty()) return;
  // The window is built at the first request and reused afterwards; the screen is its parent and
  // owns it.
  if (!resultWindow_) resultWindow_ = new sup03300::ResultWindow(this);
  resultWindow_->setResult(runResult_);
  resultWindow_->show();
  resultWindow_->raise();
}

// Stores the result first, since the journal, the button and the window all read runResult_. The
// window is updated last, after the journal.
void TfrmImpPedCol::keepRunResult(const sup03300::RunResult& result, bool show) {
  runResult_ = result;
  sbtResultado->setEnabled(!runResult_.empty());
  const QString configured = sup::clientSettings().journalPath;
  const QString journal = configured.isEmpty() ? sup03300::defaultJournalPath() : configured;
  QString error;
  // A journal that cannot be written only causes a warning; the result is still kept and shown.
  if (!sup03300::appendToJournal(journal, runResult_, &error)) {
    sup::messageSink().show(sup::TMsgDlgType::mtWarning, sup03300::texts::journalFailedText(journal, error), sup::mbOK);
  }
  if (show) {
    showRunResult(runResult_);
  } else if (resultWindow_) {
    // Without show, an existing window gets the new result but is neither opened nor raised.
    resultWindow_->setResult(runResult_);
  }
}

void TfrmImpPedCol::showRunResult(const sup03300::RunResult& result) {
  // keepRunResult passes runResult_ itself, so comparing addresses avoids assigning the object to
  // itself.
  if (&result != &runResult_) runResult_ = result;
  sbtResultado->setEnabled(!runResult_.empty());
  if (resultWindow_) resultWindow_->setResult(runResult_);
  // The window opens by itself only for a result that needs attention; otherwise the user opens it
  // with the button.
  if (runResult_.needsAttention()) sbtResultadoClick(this);
}

QString TfrmImpPedCol::runReportJson() const {
  return QString::fromUtf8(QJsonDocument(sup03300::reportDocument(runResult_)).toJson(QJsonDocument::Indented));
}
