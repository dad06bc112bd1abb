// "Cancelar" on the progress panel, and Esc, while the service answers slowly: the file under
// way ends as it would, the files after it are left as they are, and the result window says
// which were not processed. A folder that changes during a run waits for the run to end.
#include <QLabel>
#include <QTest>
#include <future>
#include <memory>

#include "ImportScreen.h"
#include "shell/ResultWindow.h"

namespace importtest {
namespace {

class CancelRun : public ImportScreen {
 protected:
  TfrmImpPedCol* importScreen() const { return module.screen(); }

  /// The next call of the service is answered only after act has run on the screen's thread,
  /// while the screen waits for that answer.
  void answerOnceDone(Reply reply, std::function<void()> act) {
    auto ran = std::make_shared<std::promise<void>>();
    std::shared_future<void> done = ran->get_future().share();
    QObject* context = screen;
    server.answerNext(kImportar, std::move(reply.whenReceived([context, act, ran, done] {
                        QMetaObject::invokeMethod(
                            context,
                            [act, ran] {
                              act();
                              ran->set_value();
                            },
                            Qt::QueuedConnection);
                        done.wait_for(std::chrono::seconds(60));
                      })));
  }
};

struct CancelWay {
  const char* name;
  std::function<void(TfrmImpPedCol&)> cancel;
};

TEST_F(CancelRun, TheFileUnderWayEndsAndTheRestAreNotProcessed) {
  const CancelWay ways[] = {
      {"Cancelar", [](TfrmImpPedCol& s) { QTest::mouseClick(s.sbtCancela, Qt::LeftButton); }},
      {"Esc", [](TfrmImpPedCol& s) { QTest::keyClick(s.lstErro, Qt::Key_Escape); }},
      // As the window system delivers them: to the host's window first, which hands them on.
      {"Cancelar from the window system",
       [](TfrmImpPedCol& s) {
         QWidget* host = s.sbtCancela->window();
         const QPoint at = s.sbtCancela->mapTo(host, s.sbtCancela->rect().center());
         QTest::mouseMove(host->windowHandle(), at);
         QTest::mouseClick(host->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
       }},
      {"Esc from the window system",
       [](TfrmImpPedCol& s) {
         s.lstErro->setFocus();
         QTest::keyClick(s.lstErro->window()->windowHandle(), Qt::Key_Escape);
       }},
  };
  for (const CancelWay& way : ways) {
    SCOPED_TRACE(way.name);
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files)) QFile::remove(pathOf(name));
    write("a.cot");
    write("b.cot");
    write("c.xlsx");
    const std::size_t callsBefore = server.requests(kImportar).size();
    bool buttonLive = false;
    answerOnceDone(Reply::errorRows({}), [&] {
      buttonLive = importScreen()->sbtCancela->isVisible() && importScreen()->sbtCancela->isEnabled();
      way.cancel(*importScreen());
    });
    sup::messageSink().clearShown();
    select();
    press();

    EXPECT_TRUE(buttonLive);
    EXPECT_TRUE(module.boStCriado()) << "a cancel does not close the screen";
    EXPECT_EQ(server.requests(kImportar).size(), callsBefore + 1) << "nothing sent after the file under way";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"a.cok", "b.cot", "c.xlsx"}));
    EXPECT_FALSE(shownTexts().contains(kSuccess));
    EXPECT_TRUE(handled.empty());
    EXPECT_EQ(outcomes(report()), (QStringList{"a.cot=imported", "b.cot=not-processed", "c.xlsx=not-processed"}));

    sup03300::ResultWindow* window = importScreen()->resultWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->countsLabel()->text(), QStringLiteral("3 arquivos: 1 importado, 2 não processados"));
    EXPECT_TRUE(window->breakLabel()->isVisible());
    EXPECT_TRUE(window->breakLabel()->text().contains(QStringLiteral("cancelada pelo usuário")))
        << str(window->breakLabel()->text());
    window->close();
    expectIdle("after the cancel");
  }

  // The next run starts afresh and goes to its end.
  select();
  press();
  EXPECT_EQ(outcomes(report()), (QStringList{"b.cot=imported", "c.xlsx=conversion-refused"}));
}

TEST_F(CancelRun, OutsideARunEscAndTheButtonDoNothing) {
  write("a.cot");
  QTest::keyClick(lstErro, Qt::Key_Escape);
  importScreen()->sbtCancelaClick();
  select();
  press();
  EXPECT_EQ(shownTexts(), QStringList{kSuccess});
}

// The run walks the list by position: a file that arrives while the service works does not
// push a selected file out of the run, and it is listed once the run is over.
TEST_F(CancelRun, AFileArrivingDuringTheRunWaitsForItsEnd) {
  write("a.cot");
  write("c.cot");
  server.answerNext(
      kImportar, Reply::errorRows({}).whenReceived([this] { write("b.cot"); }).after(std::chrono::milliseconds(500)));
  select();
  press();
  EXPECT_EQ(server.requests(kImportar).size(), 2u);
  EXPECT_EQ(shownTexts(), QStringList{kSuccess});
  EXPECT_EQ(entries(), QStringList{"b.cot"});
}

}  // namespace
}  // namespace importtest
