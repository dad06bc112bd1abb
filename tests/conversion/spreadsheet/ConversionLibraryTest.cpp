// The spreadsheet conversion linked alone: workbooks built by the test, its look-ups answered
// from rows in memory, its failed checks recorded by a reporter of the test. No screen, no
// module and no database: what the conversion does with what it is handed, case by case, in
// both of its ways: stopping at the first problem (the import) and collecting every problem
// with its row and column (the check).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "conversion/spreadsheet/ConversionLookUps.h"
#include "conversion/spreadsheet/ConversionRules.h"
#include "conversion/spreadsheet/OfferedTerms.h"
#include "conversion/spreadsheet/SpreadsheetConversion.h"
#include "platform/core/Exceptions.h"
#include "platform/text/RegionalSettings.h"
#include "platform/text/TextCodec.h"
#include "platform/ui/Messages.h"
#include "platform/workbook/WorkbookQuery.h"
#include "rules/ErrorText.h"
#include "rules/GeneratedFiles.h"
#include "tests/conversion/spreadsheet/SupplierSheet.h"
#include "tests/support/ClientContextGuard.h"
#include "tests/support/workbook/XlsxFixture.h"

namespace {

using sup03300::PaymentFormRow;
using sup03300::SupplierRow;
using sup03300::SupplierTermsRow;
using sup03300::TermDayRow;

// Comparisons go through std::string because GoogleTest prints that as readable text when they
// fail.
std::string str(const QString& s) { return s.toStdString(); }

/// The purchasing database of the worked example, as rows in memory. Every look-up and every
/// end of the product look-ups is written down in events, in order.
class MemoryLookUps final : public sup03300::ConversionLookUps {
 public:
  // Holds only a reference, so the events vector must outlive the object. In convert it belongs to
  // the Outcome, which is declared first.
  explicit MemoryLookUps(std::vector<std::string>& events) : events_(events) {}

  std::set<QString> regions{QStringLiteral("012")};
  std::set<QString> buyers{QStringLiteral("COMPRAS01")};
  std::map<QString, SupplierRow> suppliers{
      {QStringLiteral("12345678000199"), {QStringLiteral("000123"), QStringLiteral("FORNECEDORA EXEMPLO LTDA")}}};
  std::vector<PaymentFormRow> forms{{QStringLiteral("01"), QStringLiteral("BOLETO")},
                                    {QStringLiteral("02"), QStringLiteral("DEPOSITO BANCARIO")},
                                    {QStringLiteral("3"), QStringLiteral("CARTEIRA")}};
  SupplierTermsRow terms{QStringLiteral("C"),
                         QStringLiteral("01"),
                         QStringLiteral("BOLETO"),
                         QStringLiteral("V"),
                         QString(),
                         QString(),
                         QString()};
  std::vector<TermDayRow> days{{QStringLiteral("30"), 50.0}, {QStringLiteral("60"), 50.0}};
  std::set<QString> products{QStringLiteral("1001234"), QStringLiteral("1001250")};
  std::map<QString, QString> brands{{QStringLiteral("00012"), QStringLiteral("FIXAFORTE")}};
  /// A look-up of this name fails as the database would.
  std::string failing;
  /// A look-up of this name runs out of memory.
  std::string outOfMemory;

  // look returns true or throws, so the answer comes from count alone. The && only makes sure that
  // the event is written down before the set is consulted, also for a code that is not there.
  bool regionExists(const QString& code) override { return look("region") && regions.count(code); }
  bool buyerExists(const QString& code) override { return look("buyer") && buyers.count(code); }
  std::optional<SupplierRow> supplier(const QString& registration) override {
    look("supplier");
    const auto found = suppliers.find(registration);
    return found == suppliers.end() ? std::nullopt : std::optional(found->second);
  }
  // The comma operator records the look-up first and then yields the rows. If look throws, no rows
  // are returned.
  std::vector<PaymentFormRow> paymentForms() override { return look("forms"), forms; }
  // The supplier's code is ignored: whichever supplier was found gets the same terms, and the same
  // holds for the term days.
  SupplierTermsRow supplierTerms(const QString&) override { return look("terms"), terms; }
  std::vector<TermDayRow> termDays(const QString&) override { return look("days"), days; }
  // Hands back the key it was given when the product is registered, so the product's code in the
  // item line is the key that was looked up.
  std::optional<QString> product(const QString& key) override {
    look("product");
    return products.count(key) ? std::optional(key) : std::nullopt;
  }
  std::optional<QString> brandName(const QString& code) override {
    look("brand");
    const auto found = brands.find(code);
    return found == brands.end() ? std::nullopt : std::optional(found->second);
  }
  // Does not go through look, so it cannot be made to fail by name. It has to stay callable while
  // a failure is being handled.
  void endProductLookUps() override { events_.push_back("end of product look-ups"); }

 private:
  bool look(const std::string& what) {
    events_.push_back(what);
    if (what == outOfMemory) throw std::bad_alloc();
    if (what == failing) throw sup::EDatabaseError(QStringLiteral("Erro na consulta de teste."));
    return true;
  }
  std::vector<std::string>& events_;
};

// Writes into the same list as the look-ups. That shared order is what lets a test see whether the
// product look-ups had ended before a message was shown.
class RecordingReporter final : public sup03300::ConversionReporter {
 public:
  explicit RecordingReporter(std::vector<std::string>& events) : events_(events) {}
  void showFailure(const QString& message) override {
    shown.append(message);
    events_.push_back("shown");
  }
  QStringList shown;

 private:
  std::vector<std::string>& events_;
};

using conversion_test::Date;
using conversion_test::Values;
using conversion_test::workedExample;

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the message catalogue of the source tree, so the expected texts are checked against the
// real wording. A file that does not open gives an empty list here, which the check for
// Erro_Arquivo in SetUp turns into a failure.
QStringList catalogueLines() {
  const QString text = QString::fromUtf8(fileBytes(QStringLiteral(SUP_SOURCE_DIR "/shell/catalogue/msgPadrao.txt")));
  return text.split(u'\n', Qt::SkipEmptyParts);
}

/// One case: what the test changes in the worked example, and what the conversion gives.
struct Case {
  std::string what;
  std::function<void(std::vector<Values>&, MemoryLookUps&)> change;
  QString message;  // empty: the conversion succeeds
  bool shown = true;
};

class ConversionLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    catalogue.setMessages(catalogueLines());
    ASSERT_TRUE(catalogue.contains(QStringLiteral("Erro_Arquivo")));
    // The cells are read with the process's settings, the file is written with the ones handed in.
    context.useFormats(sup::FormatSettings::ptBR());
  }

  // What one conversion left behind: the path of the quotation file or the error text, the
  // messages shown, and the look-ups and messages in the order they happened.
  struct Outcome {
    QString result;
    QStringList shown;
    std::vector<std::string> events;
  };

  // Writes the rows as a workbook and converts it with fresh look-ups, reporter and query, so
  // nothing carries over between calls except the catalogue, the generated files and the folder.
  // setUp runs after the worked example's rows are in place and before the conversion, so a case
  // only states what differs from them.
  Outcome convert(const QString& workbookPath, const std::vector<Values>& rows,
                  const std::function<void(MemoryLookUps&)>& setUp = {}) {
    sup::test::xlsx::writeXlsx(workbookPath.toStdString(), {conversion_test::supplierSheet(rows)});

    Outcome outcome;
    MemoryLookUps lookUps(outcome.events);
    if (setUp) setUp(lookUps);
    RecordingReporter reporter(outcome.events);
    sup::TWorkbookQuery query;
    const sup::FormatSettings regional = sup::FormatSettings::ptBR();
    outcome.result =
        sup03300::convertWorkbook({query, lookUps, catalogue, reporter, regional, generated}, workbookPath);
    outcome.shown = reporter.shown;
    // Checked here rather than in a test, so it covers the failing conversions as well as the
    // successful ones.
    EXPECT_FALSE(query.Active()) << "the workbook is released";
    return outcome;
  }

  /// The rules collecting every problem, as the check runs them.
  sup03300::WorkbookCheck check(const QString& workbookPath, const std::vector<Values>& rows,
                                const std::function<void(MemoryLookUps&)>& setUp = {}) {
    sup::test::xlsx::writeXlsx(workbookPath.toStdString(), {conversion_test::supplierSheet(rows)});
    std::vector<std::string> events;
    MemoryLookUps lookUps(events);
    if (setUp) setUp(lookUps);
    const sup::FormatSettings regional = sup::FormatSettings::ptBR();
    return sup03300::checkWorkbookRules({lookUps, catalogue, regional}, workbookPath);
  }

  QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

  QTemporaryDir dir;
  sup::TMessages catalogue;
  // Shared by all conversions of one test, unlike the look-ups, which are new for each call.
  sup03300::GeneratedFiles generated;
  sup::test::ClientContextGuard context;
};

TEST_F(ConversionLibrary, TheWorkedExampleOnRowsInMemoryIsByteExact) {
  const QString book = path(QStringLiteral("cot01.xlsx"));
  const Outcome outcome = convert(book, workedExample());
  EXPECT_EQ(str(outcome.result), str(path(QStringLiteral("cot01.Cot"))));
  EXPECT_FALSE(sup03300::isErrorText(outcome.result, book));
  EXPECT_TRUE(outcome.shown.isEmpty());
  EXPECT_EQ(fileBytes(outcome.result), conversion_test::golden());
  EXPECT_TRUE(generated.contains(outcome.result)) << "the run knows the file as its own";
  // A look-up per product row, one per brand (both rows name the same one), then the product
  // look-ups end.
  const std::vector<std::string> tail(outcome.events.end() - 4, outcome.events.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"product", "brand", "product", "end of product look-ups"}));

  // Collecting: no problem, and the same bytes in memory, with nothing written beside it.
  ASSERT_TRUE(QFile::remove(outcome.result));
  const sup03300::WorkbookCheck checked = check(book, workedExample());
  EXPECT_TRUE(checked.problems.empty());
  EXPECT_EQ(checked.quotationText, conversion_test::golden());
  EXPECT_EQ(checked.rules.productRows, 2);
  ASSERT_EQ(checked.rules.items.size(), 2u);
  EXPECT_EQ(checked.rules.items[1].sheetRow, 3);
  EXPECT_EQ(str(checked.rules.items[1].productCode), "1001250");
  EXPECT_EQ(str(checked.rules.items[1].brandCode), "00012");
  EXPECT_FALSE(QFile::exists(outcome.result));
}

TEST_F(ConversionLibrary, EachFailureEndsInTheErrorTextAndLeavesNoFile) {
  using Rows = std::vector<Values>;
  const auto sameRows = [](Rows&) {};
  const auto sameDatabase = [](MemoryLookUps&) {};
  const struct {
    std::string what;
    std::function<void(Rows&)> rows;
    std::function<void(MemoryLookUps&)> database;
    QString message;  // empty: only its start is known (the reader's own message)
    bool shown;
    int row;             // where the check finds it: the sheet row, 0 for the whole workbook
    const char* column;  // nullptr: the check cannot go on (the failure is raised)
  } cases[] = {
      {"region not registered", sameRows, [](MemoryLookUps& db) { db.regions.clear(); },
       QStringLiteral("Região 012 GRANDE SAO PAULO não cadastrada."), true, 2, "REGIAO"},
      {"buyer not registered, named by its cell", [](Rows& r) { r[0]["COMPRADOR"] = "compras02"; }, sameDatabase,
       QStringLiteral("Comprador compras02 MARIA SOUZA não cadastrado."), true, 2, "COMPRADOR"},
      {"supplier not registered", sameRows, [](MemoryLookUps& db) { db.suppliers.clear(); },
       QStringLiteral("Fornecedor 12345678000199 não cadastrado."), true, 2, "FORNECEDOR"},
      {"validity start empty", [](Rows& r) { r[0].erase("VALIDADE_INI"); }, sameDatabase,
       QStringLiteral("Data inicial não é uma data válida"), true, 2, "VALIDADE_INI"},
      {"validity end not a date", [](Rows& r) { r[0]["VALIDADE_FIN"] = "31/02/2024"; }, sameDatabase,
       QStringLiteral("Data final não é uma data válida."), true, 2, "VALIDADE_FIN"},
      {"second product not registered, after the first item line", sameRows,
       [](MemoryLookUps& db) { db.products.erase(QStringLiteral("1001250")); },
       QStringLiteral("Produto 1001250 não cadastrado."), true, 3, "PRODUTO"},
      {"brand not registered", [](Rows& r) { r[1]["MARCA"] = "77"; }, sameDatabase,
       QStringLiteral("Marca 00077 FIXAFORTE não cadastrada."), true, 3, "MARCA"},
      {"price not a number, named by the product's code", [](Rows& r) { r[0]["VRUN"] = "doze"; }, sameDatabase,
       QStringLiteral("Produto 1001234 com preço unitário inválido."), true, 2, "VRUN"},
      {"empty price", [](Rows& r) { r[1].erase("VRUN"); }, sameDatabase,
       QStringLiteral("Produto 1001250 com preço unitário inválido."), true, 3, "VRUN"},
      // No check of the catalogue: the failure's own message, nothing shown.
      {"a look-up fails", sameRows, [](MemoryLookUps& db) { db.failing = "terms"; },
       QStringLiteral("Erro na consulta de teste."), false, 0, nullptr},
      {"a product row's own date does not read", [](Rows& r) { r[1]["VALIDADE_INI"] = "amanhã"; }, sameDatabase,
       QString(), false, 3, "VALIDADE_INI"},
      {"no data row", [](Rows& r) { r.clear(); }, sameDatabase,
       QStringLiteral("Não há linha de dados na planilha para ler a coluna REGIAO."), false, 0, ""},
  };
  for (const auto& c : cases) {
    Rows rows = workedExample();
    c.rows(rows);
    const QString book = path(QStringLiteral("falha.xlsx"));
    const Outcome outcome = convert(book, rows, c.database);

    EXPECT_TRUE(sup03300::isErrorText(outcome.result, book)) << c.what << ": " << str(outcome.result);
    if (!c.message.isEmpty()) {
      EXPECT_EQ(str(outcome.result), str(sup03300::errorLine(catalogue, book, c.message))) << c.what;
    }
    EXPECT_EQ(outcome.shown, c.shown ? QStringList{c.message} : QStringList()) << c.what;
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("falha.Cot")))) << c.what;
    EXPECT_FALSE(generated.contains(path(QStringLiteral("falha.Cot")))) << c.what;
    if (c.shown) {
      // No product look-up is left open while the message is up.
      const auto shownAt = std::find(outcome.events.begin(), outcome.events.end(), "shown");
      ASSERT_NE(shownAt, outcome.events.begin()) << c.what;
      EXPECT_EQ(*(shownAt - 1), "end of product look-ups") << c.what;
    }

    // Collecting: the same problem, with the same text, at its row and column, and no
    // quotation from a workbook that has it in its own values or in every product row.
    const QString failure = outcome.result.mid(book.size() + QStringLiteral(", com erro: \"").size()).chopped(2);
    if (!c.column) {
      EXPECT_THROW(check(book, rows, c.database), sup::EDatabaseError) << c.what;
      continue;
    }
    const sup03300::WorkbookCheck checked = check(book, rows, c.database);
    const std::vector<sup03300::ConversionProblem> expected{{c.row, QLatin1String(c.column), failure}};
    EXPECT_EQ(checked.problems, expected)
        << c.what << ": " << (checked.problems.empty() ? std::string("none") : str(checked.problems.front().message));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("falha.Cot")))) << c.what;
  }
}

// Out of memory is said in the buyer's words, by the import and by the check.
TEST_F(ConversionLibrary, RunningOutOfMemoryIsSaidInPortuguese) {
  const QString book = path(QStringLiteral("memoria.xlsx"));
  const auto short_ = [](MemoryLookUps& db) { db.outOfMemory = "product"; };
  const Outcome outcome = convert(book, workedExample(), short_);
  EXPECT_EQ(str(outcome.result), str(sup03300::errorLine(catalogue, book, sup03300::outOfMemoryText())));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("memoria.Cot"))));
  try {
    check(book, workedExample(), short_);
    ADD_FAILURE() << "the check went on";
  } catch (const sup::EInOutError& e) {
    EXPECT_EQ(str(e.message()), str(sup03300::outOfMemoryText()));
  }
  EXPECT_FALSE(sup03300::outOfMemoryText().contains(QLatin1String("bad_alloc")));
}

TEST_F(ConversionLibrary, CollectingFindsEveryProblemWhereStoppingFindsTheFirst) {
  std::vector<Values> rows = workedExample();
  rows[0]["VALIDADE_FIN"] = "31/02/2024";
  rows[0]["VRUN"] = "doze";
  rows[1]["MARCA"] = "77";
  rows[1]["VALIDADE_INI"] = "amanhã";
  rows.push_back(workedExample()[1]);  // a good third product row
  // A later row's own region, buyer and supplier are not the quotation's: never read.
  rows[2]["REGIAO"] = "999";
  rows[2]["COMPRADOR"] = "NINGUEM";
  rows[2]["FORNECEDOR"] = "J00000000000000";
  const QString book = path(QStringLiteral("varios.xlsx"));

  const Outcome stopped = convert(book, rows);
  EXPECT_EQ(stopped.shown, QStringList{QStringLiteral("Data final não é uma data válida.")});

  const sup03300::WorkbookCheck checked = check(book, rows);
  const std::vector<sup03300::ConversionProblem> expected{
      {2, QStringLiteral("VALIDADE_FIN"), QStringLiteral("Data final não é uma data válida.")},
      {2, QStringLiteral("VRUN"), QStringLiteral("Produto 1001234 com preço unitário inválido.")},
      {3, QStringLiteral("MARCA"), QStringLiteral("Marca 00077 FIXAFORTE não cadastrada.")},
      {3, QStringLiteral("VALIDADE_INI"),
       QStringLiteral("O valor \"amanhã\" da coluna VALIDADE_INI na linha 3 da planilha não é uma data válida.")},
  };
  EXPECT_EQ(checked.problems, expected);
  EXPECT_TRUE(checked.quotationText.isEmpty()) << "the quotation's own validity fails";
  ASSERT_EQ(checked.rules.items.size(), 1u);
  EXPECT_EQ(checked.rules.items[0].sheetRow, 4);
  EXPECT_EQ(checked.rules.productRows, 3);

  // With the quotation's own values good, the rows without a problem make the quotation.
  rows[0]["VALIDADE_FIN"] = Date{2024, 3, 31};
  const sup03300::WorkbookCheck partly = check(book, rows);
  EXPECT_EQ(partly.problems.size(), 3u);
  const QStringList lines = sup::fromCp1252(partly.quotationText).split(QStringLiteral("\r\n"));
  EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^PR"))).size(), 1) << str(lines.join(u'|'));
  EXPECT_TRUE(lines.contains(QStringLiteral("CNF1")));
}

// A request's workbook carries COTADO: "N" declines a product row (no item line, no
// problem); an empty price without it is still a missing price. The same rows with the
// column left blank give the worked example's bytes, with the request's number (PEDIDO) as
// the first note.
TEST_F(ConversionLibrary, ARowDeclinedInCotadoIsNoItemAndNoProblem) {
  std::vector<std::string> columns = conversion_test::kColumns;
  for (const char* extra : {"PEDIDO", "PRAZO_RESPOSTA", "QUANTIDADE", "UNIDADE", "COTADO"}) columns.push_back(extra);
  const QString book = path(QStringLiteral("pedido.xlsx"));
  auto checkedWith = [&](const std::vector<Values>& rows) {
    sup::test::xlsx::writeXlsx(book.toStdString(), {conversion_test::supplierSheet(rows, columns)});
    std::vector<std::string> events;
    MemoryLookUps lookUps(events);
    const sup::FormatSettings regional = sup::FormatSettings::ptBR();
    return sup03300::checkWorkbookRules({lookUps, catalogue, regional}, book);
  };

  std::vector<Values> rows = workedExample();
  for (Values& row : rows) {
    row["PEDIDO"] = "17";
    row["QUANTIDADE"] = "150";
    row["UNIDADE"] = "UN";
  }
  // A blank COTADO changes nothing; the request's number becomes the first note.
  QByteArray expected = conversion_test::golden();
  ASSERT_GE(expected.indexOf("\r\nOBS"), 0);
  expected.insert(expected.indexOf("\r\nOBS") + 2, "OBSPEDIDO DE COTACAO 17\r\n");
  EXPECT_EQ(checkedWith(rows).quotationText, expected);
  std::vector<Values> notANumber = rows;
  for (Values& row : notANumber) row["PEDIDO"] = "dezessete";
  EXPECT_EQ(checkedWith(notANumber).quotationText, conversion_test::golden()) << "no number, no note";

  struct Declined {
    const char* what;
    const char* cotado;
    const char* price;  // nullptr: the worked example's
    std::vector<int> itemRows;
    std::vector<sup03300::ConversionProblem> problems;
  };
  const std::vector<Declined> cases{
      {"N and no price", "N", "", {2}, {}},
      {"n with blanks and a price", " n ", nullptr, {2}, {}},
      {"S is no decline", "S", nullptr, {2, 3}, {}},
      {"no price without N",
       "",
       "",
       {2},
       {{3, QStringLiteral("VRUN"), QStringLiteral("Produto 1001250 com preço unitário inválido.")}}},
  };
  for (const Declined& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Values> changed = rows;
    changed[1]["COTADO"] = c.cotado;
    if (c.price) changed[1]["VRUN"] = c.price;
    const sup03300::WorkbookCheck checked = checkedWith(changed);
    EXPECT_EQ(checked.problems, c.problems);
    std::vector<int> items;
    for (const sup03300::ItemRow& item : checked.rules.items) items.push_back(item.sheetRow);
    EXPECT_EQ(items, c.itemRows);
  }

  // The import: the declined row is left out of the quotation file, and it converts.
  std::vector<Values> declined = rows;
  declined[1]["COTADO"] = "N";
  declined[1]["VRUN"] = "";
  sup::test::xlsx::writeXlsx(book.toStdString(), {conversion_test::supplierSheet(declined, columns)});
  std::vector<std::string> events;
  MemoryLookUps lookUps(events);
  RecordingReporter reporter(events);
  sup::TWorkbookQuery query;
  const sup::FormatSettings regional = sup::FormatSettings::ptBR();
  const QString result = sup03300::convertWorkbook({query, lookUps, catalogue, reporter, regional, generated}, book);
  ASSERT_FALSE(sup03300::isErrorText(result, book)) << str(result);
  const QStringList lines = sup::fromCp1252(fileBytes(result)).split(QStringLiteral("\r\n"));
  EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^PR"))).size(), 1) << str(lines.join(u'|'));
  EXPECT_TRUE(reporter.shown.isEmpty());
}

// FRETE and CONDICAO_PGTO hold the supplier's own freight and payment condition: filled on the
// first data row they replace the register's in the terms block (the payment form stays the
// register's); empty, blank or absent, the worked example's bytes. A later row's cells are not
// read. A value that is neither is a problem at its cell in the check, and the import's failure.
TEST_F(ConversionLibrary, OfferedFreightAndConditionReplaceTheRegistersTerms) {
  using sup::test::xlsx::Cell;
  std::vector<std::string> columns = conversion_test::kColumns;
  columns.push_back("FRETE");
  columns.push_back("CONDICAO_PGTO");
  const QString book = path(QStringLiteral("oferta.xlsx"));
  auto offered = [](const Cell& freight, const Cell& condition) {
    std::vector<Values> rows = workedExample();
    rows[0]["FRETE"] = freight;
    rows[0]["CONDICAO_PGTO"] = condition;
    rows[1]["FRETE"] = "X";  // not read
    rows[1]["CONDICAO_PGTO"] = "nunca";
    return rows;
  };
  auto checkedWith = [&](const std::vector<Values>& rows) {
    sup::test::xlsx::writeXlsx(book.toStdString(), {conversion_test::supplierSheet(rows, columns)});
    std::vector<std::string> events;
    MemoryLookUps lookUps(events);
    const sup::FormatSettings regional = sup::FormatSettings::ptBR();
    return sup03300::checkWorkbookRules({lookUps, catalogue, regional}, book);
  };
  EXPECT_EQ(checkedWith(offered(Cell(), Cell())).quotationText, conversion_test::golden()) << "empty cells";
  EXPECT_EQ(checkedWith(offered("  ", " ")).quotationText, conversion_test::golden()) << "blank cells";

  // The lines from "DPE" to the first item line.
  auto termsBlock = [](const QByteArray& text) {
    QStringList block;
    bool in = false;
    for (const QString& line : sup::fromCp1252(text).split(QStringLiteral("\r\n"))) {
      if (line == u"DPE") in = true;
      if (line.startsWith(u"PR")) break;
      if (in) block << line;
    }
    return block;
  };
  struct Offered {
    const char* what;
    Cell freight, condition;
    QStringList block;
    const char* note;  // the note on the terms' source, before the supplier's notes
  };
  const std::vector<Offered> cases{
      {"the freight alone",
       "F",
       Cell(),
       {"DPE", "DFRF", "DFP01BOLETO", "DFXV", "DFF", "DFV30 50,00          ", "DFV60 50,00          "},
       "TERMOS: FRETE DA RESPOSTA, CONDICAO DO CADASTRO"},
      {"28 days as a number",
       Cell(),
       28,
       {"DPE", "DFRC", "DFP01BOLETO", "DFXV", "DFF", "DFV28 100,00         "},
       "TERMOS: FRETE DO CADASTRO, CONDICAO DA RESPOSTA"},
      {"three equal instalments, in words",
       " cif ",
       "30 / 60/90 dias",
       {"DPE", "DFRC", "DFP01BOLETO", "DFXV", "DFF", "DFV30 33,33          ", "DFV60 33,33          ",
        "DFV90 33,34          "},
       "TERMOS: FRETE DA RESPOSTA, CONDICAO DA RESPOSTA"},
      {"cash and FOB",
       "FOB",
       "a",
       {"DPE", "DFRF", "DFP01BOLETO", "DFXA"},
       "TERMOS: FRETE DA RESPOSTA, CONDICAO DA RESPOSTA"},
      {"cash on delivery and long days",
       "c",
       "0/120/999",
       {"DPE", "DFRC", "DFP01BOLETO", "DFXV", "DFF", "DFV0  33,33          ", "DFV12033,33          ",
        "DFV99933,34          "},
       "TERMOS: FRETE DA RESPOSTA, CONDICAO DA RESPOSTA"},
  };
  for (const Offered& c : cases) {
    SCOPED_TRACE(c.what);
    const sup03300::WorkbookCheck checked = checkedWith(offered(c.freight, c.condition));
    EXPECT_TRUE(checked.problems.empty()) << str(checked.problems.front().message);
    EXPECT_EQ(termsBlock(checked.quotationText), c.block);
    // Everything but the terms block and the note on their source is the worked example's.
    QByteArray rest = checked.quotationText, golden = conversion_test::golden();
    golden.insert(golden.indexOf("\r\nOBS") + 2, QByteArray("OBS") + c.note + "\r\n");
    const QByteArray blockBytes = sup::toCp1252(c.block.join(QStringLiteral("\r\n")));
    const QByteArray goldenBlock = sup::toCp1252(termsBlock(golden).join(QStringLiteral("\r\n")));
    EXPECT_EQ(rest.replace(blockBytes, "<terms>"), golden.replace(goldenBlock, "<terms>"));
  }

  const QString freightText = QStringLiteral(
      "Frete \"X\" inválido na linha 2: escreva C (frete pago pelo fornecedor, CIF) ou F (frete pago pelo "
      "comprador, FOB), ou deixe vazio para o frete do cadastro.");
  auto conditionText = [](const QString& typed) {
    return QStringLiteral(
               "Condição de pagamento \"%1\" inválida na linha 2: escreva A para à vista, ou os dias de cada parcela "
               "separados por barra, em ordem crescente, de 0 a 999 (por exemplo 28 ou 30/60/90), ou deixe vazio "
               "para a condição do cadastro.")
        .arg(typed);
  };
  struct Refused {
    Cell freight, condition;
    std::vector<sup03300::ConversionProblem> problems;
  };
  const QString longCondition = QStringLiteral("30/").repeated(20);
  const std::vector<Refused> refused{
      {"X", Cell(), {{2, QStringLiteral("FRETE"), freightText}}},
      {"X ",
       "60/30",
       {{2, QStringLiteral("FRETE"), freightText},
        {2, QStringLiteral("CONDICAO_PGTO"), conditionText(QStringLiteral("60/30"))}}},
      {Cell(), "30,60", {{2, QStringLiteral("CONDICAO_PGTO"), conditionText(QStringLiteral("30,60"))}}},
      {Cell(), "1000", {{2, QStringLiteral("CONDICAO_PGTO"), conditionText(QStringLiteral("1000"))}}},
      {Cell(), "30//60", {{2, QStringLiteral("CONDICAO_PGTO"), conditionText(QStringLiteral("30//60"))}}},
      {Cell(), 28.5, {{2, QStringLiteral("CONDICAO_PGTO"), conditionText(QStringLiteral("28,5"))}}},
      {Cell(), "dias", {{2, QStringLiteral("CONDICAO_PGTO"), conditionText(QStringLiteral("dias"))}}},
      {Cell(),
       longCondition.toStdString(),
       {{2, QStringLiteral("CONDICAO_PGTO"), conditionText(longCondition.left(40) + QChar(0x2026))}}},
  };
  for (const Refused& c : refused) {
    const sup03300::WorkbookCheck checked = checkedWith(offered(c.freight, c.condition));
    EXPECT_EQ(checked.problems, c.problems);
    EXPECT_TRUE(checked.quotationText.isEmpty()) << "the quotation's own values failed";
  }
  // More instalments than a condition may have.
  QStringList many;
  for (int day = 1; day <= sup03300::kMaxOfferedInstalments + 1; ++day) many << QString::number(day);
  EXPECT_TRUE(sup03300::offeredPayment(many.mid(1).join(u'/')));
  EXPECT_FALSE(sup03300::offeredPayment(many.join(u'/')));

  // The import stops at the first, says it, and leaves no quotation file.
  sup::test::xlsx::writeXlsx(book.toStdString(), {conversion_test::supplierSheet(offered("X", "60/30"), columns)});
  std::vector<std::string> events;
  MemoryLookUps lookUps(events);
  RecordingReporter reporter(events);
  sup::TWorkbookQuery query;
  const sup::FormatSettings regional = sup::FormatSettings::ptBR();
  const QString result = sup03300::convertWorkbook({query, lookUps, catalogue, reporter, regional, generated}, book);
  EXPECT_TRUE(sup03300::isErrorText(result, book)) << str(result);
  EXPECT_TRUE(result.contains(freightText)) << str(result);
  EXPECT_FALSE(result.contains(QStringLiteral("Condição"))) << str(result);
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("oferta.Cot"))));
}

TEST_F(ConversionLibrary, MissingColumnsAreNamedAllAtOnceWhenCollecting) {
  const QString book = path(QStringLiteral("colunas.xlsx"));
  std::vector<std::string> columns = conversion_test::kColumns;
  std::erase(columns, std::string("VRUN"));
  std::erase(columns, std::string("NOME_MARCA"));  // read only for an unregistered brand
  std::erase(columns, std::string("OBS_FORNECEDOR"));
  sup::test::xlsx::writeXlsx(book.toStdString(), {conversion_test::supplierSheet(workedExample(), columns)});
  std::vector<std::string> events;
  MemoryLookUps lookUps(events);
  const sup::FormatSettings regional = sup::FormatSettings::ptBR();
  const sup03300::WorkbookCheck checked = sup03300::checkWorkbookRules({lookUps, catalogue, regional}, book);
  const std::vector<sup03300::ConversionProblem> expected{
      {0, QString(), QStringLiteral("Coluna VRUN não encontrada na planilha.")},
      {0, QString(), QStringLiteral("Coluna OBS_FORNECEDOR não encontrada na planilha.")}};
  EXPECT_EQ(checked.problems, expected);
  EXPECT_TRUE(events.empty()) << "nothing is looked up";
}

// A code cell: its first character is the prefix, blanks after the code and before a prefix
// letter are no part of it, and a blank right before the digits is the prefix itself.
TEST_F(ConversionLibrary, PaddedCodesInBothWays) {
  const QString nbsp = QString(QChar(0x00A0));
  const struct {
    const char* what;
    const char* column;
    QString cell;
  } cases[] = {
      {"product with a blank prefix", "PRODUTO", QStringLiteral(" 1001234")},
      {"product with a letter prefix and blanks around", "PRODUTO", QStringLiteral(" X1001234\t")},
      {"product with a no-break space after it", "PRODUTO", QStringLiteral("X1001234") + nbsp},
      {"supplier with a blank prefix", "FORNECEDOR", QStringLiteral(" 12345678000199")},
      {"supplier with a blank before its prefix", "FORNECEDOR", nbsp + QStringLiteral("J12345678000199 ")},
  };
  for (const auto& c : cases) {
    std::vector<Values> rows = workedExample();
    rows[0][c.column] = c.cell.toStdString();
    const QString book = path(QStringLiteral("codigo.xlsx"));
    generated.removeAll();
    const Outcome outcome = convert(book, rows);
    EXPECT_EQ(fileBytes(outcome.result), conversion_test::golden()) << c.what << ": " << str(outcome.result);
    QFile::remove(outcome.result);
    const sup03300::WorkbookCheck checked = check(book, rows);
    EXPECT_TRUE(checked.problems.empty()) << c.what << ": " << str(checked.problems.front().message);
    EXPECT_EQ(checked.quotationText, conversion_test::golden()) << c.what;
  }
  // A number cell: its first digit is the prefix.
  EXPECT_EQ(str(sup03300::codeAfterPrefix(QStringLiteral("1001234"), 20)), "001234");
}

TEST_F(ConversionLibrary, TheSuppliersPaymentKindChoosesTheTermsBlock) {
  const struct {
    std::string what;
    QString kind;
    std::vector<TermDayRow> days;
    QStringList block;  // the lines after "DFX<kind>" and before the first item, blanks trimmed
  } cases[] = {
      {"fixed day", QStringLiteral("F"), {}, {QStringLiteral("DFF  52  I"), QStringLiteral("DFV")}},
      {"term days without rows", QStringLiteral("V"), {}, {QStringLiteral("DFF"), QStringLiteral("DFV")}},
      {"term days",
       QStringLiteral("V"),
       {{QStringLiteral("30"), 100.0}},
       {QStringLiteral("DFF"), QStringLiteral("DFV30 100,00")}},
      {"another kind", QStringLiteral("A"), {}, {}},
  };
  for (const auto& c : cases) {
    const QString book = path(QStringLiteral("prazo.xlsx"));
    // The cases share one workbook name and one list of generated files, so the list is emptied
    // before each conversion.
    generated.removeAll();
    const Outcome outcome = convert(book, workedExample(), [&](MemoryLookUps& db) {
      db.terms.paymentKind = c.kind;
      // Fixed day and instalments are set for every kind, not just for F. The V cases thereby also
      // prove that these values stay out of the file: their DFF line is bare, while F gives day 5
      // and 2 instalments in "DFF  52  I".
      db.terms.fixedDay = QStringLiteral("5");
      db.terms.instalments = QStringLiteral("2");
      db.days = c.days;
    });
    ASSERT_FALSE(sup03300::isErrorText(outcome.result, book)) << c.what << ": " << str(outcome.result);
    const QStringList lines = sup::fromCp1252(fileBytes(outcome.result)).split(QStringLiteral("\r\n"));
    // Looks for the whole line, so DFXV is not confused with another kind. The block is then
    // everything up to the first line starting with PR, and for kind A that line follows at once,
    // which leaves the block empty.
    const qsizetype kind = lines.indexOf(QStringLiteral("DFX") + c.kind);
    ASSERT_GE(kind, 0) << c.what;
    QStringList block;
    for (qsizetype i = kind + 1; i < lines.size() && !lines[i].startsWith(QLatin1String("PR")); ++i) {
      block.append(lines[i].trimmed());
    }
    EXPECT_EQ(block, c.block) << c.what;
    // The term days are asked for only with kind V, even when they turn out to have no rows.
    const bool daysRead = std::find(outcome.events.begin(), outcome.events.end(), "days") != outcome.events.end();
    EXPECT_EQ(daysRead, c.kind == u"V") << c.what;
  }
}

}  // namespace
