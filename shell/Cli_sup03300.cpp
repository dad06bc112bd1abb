#include "shell/Cli_sup03300.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QShortcut>
#include <QVBoxLayout>

#include "import/result/ResultTexts.h"
#include "platform/helpers/TextHelpers.h"
#include "platform/settings/ClientSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/BusyIndicator.h"
#include "platform/ui/ShownTextDelegate.h"
#include "rules/QuotationNames.h"
#include "shell/ImportGlyph.h"
#include "shell/MessageCatalogue.h"

// Module state: loading the module leaves no screen.
TfrmImpPedCol* frmImpPedCol = nullptr;
// This flag, not the pointer, tells whether a screen exists: FormClose clears it but leaves
// frmImpPedCol as it was.
bool boStCriado = false;
sup::TStringList* stlColeta = nullptr;

void IniProc() { CriaImpPedCol(); }

void CriaImpPedCol() {
  if (!boStCriado) {
    sup::Application()->CreateForm(frmImpPedCol);
    boStCriado = true;
  }
  frmImpPedCol->setWindowState(frmImpPedCol->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
  frmImpPedCol->showNormal();
  // Where the form puts it when the host has room for it there; the button column in sight.
  frmImpPedCol->fitIntoArea();
  frmImpPedCol->raise();
  if (QMdiArea* area = frmImpPedCol->mdiArea()) area->setActiveSubWindow(frmImpPedCol);
}

namespace {

// Changes only the weight of the font the widget has now, so the widget needs its parent first to
// inherit the family and size.
QFont boldFont(const QWidget* widget) {
  QFont font = widget->font();
  font.setBold(true);
  return font;
}

QFrame* panel(QWidget* parent, const char* name, QRect geometry) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QLatin1String(name));
  frame->setFrameShape(QFrame::NoFrame);
  frame->setGeometry(geometry);
  return frame;
}

QLabel* label(QWidget* parent, const char* name, QRect geometry, const QString& caption) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(QLatin1String(name));
  // File names are shown as they are, never read as markup.
  l->setTextFormat(Qt::PlainText);
  l->setGeometry(geometry);
  return l;
}

}  // namespace

TfrmImpPedCol::TfrmImpPedCol(QWidget* parent) : sup::TfrmRotiGeral(parent) {
  setObjectName(QStringLiteral("frmImpPedCol"));
  buildControls();
}

void TfrmImpPedCol::buildControls() {
  setWindowTitle(QStringLiteral("Importar Pedido de Coleta"));
  // A sans-serif face 11 pixels high whose widths fit the form's labels; the first family
  // installed wins.
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  // Slightly narrowed, to the widths for which the form's fixed labels were sized (the
  // captions are measured against their widths by a test).
  font.setStretch(95);
  // Explicitly normal, so that the controls inside the bold group boxes stay normal.
  font.setWeight(QFont::Normal);
  client()->setFont(font);
  QFont menuFont = font;
  menuFont.setPixelSize(10);
  panMenu->setFont(menuFont);
  setWindowIcon(sup03300::importGlyph());
  setClientSize(935, 323);
  move(236, 160);

  lblCodTela->setText(QStringLiteral("SUP03300"));

  sbtConfirma->setToolTip(QStringLiteral("Importar"));
  sbtConfirma->setText(QStringLiteral("Importar"));
  sbtConfirma->setIcon(sup03300::importGlyph());
  sbtConfirma->setIconSize(QSize(24, 24));
  sup::connectGuarded(sbtConfirma, &QToolButton::clicked, this, [this](bool) { sbtConfirmaClick(sbtConfirma); });

  // Panel1 fills the data group box, whatever height the run gives it.
  Panel1 = panel(grbDadosRel, "Panel1", QRect(2, 15, 877, 305));
  auto* fill = new QVBoxLayout(grbDadosRel);
  fill->setContentsMargins(2, 15, 2, 2);
  fill->addWidget(Panel1);

  grbDiretorio = new QGroupBox(QStringLiteral("Diretório"), Panel1);
  grbDiretorio->setObjectName(QStringLiteral("grbDiretorio"));
  grbDiretorio->setGeometry(6, -1, 162, 193);
  grbDiretorio->setFont(boldFont(grbDiretorio));

  drlDiretorio = new sup::TDirectoryListBox(grbDiretorio);
  drlDiretorio->setObjectName(QStringLiteral("drlDiretorio"));
  drlDiretorio->setGeometry(6, 15, 150, 148);
  drlDiretorio->setFont(font);
  drlDiretorio->setItemHeight(16);

  edtDiretorio = new QLineEdit(QStringLiteral("*.cot"), grbDiretorio);
  edtDiretorio->setObjectName(QStringLiteral("edtDiretorio"));
  edtDiretorio->setGeometry(6, 166, 150, 21);
  edtDiretorio->setFont(font);
  QPalette tooltipColour = edtDiretorio->palette();
  tooltipColour.setColor(QPalette::Base, tooltipColour.color(QPalette::ToolTipBase));
  tooltipColour.setColor(QPalette::Text, tooltipColour.color(QPalette::ToolTipText));
  edtDiretorio->setPalette(tooltipColour);

  grbArquivo = new QGroupBox(QStringLiteral("Arquivos"), Panel1);
  grbArquivo->setObjectName(QStringLiteral("grbArquivo"));
  grbArquivo->setGeometry(172, -1, 469, 193);
  grbArquivo->setFont(boldFont(grbArquivo));

  flbArquivo = new sup::TFileListBox(grbArquivo);
  flbArquivo->setObjectName(QStringLiteral("flbArquivo"));
  flbArquivo->setGeometry(6, 15, 459, 148);
  flbArquivo->setFont(font);
  flbArquivo->setItemHeight(16);
  flbArquivo->setMask(sup03300::fileListMask());

  fcbTipo = new sup::TFilterComboBox(grbArquivo);
  fcbTipo->setObjectName(QStringLiteral("fcbTipo"));
  fcbTipo->setGeometry(6, 166, 143, 21);
  fcbTipo->setFont(font);
  fcbTipo->setFilter(sup03300::fileTypeFilter());
  fcbTipo->setEnabled(false);

  drlDiretorio->setFileList(flbArquivo);
  // Files that arrive in the folder (or leave it) show without the buyer asking; F5 reads
  // the folder and its sub-folders again as well.
  flbArquivo->setFollowsFolder(true);
  connect(flbArquivo, &sup::TFileListBox::refreshed, drlDiretorio, &sup::TDirectoryListBox::Refresh);
  auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
  refresh->setObjectName(QStringLiteral("actAtualizar"));
  refresh->setContext(Qt::WidgetWithChildrenShortcut);
  sup::connectGuarded(refresh, &QShortcut::activated, this, [this] {
    flbArquivo->Refresh();
    drlDiretorio->Refresh();
  });

  panPedido = panel(client(), "panPedido", QRect(2, 281, 871, 39));
  lblImp = label(panPedido, "lblImp", QRect(6, 4, 104, 13), QStringLiteral("Importando o Arquivo:"));
  lblArquivo = label(panPedido, "lblArquivo", QRect(113, 4, 408, 13), QStringLiteral("lblArquivo"));
  prgStatus = new QProgressBar(panPedido);
  prgStatus->setObjectName(QStringLiteral("prgStatus"));
  prgStatus->setGeometry(6, 19, 867, 16);
  prgStatus->setRange(0, 100);
  prgStatus->setValue(0);
  prgStatus->setTextVisible(false);
  // In the free end of the caption's row, above the bar.
  sbtCancela = new QPushButton(sup03300::texts::cancelCaption(), panPedido);
  sbtCancela->setObjectName(QStringLiteral("sbtCancela"));
  sbtCancela->setGeometry(793, 1, 74, 17);
  sbtCancela->setToolTip(sup03300::texts::cancelHint());
  sbtCancela->setFocusPolicy(Qt::NoFocus);
  sup::connectGuarded(sbtCancela, &QPushButton::clicked, this, [this](bool) { sbtCancelaClick(sbtCancela); });

  panErro = panel(client(), "panErro", QRect(4, 211, 869, 65));
  Label1 = label(panErro, "Label1", QRect(0, 0, 869, 13), QStringLiteral("Arquivo(s) com erro (sem produto cotado)"));
  lstErro = new QListWidget(panErro);
  lstErro->setObjectName(QStringLiteral("lstErro"));
  // Its lines carry names and the service's messages as they came.
  lstErro->setItemDelegate(new sup::ShownTextDelegate(lstErro));
  lstErro->setGeometry(0, 13, 869, 52);
  lstErro->setUniformItemSizes(true);
  // A long line scrolls sideways instead of losing its end.
  lstErro->setTextElideMode(Qt::ElideNone);
  lstErro->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  lstErro->setStyleSheet(QStringLiteral("QListWidget::item { height: 13px; }"));

  // Tab order inside each group as the form definition gives it.
  setTabOrder(drlDiretorio, edtDiretorio);
  setTabOrder(flbArquivo, fcbTipo);

  msgPadrao->setMessages(sup03300::messageCatalogue());

  netImportPedCol = new sup::TNetConnection(this);
  netImportPedCol->setObjectName(QStringLiteral("netImportPedCol"));
  netImportPedCol->SetServerName(QStringLiteral("Sup03300.rdmImportPedCol"));
  netImportPedCol->SetThrowException(false);
  netImportPedCol->BeforeConnect = [this](QObject* sender) { netImportPedColBeforeConnect(sender); };
  createImportComponents();
  createConversionComponents();
  createResultControls();
  createCheckControls();

  edtDiretorio->installEventFilter(this);
  sup::connectGuarded(edtDiretorio, &QLineEdit::returnPressed, this, [this] { edtDiretorioExit(edtDiretorio); });
  sup::connectGuarded(drlDiretorio, &sup::TDirectoryListBox::changed, this,
                      [this](const QString&) { drlDiretorioChange(drlDiretorio); });
  sup::connectGuarded(this, &sup::TfrmRotiGeral::activated, this, [this] { FormActivate(this); });
}

bool TfrmImpPedCol::eventFilter(QObject* watched, QEvent* event) {
  // Leaving the edit for another control of the screen is its exit; a message box or a
  // menu taking the focus for a moment is not.
  if (watched == edtDiretorio && event->type() == QEvent::FocusOut) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      // edtDiretorioExit may raise an error, and Qt does not support exceptions leaving an event
      // handler, so the call goes through sup::guarded.
      sup::guarded([this] { edtDiretorioExit(edtDiretorio); });
    }
  }
  // The event is passed on in every case, so the edit still does its own focus handling.
  return sup::TfrmRotiGeral::eventFilter(watched, event);
}

void TfrmImpPedCol::FormCreate(QObject* sender) {
  sup::TfrmRotiGeral::FormCreate(sender);
  firstActivation_ = true;
  edtDiretorio->setText(QDir::toNativeSeparators(drlDiretorio->Directory()));
  stlColeta = new sup::TStringList();
  sup::ActiveShowAvi(sup::Application()->MainForm(), sup::saConnecting);
  // The BeforeConnect hook set in buildControls supplies the host and port, so they are read when
  // connecting, not when the screen is built.
  netImportPedCol->SetConnected(true);
  sup::DeactiveShowAvi();
}

void TfrmImpPedCol::FormActivate(QObject*) {
  repaint();
  // The starting height is applied once. Without the flag, each return to the screen would undo a
  // height it was given since.
  if (firstActivation_) {
    setHeight(310);
    grbDadosRel->setFixedHeight(281);
    firstActivation_ = false;
  }
}

void TfrmImpPedCol::FormClose(QObject* sender, sup::TCloseAction& action) {
  boStCriado = false;
  netImportPedCol->SetConnected(false);
  delete stlColeta;
  // Cleared because the pointer is exported: code outside the screen can then see that the list is
  // gone.
  stlColeta = nullptr;
  sup::TfrmRotiGeral::FormClose(sender, action);
}

void TfrmImpPedCol::netImportPedColBeforeConnect(QObject*) {
  netImportPedCol->SetHost(sup::WebURL());
  netImportPedCol->SetPort(sup::WebPort());
}

void TfrmImpPedCol::drlDiretorioChange(QObject*) {
  edtDiretorio->setText(QDir::toNativeSeparators(drlDiretorio->Directory()));
}

// An empty edit goes back to the list's folder without an error. Other text must name an existing
// folder; a path to an ordinary file is refused too, and a relative one is resolved against the
// working directory.
void TfrmImpPedCol::edtDiretorioExit(QObject*) {
  if (sup::EmptyString(edtDiretorio->text())) {
    edtDiretorio->setText(QDir::toNativeSeparators(drlDiretorio->Directory()));
    return;
  }
  const QString path = edtDiretorio->text();
  if (!QFileInfo(path).isDir()) {
    // The focus returns to the edit before the message appears. When the message box then takes
    // it, the reason is ActiveWindowFocusReason, which eventFilter ignores, so this check does not
    // start again.
    edtDiretorio->setFocus(Qt::OtherFocusReason);
    // The code relies on this call not returning: otherwise the refused path would reach
    // setDirectory below.
    sup::MensErro(msgPadrao->Msg(QStringLiteral("Arq_N_Exist")), true);
  }
  drlDiretorio->setDirectory(path);
}
