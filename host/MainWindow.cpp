/*
 * Builds the frame that the screens live in and routes menu choices to them. The constructor lays
 * out the fixed menu and the status labels; addModules then adds the modules' entries and keeps
 * the list, which openModule searches by code. Module entries and both request dialogs run through
 * sup::guarded, and the dialogs also need the shared database connection to be open. Closing is a
 * loop over the event queue that repeats until no screen is waiting to close.
 */
#include "host/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

#include "platform/data/DBGeral.h"
#include "platform/text/UserTexts.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/RotiGeral.h"
#include "roundtrip/RequestAnswersDialog.h"
#include "roundtrip/RequestDialog.h"
#include "roundtrip/RoundTripTexts.h"

namespace host {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      mdiArea_(new QMdiArea(this)),
      branchLabel_(new QLabel(this)),
      databaseLabel_(new QLabel(this)),
      serverLabel_(new QLabel(this)) {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(sup::userText("tela.compras"));
  mdiArea_->setObjectName(QStringLiteral("mdiArea"));
  mdiArea_->setBackground(QColor(0x5d, 0x6d, 0x7e));
  // A screen of fixed size larger than a small desk is scrolled to, never out of reach.
  mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdiArea_);

  QMenu* file = menuBar()->addMenu(sup::userText("tela.menuArquivo"));
  file->addAction(sup::userText("tela.pedidoCotacaoFornecedor"), this, [this] { openRequestDialog(); })
      ->setObjectName(QStringLiteral("actPedidoCotacao"));
  file->addAction(sup::userText("tela.respostasPedidosCotacao"), this, [this] { openRequestAnswers(); })
      ->setObjectName(QStringLiteral("actRespostasPedido"));
  file->addSeparator();
  // Leaves through close(), so that closeEvent can still hold the window open for a busy screen.
  file->addAction(sup::userText("tela.menuSair"), QKeySequence::Quit, this, &QWidget::close);

  for (QLabel* label : {branchLabel_, databaseLabel_, serverLabel_}) {
    label->setContentsMargins(6, 0, 6, 0);
    // Permanent widgets stay visible while showMessage displays a text, as addModules does for a
    // module that failed to load.
    statusBar()->addPermanentWidget(label);
  }
}

void MainWindow::addModules(const QList<sup::LoadedModule>& modules) {
  modules_ = modules;
  QMenu* windows = nullptr;
  for (const sup::LoadedModule& module : modules_) {
    const sup::ModuleDescription& d = module.description;
    QMenu* menu = nullptr;
    for (QAction* action : menuBar()->actions()) {
      // The text must match exactly. A menu added for one module is found again by the next that
      // names it, so modules with the same menu text share one menu.
      if (action->menu() && action->text() == d.menu) menu = action->menu();
    }
    if (!menu) menu = menuBar()->addMenu(d.menu);
    QAction* open = menu->addAction(QStringLiteral("%1 (%2)").arg(d.title, d.code));
    if (module.entry) {
      // Copied into the lambda, which runs long after this loop's reference is gone.
      const auto entry = module.entry;
      connect(open, &QAction::triggered, this, [entry] { sup::guarded([entry] { entry(); }); });
    } else {
      open->setEnabled(false);
      open->setToolTip(module.errorText);
      // Each failure replaces the text before it, so the last one stays in the status bar; the
      // tooltips keep them all.
      statusBar()->showMessage(module.errorText);
    }
  }
  // Added after the loop so that these two menus stand to the right of the modules' menus. A
  // second call of addModules would add them again.
  windows = menuBar()->addMenu(sup::userText("tela.menuJanela"));
  windows->addAction(sup::userText("tela.menuCascata"), mdiArea_, &QMdiArea::cascadeSubWindows);
  windows->addAction(sup::userText("tela.menuLadoALado"), mdiArea_, &QMdiArea::tileSubWindows);
  QMenu* help = menuBar()->addMenu(sup::userText("tela.menuAjuda"));
  help->addAction(sup::userText("tela.menuSobre"), this, [this] {
    QMessageBox::about(this, windowTitle(),
                       sup::userText("tela.clienteDeCompras") + u' ' + QApplication::applicationVersion());
  });
}

bool MainWindow::openModule(const QString& code) {
  for (const sup::LoadedModule& module : modules_) {
    // A module that failed to load has no entry and counts as unknown. True means that the entry
    // was called, not that a screen opened.
    if (module.entry && module.description.code.compare(code, Qt::CaseInsensitive) == 0) {
      sup::guarded([&] { module.entry(); });
      return true;
    }
  }
  return false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  constexpr int kRetryMs = 100;
  // Asks every screen to close; the loop below then looks for one that has noted the request but
  // cannot follow it yet.
  mdiArea_->closeAllSubWindows();
  for (QMdiSubWindow* window : mdiArea_->subWindowList()) {
    // Null for a child window of another class, which therefore does not hold the main window
    // back.
    auto* screen = qobject_cast<sup::TfrmRotiGeral*>(window);
    if (screen && screen->CloseRequested()) {
      event->ignore();
      // Comes back through closeEvent after 100 ms, and again until no screen is pending. The
      // event loop runs in between, so the remote call can finish.
      QTimer::singleShot(kRetryMs, this, &QWidget::close);
      return;
    }
  }
  QMainWindow::closeEvent(event);
}

void MainWindow::openRequestDialog() {
  sup::guarded([this] {
    // Checked before the catalogue is built from the connection; the pointer is null while no data
    // module exists.
    if (!sup::dtmDBGeral || !sup::dtmDBGeral->isOpen()) {
      sup::messageSink().show(sup::TMsgDlgType::mtError, roundtrip::texts::kNoDatabase(), sup::mbOK);
      return;
    }
    roundtrip::RequestDialog dialog(roundtrip::RequestCatalogue(sup::dtmDBGeral->adcGeral()), this);
    dialog.exec();
  });
}

void MainWindow::openRequestAnswers() {
  sup::guarded([this] {
    if (!sup::dtmDBGeral || !sup::dtmDBGeral->isOpen()) {
      sup::messageSink().show(sup::TMsgDlgType::mtError, roundtrip::texts::kNoDatabase(), sup::mbOK);
      return;
    }
    roundtrip::RequestAnswersDialog dialog(roundtrip::RequestCatalogue(sup::dtmDBGeral->adcGeral()), this);
    // Blocks until the dialog is closed, so the dialog can live on the stack.
    dialog.exec();
  });
}

void MainWindow::setStatus(const QString& branch, const QString& database, const QString& server) {
  branchLabel_->setText(sup::userText("tela.statusFilial", {branch}));
  databaseLabel_->setText(sup::userText("tela.statusBanco", {database}));
  serverLabel_->setText(sup::userText("tela.statusServidor", {server}));
}

}  // namespace host
