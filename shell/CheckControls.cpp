// "Verificar sem importar": the button under the result button checks the selected files as
// the import would, every problem of a file at once, and imports, renames and leaves nothing;
// each problem is a line of the error list, a workbook with problems gets its annotated copy
// in the corrections sub-folder, and each file's outcome goes to the result window.
#include <QDir>
#include <QStyle>

#include "conversion/spreadsheet/ConversionComponents.h"
#include "import/result/ResultTexts.h"
#include "import/result/RunResult.h"
#include "platform/data/DBGeral.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/RegionalSettings.h"
#include "platform/ui/Application.h"
#include "roundtrip/FileCheck.h"
#include "roundtrip/RemoteCheck.h"
#include "roundtrip/RoundTripTexts.h"
#include "shell/Cli_sup03300.h"

namespace {

// Below the result button, in the column of buttons.
constexpr QRect kCheckButtonGeometry(3, 126, 49, 49);

sup03300::FileOutcome outcomeOf(const roundtrip::FileCheckResult& r) {
  switch (r.outcome) {
    case roundtrip::FileCheckResult::Outcome::Clean:
      return sup03300::FileOutcome::Checked;
    case roundtrip::FileCheckResult::Outcome::Problems:
      return sup03300::FileOutcome::CheckedWithProblems;
    case roundtrip::FileCheckResult::Outcome::NotChecked:
      break;
  }
  return sup03300::FileOutcome::NotProcessed;
}

}  // namespace

void TfrmImpPedCol::createCheckControls() {
  sbtVerificar = new sup::TButtonFlat(panMenu);
  sbtVerificar->setObjectName(QStringLiteral("sbtVerificar"));
  sbtVerificar->setGeometry(kCheckButtonGeometry);
  sbtVerificar->setText(roundtrip::texts::kCheckButton());
  sbtVerificar->setToolTip(roundtrip::texts::kCheckButtonHint());
  sbtVerificar->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  sbtVerificar->setIconSize(QSize(24, 24));
  sup::connectGuarded(sbtVerificar, &QToolButton::clicked, this, [this](bool) { sbtVerificarClick(sbtVerificar); });
}

void TfrmImpPedCol::sbtVerificarClick(QObject*) {
  if (flbArquivo->SelCount() == 0) sup::MensErro(msgPadrao->Msg(QStringLiteral("N_arq_inf")), true);
  if (!sup::dtmDBGeral) return;

  // The conversion's own look-ups on the screen's queries, as the import runs them.
  sup03300::QueryLookUps lookUps(
      {qryRegiao, qryOperador, qryFornecedor, qryFormPgto, qryTipoForn, qryPrazoForn, qryProduto, qryMarca});
  roundtrip::RemoteQuotationCheck service(*sup::dtmDBGeral);
  roundtrip::FileCheckParts parts;
  parts.lookUps = &lookUps;
  parts.catalogue = msgPadrao;
  parts.service = [&service](const QString& text) { return service.check(text); };
  parts.correctionsFolder = roundtrip::correctionsFolderOf(sup::clientSettings().correctionsFolder);
  parts.maxQuotationBytes = sup::clientSettings().maxRequestBytes;

  // The check walks the list by position; the corrections it writes show after it.
  const sup::TFileListBox::Hold hold(*flbArquivo);
  lstErro->clear();
  sup03300::RunResult result;
  result.started = QDateTime::currentDateTime();
  result.branch = sup::FiliProc();
  result.folder = flbArquivo->Directory();
  result.checkOnly = true;
  const int count = flbArquivo->Count();
  for (int i = 0; i < count; ++i) {
    if (!flbArquivo->Selected(i)) continue;
    const QString path = QDir(flbArquivo->Directory()).filePath(flbArquivo->Items(i));
    lblArquivo->setText(flbArquivo->Items(i));
    const roundtrip::FileCheckResult checked = roundtrip::checkFile(path, parts);
    sup03300::FileResult file;
    file.name = flbArquivo->Items(i);
    file.kind = sup03300::fileKindOfName(file.name);
    file.outcome = outcomeOf(checked);
    file.reason = checked.failure.isEmpty() ? checked.copyFailure : checked.failure;
    file.newName = QDir::toNativeSeparators(checked.annotatedCopy);
    file.lines = roundtrip::problemLines(checked);
    file.time = QDateTime::currentDateTime();
    for (const QString& line : file.lines) lstErro->addItem(line);
    result.files.push_back(std::move(file));
  }
  result.finished = QDateTime::currentDateTime();

  // The result window tells the counts and where the annotated copies went, for any number
  // of files; each file's row names its copy.
  showRunResult(result);
  sbtResultadoClick(this);
}
