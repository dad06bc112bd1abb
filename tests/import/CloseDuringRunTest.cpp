// Closing the screen while a run waits for the import service, and a run over many files:
// the screen, its connection and its lists outlive every call, and the run leaves no trail of
// windows behind it.
#include <QApplication>
#include <algorithm>

#include "tests/import/ImportScreen.h"

namespace importtest {
namespace {

class CloseDuringRun : public ImportScreen {};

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

TEST_F(CloseDuringRun, ACloseOutsideARunClosesAtOnce) {
  screen->close();
  module.settle();
  EXPECT_FALSE(module.boStCriado());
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
