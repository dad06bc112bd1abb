// What each cell and each database row becomes in the quotation file: keys, dates per row,
// notes, prices, the terms block by payment kind, and the regional settings.
#include <functional>

#include "ConversionHarness.h"

namespace conversion_test {
namespace {

// leftJustified does not cut a text longer than the width. The case with a name of 58 characters
// relies on this: the expected name overruns its 50 places and pushes the rest of the line to the
// right.
QString pad(const QString& text, int width) { return text.leftJustified(width, u' '); }

// Builds the expected item line field by field: code 20 places, name 50, ten blanks, brand code 5,
// brand name 20, quantity 13, two dates of 10 each and price 16, which with the PR makes 156
// characters. Brand code and name are fixed, so it serves only rows of brand 00012. The default
// quantity is one with three decimals, written with a decimal comma; a workstation with a point
// has to pass "1.000".
QString itemLine(const char* code, const char* name, const char* start, const char* end, const char* price,
                 const char* quantity = "1,000") {
  return QStringLiteral("PR") + pad(QString::fromUtf8(code), 20) + pad(QString::fromUtf8(name), 50) +
         QString(10, u' ') + pad(QStringLiteral("00012"), 5) + pad(QStringLiteral("FIXAFORTE"), 20) +
         pad(QString::fromUtf8(quantity), 13) + QLatin1String(start) + QLatin1String(end) +
         pad(QString::fromUtf8(price), 16);
}

// Dates stand in the file with the day first, whatever the workstation's settings, so these two
// also serve the test with the point as decimal separator.
const char* const kMarch = "01/03/2024";
const char* const kMarchEnd = "31/03/2024";

/// The item and note lines: everything between the terms block and the trailer.
QStringList itemsAndNotes(const QStringList& lines) {
  QStringList out;
  for (const QString& line : lines) {
    // Lines are picked by their prefix and keep their order in the file, so a comparison also
    // shows whether a note came before an item.
    if (line.startsWith(QLatin1String("PR")) || line.startsWith(QLatin1String("OBS"))) out.append(line);
  }
  return out;
}

struct ValuesCase {
  const char* what;
  // Receives the rows and the headings of the worked example and changes them in place, before the
  // workbook is written.
  std::function<void(std::vector<Values>&, std::vector<std::string>&)> change;
  QStringList expected;  // item and note lines
};

// Each case changes the worked example, converts it and compares only the item and note lines,
// then the trailer. Keys are tested through the look-ups: a region, brand or product that was not
// brought into its stored form would end in an error text instead of a file.
TEST_F(ConversionTest, CellsBecomeItemAndNoteLines) {
  const QString first = itemLine("1001234", "PARAFUSO SEXTAVADO 1/4", kMarch, kMarchEnd, "12,50000");
  const QString second = itemLine("1001250", "ARRUELA LISA 1/4", kMarch, kMarchEnd, "0,35000");
  const QString note = QStringLiteral("OBSPRAZO DE ENTREGA 10 DIAS");
  const ValuesCase cases[] = {
      {"the worked example", [](auto&, auto&) {}, {first, second, note}},
      {"keys as numbers: region 12, brand 12, fitted",
       [](auto& rows, auto&) {
         // A numeric cell has lost its leading zeros, so 12 has to become 012 for the region and
         // 00012 for the brand. The text brand of the other row has blanks around it that must go
         // before the look-up.
         rows[0]["REGIAO"] = 12;
         rows[0]["MARCA"] = 12;
         rows[1]["MARCA"] = " 00012 ";
       },
       {first, second, note}},
      {"the product key follows the cell's first character, 20 at most",
       [](auto& rows, auto&) { rows[0]["PRODUTO"] = "Z1001234"; },
       {first, second, note}},
      {"each product row has its own dates",
       [](auto& rows, auto&) {
         // One date is a date cell and the other a text, and both must come out as day, month and
         // year. The first row keeps March, so the dates of one row do not spill over to another.
         rows[1]["VALIDADE_INI"] = Date{2024, 4, 2};
         rows[1]["VALIDADE_FIN"] = "30/04/2024";
       },
       {first, itemLine("1001250", "ARRUELA LISA 1/4", "02/04/2024", "30/04/2024", "0,35000"), note}},
      {"a text price, a zero price",
       [](auto& rows, auto&) {
         // The text is read with a point for thousands and a comma for decimals, and is written
         // with five decimals as 1.234,50000. Zero is a valid price; an empty price cell is not
         // and ends the conversion.
         rows[0]["VRUN"] = "1.234,5";
         rows[1]["VRUN"] = 0;
       },
       {itemLine("1001234", "PARAFUSO SEXTAVADO 1/4", kMarch, kMarchEnd, "1.234,50000"),
        itemLine("1001250", "ARRUELA LISA 1/4", kMarch, kMarchEnd, "0,00000"), note}},
      {"the same product on two rows gives two lines",
       [](auto& rows, auto&) { rows.push_back(rows[0]); },
       {first, second, first, note, note}},
      {"notes come after every item line, in row order; a row without product gives none",
       [](auto& rows, auto&) {
         // Set before the insertion below, while index 1 is still the second product row. The
         // inserted row has a product of blanks only, which counts as no product: it gives its
         // note but no item line.
         rows[1]["OBS_FORNECEDOR"] = "SEGUNDA";
         rows.insert(rows.begin() + 1, Values{{"OBS_FORNECEDOR", "SEM PRODUTO"}, {"PRODUTO", "   "}});
         // A note of blanks only gives no line at all, so of the two rows added at the end just
         // ULTIMA appears.
         rows.push_back(Values{{"OBS_FORNECEDOR", "  "}});
         rows.push_back(Values{{"OBS_FORNECEDOR", "ULTIMA"}});
       },
       {first, second, note, QStringLiteral("OBSSEM PRODUTO"), QStringLiteral("OBSSEGUNDA"),
        QStringLiteral("OBSULTIMA")}},
      {"an empty row between the rows is passed over",
       [](auto& rows, auto&) { rows.insert(rows.begin() + 1, Values{}); },
       {first, second, note}},
      {"no product rows: the notes follow the terms block",
       [](auto& rows, auto&) {
         // The remaining row loses its product but still supplies region, buyer, supplier and
         // dates, so the conversion succeeds with no item line.
         rows.pop_back();
         rows[0]["PRODUTO"] = Cell();
       },
       {note}},
      {"line breaks: a note gives one line per line, a name one blank",
       [](auto& rows, auto&) {
         rows[0]["NOME_PROD"] = "PARAFUSO\nSEXTAVADO 1/4";
         // Both kinds of line break split the note. The two breaks in a row enclose an empty line,
         // which is dropped, so four pieces give three OBS lines.
         rows[0]["OBS_FORNECEDOR"] = "PRAZO DE\r\nENTREGA\n\n10 DIAS";
       },
       {itemLine("1001234", "PARAFUSO SEXTAVADO 1/4", kMarch, kMarchEnd, "12,50000"), second,
        QStringLiteral("OBSPRAZO DE"), QStringLiteral("OBSENTREGA"), QStringLiteral("OBS10 DIAS")}},
      {"a name longer than its field is written whole, and text beyond Windows-1252 as ?",
       [](auto& rows, auto&) { rows[1]["NOME_PROD"] = std::string(55, 'A') + "ÇÃ→"; },
       {first, itemLine("1001250", (std::string(55, 'A') + "ÇÃ?").c_str(), kMarch, kMarchEnd, "0,35000"), note}},
      {"the brand name column is read only for a brand that is not registered",
       [](auto&, auto& columns) { std::erase(columns, std::string("NOME_MARCA")); },
       {first, second, note}},
  };
  for (const ValuesCase& c : cases) {
    // Rows and headings are copied anew for each case. The workbook name stays the same, so every
    // conversion after the first must also succeed when cot01.Cot is already in the folder.
    std::vector<Values> rows = workedExample();
    std::vector<std::string> columns = kColumns;
    c.change(rows, columns);
    const QString book = workbook(QStringLiteral("cot01.xlsx"), rows, columns);
    const QString result = convert(book);
    // Stops the test here, because after a failure the result is an error text and not a path
    // whose lines could be read.
    ASSERT_EQ(result, path(QStringLiteral("cot01.Cot"))) << c.what << ": " << result.toStdString();
    const QStringList out = lines(result);
    EXPECT_EQ(itemsAndNotes(out), c.expected) << c.what << "\n" << out.join(u'\n').toStdString();
    // lines has already removed the final line break, so the last two entries are the trailer
    // itself and not an empty string.
    EXPECT_EQ(out.mid(out.size() - 2), QStringList({QStringLiteral("CNF1"), QStringLiteral("DSE")})) << c.what;
    EXPECT_TRUE(shown().isEmpty()) << c.what;
  }
}

TEST_F(ConversionTest, ColumnsAreFoundByNameInAnyOrderAndLetterCase) {
  // Reversing the headings changes the position of the columns, and the loops below put headings
  // and row keys in lower case together, so that each value still belongs to its column.
  std::vector<std::string> columns(kColumns.rbegin(), kColumns.rend());
  std::vector<Values> rows;
  for (const Values& row : workedExample()) {
    Values lower;
    for (const auto& [name, value] : row) {
      std::string l = name;
      // The cast to unsigned char is needed because tolower is undefined for a negative char.
      for (char& ch : l) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      lower[l] = value;
    }
    rows.push_back(lower);
  }
  for (std::string& c : columns) {
    for (char& ch : c) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  // The file must be byte for byte that of the worked example. If the conversion failed, bytes
  // would find no file to open and return an empty array, so the comparison would fail too.
  EXPECT_EQ(bytes(convert(workbook(QStringLiteral("cot01.xlsx"), rows, columns))), golden());
}

// ---- the terms block by the supplier's payment kind ----

TEST_F(ConversionTest, TermsBlockByPaymentKind) {
  // A term without values is still written at its full width: 18 blanks after DFV, as many places
  // as "30 50,00" and its padding take.
  const QString blankTerm = QStringLiteral("DFV") + QString(18, u' ');
  struct Case {
    const char* what;
    const char* registration;     // the FORNECEDOR cell
    QStringList supplierToItems;  // from the supplier line to the line before the first item
  } cases[] = {
      {"V with two terms",
       "J12345678000199",
       {QStringLiteral("000123               FORNECEDORA EXEMPLO LTDA"), QString(10, u' '),
        QStringLiteral("FP01BOLETO"), QStringLiteral("FP02DEPOSITO BANCARIO"), QStringLiteral("FP3 CARTEIRA"),
        QStringLiteral("DPE"), QStringLiteral("DFRC"), QStringLiteral("DFP01BOLETO"), QStringLiteral("DFXV"),
        QStringLiteral("DFF"), QStringLiteral("DFV30 50,00          "), QStringLiteral("DFV60 50,00          ")}},
      {"F: fixed day 5, two instalments, no day indicator; a one-character payment form",
       "J98765432000198",
       {QStringLiteral("000124               PAULISTA FERRAGENS E FIXADORES LTDA"), QString(10, u' '),
        QStringLiteral("FP01BOLETO"), QStringLiteral("FP02DEPOSITO BANCARIO"), QStringLiteral("FP3 CARTEIRA"),
        QStringLiteral("DPE"), QStringLiteral("DFRF"), QStringLiteral("DFP3 CARTEIRA"), QStringLiteral("DFXF"),
        QStringLiteral("DFF  52  I"), blankTerm}},
      {"F: day 15, one instalment, working days",
       "J33222111000100",
       {QStringLiteral("000127               VEDACAO TECNICA INDUSTRIA E COMERCIO SA"), QString(10, u' '),
        QStringLiteral("FP01BOLETO"), QStringLiteral("FP02DEPOSITO BANCARIO"), QStringLiteral("FP3 CARTEIRA"),
        QStringLiteral("DPE"), QStringLiteral("DFRC"), QStringLiteral("DFP02DEPOSITO BANCARIO"), QStringLiteral("DFXF"),
        QStringLiteral("DFF 151  U"), blankTerm}},
      {"V without terms",
       "J11222333000181",
       {QStringLiteral("000125               COMERCIAL SANTISTA DE MATERIAIS LTDA"), QString(10, u' '),
        QStringLiteral("FP01BOLETO"), QStringLiteral("FP02DEPOSITO BANCARIO"), QStringLiteral("FP3 CARTEIRA"),
        QStringLiteral("DPE"), QStringLiteral("DFRC"), QStringLiteral("DFP02DEPOSITO BANCARIO"), QStringLiteral("DFXV"),
        QStringLiteral("DFF"), blankTerm}},
      {"another kind, no payment form: null columns read as empty text",
       "J44555666000181",
       {QStringLiteral("000126               ATACADO CURITIBA FERRAMENTAS EIRELI"), QString(10, u' '),
        QStringLiteral("FP01BOLETO"), QStringLiteral("FP02DEPOSITO BANCARIO"), QStringLiteral("FP3 CARTEIRA"),
        QStringLiteral("DPE"), QStringLiteral("DFRF"), QStringLiteral("DFP"), QStringLiteral("DFXA")}},
  };
  for (const Case& c : cases) {
    std::vector<Values> rows = workedExample();
    // Only the first row gets the other registration, so the expected supplier line also shows
    // that the supplier is taken from that row. The leading letter of the cell is not part of the
    // registration.
    rows[0]["FORNECEDOR"] = c.registration;
    const QString result = convert(workbook(QStringLiteral("cot01.xlsx"), rows));
    ASSERT_EQ(result, path(QStringLiteral("cot01.Cot"))) << c.what << ": " << result.toStdString();
    const QStringList out = lines(result);
    qsizetype firstItem = 0;
    while (firstItem < out.size() && !out[firstItem].startsWith(QLatin1String("PR"))) ++firstItem;
    // Three lines stand before the supplier line, hence the start at 3. The comparison includes
    // trailing blanks, which are part of the fixed widths.
    EXPECT_EQ(out.mid(3, firstItem - 3), c.supplierToItems) << c.what << "\n" << out.join(u'\n').toStdString();
    EXPECT_EQ(out.size() - firstItem, 5) << c.what << ": two items, a note and the trailer follow";
  }

  // The kind is compared exactly: a lower-case "v" gives no terms block.
  db.exec(QStringLiteral("UPDATE FORNECEDOR SET IDTPFORPGTFO = 'v' WHERE CDFORNECED = '000123'"));
  const QStringList out = lines(convert(workbook(QStringLiteral("cot01.xlsx"), workedExample())));
  // With three payment forms the DFX line has index 11: three opening lines, supplier, a blank
  // line, three forms, DPE, DFR and DFP come before it. For kind V the DFF line would follow at
  // 12; here it is already the first item.
  ASSERT_GT(out.size(), 12);
  EXPECT_EQ(out[11], QStringLiteral("DFXv"));
  EXPECT_TRUE(out[12].startsWith(QLatin1String("PR1001234"))) << out[12].toStdString();
}

TEST_F(ConversionTest, PaymentFormsAreTheWholeCatalogueInCodeOrder) {
  // The codes are text and sort as text, so the new 10 comes before the one-character 3. The
  // supplier uses only 01, yet all five forms are listed.
  db.exec(QStringLiteral("INSERT INTO FORMPGTO (CDFORMPGTO, NMFORMPGTO) VALUES ('00', 'A VISTA')"));
  db.exec(QStringLiteral("INSERT INTO FORMPGTO (CDFORMPGTO, NMFORMPGTO) VALUES ('10', 'CHEQUE')"));
  const QStringList out = lines(convert(workbook(QStringLiteral("cot01.xlsx"), workedExample())));
  EXPECT_EQ(out.mid(5, 5), QStringList({QStringLiteral("FP00A VISTA"), QStringLiteral("FP01BOLETO"),
                                        QStringLiteral("FP02DEPOSITO BANCARIO"), QStringLiteral("FP10CHEQUE"),
                                        QStringLiteral("FP3 CARTEIRA")}));
}

// ---- a workstation with a point as its decimal separator ----

TEST_F(ConversionTest, PointDecimalWorkstation) {
  // Replaces the Brazilian settings made in SetUp, and has to come before the conversion, which
  // reads the cells and writes the file with them.
  sup::setFormatSettings(sup::FormatSettings::enUS());
  std::vector<Values> rows = workedExample();
  rows[0]["VRUN"] = 1234.5;
  rows[1]["VRUN"] = "1,234.5";            // a text price read with the workstation's separators
  rows[1]["VALIDADE_FIN"] = "4/30/2024";  // and a text date with its short date
  const QStringList out = lines(convert(workbook(QStringLiteral("cot01.xlsx"), rows)));
  ASSERT_GT(out.size(), 18);
  // The validity line takes the first row's dates, as eight digits each with the day first, and is
  // untouched by the settings and by the other end date of the second row.
  EXPECT_EQ(out[1], QStringLiteral("0103202431032024"));
  EXPECT_EQ(out[13], QStringLiteral("DFV30 50.00          "));
  EXPECT_EQ(out[15], itemLine("1001234", "PARAFUSO SEXTAVADO 1/4", kMarch, kMarchEnd, "1,234.50000", "1.000"));
  // The text 4/30/2024 is read with the month first but written as 30/04/2024. Only the numbers
  // follow the workstation: price and quantity have a point for decimals and the price a comma for
  // thousands.
  EXPECT_EQ(out[16], itemLine("1001250", "ARRUELA LISA 1/4", kMarch, "30/04/2024", "1,234.50000", "1.000"));
}

}  // namespace
}  // namespace conversion_test
