#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "platform/core/Exceptions.h"
#include "platform/text/RegionalSettings.h"
#include "platform/workbook/WorkbookQuery.h"
#include "tests/platform/workbook/xls/BiffBuilder.h"
#include "tests/support/ClientContextGuard.h"
#include "tests/support/workbook/XlsxFixture.h"

namespace {

using sup::test::xlsx::Cell;
using sup::test::xlsx::Date;
using sup::test::xlsx::Sheet;
using sup::test::xlsx::writeXlsx;

// %1 takes the path. The provider does not choose the reader, which goes by the file's contents,
// but it does decide the wording of the error when the contents are neither kind.
const QString kAce = QStringLiteral(
    "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%1;Extended Properties=Excel 12.0;Persist Security Info=False");
const QString kJet = QStringLiteral(
    "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Extended Properties=Excel 8.0;Persist Security Info=False");
const QString kWorkedExampleXls =
    QStringLiteral(SUP_SOURCE_DIR "/tests/conversion/spreadsheet/data/worked-example.xls");
const QString kData = QStringLiteral(SUP_SOURCE_DIR "/tests/platform/workbook/query/data/");

// toStdString gives UTF-8, so accented texts compare by value with the literals in the tables and
// print readably on failure.
std::string utf8(const QString& s) { return s.toStdString(); }

// Each test gets its own directory and query. Members are destroyed in reverse order, so the query
// goes before the directory that holds its workbooks is deleted; keep query declared after dir.
class WorkbookQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Pinned so that expected texts such as 12,5 and 01/03/2024 do not depend on the machine's
    // locale.
    context.useFormats(sup::FormatSettings::ptBR());
  }

  // Writes the sheets to a file and returns its path. With the default name a second call in the
  // same test writes to book.xlsx again, so pass a name when two workbooks must exist side by
  // side.
  QString xlsx(const std::vector<Sheet>& sheets, const QString& name = QStringLiteral("book.xlsx")) {
    const QString path = dir.filePath(name);
    writeXlsx(path.toStdString(), sheets);
    return path;
  }
  QString xlsxRows(const std::vector<sup::test::xlsx::Row>& rows) { return xlsx({Sheet{"Sheet1", rows}}); }

  // There is no Close() before Open(), so tests also use this to move an open query to another
  // file.
  void open(const QString& path, const QString& connection = kAce) {
    query.ConnectionString = connection.arg(path);
    query.Open();
  }

  sup::test::ClientContextGuard context;
  QTemporaryDir dir;
  sup::TWorkbookQuery query{nullptr, QStringLiteral("adqImportPlan")};
};

// ---- connection text and statement ----

TEST(WorkbookConnectionText, ProviderAndDataSource) {
  // Keys match in any letter case and with blanks around them. Text without a key, such as
  // garbage, is skipped, a missing key gives an empty string, and quotes keep a whole
  // ;Provider=x.xls inside the path.
  struct Case {
    const char* text;
    const char* provider;
    const char* dataSource;
  } cases[] = {
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/cot01.xlsx;Extended Properties=Excel 12.0;Persist Security "
       "Info=False",
       "Microsoft.ACE.OLEDB.12.0", "/d/cot01.xlsx"},
      {"provider = Microsoft.Jet.OLEDB.4.0 ; data source = /d/a b.xls ;", "Microsoft.Jet.OLEDB.4.0", "/d/a b.xls"},
      // A path that holds ";" is read whole: only a ";" before another "Key=" ends a value.
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/x;y/cot01.xls;Extended Properties=Excel 8.0",
       "Microsoft.Jet.OLEDB.4.0", "/d/x;y/cot01.xls"},
      {"Data Source=\"/d/q;Provider=x.xls\";Provider=Microsoft.ACE.OLEDB.12.0", "Microsoft.ACE.OLEDB.12.0",
       "/d/q;Provider=x.xls"},
      {"Data Source='/d/it''s.xls'", "", "/d/it"},
      {"Provider=Microsoft.ACE.OLEDB.12.0", "Microsoft.ACE.OLEDB.12.0", ""},
      {"", "", ""},
      {"garbage;Data Source=/d/a.xls", "", "/d/a.xls"},
  };
  for (const Case& c : cases) {
    const sup::WorkbookConnection parsed = sup::parseWorkbookConnection(QString::fromUtf8(c.text));
    EXPECT_EQ(utf8(parsed.provider), c.provider) << c.text;
    EXPECT_EQ(utf8(parsed.dataSource), c.dataSource) << c.text;
  }
}

// The accepted form is SELECT * FROM [name$], in either letter case, with free spacing and an
// optional semicolon. The $ is required and is cut from the name.
TEST(WorkbookStatement, NamesTheSheet) {
  EXPECT_EQ(utf8(sup::sheetOfStatement(QStringLiteral("SELECT * FROM [Sheet1$]"))), "Sheet1");
  EXPECT_EQ(utf8(sup::sheetOfStatement(QStringLiteral("  select *\n from [Plan 1$] ;"))), "Plan 1");
  for (const char* bad : {"SELECT A FROM [Sheet1$]", "SELECT * FROM Sheet1", "SELECT * FROM [Sheet1]", ""}) {
    EXPECT_THROW(sup::sheetOfStatement(QString::fromUtf8(bad)), sup::EDatabaseError) << bad;
  }
}

// ---- opening ----

TEST_F(WorkbookQueryTest, TheFileDecidesTheReaderWhateverTheProvider) {
  const QString book = xlsxRows({{"REGIAO"}, {"012"}});
  const QString xlsm = dir.filePath(QStringLiteral("cot01.xlsm"));
  ASSERT_TRUE(QFile::copy(book, xlsm));
  // Here both the file name and the provider point to .xlsx while the bytes are .xls, so only a
  // look at the contents can pick the right reader.
  const QString xlsUnderXlsxName = dir.filePath(QStringLiteral("old.xlsx"));
  ASSERT_TRUE(QFile::copy(kWorkedExampleXls, xlsUnderXlsxName));
  struct Case {
    const char* what;
    QString path;
    QString connection;
  } cases[] = {
      {"xlsx, ACE", book, kAce},
      {"xlsm (a zip), Jet", xlsm, kJet},
      {"xls, Jet", kWorkedExampleXls, kJet},
      {"xls under an .xlsx name, ACE", xlsUnderXlsxName, kAce},
  };
  for (const Case& c : cases) {
    query.Close();
    ASSERT_NO_THROW(open(c.path, c.connection)) << c.what;
    EXPECT_TRUE(query.Active()) << c.what;
    EXPECT_EQ(utf8(query.FieldByName(QStringLiteral("REGIAO")).AsString()), "012") << c.what;
  }
}

TEST_F(WorkbookQueryTest, WhatCannotBeOpenedSaysWhyAndLeavesTheQueryClosed) {
  const QString garbage = dir.filePath(QStringLiteral("garbage.xlsx"));
  {
    // The inner block closes the file, so its bytes are written out before the query opens it.
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is no workbook at all");
  }
  const QString otherSheet =
      xlsx({Sheet{"Plan1", {{"REGIAO"}, {"012"}}}, Sheet{"Plan2", {}}}, QStringLiteral("plan1.xlsx"));
  const QString good = xlsxRows({{"A"}, {"1"}});
  struct Case {
    const char* what;
    QString connection;
    const char* message;
  } cases[] = {
      {"garbage, ACE", kAce.arg(garbage), "Arquivo não é uma pasta de trabalho .xlsx válida (não é um arquivo zip)."},
      {"garbage, Jet", kJet.arg(garbage), "Arquivo não é uma pasta de trabalho .xls válida."},
      {"no Sheet1 (.xlsx)", kAce.arg(otherSheet),
       "A pasta de trabalho não pode ser lida: não há a planilha \"Sheet1\"; o arquivo tem: Plan1, Plan2."},
      {"no Sheet1 (.xls)",
       kJet.arg(QStringLiteral(SUP_SOURCE_DIR "/tests/conversion/spreadsheet/data/other-sheet.xls")),
       "A pasta de trabalho não pode ser lida: não há a planilha \"Sheet1\"; o arquivo tem: Plan1."},
      {"no file", kAce.arg(dir.filePath(QStringLiteral("none.xlsx"))), "Arquivo não encontrado."},
      {"unknown provider", QStringLiteral("Provider=SQLOLEDB;Data Source=") + garbage,
       "Provedor de planilha não reconhecido: \"SQLOLEDB\"."},
      {"no data source", QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0"),
       "A conexão da planilha não informa o arquivo (Data Source)."},
  };
  for (const Case& c : cases) {
    // Open the good workbook first: a failed Open must not leave the earlier one open.
    query.ConnectionString = kAce.arg(good);
    query.Open();
    // The query is still active here, so Open() has to drop the good workbook even though the new
    // connection fails.
    query.ConnectionString = c.connection;
    // EXPECT_THROW would check the type alone; catching the exception lets its message be
    // compared.
    try {
      query.Open();
      ADD_FAILURE() << c.what << ": opened";
    } catch (const sup::Exception& e) {
      EXPECT_EQ(utf8(e.message()), c.message) << c.what;
    }
    EXPECT_FALSE(query.Active()) << c.what;
    EXPECT_TRUE(query.Eof()) << c.what;
    // Column A belongs to the good workbook, so finding it would show that the earlier columns
    // survived.
    EXPECT_THROW(query.FieldByName(QStringLiteral("A")), sup::EDatabaseError) << c.what;
  }
}

// ---- values ----

struct Expected {
  const char* text;
  std::optional<double> number;       // nullopt: AsFloat raises
  std::optional<QDateTime> dateTime;  // nullopt: AsDateTime raises
};

// UTC keeps the expected instants free of the machine's time zone and daylight saving, since
// QDateTime equality compares points in time.
QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
  return QDateTime(QDate(y, m, d), QTime(h, mi, s), Qt::UTC);
}

// Walks the V column in step with the cases, so they must stand in sheet order. It rewinds first
// and can therefore run again on an open query after the settings change.
void expectValues(sup::TWorkbookQuery& query, const std::vector<std::pair<Cell, Expected>>& cases,
                  const char* settings) {
  query.First();
  for (const auto& [cell, expected] : cases) {
    // ASSERT leaves only this helper, not the calling test, which goes on with its next line.
    ASSERT_FALSE(query.Eof());
    const sup::TWorkbookField field = query.FieldByName(QStringLiteral("V"));
    const std::string where =
        std::string(settings) + ", row " + std::to_string(query.SheetRow()) + " (\"" + expected.text + "\")";
    EXPECT_EQ(utf8(field.AsString()), expected.text) << where;
    EXPECT_EQ(field.IsNull(), cell.empty()) << where;
    if (expected.number) {
      EXPECT_DOUBLE_EQ(field.AsFloat(), *expected.number) << where;
    } else {
      EXPECT_THROW(field.AsFloat(), sup::EConvertError) << where;
    }
    if (expected.dateTime) {
      EXPECT_EQ(field.AsDateTime(), *expected.dateTime) << where;
    } else {
      EXPECT_THROW(field.AsDateTime(), sup::EConvertError) << where;
    }
    query.Next();
  }
  EXPECT_TRUE(query.Eof()) << settings;
}

// A number cell reads as a date through its serial: 12.5 is noon on 12 January 1900 and 0.3 is
// 07:12 on 31 December 1899. A text cell is parsed instead, so the text 12,5 is a number in pt-BR
// but raises as a date. Blanks around a number are ignored when parsing and kept in the text.
// Boolean cells give a text and raise for the other two reads.
TEST_F(WorkbookQueryTest, EachCellReadsByItsOwnTypeWithTheRegionalSettings) {
  // One column mixing every kind: nothing is guessed for the column from its first rows.
  const std::vector<std::pair<Cell, Expected>> ptBR = {
      {"abc", {"abc", std::nullopt, std::nullopt}},
      {12.5, {"12,5", 12.5, at(1900, 1, 12, 12)}},
      {1001234, {"1001234", 1001234, at(1899, 12, 30).addDays(1001234)}},
      {3e6, {"3000000", 3e6, std::nullopt}},  // past 9999-12-31 as a serial day
      {0.1 + 0.2, {"0,3", 0.1 + 0.2, at(1899, 12, 31, 7, 12)}},
      {-3, {"-3", -3, std::nullopt}},
      {123456789012.0, {"123456789012", 123456789012.0, std::nullopt}},
      {Date{2024, 3, 1}, {"01/03/2024", 45352, at(2024, 3, 1)}},
      {Date{2024, 3, 1, 10, 30}, {"01/03/2024 10:30:00", 45352.4375, at(2024, 3, 1, 10, 30)}},
      {"15/03/2024", {"15/03/2024", std::nullopt, at(2024, 3, 15)}},
      {"12,5", {"12,5", 12.5, std::nullopt}},
      {" 1.234,5 ", {" 1.234,5 ", 1234.5, std::nullopt}},
      {"31/02/2024", {"31/02/2024", std::nullopt, std::nullopt}},
      {Cell(), {"", std::nullopt, std::nullopt}},
      {Cell::boolean(true), {"VERDADEIRO", std::nullopt, std::nullopt}},
      {Cell::boolean(false), {"FALSO", std::nullopt, std::nullopt}},
      {"Ação ½", {"Ação ½", std::nullopt, std::nullopt}},
      {"last", {"last", std::nullopt, std::nullopt}},
  };
  std::vector<sup::test::xlsx::Row> rows{{"V"}};
  for (const auto& c : ptBR) rows.push_back({c.first});
  open(xlsxRows(rows));
  expectValues(query, ptBR, "pt-BR");

  // The workbook is neither rewritten nor reopened: only the settings change, and the same cells
  // must now read by en-US rules.
  sup::setFormatSettings(sup::FormatSettings::enUS());
  // These rows describe the cells already on file, so their order must match the table above.
  // 15/03/2024 no longer reads as a date, because the month comes first here and there is no month
  // 15. The Boolean words stay Portuguese.
  const std::vector<std::pair<Cell, Expected>> enUS = {
      {"abc", {"abc", std::nullopt, std::nullopt}},
      {12.5, {"12.5", 12.5, at(1900, 1, 12, 12)}},
      {1001234, {"1001234", 1001234, at(1899, 12, 30).addDays(1001234)}},
      {3e6, {"3000000", 3e6, std::nullopt}},
      {0.1 + 0.2, {"0.3", 0.1 + 0.2, at(1899, 12, 31, 7, 12)}},
      {-3, {"-3", -3, std::nullopt}},
      {123456789012.0, {"123456789012", 123456789012.0, std::nullopt}},
      {Date{2024, 3, 1}, {"3/1/2024", 45352, at(2024, 3, 1)}},
      {Date{2024, 3, 1, 10, 30}, {"3/1/2024 10:30:00", 45352.4375, at(2024, 3, 1, 10, 30)}},
      {"15/03/2024", {"15/03/2024", std::nullopt, std::nullopt}},
      {"12,5", {"12,5", std::nullopt, std::nullopt}},  // "," groups thousands in threes here
      {" 1.234,5 ", {" 1.234,5 ", std::nullopt, std::nullopt}},
      {"31/02/2024", {"31/02/2024", std::nullopt, std::nullopt}},
      {Cell(), {"", std::nullopt, std::nullopt}},
      {Cell::boolean(true), {"VERDADEIRO", std::nullopt, std::nullopt}},
      {Cell::boolean(false), {"FALSO", std::nullopt, std::nullopt}},
      {"Ação ½", {"Ação ½", std::nullopt, std::nullopt}},
      {"last", {"last", std::nullopt, std::nullopt}},
  };
  expectValues(query, enUS, "en-US");
}

// Codes and registration numbers typed as numbers: the text has the number's own digits,
// whichever reader holds the cell.
TEST_F(WorkbookQueryTest, NumberCellsTakenAsTextKeepTheirDigitsOnXlsxAndXls) {
  struct Case {
    double value;
    const char* ptBR;
    const char* enUS;
  };
  const Case cases[] = {
      {7891234567890, "7891234567890", "7891234567890"},     // EAN-13
      {12345678000199, "12345678000199", "12345678000199"},  // registration number
      {1001234, "1001234", "1001234"},
      {0.1, "0,1", "0.1"},
      {1.0 / 3, "0,333333333333333", "0.333333333333333"},
      {1e20, "1E+20", "1E+20"},
      {-0.0, "0", "0"},
      {-12.5, "-12,5", "-12.5"},
  };
  std::vector<sup::test::xlsx::Row> rows{{"V"}};
  std::string records = xlstest::label8(0, 0, u"V");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    rows.push_back({cases[i].value});
    // Row 0 holds the name V, so value i sits on row i + 1.
    records += xlstest::number(static_cast<std::uint16_t>(i + 1), 0, cases[i].value);
  }
  const QString xls = dir.filePath(QStringLiteral("numbers.xls"));
  {
    QFile file(xls);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::string bytes = xlstest::xlsFile(xlstest::oneSheet(records));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  const std::pair<QString, QString> books[] = {{xlsxRows(rows), kAce}, {xls, kJet}};
  for (const auto& [path, connection] : books) {
    query.Close();
    open(path, connection);
    for (const bool comma : {true, false}) {
      // The second round changes the settings with the same book still open, so the text must
      // follow the current settings, not those in force at Open().
      sup::setFormatSettings(comma ? sup::FormatSettings::ptBR() : sup::FormatSettings::enUS());
      query.First();
      for (const Case& c : cases) {
        ASSERT_FALSE(query.Eof());
        EXPECT_EQ(utf8(query.FieldByName(QStringLiteral("V")).AsString()), comma ? c.ptBR : c.enUS)
            << utf8(path) << ", " << (comma ? "pt-BR" : "en-US") << ", value " << c.value;
        // Compared exactly: the rounding to 15 digits is for the text alone, so 1.0 / 3 must come
        // back as the same double.
        EXPECT_EQ(query.FieldByName(QStringLiteral("V")).AsFloat(), c.value);
        query.Next();
      }
    }
  }
}

TEST_F(WorkbookQueryTest, ConversionErrorsNameTheColumnTheRowAndTheValue) {
  // The names are on sheet row 1, so the only data row is row 2, the number the messages quote.
  open(xlsxRows({{"VRUN", "VALIDADE_INI"}, {"abc", Cell()}}));
  struct Case {
    const char* what;
    std::function<void()> read;
    const char* message;
  } cases[] = {
      {"text as number", [&] { query.FieldByName(QStringLiteral("vrun")).AsFloat(); },
       "O valor \"abc\" da coluna VRUN na linha 2 da planilha não é um número válido."},
      {"text as date", [&] { query.FieldByName(QStringLiteral("VRUN")).AsDateTime(); },
       "O valor \"abc\" da coluna VRUN na linha 2 da planilha não é uma data válida."},
      {"empty as date", [&] { query.FieldByName(QStringLiteral("VALIDADE_INI")).AsDateTime(); },
       "A coluna VALIDADE_INI está vazia na linha 2 da planilha."},
      {"empty as number", [&] { query.FieldByName(QStringLiteral("VALIDADE_INI")).AsFloat(); },
       "A coluna VALIDADE_INI está vazia na linha 2 da planilha."},
  };
  for (const Case& c : cases) {
    try {
      c.read();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const sup::EConvertError& e) {
      // The message spells the column as the sheet does: the first case asks for vrun and is told
      // VRUN.
      EXPECT_EQ(utf8(e.message()), c.message) << c.what;
    }
  }
}

TEST_F(WorkbookQueryTest, DatesFollowTheWorkbooksDateSystem) {
  for (const char* file : {"date-1900.xlsx", "date-1904.xlsx"}) {
    // The same day has a serial 1462 lower in the 1904 system, so equal dates from both files show
    // that each is read by its own system.
    open(kData + QLatin1String(file));
    // The first row names the columns: a date cell as its short date, a number as its text.
    EXPECT_EQ(utf8(query.FieldNames().join(u'|')), "01/01/2021|15") << file;
    EXPECT_EQ(query.FieldByName(QStringLiteral("01/01/2021")).AsDateTime(), at(2021, 1, 2)) << file;
    EXPECT_EQ(utf8(query.FieldByName(QStringLiteral("15")).AsString()), "16") << file;
    query.Close();
  }
}

// ---- columns and rows ----

TEST_F(WorkbookQueryTest, ColumnsByNameIgnoringCase) {
  // The second name cell is empty, so that column is called F2 after its position. The number cell
  // 2024 becomes the name 2024. VRUN and vrun are both listed, though a lookup by name reaches
  // only the first.
  open(xlsxRows({{"Produto", Cell(), "VRUN", "vrun", 2024}, {"X1", "b", "first", "second", "n"}}));
  EXPECT_EQ(utf8(query.FieldNames().join(u'|')), "Produto|F2|VRUN|vrun|2024");
  struct Case {
    const char* name;
    const char* value;
    const char* fieldName;  // as the name cell gives it
  } cases[] = {{"PRODUTO", "X1", "Produto"},
               {"produto", "X1", "Produto"},
               {"f2", "b", "F2"},
               {"Vrun", "first", "VRUN"},  // of two columns of one name the first counts
               {"2024", "n", "2024"}};
  for (const Case& c : cases) {
    const sup::TWorkbookField field = query.FieldByName(QString::fromUtf8(c.name));
    EXPECT_EQ(utf8(field.AsString()), c.value) << c.name;
    EXPECT_EQ(utf8(field.FieldName()), c.fieldName) << c.name;
  }
  try {
    query.FieldByName(QStringLiteral("VALIDADE_INI"));
    ADD_FAILURE() << "missing column found";
  } catch (const sup::EDatabaseError& e) {
    EXPECT_EQ(utf8(e.message()), "Coluna VALIDADE_INI não encontrada na planilha.");
  }
}

TEST_F(WorkbookQueryTest, EverySheetRowBelowTheNamesIsADataRowUpToTheLastValue) {
  // Names on sheet row 3; rows 5 and 7-8 hold nothing; a row's texts stay right when the
  // rows around it are gaps.
  Sheet sheet{"Sheet1", {{"A", "B"}, {"r4", 4}, {}, {"r6", 6}, {}, {}, {Cell(), 9}}, 2};
  // The trailing 2 in the sheet puts two blank rows above the names, so the data starts on sheet
  // row 4.
  open(xlsx({sheet}));
  struct Step {
    int sheetRow;
    const char* a;
    const char* b;
  } steps[] = {{4, "r4", "4"}, {5, "", ""}, {6, "r6", "6"}, {7, "", ""}, {8, "", ""}, {9, "", "9"}};
  for (int pass = 0; pass < 2; ++pass) {
    for (const Step& s : steps) {
      ASSERT_FALSE(query.Eof()) << "pass " << pass << ", row " << s.sheetRow;
      EXPECT_EQ(query.SheetRow(), s.sheetRow) << "pass " << pass;
      EXPECT_EQ(utf8(query.FieldByName(QStringLiteral("A")).AsString()), s.a)
          << "pass " << pass << ", row " << s.sheetRow;
      EXPECT_EQ(utf8(query.FieldByName(QStringLiteral("B")).AsString()), s.b)
          << "pass " << pass << ", row " << s.sheetRow;
      EXPECT_EQ(query.FieldByName(QStringLiteral("A")).IsNull(), *s.a == '\0') << "row " << s.sheetRow;
      query.Next();
    }
    EXPECT_TRUE(query.Eof());
    // Sheet rows count from 1, so 0 can stand for no current row.
    EXPECT_EQ(query.SheetRow(), 0);
    query.Next();  // past the end stays at the end
    EXPECT_TRUE(query.Eof());
    query.First();  // reads the sheet again from its start
  }
  EXPECT_FALSE(query.IsEmpty());
}

// A cell to the right of the row of names belongs to no column: a row that holds nothing
// else holds nothing, and one after the last value is no data row.
TEST_F(WorkbookQueryTest, CellsBeyondTheNamesAreNoPartOfTheTable) {
  auto far = [](sup::test::xlsx::Row row) {
    row.resize(16384);
    row.back() = Cell("longe");
    return row;
  };
  open(xlsxRows({{"A", "B"}, far({"r2"}), far({}), {"r4", 4}, far({})}));
  EXPECT_EQ(query.FieldNames(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  const char* expected[] = {"r2", "", "r4"};
  for (int row = 2; row <= 4; ++row) {
    ASSERT_FALSE(query.Eof()) << row;
    EXPECT_EQ(query.SheetRow(), row);
    EXPECT_EQ(utf8(query.FieldByName(QStringLiteral("A")).AsString()), expected[row - 2]) << row;
    query.Next();
  }
  EXPECT_TRUE(query.Eof());
}

TEST_F(WorkbookQueryTest, NamesWithoutDataRowsAndSheetsWithoutValues) {
  open(xlsxRows({{"REGIAO", "NOME_REGIAO"}}));
  EXPECT_TRUE(query.Active());
  EXPECT_TRUE(query.Eof());
  EXPECT_TRUE(query.IsEmpty());
  // Columns exist without a data row, so the field can be fetched; it is reading it that raises.
  const sup::TWorkbookField region = query.FieldByName(QStringLiteral("REGIAO"));
  try {
    region.AsString();
    ADD_FAILURE() << "read without a row";
  } catch (const sup::EDatabaseError& e) {
    EXPECT_EQ(utf8(e.message()), "Não há linha de dados na planilha para ler a coluna REGIAO.");
  }
  query.First();
  EXPECT_TRUE(query.Eof());

  // A sheet without a single value still opens, just without columns. The Jet connection on an
  // .xlsx file again relies on the contents to choose the reader.
  open(xlsxRows({}), kJet);
  EXPECT_TRUE(query.Active());
  EXPECT_TRUE(query.Eof());
  EXPECT_TRUE(query.FieldNames().isEmpty());
  EXPECT_THROW(query.FieldByName(QStringLiteral("REGIAO")), sup::EDatabaseError);

  query.Close();
  EXPECT_FALSE(query.Active());
  EXPECT_THROW(query.First(), sup::EDatabaseError);
  // A field kept past Close() must raise instead of returning an old value.
  EXPECT_THROW(region.AsString(), sup::EDatabaseError);
}

TEST_F(WorkbookQueryTest, XlsRowsReadAsTheWorkbookHoldsThem) {
  open(kWorkedExampleXls, kJet);
  struct Row {
    const char* product;
    const char* region;
    double price;
  } rows[] = {{"X1001234", "012", 12.5}, {"X1001250", "", 0.35}};
  // The second row has no region, which must come back as empty text while the rest of the row
  // still reads.
  for (const Row& r : rows) {
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(utf8(query.FieldByName(QStringLiteral("PRODUTO")).AsString()), r.product);
    EXPECT_EQ(utf8(query.FieldByName(QStringLiteral("REGIAO")).AsString()), r.region);
    EXPECT_DOUBLE_EQ(query.FieldByName(QStringLiteral("VRUN")).AsFloat(), r.price);
    EXPECT_EQ(query.FieldByName(QStringLiteral("VALIDADE_FIN")).AsDateTime(), at(2024, 3, 31));
    EXPECT_EQ(utf8(query.FieldByName(QStringLiteral("VALIDADE_INI")).AsString()), "01/03/2024");
    query.Next();
  }
  EXPECT_TRUE(query.Eof());
}

}  // namespace

namespace {

// The checking reads give a value exactly where the raising ones do not raise, and the same one.
TEST_F(WorkbookQueryTest, CheckingReadsAgreeWithTheRaisingOnes) {
  // The cells cover a number, a Boolean, texts that hold a number or a date, and texts that are
  // neither, such as 31/02/2024. -1e9 is a number too low to be a date.
  const std::vector<Cell> cells = {Cell(12.5),         Cell::boolean(true), Cell("12,5"),
                                   Cell("12.500"),     Cell("doze"),        Cell(Date{2024, 3, 1}),
                                   Cell("01/03/2024"), Cell("31/02/2024"),  Cell(-1e9)};
  std::vector<sup::test::xlsx::Row> rows{{"VALOR"}};
  for (const Cell& c : cells) rows.push_back({c});
  open(xlsxRows(rows));
  EXPECT_FALSE(query.FindField(QStringLiteral("OUTRA")).has_value());
  int row = 0;
  for (query.First(); !query.Eof(); query.Next(), ++row) {
    const std::optional<sup::TWorkbookField> field = query.FindField(QStringLiteral("valor"));
    ASSERT_TRUE(field.has_value()) << row;
    // Stays empty when AsFloat() raises, so the one comparison below covers both outcomes: an
    // empty optional equals only another empty one.
    std::optional<double> number;
    try {
      number = field->AsFloat();
    } catch (const sup::EConvertError&) {
    }
    EXPECT_EQ(field->ToFloat(), number) << "row " << row;
    std::optional<QDateTime> date;
    // Only EConvertError is taken to mean no value; another exception would fail the test.
    try {
      date = field->AsDateTime();
    } catch (const sup::EConvertError&) {
    }
    EXPECT_EQ(field->ToDateTime(), date) << "row " << row;
  }
  // Without this count a sheet that read as empty would pass, as the loop would check nothing.
  EXPECT_EQ(row, static_cast<int>(cells.size()));
  query.Close();
  EXPECT_FALSE(query.FindField(QStringLiteral("VALOR")).has_value()) << "a closed query has no columns";
}

}  // namespace
