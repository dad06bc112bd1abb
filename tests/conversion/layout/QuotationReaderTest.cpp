/*
 * Checks how the text of a quotation file is read into fields, as owned strings through parse and
 * as views through parseView, and how those texts then become numbers and dates. The file-level
 * cases start from one worked example on disk: golden reads its bytes, goldenLines cuts them into
 * lines, and replaced swaps a range of lines and joins the result. They lean on the line positions
 * kept as constants, which count from 0, while a reported error counts lines from 1. Accepted
 * variants are compared by their fields; refused ones must name the line and carry a fragment of
 * the Portuguese message.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/layout/QuotationLayout.h"
#include "conversion/layout/QuotationReader.h"

using namespace quotation;

namespace {

// Opened in binary because a text-mode stream on Windows turns CR LF into LF, and goldenLines
// would then find no line to cut.
std::string golden() {
  std::ifstream in(SUP_SOURCE_DIR "/tests/conversion/writer/golden/worked-example.cot", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Only text closed by CR LF becomes a line, so a tail without one is dropped. The line ends
// themselves are left out, and joined puts them back.
std::vector<std::string> goldenLines() {
  std::vector<std::string> lines;
  const std::string text = golden();
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// The end also follows the last line, so a joined text closes with a line end. No lines give an
// empty text.
std::string joined(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const auto& line : lines) text += line + end;
  return text;
}

/// The worked example with its lines from `from` to `to` (counted from 0, inclusive)
/// replaced by `with`.
std::string replaced(std::size_t from, std::size_t to, const std::vector<std::string>& with) {
  // The + 1 makes the erased range include the line at to. The insert asks for begin again because
  // erase invalidates iterators; from stays a valid position even when the whole tail was erased.
  // An empty with simply deletes lines, and a longer one shifts those after it: DPE replaced by
  // DPE and FP04PIX puts the new line at index 9.
  auto lines = goldenLines();
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.begin() + static_cast<std::ptrdiff_t>(to) + 1);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(from), with.begin(), with.end());
  return joined(lines);
}

// Lines of the worked example, counted from 0.
constexpr std::size_t kSeparator = 4, kDpe = 8, kDfx = 11, kDff = 12, kFirstTerm = 13, kSecondTerm = 14,
                      kFirstItem = 15, kSecondItem = 16, kNote = 17, kCnf = 18, kDse = 19;

// The reading keeps each field as text without its padding, so quantities, prices and dates are
// expected exactly as written. Turning them into values is a separate step, tried at the end of
// this test.
TEST(QuotationReader, ReadsTheWorkedExample) {
  const Quotation q = parse(golden());
  EXPECT_EQ(q.regionCode, "012");
  EXPECT_EQ(q.regionName, "GRANDE SAO PAULO");
  EXPECT_EQ(q.validityStart, "01032024");
  EXPECT_EQ(q.validityEnd, "31032024");
  EXPECT_EQ(q.buyerCode, "COMPRAS01");
  EXPECT_EQ(q.buyerName, "MARIA SOUZA");
  EXPECT_EQ(q.supplierCode, "000123");
  EXPECT_EQ(q.supplierName, "FORNECEDORA EXEMPLO LTDA");
  ASSERT_EQ(q.paymentForms.size(), 3u);
  EXPECT_EQ(q.paymentForms[0].code, "01");
  EXPECT_EQ(q.paymentForms[0].name, "BOLETO");
  EXPECT_EQ(q.paymentForms[1].name, "DEPOSITO BANCARIO");
  EXPECT_EQ(q.paymentForms[2].code, "3");
  EXPECT_EQ(q.paymentForms[2].name, "CARTEIRA");
  EXPECT_EQ(q.freightType, "C");
  EXPECT_EQ(q.paymentFormCode, "01");
  EXPECT_EQ(q.paymentFormName, "BOLETO");
  EXPECT_EQ(q.paymentKind, "V");
  // Kind V brings term rows instead of a fixed day, so the optional must stay empty. TermsBlocks
  // has the kind F counterpart.
  EXPECT_FALSE(q.fixedDay);
  ASSERT_EQ(q.terms.size(), 2u);
  EXPECT_EQ(q.terms[0].days, "30");
  EXPECT_EQ(q.terms[0].percentage, "50,00");
  EXPECT_EQ(q.terms[1].days, "60");
  ASSERT_EQ(q.items.size(), 2u);
  const Item& first = q.items[0];
  EXPECT_EQ(first.productCode, "1001234");
  EXPECT_EQ(first.productName, "PARAFUSO SEXTAVADO 1/4");
  EXPECT_EQ(first.brandCode, "00012");
  EXPECT_EQ(first.brandName, "FIXAFORTE");
  EXPECT_EQ(first.quantity, "1,000");
  EXPECT_EQ(first.validityStart, "01/03/2024");
  EXPECT_EQ(first.validityEnd, "31/03/2024");
  EXPECT_EQ(first.unitPrice, "12,50000");
  EXPECT_EQ(q.items[1].productName, "ARRUELA LISA 1/4");
  EXPECT_EQ(q.items[1].unitPrice, "0,35000");
  ASSERT_EQ(q.notes.size(), 1u);
  EXPECT_EQ(q.notes[0], "PRAZO DE ENTREGA 10 DIAS");
  EXPECT_TRUE(q.trailer);

  // The second argument is the number of decimals the text must have: five for a price, two for a
  // percentage.
  EXPECT_DOUBLE_EQ(parseNumber(first.unitPrice, 5), 12.5);
  EXPECT_DOUBLE_EQ(parseNumber(q.terms[0].percentage, 2), 50);
  // The quotation's validity is eight bare digits and an item's has separators; parseDate takes
  // both forms.
  EXPECT_EQ(parseDate(q.validityStart), (Date{2024, 3, 1}));
  EXPECT_EQ(parseDate(first.validityEnd), (Date{2024, 3, 31}));
}

// The same lines with other line ends, or with a different ending of the file, must give the same
// quotation as the CR LF original.
TEST(QuotationReader, AcceptsEveryLineEnd) {
  const Quotation reference = parse(golden());
  const auto lines = goldenLines();
  struct Case {
    const char* name;
    std::string text;
  };
  std::string mixed;
  for (std::size_t i = 0; i < lines.size(); ++i) mixed += lines[i] + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
  std::string unterminated = golden();
  // Cuts the two bytes of the final CR LF, leaving DSE as the last bytes of the text.
  unterminated.resize(unterminated.size() - 2);
  const Case cases[] = {
      {"LF", joined(lines, "\n")},
      {"CR", joined(lines, "\r")},
      {"mixed", mixed},
      {"no line end after DSE", unterminated},
      {"empty lines after DSE", golden() + "\r\n\r\n"},
  };
  for (const auto& c : cases) {
    Quotation q;
    // q is declared outside the macro because the checks below need it. The ASSERT form leaves the
    // test on a throw, so they don't run on an empty quotation.
    ASSERT_NO_THROW(q = parse(c.text)) << c.name;
    EXPECT_EQ(q.items.size(), reference.items.size()) << c.name;
    EXPECT_EQ(q.items[1].unitPrice, reference.items[1].unitPrice) << c.name;
    EXPECT_EQ(q.notes, reference.notes) << c.name;
  }
}

// The reading as views into the text gives the very texts of the reading with texts of its
// own, every one of them inside the text read.
TEST(QuotationReader, ViewsReadTheSameTexts) {
  const auto lines = goldenLines();
  std::string mixed;
  for (std::size_t i = 0; i < lines.size(); ++i) mixed += lines[i] + (i % 2 == 0 ? "\r" : "\n");
  // The worked example is of kind V and has no fixed day, so this variant is what makes the
  // fixedDay comparison below run. Its DFV has no padding behind it, unlike the blank term row in
  // TermsBlocks.
  const std::string withFixedDay = replaced(kDfx, kSecondTerm, {"DFXF", "DFF  52  I", "DFV"});
  // The views point into text, which is an element of the braced list and lives until the loop
  // ends, so it outlasts v.
  for (const std::string& text : {golden(), mixed, withFixedDay}) {
    const Quotation q = parse(text);
    const QuotationView v = parseView(text);
    // Equal content alone would not show that a view refers to the text that was read, so the
    // pointers are compared with its bounds too. A view may end exactly at the end of the text.
    auto same = [&](const std::string& owned, std::string_view view) {
      EXPECT_EQ(owned, view);
      // An empty view has no characters to place, and a default one has a null pointer, so its
      // position isn't checked.
      if (!view.empty()) {
        EXPECT_GE(view.data(), text.data());
        EXPECT_LE(view.data() + view.size(), text.data() + text.size());
      }
    };
    // The first entry spells out std::pair so that the type of the list can be deduced; the bare
    // braces after it convert to that type. Owned strings go in by pointer to avoid copying them.
    for (auto [owned, view] : {std::pair{&q.regionCode, v.regionCode},
                               {&q.regionName, v.regionName},
                               {&q.validityStart, v.validityStart},
                               {&q.validityEnd, v.validityEnd},
                               {&q.buyerCode, v.buyerCode},
                               {&q.buyerName, v.buyerName},
                               {&q.supplierCode, v.supplierCode},
                               {&q.supplierName, v.supplierName},
                               {&q.freightType, v.freightType},
                               {&q.paymentFormCode, v.paymentFormCode},
                               {&q.paymentFormName, v.paymentFormName},
                               {&q.paymentKind, v.paymentKind}})
      same(*owned, view);
    // Stops the test on a mismatch, since the block below dereferences both optionals after
    // testing just one. The size checks further down guard the indexing of v in the same way.
    ASSERT_EQ(q.fixedDay.has_value(), v.fixedDay.has_value());
    if (q.fixedDay) {
      same(q.fixedDay->day, v.fixedDay->day);
      same(q.fixedDay->instalments, v.fixedDay->instalments);
      same(q.fixedDay->dayIndicator, v.fixedDay->dayIndicator);
    }
    ASSERT_EQ(q.paymentForms.size(), v.paymentForms.size());
    for (std::size_t i = 0; i < q.paymentForms.size(); ++i) {
      same(q.paymentForms[i].code, v.paymentForms[i].code);
      same(q.paymentForms[i].name, v.paymentForms[i].name);
    }
    ASSERT_EQ(q.terms.size(), v.terms.size());
    for (std::size_t i = 0; i < q.terms.size(); ++i) {
      same(q.terms[i].days, v.terms[i].days);
      same(q.terms[i].percentage, v.terms[i].percentage);
    }
    ASSERT_EQ(q.items.size(), v.items.size());
    for (std::size_t i = 0; i < q.items.size(); ++i) {
      const Item& a = q.items[i];
      const auto& b = v.items[i];
      same(a.productCode, b.productCode);
      same(a.productName, b.productName);
      same(a.brandCode, b.brandCode);
      same(a.brandName, b.brandName);
      same(a.quantity, b.quantity);
      same(a.validityStart, b.validityStart);
      same(a.validityEnd, b.validityEnd);
      same(a.unitPrice, b.unitPrice);
    }
    ASSERT_EQ(q.notes.size(), v.notes.size());
    for (std::size_t i = 0; i < q.notes.size(); ++i) same(q.notes[i], v.notes[i]);
    EXPECT_TRUE(v.trailer);
  }
}

// The payment kind decides which rows must follow DFX. F takes a filled DFF and a blank DFV, V
// takes a bare DFF and DFV rows, and another kind takes neither.
TEST(QuotationReader, TermsBlocks) {
  // The 18 blanks are the two fields of a term row, 3 for the days and 15 for the percentage. In
  // "DFV12033,33" followed by blanks, the days are therefore 120 and the percentage 33,33.
  const std::string blankTerm = "DFV" + std::string(18, ' ');
  struct Case {
    const char* name;
    std::vector<std::string> block;  // in place of the lines DFX to the second term
    std::string kind;
    bool fixedDay;
    // DFF holds three columns for the day, three for the instalments and one for the indicator. "
    // 52  I" splits into "  5", "2  " and "I"; " 1512 C" into 15, 12 and C; "105100U" fills all
    // the columns. These texts are compared only when fixedDay is true.
    std::string day, instalments, indicator;
    // {{}} is one term with both texts empty, which is what a blank DFV row gives; {} is no term
    // at all.
    std::vector<Term> terms;
  };
  const Case cases[] = {
      {"kind F", {"DFXF", "DFF  52  I", blankTerm}, "F", true, "5", "2", "I", {{}}},
      {"kind F, values of three", {"DFXF", "DFF105100U", blankTerm}, "F", true, "105", "100", "U", {{}}},
      {"kind F, day 15", {"DFXF", "DFF 1512 C", blankTerm}, "F", true, "15", "12", "C", {{}}},
      {"kind V, no term row", {"DFXV", "DFF", blankTerm}, "V", false, "", "", "", {{}}},
      {"kind V, terms",
       {"DFXV", "DFF", "DFV7  100,00         ", "DFV12033,33          "},
       "V",
       false,
       "",
       "",
       "",
       {{"7", "100,00"}, {"120", "33,33"}}},
      {"other kind", {"DFXX"}, "X", false, "", "", "", {}},
      {"lower-case kind", {"DFXv"}, "v", false, "", "", "", {}},
      {"empty kind", {"DFX"}, "", false, "", "", "", {}},
  };
  for (const auto& c : cases) {
    Quotation q;
    ASSERT_NO_THROW(q = parse(replaced(kDfx, kSecondTerm, c.block))) << c.name;
    // The kind is kept as written: a lower-case v is not V, so it is read as another kind, without
    // DFF or DFV rows.
    EXPECT_EQ(q.paymentKind, c.kind) << c.name;
    ASSERT_EQ(q.fixedDay.has_value(), c.fixedDay) << c.name;
    if (c.fixedDay) {
      EXPECT_EQ(q.fixedDay->day, c.day) << c.name;
      EXPECT_EQ(q.fixedDay->instalments, c.instalments) << c.name;
      EXPECT_EQ(q.fixedDay->dayIndicator, c.indicator) << c.name;
    }
    ASSERT_EQ(q.terms.size(), c.terms.size()) << c.name;
    for (std::size_t i = 0; i < c.terms.size(); ++i) {
      EXPECT_EQ(q.terms[i].days, c.terms[i].days) << c.name << " term " << i;
      EXPECT_EQ(q.terms[i].percentage, c.terms[i].percentage) << c.name << " term " << i;
    }
    // The blocks have one to four lines, so finding both items shows that the reading resumed at
    // the right line after each.
    EXPECT_EQ(q.items.size(), 2u) << c.name;
  }
}

// A name longer than its column pushes the later fields to the right, so these cases check that an
// item is taken apart by its shape and not by fixed columns alone.
TEST(QuotationReader, ItemLinesFromTheirShape) {
  // Builds the line with itemLine from the layout, so the padding isn't typed by hand. Only the
  // fields that vary are parameters; the codes and the brand are the same in each case.
  const auto item = [](std::string name, std::string quantity, std::string start, std::string end, std::string price) {
    return itemLine({"1001234", name, "00012", "FIXAFORTE", quantity, start, end, price});
  };
  struct Case {
    const char* name;
    std::string line;
    std::string productName, quantity, start, end, price;
  };
  const std::string name60 = "PARAFUSO SEXTAVADO ZINCADO 1/4 X 2 POL ROSCA INTEIRA CX 100U";
  // Fills the name column to its last character, with Z marking the end, so no blank separates the
  // name from the brand code and a cut one place off would show.
  const std::string name50 = std::string(49, 'N') + "Z";
  const Case cases[] = {
      {"fits", item("ARRUELA", "1,000", "01/03/2024", "31/03/2024", "12,50000"), "ARRUELA", "1,000", "01/03/2024",
       "31/03/2024", "12,50000"},
      {"name of 60", item(name60, "1,000", "01/03/2024", "31/03/2024", "12,50000"), name60, "1,000", "01/03/2024",
       "31/03/2024", "12,50000"},
      {"name of exactly 50", item(name50, "1,000", "01/03/2024", "31/03/2024", "0,35000"), name50, "1,000",
       "01/03/2024", "31/03/2024", "0,35000"},
      {"name holding two dates", item("ROLO 01/02/202403/04/2024 FIM", "1,000", "01/03/2024", "31/03/2024", "1,00000"),
       "ROLO 01/02/202403/04/2024 FIM", "1,000", "01/03/2024", "31/03/2024", "1,00000"},
      {"point-decimal workstation", item("ARRUELA", "1.000", "01/03/2024", "31/03/2024", "1,234.50000"), "ARRUELA",
       "1.000", "01/03/2024", "31/03/2024", "1,234.50000"},
      {"other date separator", item("ARRUELA", "1,000", "01-03-2024", "31-03-2024", "1,00000"), "ARRUELA", "1,000",
       "01-03-2024", "31-03-2024", "1,00000"},
      {"price of 16 and more", item("ARRUELA", "1,000", "01/03/2024", "31/03/2024", "12.345.678,12345"), "ARRUELA",
       "1,000", "01/03/2024", "31/03/2024", "12.345.678,12345"},
      {"empty name", item("", "1,000", "01/03/2024", "31/03/2024", "1,00000"), "", "1,000", "01/03/2024", "31/03/2024",
       "1,00000"},
  };
  for (const auto& c : cases) {
    Quotation q;
    // One line replaces both items, hence the single item expected. The notes and the trailer
    // behind it stay in place.
    ASSERT_NO_THROW(q = parse(replaced(kFirstItem, kSecondItem, {c.line}))) << c.name;
    ASSERT_EQ(q.items.size(), 1u) << c.name;
    const Item& i = q.items[0];
    EXPECT_EQ(i.productCode, "1001234") << c.name;
    EXPECT_EQ(i.productName, c.productName) << c.name;
    EXPECT_EQ(i.brandCode, "00012") << c.name;
    EXPECT_EQ(i.brandName, "FIXAFORTE") << c.name;
    EXPECT_EQ(i.quantity, c.quantity) << c.name;
    EXPECT_EQ(i.validityStart, c.start) << c.name;
    EXPECT_EQ(i.validityEnd, c.end) << c.name;
    EXPECT_EQ(i.unitPrice, c.price) << c.name;
  }

  // No product rows: the notes follow the terms block directly.
  const Quotation none = parse(replaced(kFirstItem, kSecondItem, {}));
  EXPECT_TRUE(none.items.empty());
  EXPECT_EQ(none.notes.size(), 1u);
  // With the note gone as well, CNF1 comes straight after the terms block.
  const Quotation bare = parse(replaced(kFirstItem, kNote, {}));
  EXPECT_TRUE(bare.items.empty());
  EXPECT_TRUE(bare.notes.empty());
}

TEST(QuotationReader, SaysWhichLineIsWrongAndWhy) {
  const auto lines = goldenLines();
  const std::string item = lines[kFirstItem];
  std::string shortItem = item;
  // Takes 30 characters out ahead of the dates and leaves both dates whole, so the complaint is
  // about their position and not about their absence.
  shortItem.erase(30, 30);  // the dates now start at column 91
  std::string longBrand =
      itemLine({"1001234", "ARRUELA", "00012", std::string(24, 'B'), "1,000", "01/03/2024", "31/03/2024", "1,00000"});
  struct Case {
    const char* name;
    std::string text;
    // Counted from 1, so a replaced line at index 17 is reported as 18. Something missing at the
    // end is reported one past the last line: without CNF1 and DSE 18 lines remain, and the error
    // names 19.
    std::size_t line;
    // A fragment of the message, enough to tell the reasons apart while leaving the rest of the
    // wording free.
    std::string says;
  };
  const Case cases[] = {
      {"empty file", "", 1, "vazio"},
      {"region line alone", lines[0] + "\r\n", 2, "falta a linha de validade"},
      {"region line missing", joined({lines.begin() + 1, lines.end()}), 2, "linha de validade"},
      {"validity of 15 digits", replaced(1, 1, {"010320243103202"}), 2, "16 dígitos"},
      {"validity with a letter", replaced(1, 1, {"0103202431O32024"}), 2, "16 dígitos"},
      {"separator not blank", replaced(kSeparator, kSeparator, {"    x     "}), 5, "separadora"},
      {"separator missing", replaced(kSeparator, kSeparator, {}), 5, "separadora"},
      {"payment form after DPE", replaced(kDpe, kDpe, {"DPE", "FP04PIX"}), 10, "linha FP fora de ordem"},
      {"DPE missing", replaced(kDpe, kDpe, {}), 9, "esperava-se a linha DPE"},
      {"DPE with text", replaced(kDpe, kDpe, {"DPEX"}), 9, "só o identificador"},
      {"unknown tag", replaced(kNote, kNote, {"XYZ123"}), 18, "desconhecido em \"XYZ123\""},
      {"unknown tag in the header block", replaced(kDpe, kDpe, {"DPX"}), 9, "desconhecido"},
      {"empty line", replaced(kNote, kNote, {"", lines[kNote]}), 18, "linha vazia"},
      {"item after a note", replaced(kSecondItem, kNote, {lines[kNote], item}), 18, "PR depois das linhas OBS"},
      {"term among the items", replaced(kSecondItem, kSecondItem, {lines[kFirstTerm]}), 17, "DFV fora de ordem"},
      {"trailer missing", replaced(kCnf, kDse, {}), 19, "CNF1 e DSE"},
      {"DSE missing", replaced(kDse, kDse, {}), 20, "falta a linha DSE"},
      {"DSE before CNF1", replaced(kCnf, kDse, {"DSE", "CNF1"}), 19, "DSE fora de ordem"},
      {"text after DSE", golden() + "PR\r\n", 21, "depois da linha DSE"},
      {"kind V without DFF", replaced(kDff, kDff, {}), 13, "esperava-se a linha DFF"},
      {"kind V without term line", replaced(kFirstTerm, kSecondTerm, {}), 14, "DFV"},
      {"kind V with a fixed day", replaced(kDff, kDff, {"DFF  52  I"}), 13, "só o identificador"},
      {"kind F with bare DFF", replaced(kDfx, kSecondTerm, {"DFXF", "DFF", "DFV"}), 13, "dia fixo"},
      {"other kind with terms", replaced(kDfx, kDfx, {"DFXX"}), 13, "não tem linhas de prazo"},
      {"item without dates", replaced(kFirstItem, kFirstItem, {"PR1001234 ARRUELA"}), 16, "sem as duas datas"},
      {"item too short", replaced(kFirstItem, kFirstItem, {shortItem}), 16, "coluna 91"},
      {"brand name too long", replaced(kFirstItem, kFirstItem, {longBrand}), 16, "dez brancos"},
  };
  for (const auto& c : cases) {
    try {
      parse(c.text);
      // Reached only when parse returned normally. An exception of another type isn't caught here
      // and fails the test too.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.line(), c.line) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
      // The message must carry the same number as line(). The colon matters: without it, "linha 1"
      // would also be found in "linha 18".
      EXPECT_NE(std::string(e.what()).find("linha " + std::to_string(c.line) + ":"), std::string::npos)
          << c.name << ": " << e.what();
    }
  }
}

// The last separator is the decimal one, and a different one before it may group digits in threes.
// A lone separator is thus always decimal: 1.000 is one, not a thousand. Whole numbers without a
// separator are refused.
TEST(QuotationReader, NumbersOfTheFile) {
  struct Case {
    const char* text;
    // With 0 the count is not fixed, but not every count passes: three and five decimals are read,
    // while one and four are refused. A count above 0 must be met exactly, so 12,50 fails where 5
    // is asked.
    int decimals;
    double value;
  };
  const Case good[] = {
      {"1,000", 0, 1},
      {"1.000", 0, 1},
      {"1,000", 3, 1},
      {"12,50000", 5, 12.5},
      {"0,35000", 0, 0.35},
      {"1.234,50000", 5, 1234.5},
      {"1,234.50000", 5, 1234.5},
      {"-1.234,50", 2, -1234.5},
      {" 33,33  ", 2, 33.33},
      {"1.234.567,001", 3, 1234567.001},
      {"1,234,567.00", 2, 1234567},
      {"1 234,00", 2, 1234},
      {"1234567,00", 2, 1234567},
      {"0,00000", 5, 0},
  };
  for (const auto& c : good) {
    // Starts at a value no case expects, so a throw can't pass for the case whose result is 0.
    double value = -1;
    EXPECT_NO_THROW(value = parseNumber(c.text, c.decimals)) << c.text;
    EXPECT_DOUBLE_EQ(value, c.value) << c.text;
  }
  // Among the refused: groups not of three digits (12.34,00), one separator for both roles
  // (1,234,567,00), no digits before the decimals (,00), a doubled sign and an exponent.
  const std::pair<const char*, int> bad[] = {
      {"", 0},           {"abc", 0},          {"1234", 0},         {"1,5", 0},          {"1,2345", 0},    {"12,50", 5},
      {"1.234.5,00", 0}, {"12.34,00", 0},     {"1,234,567,00", 0}, {"1.234,567,00", 0}, {",00", 0},       {"-,00", 0},
      {"--1,00", 0},     {"1.234;567,00", 0}, {"1,5e0", 0},        {"1.234,", 0},       {"1 234 ,00", 0},
  };
  for (const auto& [text, decimals] : bad) {
    EXPECT_THROW(parseNumber(text, decimals), Error) << text;
  }
}

// A date is day, month and year, as eight digits or with the same separator twice, and must exist
// in the calendar. 29/02/2000 is read and 29/02/1900 refused, because a century year is a leap
// year only when divisible by 400.
TEST(QuotationReader, DatesOfTheFile) {
  struct Case {
    const char* text;
    Date date;  // year 0: not a date
  };
  const Case cases[] = {
      {"01032024", {2024, 3, 1}},
      {"31/03/2024", {2024, 3, 31}},
      {"29-02-2024", {2024, 2, 29}},
      {"29022023", {}},
      {"31042024", {}},
      {"00012024", {}},
      {"01132024", {}},
      {"01/03-2024", {}},
      {"01/03/24", {}},
      {"1/3/2024", {}},
      {"0103202A", {}},
      {"01030000", {}},
      {"29/02/2000", {2000, 2, 29}},
      {"29/02/1900", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    // Year 0 can serve as the mark for a refusal because no accepted case has it: 01030000 is
    // itself refused.
    if (c.date.year != 0) {
      Date d;
      EXPECT_NO_THROW(d = parseDate(c.text)) << c.text;
      EXPECT_EQ(d, c.date) << c.text;
    } else {
      EXPECT_THROW(parseDate(c.text), Error) << c.text;
    }
  }
}

}  // namespace
