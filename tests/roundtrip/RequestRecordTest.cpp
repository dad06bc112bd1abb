// Requests for quotations as records, on SQLite and PostgreSQL with the real application
// server: made in the host's dialog (suppliers of the region, the lines they quote, quantities
// typed with a decimal comma) and through sup-headless request / requests; stored once, read
// back, a workbook written per supplier; what is refused stores nothing. And the round trip
// with a request: three suppliers asked, two answers (one declining a line, one written by
// LibreOffice), checked and imported, and the map opened on the request.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include "conversion/spreadsheet/QuotationSheet.h"
#include "map/model/MapColumns.h"
#include "map/screen/MapScreen.h"
#include "platform/data/DBGeral.h"
#include "platform/files/SafeFiles.h"
#include "platform/ui/MessageSink.h"
#include "roundtrip/RequestAnswersDialog.h"
#include "roundtrip/RequestDialog.h"
#include "roundtrip/RequestRecord.h"
#include "roundtrip/SheetTable.h"
#include "tests/server/support/TestServer.h"
#include "tests/support/ClientContextGuard.h"
#include "tests/support/data/TestDatabase.h"
#include "tests/support/rpcserver/RpcServer.h"
#include "tests/support/smtp/SmtpTestServer.h"

namespace {

using namespace roundtrip;
using sup::test::Engine;

// kFrom and kTo also serve swapped, as a validity that ends before it begins. The command line
// tests type the same dates as text, 01/03/2024 for kFrom, so both routes ask for the same period.
const QDate kFrom(2024, 3, 1), kTo(2024, 3, 31), kDeadline(2024, 2, 20);

/// The columns the conversion reads from a supplier's sheet, in the conversion's order, up to
/// COTADO, which a stored request's workbook has at its end.
QStringList conversionColumnsBeforeCotado() {
  // The loop stops before the index of Cotado, so COTADO itself is left out. This holds as long as
  // the enumerators of Column and the entries of kColumns stand in the same order; a column added
  // before Cotado in both enters the expected list without a change here.
  QStringList names;
  for (std::size_t c = 0; c < static_cast<std::size_t>(sup03300::Column::Cotado); ++c)
    names << QLatin1String(sup03300::kColumns[c].name);
  return names;
}

// What one run of the program left behind: the exit code, standard output cut into lines and
// standard error as a single text. The tests index the lines of out, so they assert its size first
// where the count matters.
struct HeadlessRun {
  // Stays -1 for a process that crashed, which no test here takes for an answer: they expect 0, 1
  // or 2.
  int exitCode = -1;
  QStringList out;
  QString err;
};

// Each test gets its own database, a server working on it and a settings file in a temporary
// folder. Dialogs run in the test process and find the server through context_; sup-headless is a
// separate process and finds it through the settings file. database_ lets a test look at the
// tables directly, past the server, to see what was really stored.
class RequestRecords : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    // The database comes first: the server's location string is built from its settings, a file
    // path for SQLite or a connection string for PostgreSQL.
    database_ = std::make_unique<sup::test::TestDatabase>(GetParam());
    const sup::DatabaseSettings& db = database_->settings();
    const std::string location = GetParam() == Engine::SQLite
                                     ? "sqlite:" + db.path.toStdString()
                                     : "pg:" + sup::test::PgTestServer::connectionString(db.name).toStdString();
    server_ = std::make_unique<appserver::test::InProcessServer>(appserver::test::testSettings(location, 2));
    // The port is asked of the running server, so this and the settings file can be filled in only
    // after the server was made.
    context_.useServer(QStringLiteral("127.0.0.1"), server_->port());
    // The branch here is 0001, while the settings file below says 0002. The branch stored with a
    // request therefore tells which route made it: the dialog test expects 0001, the command line
    // test 0002.
    context_.useBranch(QStringLiteral("0001"));

    settings_ = dir_.filePath(QStringLiteral("client.ini"));
    QSettings ini(settings_, QSettings::IniFormat);
    ini.setValue(QStringLiteral("database/driver"), db.driver);
    ini.setValue(QStringLiteral("database/path"), db.path);
    ini.setValue(QStringLiteral("database/host"), db.host);
    ini.setValue(QStringLiteral("database/port"), db.port);
    ini.setValue(QStringLiteral("database/name"), db.name);
    ini.setValue(QStringLiteral("database/user"), db.user);
    ini.setValue(QStringLiteral("server/host"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("server/port"), server_->port());
    ini.setValue(QStringLiteral("session/branch"), QStringLiteral("0002"));
    ini.setValue(QStringLiteral("host/modules"), QStringLiteral(SUP_BINARY_DIR "/modules"));
    // The values must be on disk before a child process reads the file. The tests that add keys
    // later open their own QSettings in a block, whose end writes them out for the same reason.
    ini.sync();
  }

  // Runs one command to its end and returns what it left. Without a settings argument the
  // fixture's own file is used. The mail password goes through the environment and not the command
  // line; when it is empty the child inherits the environment of the tests unchanged, so a run
  // meant to have no password needs SUP_MAIL_PASSWORD unset there too.
  HeadlessRun headless(const QString& command, const QStringList& arguments, const QString& settings = QString(),
                       const QString& mailPassword = QString()) {
    QProcess process;
    if (!mailPassword.isEmpty()) {
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QStringLiteral("SUP_MAIL_PASSWORD"), mailPassword);
      process.setProcessEnvironment(environment);
    }
    process.setProgram(QStringLiteral(SUP_BINARY_DIR "/bin/sup-headless"));
    // The command stands first, then the settings file, then the arguments of the test.
    process.setArguments(QStringList{command, QStringLiteral("--settings"), settings.isEmpty() ? settings_ : settings} +
                         arguments);
    // A relative path the program might write to ends up in the temporary folder and goes away
    // with it.
    process.setWorkingDirectory(dir_.path());
    process.start();
    // An EXPECT and not an ASSERT, because a fatal assertion can't be used in a function that
    // returns a value. The limit is two minutes.
    EXPECT_TRUE(process.waitForFinished(120000)) << "sup-headless did not end";
    HeadlessRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Dropping empty parts removes the one after the last line break, so out.size() is the number
    // of lines printed, blank ones not counted.
    run.out = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
  }

  // Counted in the table itself and not through the server, so "stores nothing" is checked without
  // relying on the code under test. The database is new for each test, so the count starts at 0.
  long requests() const { return database_->scalar(QStringLiteral("SELECT COUNT(*) FROM PEDIDOCOTACAO")).toLong(); }
  // The products and brands of a workbook's rows.
  static QStringList productsOf(const QString& path) {
    // Gives each row as product/brand, in the order of the sheet. The product keeps the X the
    // workbook writes before the code, as in X1001234/00012, so the expected lists carry it too.
    // Both columns must be in the sheet and in each row.
    const SheetTable table = readSheetTable(path);
    const int product = table.columnOf(QStringLiteral("PRODUTO")), brand = table.columnOf(QStringLiteral("MARCA"));
    QStringList rows;
    // Row 0 holds the column names, so the data starts at 1.
    for (size_t r = 1; r < table.rows.size(); ++r) {
      rows << table.rows[r].cells[static_cast<size_t>(product)].text + u'/' +
                  table.rows[r].cells[static_cast<size_t>(brand)].text;
    }
    return rows;
  }

  sup::test::ClientContextGuard context_;
  QTemporaryDir dir_;
  // Members are destroyed in reverse order of declaration: server_ goes before the database_ it
  // works on. Swapping the two would take the database away under a running server.
  std::unique_ptr<sup::test::TestDatabase> database_;
  std::unique_ptr<appserver::test::InProcessServer> server_;
  QString settings_;
};

// Drives the dialog through its widgets, without showing it: region, suppliers, lines, dates, then
// generate(). The first generate() is refused and the second, on the same dialog, succeeds, so the
// test also shows that a refusal leaves the dialog usable. The result is read back through the
// server and from the workbooks on disk.
TEST_P(RequestRecords, TheDialogStoresTheRequestAndWritesAWorkbookPerSupplier) {
  RequestDialog dialog{RequestCatalogue(database_->connection())};
  // Each label's mnemonic leads to its field, none is shown with its "&"; the folder proposed
  // exists.
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    // QLabel turns "&" into a mnemonic only when a buddy is set; without one the character is
    // drawn as it is.
    if (label->text().contains(u'&')) {
      EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
  }
  EXPECT_TRUE(QDir(dialog.folderEdit()->text()).exists()) << dialog.folderEdit()->text().toStdString();
  // The "..." opens where the workbooks would go (the folder typed, or the nearest one above it
  // that exists), and the folder chosen is where they go.
  EXPECT_EQ(dialog.browseStart(), QDir(dialog.folderEdit()->text()).absolutePath());
  QString askedAt;
  // Takes the place of the folder chooser, which would wait for a user: it notes the folder it was
  // told to start in and answers with the temporary one.
  dialog.AskFolder = [&](const QString& start) {
    askedAt = start;
    return dir_.path();
  };
  // Neither novos nor pedidos exists below the temporary folder, so the nearest existing folder
  // above the one typed is the temporary folder itself, and that is where the chooser has to
  // start.
  dialog.folderEdit()->setText(QDir(dir_.path()).filePath(QStringLiteral("novos/pedidos")));
  dialog.browse();
  EXPECT_EQ(askedAt, dir_.path());
  EXPECT_EQ(dialog.folderEdit()->text(), QDir::toNativeSeparators(dir_.path()));
  // The region is found by its code, kept as item data, and not by the text shown. Choosing it
  // fills the list of suppliers.
  dialog.regionBox()->setCurrentIndex(dialog.regionBox()->findData(QStringLiteral("012")));
  QStringList listed;
  for (int i = 0; i < dialog.supplierList()->count(); ++i)
    listed << dialog.supplierList()->item(i)->data(Qt::UserRole).toString();
  EXPECT_EQ(listed, (QStringList{QStringLiteral("000123"), QStringLiteral("000124"), QStringLiteral("000127")}));
  // No supplier is checked yet, so there is nothing to ask for.
  EXPECT_EQ(dialog.lineTable()->rowCount(), 0);

  // The lines are what the checked suppliers quote, together.
  ASSERT_TRUE(dialog.checkSupplier(QStringLiteral("000123")));
  // The five lines are 1001234 and 1001268 under the brands 00012 and 00015 each, and 1001250
  // under 00012.
  EXPECT_EQ(dialog.lineTable()->rowCount(), 5);
  ASSERT_TRUE(dialog.checkSupplier(QStringLiteral("000124")));
  QTableWidget* lines = dialog.lineTable();
  // A union, not a sum: 000124 adds just 1002010/00031 to the five lines already there, which
  // makes 6.
  ASSERT_EQ(lines->rowCount(), 6);
  // Looks the row up by product and brand at each use, because checking a supplier changes the
  // table and a row number kept from before could point to another line. It gives -1 for a pair
  // that isn't there; item() then returns null, so callers must pass pairs the table has.
  auto rowOf = [lines](const char* product, const char* brand) {
    for (int r = 0; r < lines->rowCount(); ++r) {
      if (lines->item(r, RequestDialog::kLineProduct)->data(Qt::UserRole) == QLatin1String(product) &&
          lines->item(r, RequestDialog::kLineBrand)->data(Qt::UserRole) == QLatin1String(brand))
        return r;
    }
    return -1;
  };
  // The buyer asks for 1001234 under 00012 only, 2,5 of the washers, 1001268 not at all.
  lines->item(rowOf("1001250", "00012"), RequestDialog::kLineQuantity)->setText(QStringLiteral("2,5"));
  lines->item(rowOf("1001250", "00012"), RequestDialog::kLineUnit)->setText(QStringLiteral("kg"));
  // In this notation the dot groups thousands: 1.500 has to be stored as 1500 and not as one and a
  // half. The 2,5 above is the opposite case, a decimal comma, stored as 2.5.
  lines->item(rowOf("1001234", "00012"), RequestDialog::kLineQuantity)->setText(QStringLiteral("1.500"));
  for (auto [product, brand] :
       {std::pair{"1001234", "00015"}, std::pair{"1001268", "00012"}, std::pair{"1001268", "00015"}}) {
    // An unchecked line stays in the table but is left out of the request. 1001234 stays checked
    // under 00012, so the choice is made per product and brand, not per product.
    lines->item(rowOf(product, brand), RequestDialog::kLineProduct)->setCheckState(Qt::Unchecked);
  }
  // Checking a third supplier keeps what was typed.
  ASSERT_TRUE(dialog.checkSupplier(QStringLiteral("000127")));
  // 000127 brings one line the others lack, 1003005/00020, so 6 becomes 7. What was typed must
  // survive the table being extended.
  ASSERT_EQ(lines->rowCount(), 7);
  EXPECT_EQ(lines->item(rowOf("1001250", "00012"), RequestDialog::kLineQuantity)->text(), u"2,5");
  lines->item(rowOf("1003005", "00020"), RequestDialog::kLineProduct)->setCheckState(Qt::Unchecked);
  // Unchecking the supplier again leaves two to be asked, so neither 000127 nor its line may
  // appear in the stored request.
  ASSERT_TRUE(dialog.checkSupplier(QStringLiteral("000127"), false));

  dialog.buyerBox()->setCurrentIndex(dialog.buyerBox()->findData(QStringLiteral("COMPRAS02")));
  dialog.folderEdit()->setText(dir_.path());
  dialog.deadlineEdit()->setDate(kDeadline);

  // Refused before anything is stored: the dialog says why and stays.
  dialog.validFromEdit()->setDate(kTo);
  dialog.validToEdit()->setDate(kFrom);
  // Messages pile up in the sink, so it is emptied before each generate(); the size of 1 checked
  // afterwards then counts the messages of that call alone.
  sup::messageSink().clearShown();
  EXPECT_FALSE(dialog.generate());
  ASSERT_EQ(sup::messageSink().shown().size(), 1);
  EXPECT_EQ(sup::messageSink().shown()[0].type, sup::TMsgDlgType::mtError);
  EXPECT_EQ(requests(), 0);
  // The refusal must leave no workbook either, as the folder given is the one searched here.
  EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("*.xlsx")}).isEmpty());

  dialog.validFromEdit()->setDate(kFrom);
  dialog.validToEdit()->setDate(kTo);
  sup::messageSink().clearShown();
  ASSERT_TRUE(dialog.generate());
  ASSERT_EQ(sup::messageSink().shown().size(), 1);
  EXPECT_EQ(sup::messageSink().shown()[0].type, sup::TMsgDlgType::mtInformation);
  // The number is given when the request is stored, so it can be taken from the dialog only after
  // a generate() that succeeded.
  const long number = dialog.stored().number;
  EXPECT_EQ(sup::messageSink().shown()[0].text,
            QStringLiteral("Pedido de cotação %1 gravado para 2 fornecedores; as planilhas estão em %2.")
                .arg(number)
                .arg(QDir::toNativeSeparators(dir_.path())));
  EXPECT_EQ(requests(), 1);

  // Read back through the server rather than from the dialog, so the comparison is with what was
  // stored and not with what the dialog still holds.
  const StoredRequest stored = RemoteRequests().read(number);
  EXPECT_EQ(stored.record.branch, u"0001");
  EXPECT_EQ(stored.record.buyer, u"COMPRAS02");
  EXPECT_EQ(stored.record.region, u"012");
  EXPECT_EQ(stored.record.validFrom, kFrom);
  EXPECT_EQ(stored.record.validTo, kTo);
  EXPECT_EQ(stored.record.deadline, kDeadline);
  EXPECT_EQ(stored.record.suppliers, (QStringList{QStringLiteral("000123"), QStringLiteral("000124")}));
  QStringList asked;
  for (const RecordLine& l : stored.record.lines)
    asked << l.product + u'/' + l.brand + u' ' + l.quantity + u' ' + l.unit;
  // The typed values in their stored form: 1.500 became 1500, 2,5 became 2.5 with a dot, and kg
  // became KG. Nothing was typed for 1002010, so it shows the quantity and unit the dialog
  // proposes, 1 UN.
  EXPECT_EQ(asked, (QStringList{QStringLiteral("1001234/00012 1500 UN"), QStringLiteral("1001250/00012 2.5 KG"),
                                QStringLiteral("1002010/00031 1 UN")}));

  // Each supplier's workbook has the lines asked that it quotes.
  const QString prefix = dir_.filePath(QStringLiteral("pedido-%1-").arg(number));
  // 000123 doesn't quote 1002010, so its workbook has two of the three lines asked; that of 000124
  // has all three.
  EXPECT_EQ(productsOf(prefix + QStringLiteral("000123.xlsx")),
            (QStringList{QStringLiteral("X1001234/00012"), QStringLiteral("X1001250/00012")}));
  EXPECT_EQ(productsOf(prefix + QStringLiteral("000124.xlsx")),
            (QStringList{QStringLiteral("X1001234/00012"), QStringLiteral("X1001250/00012"),
                         QStringLiteral("X1002010/00031")}));
  EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral("*.xlsx")}).size(), 2);

  // The workbook carries the request: its number, deadline, each line's quantity and unit,
  // and an empty COTADO, after the columns every supplier's workbook has.
  const SheetTable table = readSheetTable(prefix + QStringLiteral("000123.xlsx"));
  QStringList names;
  for (const SheetCell& cell : table.rows[0].cells) names << cell.text;
  EXPECT_EQ(names,
            conversionColumnsBeforeCotado() +
                (QStringList{QStringLiteral("PEDIDO"), QStringLiteral("PRAZO_RESPOSTA"), QStringLiteral("QUANTIDADE"),
                             QStringLiteral("UNIDADE"), QStringLiteral("COTADO")}));
  // A row can end before the last column when its cells there are empty, and COTADO is both last
  // and empty. Such a cell is given as an empty SheetCell instead of being read past the end of
  // the row.
  auto at = [&table](size_t row, const char* column) {
    const auto& cells = table.rows[row].cells;
    const size_t c = static_cast<size_t>(table.columnOf(QLatin1String(column)));
    return c < cells.size() ? cells[c] : SheetCell();
  };
  EXPECT_EQ(at(1, "PEDIDO").text, QString::number(number));
  // A workbook keeps a date as a number with a date format. A text here would look the same on
  // screen but could not be read as a date.
  EXPECT_EQ(at(1, "PRAZO_RESPOSTA").kind, workbook::Cell::Kind::Number) << "a date";
  EXPECT_EQ(at(1, "QUANTIDADE").text, u"1500");
  // The same quantity that the stored record has as 2.5 reads 2,5 in the workbook, with the
  // decimal comma of the person who fills it in.
  EXPECT_EQ(at(2, "QUANTIDADE").text, u"2,5");
  EXPECT_EQ(at(2, "UNIDADE").text, u"KG");
  EXPECT_TRUE(at(1, "COTADO").text.isEmpty());
}

TEST_P(RequestRecords, HeadlessRequestStoresAndListsIt) {
  const QString folder = dir_.filePath(QStringLiteral("pedidos"));
  ASSERT_TRUE(QDir().mkpath(folder));
  // The region is left out so that runs can differ in it alone. The parts of --line are product,
  // brand, quantity and unit, separated by colons, which leaves the comma free for the decimals,
  // as in 2,5.
  const QStringList base{QStringLiteral("--supplier"), QStringLiteral("000123"),
                         QStringLiteral("--supplier"), QStringLiteral("000124"),
                         QStringLiteral("--supplier"), QStringLiteral("000127"),
                         QStringLiteral("--buyer"),    QStringLiteral("COMPRAS01"),
                         QStringLiteral("--from"),     QStringLiteral("01/03/2024"),
                         QStringLiteral("--to"),       QStringLiteral("31/03/2024"),
                         QStringLiteral("--deadline"), QStringLiteral("20/02/2024"),
                         QStringLiteral("--line"),     QStringLiteral("1001234:00012:150:UN"),
                         QStringLiteral("--line"),     QStringLiteral("1003005:00020:2,5:CX"),
                         QStringLiteral("--folder"),   folder};

  // A region one of the suppliers does not serve: said, nothing stored or written.
  HeadlessRun r =
      headless(QStringLiteral("request"), base + QStringList{QStringLiteral("--region"), QStringLiteral("019")});
  // 1 is the code for a request that was refused; a server that can't be reached gives 2, as
  // checked at the end of this test.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("não atende a região 019"))) << r.err.toStdString();
  EXPECT_EQ(requests(), 0);
  EXPECT_TRUE(QDir(folder).isEmpty());

  // The same arguments with region 012 go through, so the refusal above came from the region and
  // from nothing else in them.
  r = headless(QStringLiteral("request"), base + QStringList{QStringLiteral("--region"), QStringLiteral("012")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // One line for the request and one for each of the three workbooks. It is an ASSERT because the
  // lines are then read by index.
  ASSERT_EQ(r.out.size(), 4) << r.out.join(u'\n').toStdString();
  // MAX finds the number of this request because the refused run stored none.
  const QString number = database_->scalar(QStringLiteral("SELECT MAX(NRPEDIDO) FROM PEDIDOCOTACAO"));
  EXPECT_EQ(r.out[0], QStringLiteral("Pedido de cotação %1 gravado: 3 fornecedores, 2 linhas.").arg(number));
  const QString prefix = QDir(folder).filePath(QStringLiteral("pedido-%1-").arg(number));
  // 000123 quotes one of the two lines asked and 000127 quotes both, which also covers the
  // singular "linha" and the plural "linhas".
  EXPECT_EQ(r.out[1], prefix + QStringLiteral("000123.xlsx: 1 linha"));
  EXPECT_EQ(r.out[3], prefix + QStringLiteral("000127.xlsx: 2 linhas"));
  EXPECT_EQ(productsOf(prefix + QStringLiteral("000127.xlsx")),
            (QStringList{QStringLiteral("X1001234/00012"), QStringLiteral("X1003005/00020")}));
  // The branch comes from session/branch of the settings file, not from the context of the test
  // process, which says 0001.
  EXPECT_EQ(database_->scalar(QStringLiteral("SELECT CDFILIAL FROM PEDIDOCOTACAO")), u"0002");

  const HeadlessRun list = headless(QStringLiteral("requests"), {});
  EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
  // The whole output is one line, as there is one request. Nothing was sent because --send was not
  // given, hence 0 enviados for 3 suppliers.
  EXPECT_EQ(list.out, QStringList{QStringLiteral("%1  filial 0002  região 012  comprador COMPRAS01  validade "
                                                 "01/03/2024 a 31/03/2024  prazo 20/02/2024  2 itens  3 "
                                                 "fornecedores, 0 enviados")
                                      .arg(number)});

  // No server: the request is not made, and the list cannot be read.
  const QString offline = dir_.filePath(QStringLiteral("offline.ini"));
  // A copy with just the port changed: the fixture's server keeps running, but this run can't find
  // it. The block around the change makes sure the file is written before it is used.
  QFile::copy(settings_, offline);
  {
    QSettings ini(offline, QSettings::IniFormat);
    ini.setValue(QStringLiteral("server/port"), sup::test::unusedPort());
  }
  r = headless(QStringLiteral("request"), base + QStringList{QStringLiteral("--region"), QStringLiteral("012")},
               offline);
  EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
  // Still the one request made before; the run without a server added none.
  EXPECT_EQ(requests(), 1);
  EXPECT_EQ(headless(QStringLiteral("requests"), {}, offline).exitCode, 2);
}

// --send: each supplier its own workbook by e-mail through a real SMTP server, each send
// recorded on the request whatever became of it.
TEST_P(RequestRecords, HeadlessSendMailsEachSupplierItsWorkbookAndRecordsEverySend) {
  // The addresses in the list are the ones this server refuses; the one given belongs to 000124.
  sup::test::SmtpTestServer smtp(sup::test::SmtpTestServer::Mode::StartTls,
                                 {QStringLiteral("vendas@paulistaferragens.com.br")});
  ASSERT_TRUE(smtp.started()) << smtp.problem().toStdString();
  {
    QSettings ini(settings_, QSettings::IniFormat);
    ini.setValue(QStringLiteral("mail/server"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("mail/port"), smtp.port());
    ini.setValue(QStringLiteral("mail/security"), QStringLiteral("starttls"));
    // The user goes into the settings file but the password does not: headless() passes it in the
    // environment.
    ini.setValue(QStringLiteral("mail/user"), sup::test::SmtpTestServer::user());
    ini.setValue(QStringLiteral("mail/from"), QStringLiteral("maria.souza@empresa.test"));
    ini.setValue(QStringLiteral("mail/caFile"), smtp.caFile());
  }
  // The supplier 000127's address taken out of the register, through the server.
  RemoteRequests().setSupplierEmail(QStringLiteral("000127"), QString());
  // An empty address must be stored as NULL, not as an empty text. This also makes sure the case
  // of 000127 is really set up before the request is made.
  EXPECT_TRUE(database_->scalar(QStringLiteral("SELECT COUNT(*) FROM FORNECEDOR WHERE CDFORNECED = '000127' AND "
                                               "DSEMAILFORN IS NULL")) == u"1");
  const QString folder = dir_.filePath(QStringLiteral("enviados"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QStringList request{QStringLiteral("--supplier"), QStringLiteral("000123"),     QStringLiteral("--supplier"),
                            QStringLiteral("000124"),     QStringLiteral("--supplier"), QStringLiteral("000127"),
                            QStringLiteral("--region"),   QStringLiteral("012"),        QStringLiteral("--buyer"),
                            QStringLiteral("COMPRAS01"),  QStringLiteral("--from"),     QStringLiteral("01/03/2024"),
                            QStringLiteral("--to"),       QStringLiteral("31/03/2024"), QStringLiteral("--deadline"),
                            QStringLiteral("20/02/2024"), QStringLiteral("--folder"),   folder,
                            QStringLiteral("--send")};

  // Without the password nothing is stored or sent.
  HeadlessRun r = headless(QStringLiteral("request"), request);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("SUP_MAIL_PASSWORD"))) << r.err.toStdString();
  // The password is looked for before the request is stored; otherwise a request would remain of
  // which nothing could be sent.
  EXPECT_EQ(requests(), 0);

  r = headless(QStringLiteral("request"), request, QString(), sup::test::SmtpTestServer::password());
  // The request is stored and one mail goes out, yet the code is 1: with --send it also reports
  // suppliers that were not reached.
  EXPECT_EQ(r.exitCode, 1) << "two of three not sent";
  const QString number = database_->scalar(QStringLiteral("SELECT MAX(NRPEDIDO) FROM PEDIDOCOTACAO"));
  // What was sent is told on standard output, with the reply of the mail server; failures go to
  // standard error. out is a list, so this compares a whole line, while err is one text and is
  // searched for a part, which is why the line of 000124 can stop at 550.
  EXPECT_TRUE(
      r.out.contains(QStringLiteral("000123: enviado para cotacoes@fornecedora-exemplo.com.br (250 2.0.0 Ok: "
                                    "queued as TESTE1)")))
      << r.out.join(u'\n').toStdString();
  EXPECT_TRUE(
      r.err.contains(QStringLiteral("error: 000124: não enviado. O servidor de e-mail recusou o endereço "
                                    "vendas@paulistaferragens.com.br: 550")))
      << r.err.toStdString();
  EXPECT_TRUE(
      r.err.contains(QStringLiteral("error: 000127: não enviado. O fornecedor 000127 VEDACAO TECNICA INDUSTRIA "
                                    "E COMERCIO SA não tem e-mail cadastrado.")))
      << r.err.toStdString();

  // The one message: to the supplier, naming the request, the deadline and the buyer, its
  // workbook attached byte for byte.
  const auto mails = smtp.mailbox();
  // One mail from three sends: the address of 000124 was refused and 000127 had none to write to.
  ASSERT_EQ(mails.size(), 1u);
  const QJsonObject mail = mails[0].parsed;
  EXPECT_EQ(mail["to"].toArray(), QJsonArray{QStringLiteral("cotacoes@fornecedora-exemplo.com.br")});
  EXPECT_EQ(mail["from"].toString(), u"maria.souza@empresa.test");
  EXPECT_EQ(mail["headers"].toObject()["Subject"].toString(),
            QStringLiteral("Pedido de cotação nº %1 — responder até 20/02/2024").arg(number));
  // Two parts: the text first, then the workbook. Both come in base64, so they are decoded before
  // they are compared.
  const QJsonArray parts = mail["parts"].toArray();
  ASSERT_EQ(parts.size(), 2);
  const QString body = QString::fromUtf8(QByteArray::fromBase64(parts[0].toObject()["bytes"].toString().toLatin1()));
  EXPECT_TRUE(body.contains(QStringLiteral("FORNECEDORA EXEMPLO LTDA"))) << body.toStdString();
  EXPECT_TRUE(body.contains(QStringLiteral("pedido de cotação nº %1 (região 012 GRANDE SAO PAULO").arg(number)));
  EXPECT_TRUE(body.contains(QStringLiteral("até 20/02/2024")));
  EXPECT_TRUE(body.contains(QStringLiteral("MARIA SOUZA")));
  const QString workbook = QDir(folder).filePath(QStringLiteral("pedido-%1-000123.xlsx").arg(number));
  EXPECT_EQ(parts[1].toObject()["filename"].toString(), QFileInfo(workbook).fileName());
  // The workbook is still in the folder after it was sent, so the attachment can be compared with
  // the very file the supplier should have received.
  QFile file(workbook);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QByteArray::fromBase64(parts[1].toObject()["bytes"].toString().toLatin1()), file.readAll());

  // Every send is on the request: one reached, two not.
  const StoredRequest stored = RemoteRequests().read(number.toLong());
  // Three entries, one for each supplier, not just for the mail that arrived. They stand in the
  // order of the suppliers, so sends[1] is that of 000124.
  ASSERT_EQ(stored.sends.size(), 3u);
  EXPECT_TRUE(stored.sentTo(QStringLiteral("000123")));
  EXPECT_FALSE(stored.sentTo(QStringLiteral("000124")));
  EXPECT_FALSE(stored.sentTo(QStringLiteral("000127")));
  // The refusal is kept with the code of the server and the address tried, so the reason can be
  // read later from the request alone.
  EXPECT_TRUE(stored.sends[1].answer.startsWith(QLatin1String("550 5.1.1"))) << stored.sends[1].answer.toStdString();
  EXPECT_EQ(stored.sends[1].address, u"vendas@paulistaferragens.com.br");
  const HeadlessRun list = headless(QStringLiteral("requests"), {});
  ASSERT_EQ(list.out.size(), 1);
  // The list counts suppliers reached, not attempts: three sends, of which one arrived, give 1
  // enviado.
  EXPECT_TRUE(list.out[0].endsWith(QLatin1String("3 fornecedores, 1 enviado"))) << list.out[0].toStdString();
}

// The round trip of a request: three suppliers asked, two workbooks filled (one declining a
// line), checked and imported; the map of the request shows who answered and who has not,
// the declined line, and the warnings below the minimum; a reminder goes to the one missing.
TEST_P(RequestRecords, TheMapOfARequestShowsWhoAnsweredAndWhoHasNot) {
  sup::test::SmtpTestServer smtp;
  ASSERT_TRUE(smtp.started()) << smtp.problem().toStdString();
  {
    QSettings ini(settings_, QSettings::IniFormat);
    ini.setValue(QStringLiteral("mail/server"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("mail/port"), smtp.port());
    ini.setValue(QStringLiteral("mail/user"), sup::test::SmtpTestServer::user());
    ini.setValue(QStringLiteral("mail/from"), QStringLiteral("maria.souza@empresa.test"));
    ini.setValue(QStringLiteral("mail/caFile"), smtp.caFile());
    // The formats are written out so that prices and dates in the output, such as 12,50 and
    // 01/03/2024, come out the same whatever the machine is set to.
    ini.setValue(QStringLiteral("regional/decimal"), QStringLiteral(","));
    ini.setValue(QStringLiteral("regional/thousands"), QStringLiteral("."));
    ini.setValue(QStringLiteral("regional/dateSeparator"), QStringLiteral("/"));
    ini.setValue(QStringLiteral("regional/dateOrder"), QStringLiteral("DMY"));
  }
  // Counted from today because 000124 must still be within its deadline when the map says "no
  // prazo". A fixed date would one day be past and change that text.
  const QString deadline = QDate::currentDate().addDays(10).toString(QStringLiteral("dd/MM/yyyy"));
  const QString folder = dir_.filePath(QStringLiteral("respostas"));
  ASSERT_TRUE(QDir().mkpath(folder));
  // The three lines are spread over the suppliers on purpose: 1001234 is quoted by all three,
  // 1001250 by 000123 and 000124, and 1003005 by 000127 alone. This gives the map a cell for each
  // kind of answer, including lines a supplier was not asked for.
  const HeadlessRun made =
      headless(QStringLiteral("request"), {QStringLiteral("--supplier"), QStringLiteral("000123"),
                                           QStringLiteral("--supplier"), QStringLiteral("000124"),
                                           QStringLiteral("--supplier"), QStringLiteral("000127"),
                                           QStringLiteral("--region"),   QStringLiteral("012"),
                                           QStringLiteral("--buyer"),    QStringLiteral("COMPRAS01"),
                                           QStringLiteral("--from"),     QStringLiteral("01/03/2024"),
                                           QStringLiteral("--to"),       QStringLiteral("31/03/2024"),
                                           QStringLiteral("--deadline"), deadline,
                                           QStringLiteral("--line"),     QStringLiteral("1001234:00012:150:UN"),
                                           QStringLiteral("--line"),     QStringLiteral("1001250:00012:2,5:KG"),
                                           QStringLiteral("--line"),     QStringLiteral("1003005:00020:10:RL"),
                                           QStringLiteral("--folder"),   folder});
  ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
  const QString number = database_->scalar(QStringLiteral("SELECT MAX(NRPEDIDO) FROM PEDIDOCOTACAO"));

  // The answer of 000127 was filled and saved in LibreOffice Calc from this request's workbook
  // (tests/roundtrip/fixtures/fill-in-libreoffice.py): it is for request 1.
  ASSERT_EQ(number, u"1") << "the LibreOffice answer is for request 1";

  // 000123 quotes the screw and declines the washer; 000127 quotes both of its lines.
  auto fill = [&](const QString& supplier, const std::vector<std::pair<const char*, SheetCell>>& byProduct,
                  const char* declined) {
    // Fills a supplier's workbook in place: the price goes into VRUN on the rows whose product is
    // in byProduct, and N into COTADO on the declined one. Codes are given without the X the sheet
    // puts before them; a null declined means that no line is refused.
    const QString path = QDir(folder).filePath(QStringLiteral("pedido-%1-%2.xlsx").arg(number, supplier));
    SheetTable table = readSheetTable(path);
    const int product = table.columnOf(QStringLiteral("PRODUTO")), price = table.columnOf(QStringLiteral("VRUN")),
              quoted = table.columnOf(QStringLiteral("COTADO"));
    for (size_t r = 1; r < table.rows.size(); ++r) {
      auto& cells = table.rows[r].cells;
      // A row may have been read without its empty last cells. It is widened to reach COTADO, the
      // last column, which covers the price column as well; max keeps a row that is already longer
      // from being cut.
      cells.resize(std::max(cells.size(), static_cast<size_t>(quoted) + 1));
      for (const auto& [code, value] : byProduct)
        if (cells[static_cast<size_t>(product)].text == u'X' + QLatin1String(code))
          cells[static_cast<size_t>(price)] = value;
      if (declined && cells[static_cast<size_t>(product)].text == u'X' + QLatin1String(declined))
        cells[static_cast<size_t>(quoted)] = SheetCell::ofText(QStringLiteral("N"));
    }
    // The workbook being answered is already at this path, so writing must be allowed to replace
    // it.
    writeSheetTable(path, table, QStringLiteral("Sheet1"), sup::files::Existing::Replace);
    return path;
  };
  fill(QStringLiteral("000123"), {{"1001234", SheetCell::ofNumber(12.5)}}, "1001250");
  const QString byLibreOffice = QDir(folder).filePath(QStringLiteral("pedido-1-000127.xlsx"));
  // QFile::copy does not overwrite, so the empty workbook made by the request has to go before the
  // answer takes its name.
  ASSERT_TRUE(QFile::remove(byLibreOffice));
  ASSERT_TRUE(QFile::copy(QStringLiteral(SUP_SOURCE_DIR "/tests/roundtrip/fixtures/libreoffice-pedido-1-000127.xlsx"),
                          byLibreOffice));
  // 000124 does not answer. Its unfilled workbook is taken away so that check and import find just
  // the two answers in the folder.
  QFile::remove(QDir(folder).filePath(QStringLiteral("pedido-%1-000124.xlsx").arg(number)));

  const HeadlessRun check = headless(QStringLiteral("check"), {folder});
  EXPECT_EQ(check.exitCode, 0) << check.err.toStdString() << check.out.join(u'\n').toStdString();
  const HeadlessRun import = headless(QStringLiteral("import"), {folder});
  ASSERT_EQ(import.exitCode, 0) << import.err.toStdString() << import.out.join(u'\n').toStdString();
  EXPECT_EQ(database_->scalar(QStringLiteral("SELECT COUNT(*) FROM COTACAOFORN")), u"2");

  const HeadlessRun map = headless(QStringLiteral("compare"), {QStringLiteral("--request"), number});
  // The map is printed in full, but the code is 1 because 2 answers are fewer than the minimum of
  // 3.
  EXPECT_EQ(map.exitCode, 1) << "2 answers, below the minimum of 3: " << map.err.toStdString();
  // One heading, three suppliers, three lines and the summary; the indexes below follow that
  // order.
  ASSERT_EQ(map.out.size(), 8) << map.out.join(u'\n').toStdString();
  EXPECT_TRUE(map.out[0].startsWith(QStringLiteral("Pedido de cotação %1 — região 012 GRANDE SAO PAULO").arg(number)));
  const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
  // The number of the quotation is given at import, so the pattern accepts any digits there. The
  // date is escaped before it goes into the pattern.
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^  000123 FORNECEDORA EXEMPLO LTDA: respondido em %1 \\(cotação \\d+\\)$")
                             .arg(QRegularExpression::escape(today)))
          .match(map.out[1])
          .hasMatch())
      << map.out[1].toStdString();
  EXPECT_EQ(map.out[2].toStdString(),
            std::string("  000124 PAULISTA FERRAGENS E FIXADORES LTDA: sem resposta, no prazo"));
  EXPECT_TRUE(map.out[3].startsWith(QLatin1String("  000127 VEDACAO TECNICA INDUSTRIA E COMERCIO SA: respondido em")));
  EXPECT_EQ(map.out[4].toStdString(),
            std::string("  1001234 PARAFUSO SEXTAVADO 1/4 / 00012 FIXAFORTE  150 UN | 000123: 12,50 | "
                        "000124: sem resposta | 000127: 12,90  2 cotações: abaixo do mínimo de 3"));
  // The three ways to have no price, side by side: "não cotado" is a line declined with N, "sem
  // resposta" a supplier that sent nothing back, and "—" a line that supplier was not asked for.
  // None of them counts as a quotation, hence 0.
  EXPECT_EQ(map.out[5].toStdString(),
            std::string("  1001250 ARRUELA LISA 1/4 / 00012 FIXAFORTE  2,5 KG | 000123: não cotado | "
                        "000124: sem resposta | 000127: —  0 cotações: abaixo do mínimo de 3"));
  EXPECT_EQ(map.out[6].toStdString(),
            std::string("  1003005 FITA VEDA ROSCA 18MM X 10M / 00020 VEDATUDO  10 RL | 000123: — | "
                        "000124: — | 000127: 4,75  1 cotação: abaixo do mínimo de 3"));
  EXPECT_EQ(map.out[7].toStdString(), std::string("2 de 3 fornecedores responderam: abaixo do mínimo de 3 cotações."));

  // The host's window on the answers shows the same.
  context_.useBranch(QStringLiteral("0002"));
  context_.useFormats(sup::FormatSettings::ptBR());
  RequestAnswersDialog window{RequestCatalogue(database_->connection())};
  // With a single request in the box the test chooses none; the lists checked next are already
  // filled for it.
  ASSERT_EQ(window.requestBox()->count(), 1);
  EXPECT_EQ(window.supplierList()->count(), 3);
  EXPECT_EQ(window.supplierList()->item(1)->text().toStdString(),
            "000124 PAULISTA FERRAGENS E FIXADORES LTDA: sem resposta, no prazo");
  ASSERT_EQ(window.lineTable()->rowCount(), 3);
  // The line, the quantity asked and one column for each of the three suppliers, so columns 2, 3
  // and 4 are 000123, 000124 and 000127.
  ASSERT_EQ(window.lineTable()->columnCount(), 5);
  EXPECT_EQ(window.lineTable()->item(1, 1)->text(), u"2,5 KG");
  EXPECT_EQ(window.lineTable()->item(1, 2)->text(), u"não cotado");
  EXPECT_EQ(window.lineTable()->item(1, 3)->text(), u"sem resposta");
  EXPECT_EQ(window.lineTable()->item(0, 4)->text(), u"12,90");
  EXPECT_FALSE(window.lineTable()->item(0, 0)->toolTip().isEmpty()) << "below the minimum";
  EXPECT_EQ(window.summaryLabel()->text().toStdString(),
            "2 de 3 fornecedores responderam: abaixo do mínimo de 3 cotações.");
  // There is someone to remind as long as a supplier has not answered, here 000124.
  EXPECT_TRUE(window.remindButton()->isEnabled());
  // Pictures are saved only when the variable names a folder; an ordinary run skips this.
  if (const QString pictures = qEnvironmentVariable("SUP_DOCS_PICTURES"); !pictures.isEmpty()) {
    window.show();
    EXPECT_TRUE(window.grab().save(QDir(pictures).filePath(QStringLiteral("request-answers.png"))));
  }

  // The map opened on the request: its two answers side by side, its three lines, the washer
  // declined by 000123, 000124 not answered, and the minimum not reached.
  {
    // Declared before the screen is opened because the screen works on it through the context. It
    // lives to the end of this block, so the screen must be gone and the context cleared before
    // then.
    sup::TdtmDBGeral dataModule;
    dataModule.open(database_->settings());
    context_.useDatabase(&dataModule);
    // The callback sets the local pointer to null, so that it doesn't keep pointing to a screen
    // that is gone.
    TfrmMapaCotacao* screen = quotationmap::openMapScreen(nullptr, [&screen] { screen = nullptr; });
    QApplication::processEvents();
    // openRequest answers with a text, which is empty when the request was opened; comparing it
    // with "" shows the reason if it fails.
    ASSERT_EQ(screen->openRequest(number.toLong()).toStdString(), "");
    EXPECT_EQ(screen->requestShown(), 1);
    EXPECT_EQ(screen->cbxRegiao->currentData().toString(), u"012");
    EXPECT_EQ(screen->cbxData->currentText(), u"01/03/2024");
    // A reference to the map the model holds now. It is read only before the date is changed
    // below, which replaces the map.
    const quotationmap::QuotationMap& shown = screen->mapModel->map();
    // The map has a column for each supplier that answered, two here. 000124 has none and shows up
    // in the list of the request instead.
    ASSERT_EQ(shown.columns.size(), 2u);
    ASSERT_EQ(shown.rows.size(), 3u);
    // Finds the column by supplier code, so the checks don't depend on the order of the
    // quotations. A supplier without a column gives a text that matches no expected value and says
    // what is wrong.
    auto cell = [&](int row, const char* supplier) {
      for (size_t q = 0; q < shown.columns.size(); ++q)
        if (shown.columns[q].supplier == QLatin1String(supplier))
          return screen->mapModel
              ->index(row, quotationmap::indexOf(quotationmap::MapColumn::Price, static_cast<int>(q)))
              .data()
              .toString();
      return QStringLiteral("(no column)");
    };
    EXPECT_EQ(shown.rows[0].product, u"1001234");
    EXPECT_EQ(cell(0, "000123"), u"12,50");
    EXPECT_EQ(cell(0, "000127"), u"12,90");
    EXPECT_EQ(shown.rows[1].product, u"1001250");
    EXPECT_EQ(cell(1, "000123"), u"não cotado");
    EXPECT_EQ(cell(1, "000127"), u"—") << "not asked of 000127";
    EXPECT_EQ(shown.rows[1].requested, u"2,5 KG");
    EXPECT_EQ(shown.rows[2].shortfall.toStdString(), "1 cotação: abaixo do mínimo de 3");
    // isVisibleTo asks whether the panel would be seen if the screen were, so the check doesn't
    // depend on the screen itself being shown.
    EXPECT_TRUE(screen->panPedido->isVisibleTo(screen));
    ASSERT_EQ(screen->lstPedido->count(), 3);
    EXPECT_TRUE(screen->lstPedido->item(0)->text().contains(QLatin1String(": respondido em ")));
    EXPECT_EQ(screen->lstPedido->item(1)->text().toStdString(),
              "000124 PAULISTA FERRAGENS E FIXADORES LTDA: sem resposta, no prazo");
    EXPECT_EQ(screen->grdPedido->item(1, 2)->text(), u"não cotado");
    EXPECT_EQ(screen->grdPedido->item(1, 3)->text(), u"sem resposta");
    EXPECT_EQ(screen->lblPedidoResumo->text().toStdString(),
              "2 de 3 fornecedores responderam: abaixo do mínimo de 3 cotações.");
    // The README's picture of the map on a request (scripts/docs-screenshots.sh asks for it).
    if (const QString pictures = qEnvironmentVariable("SUP_DOCS_PICTURES"); !pictures.isEmpty()) {
      EXPECT_TRUE(screen->grab().save(QDir(pictures).filePath(QStringLiteral("request-map.png"))));
    }
    // Another date is another map: the request is left.
    screen->cbxData->setEditText(QStringLiteral("15/03/2024"));
    screen->cbxDataChange(screen->cbxData);
    EXPECT_EQ(screen->requestShown(), 0);
    EXPECT_FALSE(screen->panPedido->isVisibleTo(screen));
    screen->close();
    // Deferred deletions are not left to a later event loop: what closing the screen posted is
    // carried out here, while the data module still exists. Only then is the database taken out of
    // the context, before the block ends and destroys the module.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    context_.useDatabase(nullptr);
  }

  // With a minimum of 2 the request has enough answers; lines below it are still said.
  {
    // Each run of sup-headless is a new process and reads the file again, so the new minimum holds
    // from the next command on.
    QSettings ini(settings_, QSettings::IniFormat);
    ini.setValue(QStringLiteral("requests/minimumQuotations"), 2);
  }
  const HeadlessRun two = headless(QStringLiteral("compare"), {QStringLiteral("--request"), number});
  EXPECT_EQ(two.exitCode, 0);
  ASSERT_EQ(two.out.size(), 8);
  // The line ends at the price: two quotations meet the minimum of 2, so the warning seen before
  // after 12,90 is gone. The exit code turns from 1 to 0 for the same reason.
  EXPECT_TRUE(two.out[4].endsWith(QLatin1String("000127: 12,90"))) << two.out[4].toStdString();
  EXPECT_EQ(two.out[7].toStdString(), std::string("2 de 3 fornecedores responderam (mínimo de 2 cotações)."));

  // "Lembrar": the one that has not answered gets the request again, marked as a reminder.
  const HeadlessRun remind = headless(QStringLiteral("requests"), {QStringLiteral("--remind"), number}, QString(),
                                      sup::test::SmtpTestServer::password());
  EXPECT_EQ(remind.exitCode, 0) << remind.err.toStdString();
  const auto mails = smtp.mailbox();
  // The request was made without --send, so the mailbox was empty until now and the one mail in it
  // is the reminder. 000123 and 000127 have answered and get none.
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].parsed["to"].toArray(), QJsonArray{QStringLiteral("vendas@paulistaferragens.com.br")});
  EXPECT_EQ(mails[0].parsed["headers"].toObject()["Subject"].toString(),
            QStringLiteral("Lembrete: pedido de cotação nº %1 — responder até %2").arg(number, deadline));
  // The file of 000124 was removed from the folder earlier in this test, so the workbook attached
  // does not come from there. It still carries the name the first one had.
  EXPECT_EQ(mails[0].parsed["parts"].toArray()[1].toObject()["filename"].toString(),
            QStringLiteral("pedido-%1-000124.xlsx").arg(number));
}

// Each test runs once for each engine, with a database, server and settings file of its own; SetUp
// reads the engine with GetParam().
INSTANTIATE_TEST_SUITE_P(Engines, RequestRecords, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         sup::test::engineTestName);

}  // namespace
