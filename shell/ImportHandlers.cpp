// The screen's handlers of the import and the conversion: thin adapters that hand the
// screen's controls and components to the import run (import/) and the spreadsheet
// conversion (conversion/spreadsheet), and the creation of their components.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include "conversion/spreadsheet/ConversionComponents.h"
#include "conversion/spreadsheet/SpreadsheetConversion.h"
#include "import/ImportComponents.h"
#include "import/ImportRun.h"
#include "import/result/ResultTexts.h"
#include "platform/net/WaitForWork.h"
#include "platform/text/RegionalSettings.h"
#include "platform/ui/Application.h"
#include "shell/Cli_sup03300.h"

namespace {

sup03300::ImportScreenView importView(TfrmImpPedCol& screen) {
  return {*screen.flbArquivo,
          *screen.lblImp,
          *screen.lblArquivo,
          *screen.prgStatus,
          *screen.lstErro,
          *screen.msgPadrao,
          screen.generatedFiles,
          [&screen](int screenHeight, int groupHeight) {
            screen.setHeight(screenHeight);
            screen.grbDadosRel->setFixedHeight(groupHeight);
          },
          [&screen] { screen.repaint(); },
          [&screen] { return screen.CloseRequested(); },
          [&screen] { return screen.CancelRequested(); },
          screen.runUnderWay,
          [&screen](const sup03300::RunResult& result, bool show) { screen.keepRunResult(result, show); }};
}

sup03300::ConversionQueries conversionQueries(const TfrmImpPedCol& screen) {
  return {screen.qryRegiao,   screen.qryOperador,  screen.qryFornecedor, screen.qryFormPgto,
          screen.qryTipoForn, screen.qryPrazoForn, screen.qryProduto,    screen.qryMarca};
}

}  // namespace

void TfrmImpPedCol::createImportComponents() {
  qryCentralCmp = sup03300::createCentralBranchQuery(this);
  cdsErro = sup03300::createErrorRows(this);
}

void TfrmImpPedCol::createConversionComponents() {
  adqImportPlan = sup03300::createSpreadsheetQuery(this);
  const sup03300::ConversionQueries queries = sup03300::createConversionQueries(this);
  qryRegiao = queries.qryRegiao;
  qryOperador = queries.qryOperador;
  qryFornecedor = queries.qryFornecedor;
  qryFormPgto = queries.qryFormPgto;
  qryTipoForn = queries.qryTipoForn;
  qryPrazoForn = queries.qryPrazoForn;
  qryProduto = queries.qryProduto;
  qryMarca = queries.qryMarca;
}

void TfrmImpPedCol::sbtConfirmaClick(QObject*) {
  // A close during the run waits for the call under way, then breaks the run off before the
  // next file; the screen closes once the run's end step has run.
  BusyScope busy(*this);
  cancelRequested_ = false;
  sbtCancela->setEnabled(true);
  sbtCancela->setText(sup03300::texts::cancelCaption());
  // While the service works the screen takes no input but this button and Esc.
  const sup::net::InputDuringWork cancel([this](QObject* target, QEvent* event) { return cancelInput(target, event); });
  sup03300::ImportScreenView view = importView(*this);
  sup03300::runImport(view, {[this](const QString& workbookPath) { return GeraArq_Cot(workbookPath); },
                             [this](const QString& path, const QString& workbookPath, QString& spreadsheetFlag) {
                               EnviaArq_Cot(path, workbookPath, spreadsheetFlag);
                             }});
}

bool TfrmImpPedCol::cancelInput(QObject* target, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(target);
  if (!widget) return false;
  if (widget == sbtCancela || (widget == this && isTitleBarClose(event))) return true;
  // Esc anywhere in the host's window cancels; the key itself goes nowhere.
  if (event->type() == QEvent::KeyPress && widget->window() == window()) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat()) {
      sup::guarded([this] { sbtCancelaClick(this); });
    }
  }
  return false;
}

bool TfrmImpPedCol::isTitleBarClose(QEvent* event) const {
  // The frame follows the pointer (its buttons light up under it); of its clicks only the close
  // button's pass: closeEvent then waits for the run as Cancelar does. A minimise would keep
  // the running height for its restore, and the system menu would hang open until the run ends.
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
      QStyleOptionTitleBar option;
      option.initFrom(this);
      option.subControls = QStyle::SC_All;
      option.titleBarFlags = windowFlags();
      option.titleBarState = static_cast<int>(windowState());
      option.rect = QRect(0, 0, width(), style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, this));
      const QPoint at = static_cast<const QMouseEvent*>(event)->position().toPoint();
      return style()->hitTestComplexControl(QStyle::CC_TitleBar, &option, at, this) == QStyle::SC_TitleBarCloseButton;
    }
    default:
      return false;
  }
}

void TfrmImpPedCol::closeDeferred() {
  if (!runUnderWay) return;
  sbtCancela->setEnabled(false);
  sbtCancela->setText(sup03300::texts::closingCaption());
}

void TfrmImpPedCol::sbtCancelaClick(QObject*) {
  if (!runUnderWay || cancelRequested_) return;
  cancelRequested_ = true;
  sbtCancela->setEnabled(false);
  sbtCancela->setText(sup03300::texts::cancellingCaption());
}

void TfrmImpPedCol::EnviaArq_Cot(const QString& path, const QString& workbookPath, QString& spreadsheetFlag) {
  sup03300::ImportScreenView view = importView(*this);
  sup03300::ImportService service{*qryCentralCmp, *netImportPedCol, *cdsErro, *stlColeta};
  sup03300::submitQuotationFile(view, service, path, workbookPath, spreadsheetFlag);
}

QString TfrmImpPedCol::GeraArq_Cot(const QString& workbookPath) {
  sup03300::QueryLookUps lookUps(conversionQueries(*this));
  sup03300::MessageBoxReporter reporter(workbookPath);
  const sup::FormatSettings regional = sup::formatSettings();
  return sup03300::convertWorkbook({*adqImportPlan, lookUps, *msgPadrao, reporter, regional, generatedFiles},
                                   workbookPath);
}
