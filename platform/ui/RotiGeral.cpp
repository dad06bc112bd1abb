#include "platform/ui/RotiGeral.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "platform/net/WaitForWork.h"
#include "platform/ui/Application.h"

namespace sup {
namespace {
constexpr int kMenuWidth = 55;
constexpr int kButtonPanelHeight = 53;
// How often a close that came during a remote call looks again whether the call is over.
constexpr int kDeferredCloseRetryMs = 50;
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
  setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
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
  if (resizable_) {
    layoutFurniture();
    const QSize frame = size() - client_->size();
    setMinimumSize(client_->minimumSize() + frame);
    resize(clientSize_ + frame);
    return;
  }
  client_->setFixedSize(clientSize_);
  layoutFurniture();
  // The frame around the client comes from the style; the window's outer size is the
  // client plus that frame, and the user cannot resize it.
  adjustSize();
  setFixedSize(sizeHint());
}

void TfrmRotiGeral::setResizable(QSize minimumClient) {
  resizable_ = true;
  const QSize frame = size() - client_->size();
  // Never narrower than what the data group box's own layout needs, beside the column of buttons.
  const QSize content = grbDadosRel->minimumSizeHint();
  if (content.isValid()) minimumClient = minimumClient.expandedTo(content + QSize(kMenuWidth - 1, 1));
  client_->setMinimumSize(minimumClient);
  client_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  setMinimumSize(minimumClient + frame);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  client_->installEventFilter(this);
  resize(clientSize_ + frame);
}

bool TfrmRotiGeral::eventFilter(QObject* watched, QEvent* event) {
  if (resizable_ && watched == client_ && event->type() == QEvent::Resize) {
    clientSize_ = client_->size();
    layoutFurniture();
  }
  return QMdiSubWindow::eventFilter(watched, event);
}

void TfrmRotiGeral::fitIntoArea() {
  QMdiArea* area = mdiArea();
  if (!area || isMaximized() || isMinimized()) return;
  const QSize room = area->viewport()->size();
  if (resizable_) resize(size().boundedTo(room).expandedTo(minimumSize()));
  const int x = std::clamp(pos().x(), 0, std::max(0, room.width() - width()));
  const int y = std::clamp(pos().y(), 0, std::max(0, room.height() - height()));
  move(x, y);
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
  // Inside the multi-document area the frame has its real size now: the client keeps all of
  // its size, the column of buttons its right edge.
  setClientSize(clientSize_.width(), clientSize_.height());
  connect(this, &QMdiSubWindow::aboutToActivate, this, &TfrmRotiGeral::activated);
  BusyScope busy(*this);  // the create event may connect to the application server
  guarded([this] { FormCreate(this); });
}

TfrmRotiGeral::BusyScope::BusyScope(TfrmRotiGeral& screen) : screen_(screen) { ++screen_.busy_; }

TfrmRotiGeral::BusyScope::~BusyScope() {
  // Still busy while the queued input is dropped: a close among those events waits too.
  net::discardPendingUserInput();
  if (--screen_.busy_ == 0 && screen_.closeRequested_) screen_.closeWhenIdle(0);
}

bool TfrmRotiGeral::mustDeferClose() const { return busy_ > 0 || net::isWaitingForWork(); }

void TfrmRotiGeral::closeWhenIdle(int delayMs) {
  QPointer<TfrmRotiGeral> self(this);
  QTimer::singleShot(delayMs, this, [self] {
    if (self && self->closeRequested_) self->close();
  });
}

void TfrmRotiGeral::FormCreate(QObject*) {}

void TfrmRotiGeral::FormClose(QObject*, TCloseAction& action) { action = TCloseAction::caFree; }

void TfrmRotiGeral::closeEvent(QCloseEvent* event) {
  if (mustDeferClose()) {
    // Closing now would free the screen, its connection and its lists under the step that is
    // using them: the close is done when the step is over.
    event->ignore();
    const bool first = !closeRequested_;
    closeRequested_ = true;
    if (first) guarded([this] { closeDeferred(); });
    if (busy_ == 0) closeWhenIdle(kDeferredCloseRetryMs);  // a call without a busy step around it
    return;
  }
  closeRequested_ = false;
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
