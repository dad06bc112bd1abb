// The import screen and its windows on a small desk and a common one, the host maximised:
// every control in sight, the idle screen and the running one (with "Cancelar"), the result
// window of a big batch and the request dialog; the host closed during a run.
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QWindow>

#include "ImportScreen.h"
#include "host/MainWindow.h"
#include "roundtrip/RequestCatalogue.h"
#include "roundtrip/RequestDialog.h"
#include "shell/ResultWindow.h"
#include "tests/support/qt/Desk.h"

namespace importtest {
namespace {

const std::string kVerificar = "Sup03300.rdmImportPedCol.VerificarPedCol";

class ImportDesk : public ImportScreen {
 protected:
  /// Opens the screen again (in the desk's host) and points the fixture at its controls.
  TfrmImpPedCol* reopen() {
    module.closeScreen();
    module.IniProc();
    module.settle();
    TfrmImpPedCol* opened = module.screen();
    screen = opened;
    folders = opened->drlDiretorio;
    files = opened->flbArquivo;
    lstErro = opened->lstErro;
    lblImp = opened->lblImp;
    lblArquivo = opened->lblArquivo;
    prgStatus = opened->prgStatus;
    grbDadosRel = opened->grbDadosRel;
    sbtConfirma = opened->sbtConfirma;
    showFolder(folder.path());
    return opened;
  }
};

// The host's close during a run, as the window system delivers it from the host's title bar:
// the run ends after the file under way, the screen closes once it has ended, then the host.
TEST_F(ImportDesk, TheHostsCloseDuringARunClosesTheScreenThenTheHostOnceTheRunHasEnded) {
  module.closeScreen();
  sup::test::Desk desk(QSize(1366, 768));
  reopen();
  write("a.cot");
  write("b.cot");
  QString caption;
  whileTheServiceWorks(Reply::errorRows({}), [&] {
    desk.hostWindow().windowHandle()->close();
    caption = module.screen()->sbtCancela->text();
  });
  select();
  press();
  // The host asks again, now and then, until the screen has closed.
  for (int round = 0; round < 1000 && desk.hostWindow().isVisible(); ++round) module.settle(10);

  EXPECT_EQ(caption, QStringLiteral("Fechando..."));
  EXPECT_FALSE(module.boStCriado());
  EXPECT_FALSE(desk.hostWindow().isVisible()) << "the host stayed open";
  EXPECT_EQ(server.requests(kImportar).size(), 1u) << "nothing sent after the file under way";
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"a.cok", "b.cot"}));
  EXPECT_TRUE(handled.empty()) << str(handled.front().message);
}

TEST_F(ImportDesk, EveryControlOfEveryWindowIsInSight) {
  for (int i = 1; i <= 25; ++i)
    write(QStringLiteral("resposta-fornecedor-%1-janeiro.cot").arg(i, 2, 10, QLatin1Char('0')));
  server.answerAlways(kVerificar, Reply::errorRows({{{"CDARVPROD", "1001234"}, {"DSERRO", "X1000"}}}));
  for (const QSize size : {QSize(1024, 768), QSize(1366, 768)}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    module.closeScreen();
    sup::test::Desk desk(size);
    ASSERT_EQ(desk.hostWindow().frameGeometry().size(), desk.screen().size()) << "the host is maximised";
    TfrmImpPedCol* shown = reopen();
    for (QWidget* button : {static_cast<QWidget*>(shown->sbtConfirma), static_cast<QWidget*>(shown->sbtResultado),
                            static_cast<QWidget*>(shown->sbtVerificar)}) {
      EXPECT_TRUE(button->isVisible()) << str(button->objectName());
    }
    EXPECT_EQ(sup::test::controlsOutside(*shown, desk.area()), QStringList{}) << "idle";

    // As a run shows it: the progress panel with its button.
    shown->setHeight(351);
    shown->grbDadosRel->setFixedHeight(322);
    shown->lblImp->show();
    shown->lblArquivo->show();
    EXPECT_TRUE(shown->sbtCancela->isVisible());
    EXPECT_EQ(sup::test::controlsOutside(*shown, desk.area()), QStringList{}) << "running";
    shown->setHeight(310);
    shown->grbDadosRel->setFixedHeight(281);

    select();
    shown->sbtVerificar->click();
    module.settle();
    sup03300::ResultWindow* window = shown->resultWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->filesView()->topLevelItemCount(), 25);
    EXPECT_EQ(sup::test::controlsOutside(*window, desk.screen()), QStringList{}) << "result window";
    window->close();

    roundtrip::RequestDialog request(roundtrip::RequestCatalogue(sup::dtmDBGeral->adcGeral()), &desk.hostWindow());
    request.show();
    module.settle();
    EXPECT_EQ(sup::test::controlsOutside(request, desk.screen()), QStringList{}) << "request dialog";
    request.close();
    module.closeScreen();
  }
  reopen();  // in the tests' own main window again, for the fixture's end
}

}  // namespace
}  // namespace importtest
