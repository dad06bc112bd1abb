// Closing the screen while a run waits for the import service (as the window system or the
// host does, or from the screen's own title bar), and a run over many files: the screen, its
// connection and its lists outlive every call, and the run leaves no trail of windows behind it.
#include <QApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <algorithm>
#include <functional>
#include <utility>

#include "tests/import/ImportScreen.h"

namespace importtest {
namespace {

class CloseDuringRun : public ImportScreen {
 protected:
  /// "name=outcome" for every file the journal holds: what a run kept of itself.
  QStringList journalOutcomes() const {
    QFile file(journalPath());
    QStringList kept;
    if (!file.open(QIODevice::ReadOnly)) return kept;
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (line.isEmpty()) continue;
      const QJsonObject record = QJsonDocument::fromJson(line).object();
      kept << record["file"].toString() + "=" + record["outcome"].toString();
    }
    return kept;
  }
};

// A click on a button that the style draws in a child window's title bar, the mouse brought
// there first, as a buyer's hand does.
void clickTitleBar(QMdiSubWindow& window, QStyle::SubControl button) {
  QStyleOptionTitleBar option;
  option.initFrom(&window);
  option.subControls = QStyle::SC_All;
  option.titleBarFlags = window.windowFlags();
  option.titleBarState = static_cast<int>(window.windowState());
  option.text = window.windowTitle();
  option.rect = QRect(0, 0, window.width(), window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &window));
  const QPoint at = window.style()->subControlRect(QStyle::CC_TitleBar, &option, button, &window).center();
  QWidget* host = window.window();
  const QPoint inHost = window.mapTo(host, at);
  // Through the host's window, as the window system hands a click on.
  QTest::mouseMove(host->windowHandle(), inHost);
  QTest::mouseClick(host->windowHandle(), Qt::LeftButton, Qt::NoModifier, inHost);
}
void clickTitleBarClose(QMdiSubWindow& window) { clickTitleBar(window, QStyle::SC_TitleBarCloseButton); }

TEST_F(CloseDuringRun, ACloseDuringASlowCallWaitsForItsEndAndBreaksTheRunOff) {
  write("a.cot");
  write("b.cot");
  write("c.xlsx");
  bool openAfterClose = false;
  whileTheServiceWorks(Reply::errorRows({}), [&] {
    screen->close();  // as the window system's close or the host's quit does
    openAfterClose = module.boStCriado();
  });
  select();
  press();
  module.settle();

  EXPECT_TRUE(openAfterClose) << "closed under its own call";
  EXPECT_FALSE(module.boStCriado()) << "the close was forgotten";
  // The call under way ended as calls end: the service imported a.cot and the file says so;
  // nothing after it was sent or touched.
  EXPECT_EQ(server.requests(kImportar).size(), 1u);
  EXPECT_TRUE(exists("a.cok"));
  EXPECT_TRUE(exists("b.cot"));
  EXPECT_TRUE(exists("c.xlsx"));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"a.cok", "b.cot", "c.xlsx"}))
      << "nothing generated is left behind";
  EXPECT_FALSE(shownTexts().contains(kSuccess));
  EXPECT_TRUE(handled.empty()) << str(handled.front().message);
  EXPECT_EQ(sup::activeBusyIndicator(), nullptr);
}

TEST_F(CloseDuringRun, ACloseDuringACallThatFailsClosesAfterTheFailureIsShown) {
  write("a.cot");
  write("b.cot");
  whileTheServiceWorks(Reply::error(-32000, "Filial central 0001 não cadastrada."), [&] { screen->close(); });
  select();
  press();
  module.settle();

  EXPECT_FALSE(module.boStCriado());
  EXPECT_EQ(server.requests(kImportar).size(), 1u);
  EXPECT_TRUE(exists("a.cot"));
  EXPECT_TRUE(exists("b.cot"));
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_EQ(handled[0].message, QStringLiteral("Filial central 0001 não cadastrada."));
}

// The title bar's close during a run is a close, not an input the wait drops: the run ends
// after the file under way as Cancelar ends it, the button says the screen is closing, and the
// screen closes once the run has ended, its result kept.
TEST_F(CloseDuringRun, TheTitleBarsCloseEndsTheRunAfterTheFileUnderWayThenClosesTheScreen) {
  write("a.cot");
  write("b.cot");
  write("c.xlsx");
  QString caption;
  bool buttonEnabled = true;
  bool minimised = true;
  whileTheServiceWorks(Reply::errorRows({}), [&] {
    // The other buttons of the title bar take no click while the service works.
    clickTitleBar(*screen, QStyle::SC_TitleBarMinButton);
    minimised = screen->isMinimized();
    clickTitleBarClose(*screen);
    caption = module.screen()->sbtCancela->text();
    buttonEnabled = module.screen()->sbtCancela->isEnabled();
  });
  select();
  press();
  module.settle();

  EXPECT_FALSE(minimised);
  EXPECT_EQ(caption, QStringLiteral("Fechando...")) << "the close was dropped as an input";
  EXPECT_FALSE(buttonEnabled);
  EXPECT_FALSE(module.boStCriado()) << "the screen stayed open after the run";
  EXPECT_EQ(server.requests(kImportar).size(), 1u) << "nothing sent after the file under way";
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"a.cok", "b.cot", "c.xlsx"}));
  EXPECT_EQ(journalOutcomes(), (QStringList{"a.cot=imported", "b.cot=not-processed", "c.xlsx=not-processed"}));
  EXPECT_FALSE(shownTexts().contains(kSuccess));
  EXPECT_TRUE(handled.empty()) << str(handled.front().message);
}

TEST_F(CloseDuringRun, ACloseOutsideARunClosesAtOnce) {
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"close", [this] { screen->close(); }},
      {"title bar", [this] { clickTitleBarClose(*screen); }},
  };
  for (const auto& [name, close] : ways) {
    SCOPED_TRACE(name);
    module.IniProc();
    module.settle();
    screen = module.screen();
    ASSERT_TRUE(module.boStCriado());
    close();
    module.settle();
    EXPECT_FALSE(module.boStCriado());
  }
}

TEST_F(CloseDuringRun, ARunOverManyFilesKeepsTheCountOfWindowsBounded) {
  constexpr int kFiles = 200;
  for (int i = 0; i < kFiles; ++i) write(QStringLiteral("f%1.cot").arg(i, 3, 10, QLatin1Char('0')));
  select();

  // Sampled from the remote calls' local loops, that is during the run.
  const int widgetsBefore = static_cast<int>(QApplication::allWidgets().size());
  int mostWidgets = 0;
  int samples = 0;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    ++samples;
    mostWidgets = std::max(mostWidgets, static_cast<int>(QApplication::allWidgets().size()));
  });
  sampler.start(0);
  press();
  sampler.stop();

  EXPECT_EQ(server.requests(kImportar).size(), static_cast<std::size_t>(kFiles));
  EXPECT_GT(samples, kFiles / 2) << "the sampler did not run during the run";
  EXPECT_LE(mostWidgets, widgetsBefore + 8) << "windows piled up during the run";
  EXPECT_EQ(shownTexts(), QStringList{kSuccess});
  expectIdle("after the run");
}

}  // namespace
}  // namespace importtest
