#include "platform/ui/RotiGeral.h"

#include "platform/ui/Application.h"

#include <QCloseEvent>
#include <QStyle>

namespace sup {
namespace {
constexpr int kMenuWidth = 55;
constexpr int kButtonPanelHeight = 53;
}  // namespace

TButtonFlat::TButtonFlat(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
}

TfrmRotiGeral::TfrmRotiGeral(QWidget* parent)
    : QMdiSubWindow(parent),
      lblCodTela(nullptr),
      grbDadosRel(nullptr),
      panMenu(nullptr),
      panBotoes(nullptr),
      sbtConfirma(nullptr),
      msgPadrao(new TMessages(this)),
      client_(new QWidget(this)) {
  msgPadrao->setObjectName(QStringLiteral("msgPadrao"));
  client_->setObjectName(QStringLiteral("client"));
  setWidget(client_);
  setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setOption(QMdiSubWindow::RubberBandResize, false);

  grbDadosRel = new QGroupBox(client_);
  grbDadosRel->setObjectName(QStringLiteral("grbDadosRel"));

  panMenu = new QFrame(client_);
  panMenu->setObjectName(QStringLiteral("panMenu"));
  panMenu->setFrameShape(QFrame::StyledPanel);
  panMenu->setAutoFillBackground(true);
  QPalette menuPalette = panMenu->palette();
  menuPalette.setColor(QPalette::Window, menuPalette.color(QPalette::Window).darker(106));
  panMenu->setPalette(menuPalette);

  panBotoes = new QFrame(panMenu);
  panBotoes->setObjectName(QStringLiteral("panBotoes"));

  sbtConfirma = new TButtonFlat(panBotoes);
  sbtConfirma->setObjectName(QStringLiteral("sbtConfirma"));

  lblCodTela = new QLabel(panMenu);
  lblCodTela->setObjectName(QStringLiteral("lblCodTela"));
  lblCodTela->setAlignment(Qt::AlignCenter);
  QFont codeFont = lblCodTela->font();
  codeFont.setPixelSize(9);
  lblCodTela->setFont(codeFont);
  lblCodTela->setForegroundRole(QPalette::PlaceholderText);

  setClientSize(935, 323);
}

void TfrmRotiGeral::setClientSize(int width, int height) {
  clientSize_ = QSize(width, height);
  client_->setFixedSize(clientSize_);
  layoutFurniture();
  // The frame around the client comes from the style; the window's outer size is the
  // client plus that frame, and the user cannot resize it.
  adjustSize();
  setFixedSize(sizeHint());
}

void TfrmRotiGeral::setHeight(int outerHeight) {
  const int frame = height() - client_->height();
  const int clientHeight = std::max(0, outerHeight - frame);
  client_->setFixedHeight(clientHeight);
  setFixedHeight(outerHeight);
  // The column of buttons runs down the whole client, and the part that a taller window
  // uncovers is painted with the rest.
  panMenu->setFixedHeight(std::max(clientSize_.height(), clientHeight));
  update();
}

void TfrmRotiGeral::layoutFurniture() {
  grbDadosRel->setGeometry(0, 0, clientSize_.width() - kMenuWidth + 1, clientSize_.height() - 1);
  panMenu->setGeometry(clientSize_.width() - kMenuWidth, 0, kMenuWidth, clientSize_.height());
  panBotoes->setGeometry(1, 1, kMenuWidth - 2, kButtonPanelHeight);
  sbtConfirma->setGeometry(2, 2, kMenuWidth - 6, kButtonPanelHeight - 4);
  lblCodTela->setGeometry(1, kButtonPanelHeight + 4, 52, 13);
}

void TfrmRotiGeral::runCreateEvent() {
  connect(this, &QMdiSubWindow::aboutToActivate, this, &TfrmRotiGeral::activated);
  guarded([this] { FormCreate(this); });
}

void TfrmRotiGeral::FormCreate(QObject*) {}

void TfrmRotiGeral::FormClose(QObject*, TCloseAction& action) { action = TCloseAction::caFree; }

void TfrmRotiGeral::closeEvent(QCloseEvent* event) {
  TCloseAction action = TCloseAction::caHide;
  bool handled = false;
  guarded([&] {
    FormClose(this, action);
    handled = true;
  });
  if (!handled) action = TCloseAction::caNone;
  switch (action) {
    case TCloseAction::caNone:
      event->ignore();
      return;
    case TCloseAction::caMinimize:
      event->ignore();
      showMinimized();
      return;
    case TCloseAction::caHide:
      event->ignore();
      hide();
      return;
    case TCloseAction::caFree:
      QMdiSubWindow::closeEvent(event);
      deleteLater();
      return;
  }
}

}  // namespace sup
