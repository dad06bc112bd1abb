// The quotation map end to end on SQLite and PostgreSQL: three quotations of region 012
// imported through the real server, the map that the service's answer makes (equivalent
// prices, marks, the tie, freight F), its CSV against a golden file, its workbook read back
// through our own reader, and the screen SUP03310 on the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "map/model/MapColumns.h"
#include "map/model/MapDetails.h"
#include "map/model/MapExport.h"
#include "map/model/MapTexts.h"
#include "map/model/QuotationMap.h"
#include "map/screen/MapScreen.h"
#include "platform/data/DBGeral.h"
#include "platform/net/CheckResultServ.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/RegionalSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageSink.h"
#include "platform/workbook/WorkbookReader.h"
#include "tests/server/support/MapQuotations.h"
#include "tests/support/ClientContextGuard.h"
#include "tests/support/qt/Desk.h"

namespace {

using namespace quotationmap;
using appserver::test::Engine;

// Follows quotations from import to screen: the fixture stores them through an in-process server,
// and the tests read them back as a map built from the service's answers or through the screen
// itself. The figures come from discounting each instalment by the monthly rate, compounded per 30
// days, and comparing the results at four decimals. The screen tests share one pattern: set a
// widget, emit the signal a user would cause, let pending events run, then read the grid, the
// labels and the message sink. Fixture tests run once per listed engine with a new database each
// time, so they don't depend on each other.
const QDate kMapDate(2024, 3, 15);

sup::DatabaseSettings clientDatabase(const appserver::test::TestDatabase& database) {
  sup::DatabaseSettings settings;
  const std::string& location = database.location();
  if (database.engine() == Engine::Sqlite) {
    settings.driver = QStringLiteral("sqlite");
    settings.path = QString::fromStdString(location.substr(std::string("sqlite:").size()));
    return settings;
  }
  settings.driver = QStringLiteral("postgres");
  for (const QString& pair : QString::fromStdString(location.substr(3)).split(u' ', Qt::SkipEmptyParts)) {
    // The value is everything after the first equals sign, so a value that contains one itself is
    // kept whole.
    const QString key = pair.section(u'=', 0, 0), value = pair.section(u'=', 1);
    if (key == QLatin1String("host")) settings.host = value;
    if (key == QLatin1String("port")) settings.port = value.toInt();
    if (key == QLatin1String("user")) settings.user = value;
    if (key == QLatin1String("dbname")) settings.name = value;
  }
  return settings;
}

// A file that can't be opened reads as empty, so a caller comparing two files must first make sure
// that the expected one isn't empty.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class QuotationMapEndToEnd : public ::testing::TestWithParam<Engine> {
 protected:
  // The order matters: the register must exist before quotations are imported, and the server's
  // port is known only once it has been created. The Brazilian formats are set here because the
  // expected texts depend on them.
  void SetUp() override {
    database_ = std::make_unique<appserver::test::TestDatabase>(GetParam());
    appserver::test::addMapRegister(*database_);
    server_ = std::make_unique<appserver::test::InProcessServer>(appserver::test::testSettings(database_->location()));
    appserver::test::importMapQuotations(server_->url());

    context_.changeSettings([&](sup::ClientSettings& settings) {
      settings = sup::ClientSettings();
      settings.serverHost = QStringLiteral("127.0.0.1");
      settings.serverPort = server_->port();
    });
    context_.useFormats(sup::FormatSettings::ptBR());
    dataModule_.open(clientDatabase(*database_));
    context_.useDatabase(&dataModule_);
  }
  // Tests that close the screen themselves leave screen_ null and skip the first part. Otherwise
  // the deferred deletion is flushed by hand, so that the screen is gone before the database
  // pointer is cleared and the module closed.
  void TearDown() override {
    if (screen_) {
      screen_->close();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    context_.useDatabase(nullptr);
    dataModule_.close();
  }

  // Builds the map without the screen: one call brings the quotations, another their items, both
  // with the same arguments, and buildMap joins them at the given rate. The rate isn't sent to the
  // server. The region's code and name are set afterwards, because buildMap isn't given them and
  // the workbook's title needs them.
  QuotationMap serviceMap(double rate = 1.0) {
    sup::TNetConnection net;
    net.SetServerName(QStringLiteral("Sup03310.rdmMapaCotacao"));
    net.SetHost(QStringLiteral("127.0.0.1"));
    net.SetPort(server_->port());
    net.SetConnected(true);
    const std::vector<sup::TRemoteArg> args{sup::ByVal(QStringLiteral("012")), sup::ByVal(QString()),
                                            sup::ByVal(kMapDate.toString(Qt::ISODate))};
    QuotationMap map = buildMap(
        sup::CheckResultServ(net.AppServer().Call(QStringLiteral("MapaCotacao"), args), true, 4),
        sup::CheckResultServ(net.AppServer().Call(QStringLiteral("ItensMapaCotacao"), args), true, 4), kMapDate, rate);
    map.region = QStringLiteral("012");
    map.regionName = QStringLiteral("GRANDE SAO PAULO");
    return map;
  }

  // Hands over the current pointer and a callback that clears it when the screen goes, so screen_
  // doesn't outlive its window and a test can open the screen again after closing it.
  TfrmMapaCotacao* openScreen() {
    screen_ = quotationmap::openMapScreen(screen_, [this] { screen_ = nullptr; });
    QApplication::processEvents();
    return screen_;
  }

  // Destruction runs from the bottom up, so the server is gone before the database it works on.
  sup::test::ClientContextGuard context_;
  std::unique_ptr<appserver::test::TestDatabase> database_;
  std::unique_ptr<appserver::test::InProcessServer> server_;
  sup::TdtmDBGeral dataModule_;
  // Not owned by the fixture: the window is deleted through Qt's deferred deletion, and the
  // callback passed in openScreen resets this pointer.
  TfrmMapaCotacao* screen_ = nullptr;
  QTemporaryDir folder_;
};

// What each cell of the map holds, written the way the tests compare it.
std::string cellOf(const QuotationMap& map, size_t row, size_t column) {
  const auto& offer = map.rows[row].offers[column];
  if (!offer) return "-";
  std::string text = texts::equivalent(offer->equivalent, sup::FormatSettings::ptBR()).toStdString();
  // A tied offer also carries the best mark, so the tie has to be tested first or it would be
  // written as an ordinary best.
  if (offer->tie)
    text += " tie";
  else if (offer->best)
    text += " best";
  return text;
}

// The holders of each product's best mark, product by product: "OUTRA | EXEMPLO=TERCEIRA | TERCEIRA".
std::string bestMarks(const QuotationMap& map) {
  // A product without a mark still adds an empty entry, so the position in the text stays the
  // product's row. Holders of a tie appear in the map's current column order.
  QStringList products;
  for (const MapRow& row : map.rows) {
    QStringList holders;
    for (size_t c = 0; c < row.offers.size(); ++c)
      if (row.offers[c] && row.offers[c]->best) holders << map.columns[c].displayName();
    products << holders.join(u'=');
  }
  return products.join(QStringLiteral(" | ")).toStdString();
}

// The marks of region 012 on 15/03/2024 at the rates the table below types.
const char* const kMarksAt0 = "OUTRA | TERCEIRA | TERCEIRA";
// The washer at 1 %: EXEMPLO's 0,35 in two halves is worth 0,35 x (0,5/1,01 + 0,5/1,0201) =
// 0,34482, and TERCEIRA's 0,3483 at 30 days is worth 0,34485. Both round to 0,3448, hence the tie.
const char* const kMarksAt1 = "OUTRA | EXEMPLO=TERCEIRA | TERCEIRA";
// A dearer month favours the longer terms: the washer comes to 0,3423 at EXEMPLO against 0,3432 at
// TERCEIRA. The screw stays with OUTRA, whose 12,20 in cash still beats 12,2168 and 12,2243.
const char* const kMarksAt1_5 = "OUTRA | EXEMPLO | TERCEIRA";
// At 15 % the screw changes hands too: EXEMPLO's 12,50 is worth 10,1607 and TERCEIRA's 12,40 is
// worth 10,7826, while OUTRA's cash price stays at 12,20.
const char* const kMarksAt15 = "EXEMPLO | EXEMPLO | TERCEIRA";

TEST_P(QuotationMapEndToEnd, ServiceAnswerGivesEquivalentPricesMarksAndTheTie) {
  const QuotationMap map = serviceMap();
  ASSERT_EQ(map.columns.size(), 3u);
  std::vector<std::string> names, freights;
  for (const QuotationColumn& c : map.columns) {
    names.push_back(c.displayName().toStdString());
    freights.push_back(c.freight.toStdString());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"EXEMPLO", "OUTRA", "TERCEIRA"}));
  EXPECT_EQ(freights, (std::vector<std::string>{"C", "F", "C"}));
  EXPECT_TRUE(map.columns[1].freightPaidByBuyer());
  EXPECT_EQ(map.columns[0].conditions.terms.size(), 2u);
  EXPECT_EQ(map.columns[0].notes, QStringList{QStringLiteral("PRAZO DE ENTREGA 10 DIAS")});

  ASSERT_EQ(map.rows.size(), 3u);
  // The figures of tests/server/support/MapQuotations.h, worked out by hand.
  const std::vector<std::vector<std::string>> expected{
      {"12,3150", "12,2000 best", "12,2772"},
      {"0,3448 tie", "0,3600", "0,3448 tie"},
      {"-", "-", "0,7921 best"},
  };
  for (size_t r = 0; r < map.rows.size(); ++r) {
    SCOPED_TRACE(map.rows[r].product.toStdString());
    for (size_t c = 0; c < 3; ++c) EXPECT_EQ(cellOf(map, r, c), expected[r][c]) << "column " << c;
  }
  // Ties are counted by product and best marks by offer: one for the screw, two for the tied
  // washer and one for the nut make four.
  EXPECT_EQ(map.tieCount(), 1);
  EXPECT_EQ(map.bestCount(), 4);

  // Without a cost of money the terms are worth their face value and the tie is gone.
  QuotationMap atZero = map;
  // Works in place, on a copy, so the map priced at 1 % is left as it was. At 0 % the washer's
  // 0,3500 and 0,3483 are plain face values and no longer meet.
  reprice(atZero, 0.0);
  EXPECT_EQ(cellOf(atZero, 1, 0), "0,3500");
  EXPECT_EQ(cellOf(atZero, 1, 2), "0,3483 best");
  EXPECT_EQ(cellOf(atZero, 0, 1), "12,2000 best");
  EXPECT_EQ(atZero.tieCount(), 0);
}

TEST_P(QuotationMapEndToEnd, CsvIsTheGoldenFile) {
  const QString path = folder_.filePath(QStringLiteral("mapa.csv"));
  writeMapCsv(serviceMap(), path, sup::FormatSettings::ptBR());
  const QByteArray golden = readAll(QStringLiteral(SUP_SOURCE_DIR "/tests/map/golden/map-012.csv"));
  // Without this check, a golden file that can't be found and an export that wrote nothing would
  // both read as empty and compare equal.
  ASSERT_FALSE(golden.isEmpty());
  EXPECT_EQ(readAll(path).toStdString(), golden.toStdString());
}

TEST_P(QuotationMapEndToEnd, WorkbookReadsBackThroughOurReader) {
  const QString path = folder_.filePath(QStringLiteral("mapa.xlsx"));
  writeMapXlsx(serviceMap(), path, sup::FormatSettings::ptBR());
  auto book = workbook::openXlsxFile(path.toStdString());
  EXPECT_EQ(book->sheetNames(), (std::vector<std::string>{"Mapa", "Detalhes"}));

  // Every stored cell of the map sheet as text or number, by row and column.
  std::map<std::pair<unsigned, unsigned>, std::string> texts;
  // Keys are row and column counted from zero, so {5, 4} is the first product's row and the fifth
  // column. Text and numbers are kept apart so that a price stored as text would fail the checks.
  std::map<std::pair<unsigned, unsigned>, double> numbers;
  auto sheet = book->openSheet("Mapa");
  workbook::Row row;
  while (sheet->next(row)) {
    for (unsigned c = 0; c < row.cells.size(); ++c) {
      const workbook::Cell& cell = row.cells[c];
      if (cell.kind == workbook::Cell::Kind::Text) texts[{row.index, c}] = std::string(cell.text);
      if (cell.kind == workbook::Cell::Kind::Number) numbers[{row.index, c}] = cell.number;
    }
  }
  EXPECT_EQ(texts[std::make_pair(0u, 0u)], "Mapa de Cotação - Região 012 GRANDE SAO PAULO");
  EXPECT_EQ(texts[std::make_pair(3u, 4u)], "EXEMPLO");
  // Four columns describe the product and each quotation then takes three: price, equivalent and
  // remark. EXEMPLO starts at 4, OUTRA at 7 and TERCEIRA at 10.
  EXPECT_EQ(texts[std::make_pair(3u, 7u)], "OUTRA");
  EXPECT_EQ(texts[std::make_pair(4u, 5u)], "À vista");
  EXPECT_EQ(texts[std::make_pair(5u, 0u)], "1001234");
  EXPECT_DOUBLE_EQ(numbers[std::make_pair(5u, 4u)], 12.5);
  // The unrounded worth is about 12,31497, so this near-exact comparison also shows that the
  // workbook stores the equivalent already rounded to four decimals.
  EXPECT_DOUBLE_EQ(numbers[std::make_pair(5u, 5u)], 12.315);
  EXPECT_EQ(texts[std::make_pair(5u, 9u)], "Melhor, Frete F");
  EXPECT_EQ(texts[std::make_pair(6u, 6u)], "Empate");
  EXPECT_EQ(texts[std::make_pair(6u, 12u)], "Empate");
  EXPECT_DOUBLE_EQ(numbers[std::make_pair(7u, 11u)], 0.7921);
  // Asks with count because operator[] would insert a zero for the missing cell. A product that
  // isn't quoted must leave no number behind, not even 0.
  EXPECT_EQ(numbers.count(std::make_pair(7u, 4u)), 0u);

  std::vector<std::vector<std::string>> details;
  auto detailSheet = book->openSheet("Detalhes");
  while (detailSheet->next(row)) {
    std::vector<std::string> cells;
    for (const workbook::Cell& cell : row.cells) cells.emplace_back(cell.text);
    details.push_back(std::move(cells));
  }
  // One heading row and one row for each of the three quotations.
  ASSERT_EQ(details.size(), 4u);
  EXPECT_EQ(details[0][11], "Arquivo de origem (SHA-256)");
  EXPECT_EQ(details[1][9], "30/60 dias (50% + 50%)");
  EXPECT_EQ(details[2][7], "F (por conta do comprador)");
  EXPECT_EQ(details[2][10], "FRETE POR CONTA DO COMPRADOR\nENTREGA EM 5 DIAS");
  EXPECT_EQ(details[3][9], "30 dias (100%)");
  for (size_t r = 1; r < 4; ++r) {
    // A SHA-256 digest written in hexadecimal has 64 characters. The import time differs on each
    // run, so only the length of its text is compared.
    EXPECT_EQ(details[r][11].size(), 64u);
    EXPECT_EQ(details[r][12].size(), std::string("15/03/2024 07:20:30").size()) << details[r][12];
  }
}

TEST_P(QuotationMapEndToEnd, ScreenShowsTheMapTheDetailAndExports) {
  TfrmMapaCotacao* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  // The region of the latest import; no quotation holds today, so the latest validity start.
  EXPECT_EQ(screen->cbxRegiao->currentData().toString(), QStringLiteral("012"));
  EXPECT_EQ(screen->cbxData->currentText(), QStringLiteral("01/03/2024"));
  EXPECT_EQ(screen->cbxComprador->currentData().toString(), QString());
  EXPECT_DOUBLE_EQ(screen->spnTaxa->value(), 1.0);

  QAbstractItemModel* model = screen->grdMapa->model();
  ASSERT_EQ(model->rowCount(), 3);
  // Four product columns and three for each of the three quotations: 4 + 3 x 3 = 13.
  ASSERT_EQ(model->columnCount(), 13);
  EXPECT_EQ(model->index(0, 5).data().toString(), QStringLiteral("12,3150"));
  EXPECT_EQ(model->index(0, 9).data().toString(), QStringLiteral("★ Melhor F"));
  EXPECT_EQ(model->index(1, 6).data().toString(), QStringLiteral("= Empate"));
  EXPECT_EQ(model->index(2, 4).data().toString(), QStringLiteral("—"));
  // Column 8 is OUTRA's equivalent, the best for the screw, so it is coloured. Column 5 is
  // EXEMPLO's, which has no mark and must return no colour at all.
  EXPECT_NE(model->index(0, 8).data(Qt::BackgroundRole), QVariant());
  EXPECT_EQ(model->index(0, 5).data(Qt::BackgroundRole), QVariant());
  EXPECT_EQ(screen->lblResumo->text(), QStringLiteral("3 cotações · 3 produtos · taxa de 1,00% a.m. · 1 empate"));

  // The detail pane of EXEMPLO's price for 1001234.
  screen->grdMapa->setCurrentIndex(model->index(0, 5));
  const QString detail = screen->txtDetalhe->toPlainText();
  // The digest depends on the imported text, so it is read from the database instead of being
  // written here as a constant.
  const std::string hash = [&] {
    auto c = database_->connect();
    return *c->query("SELECT DSHASHTEXTO FROM COTACAOFORN WHERE CDFORNECED = '000123'")[0][0];
  }();
  // Only the first 16 and the last 16 of the digest's 64 characters are looked for, so the pane is
  // free to break it in between.
  for (const QString& part : {QStringLiteral("30/60 dias (50% + 50%)"), QStringLiteral("PRAZO DE ENTREGA 10 DIAS"),
                              QStringLiteral("01/03/2024 a 31/03/2024"), QStringLiteral("12,3150 a 1,00% a.m."),
                              QString::fromStdString(hash.substr(0, 16)), QString::fromStdString(hash.substr(48)),
                              QStringLiteral("Importado em")}) {
    EXPECT_TRUE(detail.contains(part)) << part.toStdString() << " not in:\n" << detail.toStdString();
  }
  screen->grdMapa->setCurrentIndex(model->index(0, 8));
  // OUTRA's freight is paid by the buyer, so its detail must warn that the freight isn't part of
  // the price.
  EXPECT_TRUE(screen->txtDetalhe->toPlainText().contains(QStringLiteral("não está no preço")));

  // A new rate re-prices the map at once.
  screen->spnTaxa->setValue(0.0);
  // Setting the spin box is enough: no new query is made by the test, and the same model already
  // gives the new figures. The tie breaks in favour of TERCEIRA, 0,3483 against 0,3500.
  EXPECT_EQ(model->index(1, 5).data().toString(), QStringLiteral("0,3500"));
  EXPECT_EQ(model->index(1, 12).data().toString(), QStringLiteral("★ Melhor"));
  screen->spnTaxa->setValue(1.0);

  // Export through the buttons: the path the buyer picks, then a message that says where.
  QString asked;
  const QString target = folder_.filePath(QStringLiteral("mapa.xlsx"));
  // Replaces the file dialog, which would otherwise wait for a user. The caption is kept so that
  // the test can tell which export asked.
  screen->AskSavePath = [&](const QString& caption, const QString&, const QString&) {
    asked = caption;
    return target;
  };
  // Earlier messages may still be in the sink, so the test compares with this count instead of
  // expecting an exact number.
  const qsizetype before = sup::messageSink().shown().size();
  screen->sbtExportaXlsx->click();
  EXPECT_EQ(asked, QStringLiteral("Salvar o mapa em planilha"));
  EXPECT_NO_THROW(workbook::openXlsxFile(target.toStdString()));
  ASSERT_GT(sup::messageSink().shown().size(), before);
  EXPECT_EQ(sup::messageSink().shown().last().text, QStringLiteral("Mapa gravado em %1.").arg(target));

  const QString csv = folder_.filePath(QStringLiteral("mapa.csv"));
  screen->AskSavePath = [&](const QString&, const QString&, const QString&) { return csv; };
  screen->sbtExportaCsv->click();
  // The file opens with the UTF-8 byte order mark. The escape \xBF ends before the P because P is
  // not a hexadecimal digit; a heading starting with A to F would be swallowed by it.
  EXPECT_TRUE(readAll(csv).startsWith("\xEF\xBB\xBFProduto;"));

  // A folder that is not there: an error box, and nothing written anywhere.
  const QString nowhere = folder_.filePath(QStringLiteral("falta/mapa.xlsx"));
  screen->AskSavePath = [&](const QString&, const QString&, const QString&) { return nowhere; };
  screen->sbtExportaXlsx->click();
  EXPECT_EQ(sup::messageSink().shown().last().type, sup::TMsgDlgType::mtError);
  EXPECT_TRUE(sup::messageSink().shown().last().text.startsWith(QStringLiteral("Não foi possível gravar o arquivo")));
  // The two files are the workbook and the CSV saved above. Hidden files are listed too, so that a
  // temporary file left by the failed export would be noticed.
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

  // The buyer cancels the dialog: nothing happens.
  screen->AskSavePath = [](const QString&, const QString&, const QString&) { return QString(); };
  // An empty path means the dialog was cancelled. The count must stay the same, so neither a
  // success nor an error message may appear.
  const qsizetype shown = sup::messageSink().shown().size();
  screen->sbtExportaCsv->click();
  EXPECT_EQ(sup::messageSink().shown().size(), shown);
}

TEST_P(QuotationMapEndToEnd, ScreenSaysWhenNothingIsValid) {
  TfrmMapaCotacao* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  screen->cbxData->setEditText(QStringLiteral("01/04/2024"));
  screen->sbtConfirma->click();
  EXPECT_EQ(screen->grdMapa->model()->rowCount(), 0);
  EXPECT_EQ(screen->lblResumo->text(),
            QStringLiteral("Nenhuma cotação da região 012 - GRANDE SAO PAULO válida em 01/04/2024."));
  // With no map to write, exportCsv returns the reason as text and the export doesn't go ahead.
  EXPECT_EQ(screen->exportCsv(folder_.filePath(QStringLiteral("x.csv"))),
            QStringLiteral("Não há mapa para exportar: consulte antes."));

  screen->cbxData->setEditText(QStringLiteral("31/02/2024"));
  screen->sbtConfirma->click();
  // 31 February has the right shape but is no date, so it must be refused and the message must
  // repeat it as typed.
  EXPECT_EQ(sup::messageSink().shown().last().text, QStringLiteral("Data inválida: 31/02/2024."));
}

TEST_P(QuotationMapEndToEnd, AnEmptyMapFillsInWhenTheBuyerComesBackAfterAnImport) {
  TfrmMapaCotacao* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  // The imported quotations don't cover mid-April, which leaves the screen with the empty map this
  // test needs.
  screen->cbxData->setEditText(QStringLiteral("15/04/2024"));
  screen->sbtConfirma->click();
  ASSERT_EQ(screen->grdMapa->model()->rowCount(), 0);

  // An April quotation is imported meanwhile (in the import screen, say).
  appserver::test::TestQuotation april = appserver::test::mapQuotations()[0];
  // The quotation's header writes dates without separators and its items write them with slashes.
  // Both have to move to April together.
  april.validFrom = "01042024";
  april.validTo = "30042024";
  for (auto& item : april.items) {
    item.validFrom = "01/04/2024";
    item.validTo = "30/04/2024";
  }
  appserver::test::RpcClient client(server_->url());
  // The import answers with a list of rows, and an empty one is what the test takes as accepted.
  ASSERT_TRUE(client.importQuotation("0001", april.wire())["value"]["dataset"]["rows"].empty());

  // Coming back to the screen asks again only because the map is empty. EXEMPLO quotes two of the
  // three products, so two rows appear.
  emit screen->activated();
  EXPECT_EQ(screen->grdMapa->model()->rowCount(), 2);
  EXPECT_EQ(screen->lblResumo->text(), QStringLiteral("1 cotação · 2 produtos · taxa de 1,00% a.m. · 0 empates"));
  // A map that found something is not asked again on every activation.
  screen->cbxData->setEditText(QStringLiteral("15/03/2024"));
  emit screen->activated();
  // Asking again with 15/03/2024 would have brought three rows, so the two still shown prove that
  // the typed date wasn't queried.
  EXPECT_EQ(screen->grdMapa->model()->rowCount(), 2);
}

// "Taxa mensal" typed as a buyer types it, on a workstation writing 1,5 and on one writing 1.5:
// the workstation's decimal separator and the point are decimals (a rate has no thousands);
// anything else is refused with a message and the map keeps the last good rate and its marks.
TEST_P(QuotationMapEndToEnd, TheRateReadsAsTheBuyerTypesIt) {
  struct Case {
    const char* typed;
    bool brazilian;    // else the US settings
    const char* rate;  // of the summary line afterwards
    const char* marks;
    bool refused;
  };
  // A few cases need care. "1.000" is refused under Brazilian settings because the point counts as
  // a decimal sign and three decimals are too many, so it is not read as a thousand. "0%" shows
  // that the sign may be typed along with the number. The refused cases expect the marks and the
  // summary of 1 %, the rate set before each case.
  const std::vector<Case> cases{
      {"1,5", true, "1,50% a.m.", kMarksAt1_5, false},
      {"1.5", true, "1,50% a.m.", kMarksAt1_5, false},
      {" 15 ", true, "15,00% a.m.", kMarksAt15, false},
      {"0%", true, "0,00% a.m.", kMarksAt0, false},
      {",5", true, "0,50% a.m.", "OUTRA | TERCEIRA | TERCEIRA", false},
      {"1.000", true, "1,00% a.m.", kMarksAt1, true},
      {"1,2,5", true, "1,00% a.m.", kMarksAt1, true},
      {"1.2,5", true, "1,00% a.m.", kMarksAt1, true},
      {"um", true, "1,00% a.m.", kMarksAt1, true},
      {"-1", true, "1,00% a.m.", kMarksAt1, true},
      {"150", true, "1,00% a.m.", kMarksAt1, true},
      {"", true, "1,00% a.m.", kMarksAt1, true},
      {"1.5", false, "1.50% a.m.", kMarksAt1_5, false},
      {"15", false, "15.00% a.m.", kMarksAt15, false},
      {"1,5", false, "1.00% a.m.", kMarksAt1, true},
      {"1,000", false, "1.00% a.m.", kMarksAt1, true},
  };
  TfrmMapaCotacao* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  screen->cbxData->setEditText(QStringLiteral("15/03/2024"));
  screen->sbtConfirma->click();
  ASSERT_EQ(bestMarks(screen->mapModel->map()), kMarksAt1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + (c.brazilian ? "\" on 1,5" : "\" on 1.5"));
    context_.useFormats(c.brazilian ? sup::FormatSettings::ptBR() : sup::FormatSettings::enUS());
    // The box may already stand at 1, and setting an unchanged value would signal nothing. Going
    // through 2 forces a new pricing, so the summary is written again in the format just chosen
    // and each case starts from 1 %.
    screen->spnTaxa->setValue(2.0);
    screen->spnTaxa->setValue(1.0);
    // Cleared after the two rate changes, so the messages counted below come from the typing
    // alone.
    sup::messageSink().clearShown();
    auto* edit = screen->spnTaxa->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    // The whole text, suffix included, is selected and deleted first. The empty case types nothing
    // after this, so it tests an emptied box confirmed with Return.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromUtf8(c.typed));
    QTest::keyClick(screen->spnTaxa, Qt::Key_Return);

    EXPECT_TRUE(screen->lblResumo->text().contains(QStringLiteral("taxa de ") + c.rate))
        << screen->lblResumo->text().toStdString();
    EXPECT_EQ(bestMarks(screen->mapModel->map()), c.marks);
    if (c.refused) {
      // One refused entry must give exactly one box, even though confirming a field can be
      // reported in more than one way.
      ASSERT_EQ(sup::messageSink().shown().size(), 1);
      EXPECT_EQ(sup::messageSink().shown().last().type, sup::TMsgDlgType::mtError);
      // Passing the three values in one arg call fills the places in a single pass, so a percent
      // sign typed by the buyer can't be taken for another placeholder.
      EXPECT_EQ(sup::messageSink().shown().last().text,
                QStringLiteral("Taxa mensal inválida: \"%1\". Digite um número de 0 a 100 com até duas casas decimais "
                               "(por exemplo %2); mantida a taxa de %3")
                    .arg(QString::fromUtf8(c.typed).trimmed(), c.brazilian ? "1,50" : "1.50", c.rate));
      // After a refusal the field goes back to the kept rate in the workstation's own format, for
      // example "1,00% a.m.", and doesn't keep the rejected text.
      EXPECT_EQ(edit->text(),
                QString::fromUtf8(c.rate).replace(QStringLiteral("% a.m."), QString()) + QStringLiteral("% a.m."));
    } else {
      EXPECT_TRUE(sup::messageSink().shown().isEmpty()) << sup::messageSink().shown().last().text.toStdString();
    }
  }
}

// Every pick of region, buyer or date asks again: the grid always shows the boxes' choice, and
// the status line says when it was answered.
TEST_P(QuotationMapEndToEnd, EveryPickAsksAgain) {
  TfrmMapaCotacao* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  const QRegularExpression answered(QStringLiteral("^Consultado às \\d\\d:\\d\\d\\.$"));
  EXPECT_TRUE(answered.match(screen->lblConsulta->text()).hasMatch()) << screen->lblConsulta->text().toStdString();
  // setCurrentIndex alone doesn't emit activated, the signal of a user's pick, so the helper sends
  // it. The index is checked first because findData returns -1 for an unknown code.
  auto pick = [](QComboBox* box, const QString& code) {
    const int index = box->findData(code);
    ASSERT_GE(index, 0) << code.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
  };
  // Setting the text from code doesn't emit editingFinished, so this sends it as leaving the field
  // would.
  auto typeDate = [screen](const QString& text) {
    screen->cbxData->lineEdit()->setText(text);
    emit screen->cbxData->lineEdit()->editingFinished();
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    int rows;
    QString summary;
  };
  const QString found = QStringLiteral("3 cotações · 3 produtos · taxa de 1,00% a.m. · 1 empate");
  // The steps build on each other, each starting from the choices left by the one before. Region
  // 013 has no quotations and so falls back to today's date, and returning to 012 brings back
  // 01/03/2024, which the next step's message relies on.
  const std::vector<Step> steps{
      {"another region", [&] { pick(screen->cbxRegiao, QStringLiteral("013")); }, 0,
       QStringLiteral("Nenhuma cotação da região 013 - CAMPINAS válida em %1.")
           .arg(texts::date(QDate::currentDate(), sup::FormatSettings::ptBR()))},
      {"the region back", [&] { pick(screen->cbxRegiao, QStringLiteral("012")); }, 3, found},
      {"a buyer without quotations", [&] { pick(screen->cbxComprador, QStringLiteral("COMPRAS02")); }, 0,
       QStringLiteral("Nenhuma cotação da região 012 - GRANDE SAO PAULO válida em 01/03/2024.")},
      {"every buyer", [&] { pick(screen->cbxComprador, QString()); }, 3, found},
      {"a date typed", [&] { typeDate(QStringLiteral("01/04/2024")); }, 0,
       QStringLiteral("Nenhuma cotação da região 012 - GRANDE SAO PAULO válida em 01/04/2024.")},
      {"a date of the list", [&] { pick(screen->cbxData, QStringLiteral("2024-03-01")); }, 3, found},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Cleared before each step, so a time left over from the previous query can't satisfy the
    // check below.
    screen->lblConsulta->clear();
    step.act();
    EXPECT_EQ(screen->grdMapa->model()->rowCount(), step.rows);
    EXPECT_EQ(screen->lblResumo->text(), step.summary);
    EXPECT_TRUE(answered.match(screen->lblConsulta->text()).hasMatch()) << screen->lblConsulta->text().toStdString();
  }
  // Leaving the date box without changing it asks nothing.
  screen->lblConsulta->clear();
  // The label was just emptied and must stay empty: a query would have written its time there.
  emit screen->cbxData->lineEdit()->editingFinished();
  EXPECT_EQ(screen->lblConsulta->text(), QString());
}

// The buyer's picks, the order of the suppliers and the rate are kept in the buyer's state file
// and are there again in the next session; a state file that does not read leaves the screen's
// own choices.
TEST_P(QuotationMapEndToEnd, PicksAndRateAreThereAgainInTheNextSession) {
  const QString ini = folder_.filePath(QStringLiteral("client.ini"));
  // The folder "estado" doesn't exist yet, so saving has to create it as well as the file.
  const QString state = folder_.filePath(QStringLiteral("estado/mapa-cotacao.json"));
  {
    // The inner block closes the file at its end, so the settings are on disk before the screen
    // looks for them.
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[quotationMap]\nstateFile=%1\n").arg(state).toUtf8());
  }
  context_.changeSettings([&](sup::ClientSettings& settings) { settings.sourceFile = ini; });
  auto pick = [](QComboBox* box, const QVariant& value) {
    const int index = box->findData(value);
    ASSERT_GE(index, 0) << value.toString().toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
  };

  TfrmMapaCotacao* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  // Kept from a session without saved picks. It is the region that the damaged files at the end
  // must fall back to.
  const QString shownRegion = screen->cbxRegiao->currentData().toString();
  pick(screen->cbxRegiao, QStringLiteral("013"));
  pick(screen->cbxComprador, QStringLiteral("COMPRAS02"));
  screen->cbxData->lineEdit()->setText(QStringLiteral("01/04/2024"));
  emit screen->cbxData->lineEdit()->editingFinished();
  pick(screen->cbxOrdem, static_cast<int>(SupplierOrder::ByTotal));
  // typeRate returns the refusal as text, so an empty result means that 2,5 was accepted.
  EXPECT_EQ(screen->typeRate(QStringLiteral("2,5")), QString());
  screen->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The old window must really be gone before the next opening, or the second session would only
  // show the first one's widgets.
  ASSERT_EQ(screen_, nullptr);
  ASSERT_TRUE(QFile::exists(state));

  screen = openScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->cbxRegiao->currentData().toString(), QStringLiteral("013"));
  EXPECT_EQ(screen->cbxComprador->currentData().toString(), QStringLiteral("COMPRAS02"));
  EXPECT_EQ(screen->chosenDate(), QDate(2024, 4, 1));
  EXPECT_EQ(screen->cbxOrdem->currentData().toInt(), static_cast<int>(SupplierOrder::ByTotal));
  EXPECT_DOUBLE_EQ(screen->spnTaxa->value(), 2.5);
  // Back to every buyer and today: today is kept as the screen's own choice, not as a date.
  pick(screen->cbxComprador, QString());
  // The first entry of the date list is today. The next session must come back to that entry, not
  // to the calendar date it stood for when it was saved.
  pick(screen->cbxData, screen->cbxData->itemData(0));
  screen->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  screen = openScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->cbxComprador->currentData().toString(), QString());
  EXPECT_EQ(screen->cbxData->currentIndex(), 0);
  EXPECT_EQ(screen->cbxRegiao->currentData().toString(), QStringLiteral("013"));
  screen->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // A damaged file, or one naming a region no longer registered: the screen's own choices.
  for (const QByteArray& kept :
       {QByteArray("{ não é json"), QByteArray(R"({"region":"999","supplierOrder":7,"monthlyRatePercent":500})")}) {
    SCOPED_TRACE(kept.toStdString());
    QFile file(state);
    // Truncated each time because closing the screen in the previous round may have written a file
    // longer than this text.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(kept);
    file.close();
    screen = openScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->cbxRegiao->currentData().toString(), shownRegion);
    EXPECT_EQ(screen->cbxOrdem->currentIndex(), 0);
    // Asks only that the impossible rate isn't taken over, and leaves open which rate the screen
    // falls back to.
    EXPECT_NE(screen->spnTaxa->value(), 500.0);
    screen->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A revised quotation stored by an import of this process shows on the open map at once; when
// the server is gone, the map shown stays and the status line says it is older than the query.
TEST_P(QuotationMapEndToEnd, AnImportRefreshesTheOpenMap) {
  TfrmMapaCotacao* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(bestMarks(screen->mapModel->map()), kMarksAt1);

  appserver::test::TestQuotation revised = appserver::test::mapQuotations()[0];
  // At 11,00 EXEMPLO's screw is worth about 10,84 at 1 %, below OUTRA's 12,20, so the mark has to
  // move if the new price reaches the map.
  revised.items[0].price = "11,00000";
  appserver::test::RpcClient client(server_->url());
  ASSERT_TRUE(client.importQuotation("0001", revised.wire())["value"]["dataset"]["rows"].empty());
  // The import went straight to the server, so the screen learns of it only through this notice.
  // The events are processed afterwards to let the refresh happen.
  sup::Application()->NotifyQuotationsStored();
  QApplication::processEvents();
  EXPECT_EQ(bestMarks(screen->mapModel->map()), "EXEMPLO | EXEMPLO=TERCEIRA | TERCEIRA");
  EXPECT_EQ(screen->grdMapa->model()->index(0, 4).data().toString(), QStringLiteral("11,00"));
  const QString answered = screen->lblConsulta->text();

  // Takes the server away with the screen still open, so the refresh that follows has nobody to
  // answer it.
  server_.reset();
  sup::messageSink().clearShown();
  sup::Application()->NotifyQuotationsStored();
  QApplication::processEvents();
  EXPECT_EQ(bestMarks(screen->mapModel->map()), "EXEMPLO | EXEMPLO=TERCEIRA | TERCEIRA");
  EXPECT_FALSE(sup::messageSink().shown().isEmpty());
  const QRegularExpression older(QStringLiteral(
      "^Mapa consultado às (\\d\\d:\\d\\d): a consulta das \\d\\d:\\d\\d não foi concluída e o mapa mostrado não é o "
      "da escolha atual\\.$"));
  const QRegularExpressionMatch match = older.match(screen->lblConsulta->text());
  ASSERT_TRUE(match.hasMatch()) << screen->lblConsulta->text().toStdString();
  // The first time in the message must be that of the last query that succeeded. It is rebuilt
  // into the earlier label's wording and compared with the text saved before the server went.
  EXPECT_EQ(QStringLiteral("Consultado às %1.").arg(match.captured(1)), answered);
}

// A re-imported answer on the open map: the detail pane says which text it replaced and when,
// its "Restaurar" puts that text back (the buyer asked first), and the text it replaces is the
// one offered back then; a link restored already is refused and the map stays.
TEST_P(QuotationMapEndToEnd, AReplacedQuotationIsToldInTheDetailAndRestoredFromIt) {
  TfrmMapaCotacao* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  QAbstractItemModel* model = screen->grdMapa->model();
  screen->grdMapa->setCurrentIndex(model->index(0, 5));
  EXPECT_FALSE(screen->txtDetalhe->toPlainText().contains(QStringLiteral("Substituiu")));
  // Opens a connection for each query. The return type is deduced as a value, so the text is
  // copied out before the connection and its result are destroyed. A missing row throws at .at(0).
  const auto value = [&](const std::string& sql) { return *database_->connect()->query(sql).at(0).at(0); };
  const QString firstImport =
      QString::fromStdString(value("SELECT DTIMPORTACAO FROM COTACAOFORN WHERE CDFORNECED = '000123'"));

  appserver::test::TestQuotation revised = appserver::test::mapQuotations()[0];
  revised.items[0].price = "11,00000";
  appserver::test::RpcClient client(server_->url());
  ASSERT_TRUE(client.importQuotation("0001", revised.wire())["value"]["dataset"]["rows"].empty());
  sup::Application()->NotifyQuotationsStored();
  QApplication::processEvents();
  ASSERT_EQ(model->index(0, 4).data().toString(), QStringLiteral("11,00"));

  const qint64 number = database_->number("SELECT NRCOTACAO FROM COTACAOFORN WHERE CDFORNECED = '000123'");
  // Read without a condition because only one quotation has been replaced so far, so the table
  // holds a single version.
  const qint64 version = database_->number("SELECT NRSUBST FROM COTACAOSUBST");
  screen->grdMapa->setCurrentIndex(model->index(0, 5));
  const QString shownTime = texts::importTime(firstImport, sup::FormatSettings::ptBR());
  EXPECT_TRUE(screen->txtDetalhe->toPlainText().contains(QStringLiteral("a cotação importada em ") + shownTime))
      << screen->txtDetalhe->toPlainText().toStdString();
  // The link lives in the HTML and not in the visible text. It names both the quotation and the
  // stored version, so it can go out of date after a restore.
  EXPECT_TRUE(screen->txtDetalhe->toHtml().contains(restoreLink(number, version)));

  sup::messageSink().clearShown();
  // Stands in for a click on "Restaurar". The old price of 12,50 returns, and with it the marks
  // that held before the revision.
  emit screen->txtDetalhe->anchorClicked(QUrl(restoreLink(number, version)));
  QApplication::processEvents();
  EXPECT_EQ(bestMarks(screen->mapModel->map()), kMarksAt1);
  EXPECT_EQ(model->index(0, 4).data().toString(), QStringLiteral("12,50"));
  const QList<sup::ShownMessage> asked = sup::messageSink().shown();
  // Exactly two messages in this order: the question before anything is changed, then the
  // confirmation that it was done.
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[0].type, sup::TMsgDlgType::mtConfirmation);
  EXPECT_TRUE(
      asked[0].text.startsWith(QStringLiteral("Restaurar a cotação nº %1 importada em %2?").arg(number).arg(shownTime)))
      << asked[0].text.toStdString();
  EXPECT_EQ(asked[1].type, sup::TMsgDlgType::mtInformation);

  // The revised text is the one kept now, and the one offered back.
  const qint64 kept = database_->number("SELECT NRSUBST FROM COTACAOSUBST");
  // Restoring swaps the two texts: the revised one is stored as a version under a new number, so
  // the old number no longer leads anywhere.
  EXPECT_NE(kept, version);
  screen->grdMapa->setCurrentIndex(model->index(0, 5));
  EXPECT_TRUE(screen->txtDetalhe->toHtml().contains(restoreLink(number, kept)));

  sup::messageSink().clearShown();
  // Uses the old link again, as a pane left open might. The request is refused with a message, and
  // the marks show that the map wasn't touched.
  emit screen->txtDetalhe->anchorClicked(QUrl(restoreLink(number, version)));
  QApplication::processEvents();
  ASSERT_FALSE(sup::messageSink().shown().isEmpty());
  EXPECT_TRUE(sup::messageSink().shown().last().text.contains(QStringLiteral("não está guardada")))
      << sup::messageSink().shown().last().text.toStdString();
  EXPECT_EQ(bestMarks(screen->mapModel->map()), kMarksAt1);
}

// The grid as a working table: the quotations in the order the buyer picks, the rows of the
// products whose text holds the filter, sorted by any heading (an offer not made last), and the
// selected cells copied as a table.
TEST_P(QuotationMapEndToEnd, TheGridIsAWorkingTable) {
  TfrmMapaCotacao* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  QAbstractItemModel* grid = screen->grdMapa->model();
  ASSERT_EQ(grid->rowCount(), 3);
  // Reads the supplier order from the headings, not from the map, so it checks what the buyer
  // sees. The group heading continues after a separator, and only the name before it is kept.
  auto quotations = [grid] {
    QStringList names;
    for (int q = 0; q < 3; ++q)
      names << grid->headerData(indexOf(MapColumn::Price, q), Qt::Horizontal, MapTableModel::GroupRole)
                   .toString()
                   .section(QStringLiteral("  ·  "), 0, 0);
    return names.join(u',').toStdString();
  };
  auto products = [grid] {
    QStringList codes;
    for (int r = 0; r < grid->rowCount(); ++r) codes << grid->index(r, 0).data().toString();
    return codes.join(u',').toStdString();
  };

  // Best prices: TERCEIRA 2 (the nut, the washer's tie), EXEMPLO 1 (the tie), OUTRA 1 (the
  // screw). Totals at one of each: OUTRA 12,56, EXEMPLO 12,6598, TERCEIRA 13,4141.
  const std::vector<std::pair<int, std::string>> orders{
      {1, "TERCEIRA,EXEMPLO,OUTRA"}, {2, "OUTRA,EXEMPLO,TERCEIRA"}, {0, "EXEMPLO,OUTRA,TERCEIRA"}};
  for (const auto& [entry, expected] : orders) {
    screen->cbxOrdem->setCurrentIndex(entry);
    emit screen->cbxOrdem->activated(entry);
    EXPECT_EQ(quotations(), expected) << screen->cbxOrdem->currentText().toStdString();
    // Only the lengths are compared. Reordering the columns can turn EXEMPLO=TERCEIRA into
    // TERCEIRA=EXEMPLO, which is the same tie in another order and has the same number of
    // characters.
    EXPECT_EQ(bestMarks(screen->mapModel->map()).size(), std::string(kMarksAt1).size());
  }
  // The order holds when the rate changes.
  screen->cbxOrdem->setCurrentIndex(1);
  emit screen->cbxOrdem->activated(1);
  // The number of best prices depends on the rate: without the tie EXEMPLO has none left and drops
  // behind OUTRA, although nobody touched the order box.
  screen->spnTaxa->setValue(0.0);
  EXPECT_EQ(quotations(), "TERCEIRA,OUTRA,EXEMPLO") << "at 0 %: TERCEIRA 2, OUTRA 1, EXEMPLO 0";
  screen->spnTaxa->setValue(1.0);
  screen->cbxOrdem->setCurrentIndex(0);
  emit screen->cbxOrdem->activated(0);

  // The cases cover upper and lower case, a stray accent, spaces around the word, part of a code
  // and a brand name shared by all the rows. The last one clears the filter, so the sorting below
  // works on three rows.
  const std::vector<std::pair<QString, std::string>> filters{{QStringLiteral("arruela"), "1001250"},
                                                             {QStringLiteral("ARRUÉLA"), "1001250"},
                                                             {QStringLiteral(" porca "), "1001300"},
                                                             {QStringLiteral("1001"), "1001234,1001250,1001300"},
                                                             {QStringLiteral("fixaforte"), "1001234,1001250,1001300"},
                                                             {QStringLiteral("prego"), ""},
                                                             {QString(), "1001234,1001250,1001300"}};
  for (const auto& [text, expected] : filters) {
    screen->edtFiltro->setText(text);
    EXPECT_EQ(products(), expected) << text.toStdString();
  }

  struct Sort {
    MapColumn column;
    int quotation;
    Qt::SortOrder order;
    std::string rows;
  };
  // EXEMPLO doesn't quote 1001300, so that row must come last in both directions, which a plain
  // reversal of the ascending order would not give. The last entry leaves the washer on top for
  // the check that follows.
  const std::vector<Sort> sorts{
      {MapColumn::Equivalent, 2, Qt::AscendingOrder, "1001250,1001300,1001234"},
      {MapColumn::Price, 0, Qt::AscendingOrder, "1001250,1001234,1001300"},
      {MapColumn::Price, 0, Qt::DescendingOrder, "1001234,1001250,1001300"},
      {MapColumn::Description, -1, Qt::AscendingOrder, "1001250,1001234,1001300"},
  };
  for (const Sort& sort : sorts) {
    screen->grdMapa->sortByColumn(indexOf(sort.column, sort.quotation), sort.order);
    EXPECT_EQ(products(), sort.rows) << describe(sort.column).heading << " of " << sort.quotation;
  }
  // The detail follows the row under the cursor, wherever sorting put it.
  screen->grdMapa->setCurrentIndex(grid->index(0, indexOf(MapColumn::Price, 0)));
  EXPECT_TRUE(screen->txtDetalhe->toPlainText().contains(QStringLiteral("ARRUELA LISA")));

  // Goes back to the order of the codes, since the expected table below has the screw first and
  // the washer second.
  screen->grdMapa->sortByColumn(indexOf(MapColumn::Product), Qt::AscendingOrder);
  screen->grdMapa->clearSelection();
  // Selects a rectangle of two rows by three columns. The next call adds a single cell far from
  // it, so the selection is no longer one block.
  screen->grdMapa->selectionModel()->select(
      QItemSelection(grid->index(0, 0), grid->index(1, indexOf(MapColumn::Brand))), QItemSelectionModel::Select);
  screen->grdMapa->selectionModel()->select(grid->index(1, indexOf(MapColumn::Equivalent, 0)),
                                            QItemSelectionModel::Select);
  // The copy covers the smallest rectangle around the selection, six columns here, and cells that
  // weren't selected stay blank. That is why the first row ends in empty fields and 0,3448 still
  // lands in its own column.
  const QString expected = QStringLiteral(
      "1001234\tPARAFUSO SEXTAVADO 1/4\t00012\t\t\t\n"
      "1001250\tARRUELA LISA 1/4\t00012\t\t\t0,3448\n");
  EXPECT_EQ(screen->selectionAsTable(), expected);
  // Emptied first, so that a text left there earlier can't pass for the result of the key press.
  QApplication::clipboard()->clear();
  screen->grdMapa->setFocus();
  QTest::keySequence(screen->grdMapa, QKeySequence::Copy);
  EXPECT_EQ(QApplication::clipboard()->text(), expected);
}

// Produto and Descrição stand at the left edge while the quotations scroll under them.
TEST_P(QuotationMapEndToEnd, ProductAndDescriptionStandWhileTheQuotationsScroll) {
  TfrmMapaCotacao* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  auto* standing = screen->grdMapa->findChild<QTableView*>(QStringLiteral("standingColumns"));
  ASSERT_NE(standing, nullptr);
  EXPECT_TRUE(standing->isVisible());
  QAbstractItemModel* grid = screen->grdMapa->model();
  // Both views work on the same model, so sorting or filtering can't make the standing columns
  // disagree with the rest of the row.
  ASSERT_EQ(standing->model(), grid);
  for (int c = 0; c < grid->columnCount(); ++c) {
    const bool stands = c == indexOf(MapColumn::Product) || c == indexOf(MapColumn::Description);
    EXPECT_EQ(standing->isColumnHidden(c), !stands) << c;
    if (stands) {
      // Equal widths keep the standing columns exactly over the ones they cover, and so does the
      // total width checked after the loop.
      EXPECT_EQ(standing->columnWidth(c), screen->grdMapa->columnWidth(c)) << c;
    }
  }
  EXPECT_EQ(standing->width(), screen->grdMapa->columnWidth(0) + screen->grdMapa->columnWidth(1));

  // A narrow grid, scrolled to its last quotation.
  screen->findChild<QSplitter*>(QStringLiteral("splMapa"))->setSizes({420, 795});
  QApplication::processEvents();
  QScrollBar* sideways = screen->grdMapa->horizontalScrollBar();
  // The checks below mean something only if there is something to scroll, so the test stops here
  // if the narrowed grid still fits.
  ASSERT_GT(sideways->maximum(), 0);
  sideways->setValue(sideways->maximum());
  QApplication::processEvents();
  const QModelIndex product = grid->index(0, indexOf(MapColumn::Product));
  EXPECT_LT(screen->grdMapa->visualRect(product).left(), 0) << "the table's own column has scrolled away";
  EXPECT_EQ(standing->visualRect(product).left(), 0) << "the standing one has not";
  EXPECT_TRUE(screen->grdMapa->visualRect(grid->index(0, grid->columnCount() - 1)).isValid());

  // One selection: a product picked on the standing columns is the table's current row.
  standing->setCurrentIndex(grid->index(1, indexOf(MapColumn::Description)));
  // The pick was made in the standing view and must arrive in the main one, because the detail
  // pane follows the main grid's current cell.
  EXPECT_EQ(screen->grdMapa->currentIndex().row(), 1);
  EXPECT_TRUE(screen->txtDetalhe->toPlainText().contains(QStringLiteral("ARRUELA LISA")));
}

INSTANTIATE_TEST_SUITE_P(Engines, QuotationMapEndToEnd, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         appserver::test::EngineName());

// The map and its award on a small desk and a common one, the host maximised: the map takes
// the room there is, every control in sight (Consultar and the exports too); its detail pane
// gives its room to the map and comes back; the award window lies on the screen.
class MapOnTheDesk : public QuotationMapEndToEnd {};

// Runs the same round at both screen sizes. The screen is opened after the desk is set up and
// closed before the next one, so each size gets its layout from scratch.
TEST_P(MapOnTheDesk, EveryControlIsInSightAndTheDetailFolds) {
  for (const QSize size : {QSize(1024, 768), QSize(1366, 768)}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    sup::test::Desk desk(size);
    TfrmMapaCotacao* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    screen->sbtConfirmaClick();
    ASSERT_EQ(screen->grdMapa->model()->rowCount(), 3);
    for (QWidget* control : std::initializer_list<QWidget*>{screen->sbtConfirma, screen->sbtExportaXlsx,
                                                            screen->sbtExportaCsv, screen->sbtAdjudica}) {
      EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();
    }
    // The offending controls are joined into a text and compared with an empty one, so a failure
    // prints their names.
    EXPECT_EQ(sup::test::controlsOutside(*screen, desk.area()).join(u'\n').toStdString(), "");

    auto* split = screen->findChild<QSplitter*>(QStringLiteral("splMapa"));
    ASSERT_NE(split, nullptr);
    // Measured while the pane is open, as the reference for the room that the map gains when it
    // folds.
    const int mapWidth = screen->grdMapa->width();
    screen->sbtDetalhe->click();
    QApplication::processEvents();  // the splitter lays out anew
    EXPECT_FALSE(screen->txtDetalhe->isVisible());
    EXPECT_EQ(screen->sbtDetalhe->text(), QStringLiteral("Mostrar detalhe"));
    EXPECT_GT(screen->grdMapa->width(), mapWidth) << "the map takes the pane's room";
    screen->sbtDetalhe->click();
    QApplication::processEvents();
    EXPECT_TRUE(screen->txtDetalhe->isVisible());
    EXPECT_GT(screen->txtDetalhe->width(), 0);
    EXPECT_EQ(screen->sbtDetalhe->text(), QStringLiteral("Ocultar detalhe"));
    // Dragged shut, it comes back by its button at its width.
    split->setSizes({split->width(), 0});
    // Here the pane has no width although nobody hid it with the button. The click must therefore
    // open it again, where a plain toggle of its visibility would hide it.
    screen->sbtDetalhe->click();
    QApplication::processEvents();
    EXPECT_GT(screen->txtDetalhe->width(), 0);

    quotationmap::AwardWindow* award = screen->openAward();
    ASSERT_NE(award, nullptr);
    QApplication::processEvents();
    // The award is a window of its own, so it is measured against the whole screen and not against
    // the area used for the map.
    EXPECT_EQ(sup::test::controlsOutside(*award, desk.screen()).join(u'\n').toStdString(), "") << "award window";
    award->close();
    screen_->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // openScreen passes this pointer on and TearDown tests it, so neither the next round nor the
    // cleanup may find the old window in it.
    screen_ = nullptr;
  }
}

// Runs on SQLite only, as the layout doesn't depend on the engine. Deriving from the other fixture
// shares its set-up but not its tests, which belong to their own suite.
INSTANTIATE_TEST_SUITE_P(Engines, MapOnTheDesk, ::testing::Values(Engine::Sqlite), appserver::test::EngineName());

}  // namespace
