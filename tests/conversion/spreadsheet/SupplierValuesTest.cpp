// Values as suppliers really type them: prices as text, codes as numbers, codes with
// blanks around them, decomposed accents, a workbook without "Sheet1", and folder and file
// names of every kind. Each must give the right value or a clear message, never another
// value in silence.
#include <QDate>

#include "ConversionHarness.h"
#include "tests/platform/workbook/xls/BiffBuilder.h"

namespace conversion_test {
namespace {

QString padded(const QString& text, int width) { return text.leftJustified(width, u' '); }

/// The same supplier sheet as an .xls workbook (BIFF8): texts as LABEL, numbers as NUMBER,
/// dates as numbers with the built-in date format.
void writeXls(const QString& file, const std::vector<Values>& rows) {
  using namespace xlstest;
  std::string records;
  const auto put = [&records](std::uint16_t row, std::uint16_t col, const Cell& cell) {
    if (const auto* text = std::get_if<std::string>(&cell.value)) {
      records += label8(row, col, QString::fromStdString(*text).toStdU16String());
    } else if (const auto* value = std::get_if<double>(&cell.value)) {
      records += number(row, col, *value);
    } else if (const auto* date = std::get_if<Date>(&cell.value)) {
      const double serial = static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(date->year, date->month, date->day)));
      records += number(row, col, serial, 1);
    }
  };
  for (std::size_t c = 0; c < kColumns.size(); ++c) put(0, static_cast<std::uint16_t>(c), Cell(kColumns[c]));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
      const auto found = rows[r].find(kColumns[c]);
      if (found != rows[r].end()) put(static_cast<std::uint16_t>(r + 1), static_cast<std::uint16_t>(c), found->second);
    }
  }
  const std::string bytes = xlsFile(oneSheet(records, xfRecord(0) + xfRecord(14)));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  ASSERT_EQ(out.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

class SupplierValues : public ConversionTest {
 protected:
  explicit SupplierValues(sup::test::Engine engine = sup::test::Engine::SQLite) : ConversionTest(engine) {}

  /// The rows as cot01.xlsx and as cot01.xls, each converted; the quotation file's lines
  /// of each, or the error text as the only line.
  std::vector<std::pair<const char*, QStringList>> convertBoth(const std::vector<Values>& rows) {
    std::vector<std::pair<const char*, QStringList>> out;
    const QString xlsx = workbook(QStringLiteral("cot01.xlsx"), rows);
    const QString xls = path(QStringLiteral("cot02.xls"));
    writeXls(xls, rows);
    for (const auto& [kind, book] : {std::pair{".xlsx", xlsx}, std::pair{".xls", xls}}) {
      const QString result = convert(book);
      out.emplace_back(kind, result.endsWith(QLatin1String(".Cot")) ? lines(result) : QStringList{result});
      QFile::remove(result);
    }
    return out;
  }

  /// The quotation file's line that starts with prefix (empty when none does).
  static QString lineStarting(const QStringList& lines, const QString& prefix) {
    for (const QString& line : lines) {
      if (line.startsWith(prefix)) return line;
    }
    return {};
  }
};

TEST_F(SupplierValues, TextPricesThatCouldBeMisreadAreRefusedOnBothRegionalSettings) {
  struct Case {
    const char* text;
    const char* ptBR;  // the price as written, or nullptr: "Erro_VR"
    const char* enUS;
  };
  const Case cases[] = {
      {"0.350", nullptr, "0.35000"},  // not 350,00000 on a comma workstation
      {"0.001", nullptr, "0.00100"}, {"12.500", nullptr, "12.50000"},      {"12,500", "12,50000", nullptr},
      {"1.2.3", nullptr, nullptr},   {"1.234,56", "1.234,56000", nullptr}, {"1,234.56", nullptr, "1,234.56000"},
      {"-1,5", "-1,50000", nullptr}, {" 12,50 ", "12,50000", nullptr},     {"12,5 R$", nullptr, nullptr},
      {"1e3", nullptr, nullptr},
  };
  const QString invalid = sup::FormatMsg(msg("Erro_VR"), {QStringLiteral("1001234")});
  for (const bool comma : {true, false}) {
    sup::setFormatSettings(comma ? sup::FormatSettings::ptBR() : sup::FormatSettings::enUS());
    for (const Case& c : cases) {
      const char* expected = comma ? c.ptBR : c.enUS;
      const std::string where = std::string(comma ? "pt-BR '" : "en-US '") + c.text + "'";
      std::vector<Values> rows = workedExample();
      rows[0]["VRUN"] = c.text;
      const QString book = workbook(QStringLiteral("cot01.xlsx"), rows);
      const QString result = convert(book);
      if (expected == nullptr) {
        EXPECT_EQ(result, errorText(book, invalid)) << where;
        EXPECT_EQ(shown(), QStringList{QStringLiteral("cot01.xlsx: ") + invalid}) << where;
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("cot01.Cot")))) << where;
      } else {
        ASSERT_EQ(result, path(QStringLiteral("cot01.Cot"))) << where << ": " << result.toStdString();
        EXPECT_TRUE(
            lineStarting(lines(result), QStringLiteral("PR1001234")).endsWith(padded(QLatin1String(expected), 16)))
            << where << ": " << lineStarting(lines(result), QStringLiteral("PR1001234")).toStdString();
        EXPECT_TRUE(shown().isEmpty()) << where;
      }
    }
  }
}

TEST_F(SupplierValues, NumberCellsTakenAsTextKeepEveryDigit) {
  std::vector<Values> rows = workedExample();
  rows[0]["FORNECEDOR"] = 912345678000199.0;  // the first digit stands where the letter is
  rows[0]["PRODUTO"] = 91001234;
  rows[0]["NOME_PROD"] = 7891234567890.0;  // an EAN-13 where the name goes
  rows[0]["OBS_FORNECEDOR"] = 0.1;
  for (const auto& [kind, out] : convertBoth(rows)) {
    ASSERT_GT(out.size(), 5) << kind << ": " << out.join(u'\n').toStdString();
    EXPECT_TRUE(lineStarting(out, QStringLiteral("PR1001234"))
                    .startsWith(QStringLiteral("PR") + padded(QStringLiteral("1001234"), 20) +
                                padded(QStringLiteral("7891234567890"), 50)))
        << kind;
    EXPECT_EQ(lineStarting(out, QStringLiteral("OBS")), QStringLiteral("OBS0,1")) << kind;
  }
}

// The look-ups of both engines: a blank left in a code would compare differently on each.
class SupplierCodes : public SupplierValues, public ::testing::WithParamInterface<sup::test::Engine> {
 protected:
  SupplierCodes() : SupplierValues(GetParam()) {}
};

TEST_P(SupplierCodes, BlanksAroundCodesAreNoPartOfThem) {
  const QString nbsp = QString(QChar(0x00A0));
  std::vector<Values> rows = workedExample();
  rows[0]["REGIAO"] = (QStringLiteral(" 012") + nbsp).toStdString();
  rows[0]["COMPRADOR"] = (QStringLiteral("COMPRAS01") + nbsp).toStdString();
  rows[0]["FORNECEDOR"] = (nbsp + QStringLiteral("J12345678000199 ")).toStdString();
  rows[0]["PRODUTO"] = (QStringLiteral("X1001234") + nbsp).toStdString();
  rows[0]["MARCA"] = (QStringLiteral("12") + nbsp + nbsp).toStdString();
  rows[1]["PRODUTO"] = " X1001250\t";
  rows[1]["MARCA"] = " 12 ";
  const QString book = workbook(QStringLiteral("cot01.xlsx"), rows);
  EXPECT_EQ(bytes(convert(book)), golden());
  EXPECT_TRUE(shown().isEmpty());
  const QString xls = path(QStringLiteral("cot01.xls"));
  ASSERT_TRUE(QFile::remove(path(QStringLiteral("cot01.Cot"))));
  writeXls(xls, rows);
  EXPECT_EQ(bytes(convert(xls)), golden());
  EXPECT_TRUE(shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, SupplierCodes,
                         ::testing::Values(sup::test::Engine::SQLite, sup::test::Engine::PostgreSQL),
                         sup::test::engineTestName);

TEST_F(SupplierValues, ADecomposedAccentKeepsItsLetter) {
  std::vector<Values> rows = workedExample();
  rows[0]["NOME_PROD"] = "PARAFUSO INOXIDA\u0301VEL";
  rows[0]["OBS_FORNECEDOR"] = "ENTREGA EM SA\u0303O PAULO \u2192 SP";
  for (const auto& [kind, out] : convertBoth(rows)) {
    EXPECT_TRUE(lineStarting(out, QStringLiteral("PR1001234")).contains(QStringLiteral("PARAFUSO INOXIDÁVEL  ")))
        << kind;
    EXPECT_EQ(lineStarting(out, QStringLiteral("OBS")), QStringLiteral("OBSENTREGA EM SÃO PAULO ? SP")) << kind;
  }
}

TEST_F(SupplierValues, AnyFolderOrFileNameOpensOnlyTheSelectedFile) {
  // A workbook beside the others that must never be read in their place.
  std::vector<Values> other = workedExample();
  other[0]["FORNECEDOR"] = "J00000000000000";
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a;b=c")));
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("pasta com espaços e acentuação")));
  workbook(QStringLiteral("other.xlsx"), other);
  workbook(QStringLiteral("a;b=c/other.xlsx"), other);
  const QString names[] = {
      QStringLiteral("a;b=c/cot01.xlsx"),
      QStringLiteral("x;Data Source=other.xlsx"),
      QStringLiteral("a;b=c/;Data Source=other.xlsx;.xlsx"),
      QStringLiteral("aspas \"duplas\" e 'simples'.xlsx"),
      QStringLiteral("100% açúcar %s %1.xlsx"),
      QStringLiteral("pasta com espaços e acentuação/Cotação Nº 1.xlsx"),
      QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;x.xlsx"),
  };
  for (const QString& name : names) {
    const QString book = workbook(name, workedExample());
    const QString result = convert(book);
    EXPECT_EQ(bytes(result), golden()) << name.toStdString() << ": " << result.toStdString();
    EXPECT_TRUE(shown().isEmpty()) << name.toStdString();
    QFile::remove(result);
  }
  // The .xls branch takes its path the same way.
  const QString xls = path(QStringLiteral("a;b=c/Data Source=other.xlsx;.xls"));
  ASSERT_TRUE(QFile::copy(fixture("worked-example.xls"), xls));
  EXPECT_EQ(bytes(convert(xls)), golden());
}

}  // namespace
}  // namespace conversion_test
