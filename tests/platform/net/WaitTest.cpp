// A call made on the user-interface thread: the window keeps repainting and timers keep firing
// while the service works, and a click made meanwhile is dropped, never replayed after it.

#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "NetTestSupport.h"
#include "platform/net/WaitForWork.h"

using namespace sup;
using namespace sup::nettest;
using sup::test::Reply;
using sup::test::RpcServer;

namespace {

// Makes calls on the user-interface thread against a server that answers late, and watches what
// the event loop does meanwhile. A repeating timer acts in the middle of a call: it asks for
// repaints, clicks a button or tries a second call, and a waiting flag limits it to the time of
// the call. The fixture opens the connection first, so each test deals with the call alone.
// Widgets need the QApplication that main creates, so the tests depend on this main.
class PaintCounter : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

// A timer that runs tick on every interval while it lives.
class Ticker {
 public:
  // The tick runs on the thread of the event loop, so it fires during a call only if the call
  // keeps that loop running. The connection ends with the timer, so a Ticker must be declared
  // after whatever its tick refers to.
  explicit Ticker(std::function<void()> tick) {
    QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
    timer_.start(20);
  }

 private:
  QTimer timer_;
};

// Starts a server and opens a connection to it for each test. net is declared last and so
// destroyed first, before the target its handler refers to and the server it talks to.
class UiCall : public ::testing::Test {
 protected:
  void SetUp() override {
    target.port = server.port();
    net = makeConnection(target);
    net->SetConnected(true);
    // A fatal failure in SetUp keeps the test body from running on a closed connection.
    ASSERT_TRUE(net->Connected()) << net->LastError().toStdString();
  }

  RpcServer server;
  Target target;
  std::unique_ptr<TNetConnection> net;
};

}  // namespace

TEST_F(UiCall, TheWindowRepaintsAndTimersFireWhileTheServiceWorks) {
  PaintCounter window;
  window.resize(200, 100);
  window.show();
  // Delivers the first paint now, so it is not counted as one made during the call.
  QCoreApplication::processEvents();

  bool waiting = false;
  int ticksWhileWaiting = 0;
  Ticker ticker([&] {
    if (!waiting) return;
    ++ticksWhileWaiting;
    // update() merely asks for a paint; the count rises only when the event loop gets to deliver
    // it.
    window.update();
  });

  // 600 ms leave room for about 30 ticks of 20 ms, while two are required, so a slow machine still
  // passes. Parameter 2, counted from zero, is the flag passed by reference.
  server.answerNext(kImport, Reply::errorRows({{{"DSERRO", "E"}}}).param(2, "N").after(std::chrono::milliseconds(600)));
  QString flag = QStringLiteral("S");
  const int paintsBefore = window.paints;
  waiting = true;
  const TRemoteValue reply = net->AppServer().Call("ImportarPedCol", {ByVal("0001"), ByVal("x"), ByRef(flag)});
  waiting = false;

  EXPECT_GE(ticksWhileWaiting, 2);
  EXPECT_GE(window.paints - paintsBefore, 1);
  // The value from the answer is written back to the caller's variable, though the call waited in
  // an event loop.
  EXPECT_EQ(flag, QStringLiteral("N"));
  ASSERT_EQ(reply.kind(), TRemoteValue::Kind::DataPacket);
  EXPECT_EQ(reply.dataPacket().rows.size(), 1u);
}

// A visible button that counts its clicks and can be clicked through the window system's queue.
// Calling click() would bypass that queue, and with it the place where input is dropped.
class ClickedButton {
 public:
  ClickedButton() : button_(QStringLiteral("Importar")) {
    button_.resize(120, 40);
    button_.show();
    QCoreApplication::processEvents();
    QObject::connect(&button_, &QPushButton::clicked, [this] { ++clicks; });
  }

  // A click as the window system hands it over: queued, to be delivered by the event loop.
  void clickFromWindowSystem() {
    // The handle exists once the window has been created, which the constructor brings about with
    // show(). A failed ASSERT returns from this function only.
    QWindow* window = button_.windowHandle();
    ASSERT_NE(window, nullptr);
    const QPointF at = QRectF(button_.rect()).center();
    const QPointF global = window->mapToGlobal(at.toPoint());
    using WSI = QWindowSystemInterface;
    // The last two buttons arguments differ with the moment: the left button is down after the
    // press and no button is down after the release. Qt makes a click of the pair, so both must be
    // queued.
    WSI::handleMouseEvent<WSI::AsynchronousDelivery>(window, at, global, Qt::LeftButton, Qt::LeftButton,
                                                     QEvent::MouseButtonPress);
    WSI::handleMouseEvent<WSI::AsynchronousDelivery>(window, at, global, Qt::NoButton, Qt::LeftButton,
                                                     QEvent::MouseButtonRelease);
  }

  int clicks = 0;

 private:
  QPushButton button_;
};

TEST_F(UiCall, AClickDuringTheCallIsDroppedNotReplayedAfterIt) {
  ClickedButton button;
  // Outside a call such a click arrives at once.
  button.clickFromWindowSystem();
  QCoreApplication::processEvents();
  // Shows first that the simulated click works; without this, a count that stays put later would
  // prove nothing.
  ASSERT_EQ(button.clicks, 1);

  bool waiting = false;
  bool clicked = false;
  int ticksAfterClick = 0;
  Ticker ticker([&] {
    if (!waiting) return;
    // Clicks once, at the first tick of the call; later ticks are counted to show that the loop
    // had time to deliver the click.
    if (!clicked) {
      EXPECT_TRUE(net::isWaitingForWork());
      button.clickFromWindowSystem();
      clicked = true;
    } else {
      ++ticksAfterClick;
    }
  });
  server.answerNext(kImport, Reply::errorRows({}).after(std::chrono::milliseconds(500)));
  waiting = true;
  net->AppServer().Call("ImportarPedCol", {});
  waiting = false;
  EXPECT_FALSE(net::isWaitingForWork());

  ASSERT_TRUE(clicked);
  EXPECT_GE(ticksAfterClick, 2) << "the loop ran on after the click came in";
  // A click that had merely been held back would be delivered here.
  QCoreApplication::processEvents();
  EXPECT_EQ(button.clicks, 1) << "the click made during the call reached the button";

  // Input is taken again once the call is over.
  button.clickFromWindowSystem();
  QCoreApplication::processEvents();
  EXPECT_EQ(button.clicks, 2);
}

// Covers work that runs without an event loop: the click waits in the queue, and
// discardPendingUserInput removes it before the next processEvents can deliver it. A click made
// afterwards counts as usual.
TEST(UserInput, InputQueuedWhileNoLoopRanIsDiscardedAtTheEndOfAStep) {
  ClickedButton button;
  button.clickFromWindowSystem();  // made while the step worked without an event loop
  net::discardPendingUserInput();
  QCoreApplication::processEvents();
  EXPECT_EQ(button.clicks, 0);
  button.clickFromWindowSystem();
  QCoreApplication::processEvents();
  EXPECT_EQ(button.clicks, 1);
}

// A failure while waiting must reach the caller with its type and its text. The cases share one
// connection, so a timed-out or dropped call also has to leave it able to make the next.
TEST_F(UiCall, FailuresOfTheWorkerReachTheCaller) {
  net->SetTimeout(std::chrono::milliseconds(300));
  const QString prefix =
      QStringLiteral("Falha na comunicação com o servidor de aplicação %1: ").arg(endpoint(target.port));
  struct Case {
    // Chooses the exception expected: EServerError for what the service reports,
    // ESocketConnectionError for trouble on the way.
    const char* name;
    Reply reply;
    bool serverError;
    QString message;
  };
  // The first answer would take 20 s, far beyond the 300 ms timeout, so the time limit ends that
  // call.
  const Case cases[] = {
      {"no answer in time", Reply::errorRows({}).after(std::chrono::seconds(20)), false,
       prefix + QStringLiteral("o servidor não respondeu em 300 ms.")},
      {"dropped", Reply::drop(), false,
       prefix + QStringLiteral("a conexão foi interrompida antes da resposta; verifique se o servidor de aplicação "
                               "está no ar e tente de novo.")},
      {"service failure", Reply::error(-32000, "Fornecedor bloqueado."), true, QStringLiteral("Fornecedor bloqueado.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.answerNext(kImport, c.reply);
    auto call = [&] { net->AppServer().Call("ImportarPedCol", {}); };
    // messageOf catches the named type alone; an exception of the other type would escape and fail
    // the test.
    EXPECT_EQ(c.serverError ? messageOf<EServerError>(call) : messageOf<ESocketConnectionError>(call), c.message);
  }
}

// The timer calls into the same connection while the first call waits. The second is turned away
// at once instead of being queued or sent, and the first still gets its answer.
TEST_F(UiCall, ASecondCallWhileTheFirstWaitsIsRefused) {
  QString refused;
  bool waiting = false;
  Ticker ticker([&] {
    // Tries once: a text in refused, whichever it is, stops further attempts.
    if (!waiting || !refused.isEmpty()) return;
    try {
      net->AppServer().Call("ImportarPedCol", {});
      refused = QStringLiteral("<not refused>");
    } catch (const ESocketConnectionError& e) {
      refused = e.message();
    }
  });
  server.answerNext(kImport, Reply::value("first").after(std::chrono::milliseconds(300)));
  waiting = true;
  const TRemoteValue first = net->AppServer().Call("ImportarPedCol", {});
  waiting = false;
  EXPECT_EQ(first.text(), QStringLiteral("first"));
  EXPECT_EQ(refused, QStringLiteral("A conexão com o servidor de aplicação %1 está ocupada com outra chamada; "
                                    "ImportarPedCol não foi enviado.")
                         .arg(endpoint(target.port)));
  // The refused call did not reach the server.
  EXPECT_EQ(server.requests(kImport).size(), 1u);
}

int main(int argc, char** argv) {
  // Headless always, test discovery included (it runs the binary without the test environment).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // The test below main runs too, as tests register themselves during static initialization,
  // before main starts.
  return RUN_ALL_TESTS();
}

// A front end that nobody watches runs the work where it is called, and what the work raises
// still reaches the caller; by default the work has a thread of its own.
TEST(WorkInPlace, RunsOnTheCallingThreadOnlyWhenAskedTo) {
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "by default");
    net::setWorkRunsInPlace(inPlace);
    std::thread::id ranOn;
    // Returns when the work is done, so ranOn can be read right after it without a lock.
    net::runWaitingForWork([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn == std::this_thread::get_id(), inPlace);
    EXPECT_THROW(net::runWaitingForWork([] { throw std::runtime_error("falhou"); }), std::runtime_error);
  }
  // The setting outlives the test, so it is put back for whatever runs next in the process.
  net::setWorkRunsInPlace(false);
}
