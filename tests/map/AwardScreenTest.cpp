// The award on the screen SUP03310 (offscreen), on the three quotations of region 012 stored
// through the real server on SQLite: the proposal in the award window, an override that asks
// why, the totals, the paper for approval, and "Gerar pedidos" making the orders.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QTemporaryDir>

#include "map/screen/MapScreen.h"
#include "platform/data/DBGeral.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/RegionalSettings.h"
#include "tests/server/support/MapQuotations.h"
#include "tests/support/ClientContextGuard.h"

namespace {

using namespace quotationmap;

// Runs one buyer's session from end to end: SetUp fills a throwaway SQLite database through an
// in-process server, points the client at both, opens the map screen and queries region 012 for
// 15/03/2024. The test then drives the award window through its own widgets and through
// replaceable hooks (AskReason, Confirm, Tell, AskFolder) that stand in for dialogs. Choices made
// early decide the later results, so the steps can't be reordered: the screw's supplier, the tie
// and the quantity of 100 all show up in the orders checked at the end.
class AwardScreen : public ::testing::Test {
 protected:
  // The register goes in before the server starts, and the quotations are imported before the
  // screen opens. The date is typed because the validity periods lie in the past. A failed ASSERT
  // here makes GoogleTest skip the test body, while TearDown still runs.
  void SetUp() override {
    database_ = std::make_unique<appserver::test::TestDatabase>(appserver::test::Engine::Sqlite);
    appserver::test::addMapRegister(*database_);
    server_ = std::make_unique<appserver::test::InProcessServer>(appserver::test::testSettings(database_->location()));
    appserver::test::importMapQuotations(server_->url());
    context_.changeSettings([&](sup::ClientSettings& settings) {
      settings = sup::ClientSettings();
      settings.serverHost = QStringLiteral("127.0.0.1");
      settings.serverPort = server_->port();
      settings.branch = QStringLiteral("0002");
    });
    context_.useFormats(sup::FormatSettings::ptBR());
    sup::DatabaseSettings db;
    db.driver = QStringLiteral("sqlite");
    // The location carries a "sqlite:" prefix that the client's settings don't want, so only the
    // path after it is passed on.
    db.path = QString::fromStdString(database_->location().substr(std::string("sqlite:").size()));
    dataModule_.open(db);
    context_.useDatabase(&dataModule_);
    screen_ = openMapScreen(screen_, [this] { screen_ = nullptr; });
    QApplication::processEvents();
    ASSERT_TRUE(screen_->selectRegion(QStringLiteral("012")));
    screen_->cbxData->setEditText(QStringLiteral("15/03/2024"));
    screen_->sbtConfirmaClick(screen_);
    ASSERT_FALSE(screen_->mapModel->map().empty());
  }
  // No event loop runs at this point, so the deferred deletion of the screen is delivered by hand.
  // Only then is the shared database pointer cleared and the module closed, so that the screen is
  // gone before its data source.
  void TearDown() override {
    if (screen_) {
      screen_->close();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    context_.useDatabase(nullptr);
    dataModule_.close();
  }

  // The cell must already hold an item: the pointer returned by item() is used without a check.
  static QString remarkOf(AwardWindow& window, int line) {
    return window.grdAdjudicacao->item(line, AwardWindow::RemarkColumn)->text();
  }

  // Members are destroyed in reverse order, so the server goes before the database it serves, and
  // the context guard goes last.
  sup::test::ClientContextGuard context_;
  std::unique_ptr<appserver::test::TestDatabase> database_;
  std::unique_ptr<appserver::test::InProcessServer> server_;
  sup::TdtmDBGeral dataModule_;
  TfrmMapaCotacao* screen_ = nullptr;
  QTemporaryDir folder_;
};

TEST_F(AwardScreen, AwardOverrideWithAReasonAndMakeTheOrders) {
  AwardWindow* window = screen_->openAward();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(screen_->openAward(), window) << "the same map keeps its award window";
  ASSERT_EQ(window->grdAdjudicacao->rowCount(), 3);
  auto* screw = qobject_cast<QComboBox*>(window->grdAdjudicacao->cellWidget(0, AwardWindow::OfferColumn));
  ASSERT_NE(screw, nullptr);
  EXPECT_TRUE(screw->currentText().startsWith("OUTRA · 12,20")) << screw->currentText().toStdString();
  EXPECT_EQ(remarkOf(*window, 0), "melhor preço");
  EXPECT_EQ(remarkOf(*window, 1), "em aberto: empate, escolha o fornecedor");
  // The open tie adds nothing: 12,20 for the screw and 0,80 for the nut make 13,00 quoted, and
  // 12,20 + 0,7921 rounds to 12,99 at cash.
  EXPECT_TRUE(window->lblTotais->text().contains("Total adjudicado: 2 item(ns), R$ 13,00 cotado, R$ 12,99 à vista"));

  // Picking EXEMPLO for the screw asks why; no answer keeps the best offer.
  QStringList asked;
  QString answer;
  // Both variables are captured by reference, so assigning answer later changes what the same hook
  // replies, and asked counts the questions.
  window->AskReason = [&](const QString& question) {
    asked << question;
    return answer;
  };
  // The entry's text goes on with the price after the name, hence the prefix match. The check
  // rules out -1, the value for not found, as well as the first entry.
  const int exemplo = screw->findText(QStringLiteral("EXEMPLO"), Qt::MatchStartsWith);
  ASSERT_GT(exemplo, 0);
  screw->setCurrentIndex(exemplo);
  // setCurrentIndex doesn't emit activated, which Qt keeps for a user's pick, so the test emits it
  // to reach the window's handler.
  emit screw->activated(exemplo);
  EXPECT_EQ(asked.size(), 1);
  EXPECT_TRUE(screw->currentText().startsWith("OUTRA")) << "no reason, no change";
  answer = QStringLiteral("entrega em 2 dias");
  screw->setCurrentIndex(exemplo);
  emit screw->activated(exemplo);
  EXPECT_EQ(remarkOf(*window, 0), "escolhido: entrega em 2 dias");
  // The tie settled, in quotation TERCEIRA (the third column), with its reason.
  EXPECT_EQ(window->chooseOffer(1, 2), "Informe o motivo da escolha de outra oferta que não a de melhor preço.");
  EXPECT_EQ(window->chooseOffer(1, 2, QStringLiteral("mesmo fornecedor da porca")), "");
  // 100 x 0,3483 gives the 34,83 expected in the value column, and the settled tie brings the
  // count of awarded items from two to three.
  window->setQuantity(1, 100);
  EXPECT_EQ(window->grdAdjudicacao->item(1, AwardWindow::ValueColumn)->text(), "R$ 34,83");
  EXPECT_TRUE(window->lblTotais->text().contains("Total adjudicado: 3 item(ns)"))
      << window->lblTotais->text().toStdString();

  const QString pdf = folder_.filePath("aprovacao.pdf");
  EXPECT_EQ(window->printToPdf(pdf), "");
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
  // This also fails when pdftotext can't be started, so the tool has to be installed where the
  // tests run.
  ASSERT_TRUE(text.waitForFinished(30000));
  const QString paper = QString::fromUtf8(text.readAllStandardOutput()).simplified();
  EXPECT_TRUE(paper.contains("escolhido: entrega em 2 dias")) << paper.toStdString();
  EXPECT_TRUE(paper.contains("mesmo fornecedor da porca"));
  EXPECT_NE(window->printToPdf(pdf), "") << "an existing paper is never replaced";

  QStringList told;
  window->Confirm = [](const QString&) { return true; };
  // The prefix makes a failure visible in the text itself, so the comparisons below also prove
  // that the message was not an error.
  window->Tell = [&](const QString& said, bool failed) { told << (failed ? "erro: " : "") + said; };
  window->sbtGeraPedidosClick();
  ASSERT_EQ(told.size(), 1);
  // One order per supplier: EXEMPLO gets the screw at 12,50, and TERCEIRA gets 34,83 for the
  // washers plus 0,80 for the nut, 35,63 in all.
  EXPECT_EQ(told[0],
            "Pedido nº 1: EXEMPLO, 1 item(ns), total R$ 12,50\nPedido nº 2: TERCEIRA, 2 item(ns), total R$ 35,63")
      << told[0].toStdString();
  EXPECT_FALSE(window->sbtGeraPedidos->isEnabled());

  // The two orders on paper, as the supplier reads them.
  ASSERT_TRUE(window->sbtSalvaPedidos->isEnabled());
  window->AskFolder = [&] { return folder_.path(); };
  told.clear();
  window->sbtSalvaPedidosClick();
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].startsWith("Pedidos gravados:")) << told[0].toStdString();
  for (const char* name : {"pedido-1.pdf", "pedido-2.pdf"}) {
    QProcess order;
    order.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), folder_.filePath(name), QStringLiteral("-")});
    ASSERT_TRUE(order.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(order.readAllStandardOutput()).contains("Pedido de compra nº")) << name;
  }
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM ITPEDIDOCOMPRA"), 3);
  // The reason typed for the screw must end up on its order line and on no other.
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM ITPEDIDOCOMPRA WHERE DSMOTIVO = 'entrega em 2 dias'"), 1);
}

}  // namespace
