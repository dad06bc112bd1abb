/*
 * Checks the writer's side of the quotation format: how one value is fitted to its field, how line
 * breaks inside values are handled, and what text each kind of line gets. The tests go from the
 * single field up to the complete item line, with the expected text spelled out so that every
 * blank counts. Most run through a table of cases and add the case to the failure message, so one
 * wrong case does not hide the others.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/layout/QuotationLayout.h"

using namespace quotation;

namespace {

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// A width is a minimum: "12" in a field of 3 gets one blank, while "1234" passes uncut.
// Fill::Before puts the blanks in front, as in "  5". A false fourth member leaves an empty value
// empty, yet "3" in a field of 2 is still filled to "3 ". A field without a width adds nothing.
TEST(QuotationLayout, FieldsAreMinimumWidths) {
  struct Case {
    std::string value;
    Field field;
    std::string expected;
  };
  const Case cases[] = {
      {"12", {"f", 3, Fill::After}, "12 "},
      {"123", {"f", 3, Fill::After}, "123"},
      {"1234", {"f", 3, Fill::After}, "1234"},
      {"", {"f", 3, Fill::After}, "   "},
      {"5", {"f", 3, Fill::Before}, "  5"},
      {"15", {"f", 3, Fill::Before}, " 15"},
      {"105", {"f", 3, Fill::Before}, "105"},
      {"", {"f", 3, Fill::Before, false}, ""},
      {"", {"f", 2, Fill::After, false}, ""},
      {"3", {"f", 2, Fill::After, false}, "3 "},
      {"abc", {"f"}, "abc"},
      {"", {"f"}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fitField(c.value, c.field), c.expected) << "'" << c.value << "' width " << c.field.width;
  }
}

// singleLine turns each break into one blank and noteLines splits at the breaks, dropping empty
// pieces. CR LF is one break but LF CR is two, so "A\n\rB" becomes "A  B" with two blanks. A value
// of one blank is not empty and remains a note.
TEST(QuotationLayout, LineBreaksInsideValues) {
  struct Case {
    std::string value;
    std::string oneLine;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {"PRAZO 10 DIAS", "PRAZO 10 DIAS", {"PRAZO 10 DIAS"}},
      {"A\r\nB", "A B", {"A", "B"}},
      {"A\nB", "A B", {"A", "B"}},
      {"A\rB", "A B", {"A", "B"}},
      {"A\n\rB", "A  B", {"A", "B"}},
      {"A\r\n\r\nB\r\n", "A  B ", {"A", "B"}},
      {"\r\n", " ", {}},
      {"", "", {}},
      {" ", " ", {" "}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(singleLine(c.value), c.oneLine) << "'" << c.value << "'";
    EXPECT_EQ(noteLines(c.value), c.notes) << "'" << c.value << "'";
  }
  // The two rules combined: the code "01" is filled to three columns and the break in the name
  // becomes one blank.
  EXPECT_EQ(regionLine("01", "GRANDE\r\nSAO PAULO"), "01 GRANDE SAO PAULO");
  EXPECT_EQ(noteLine("PRAZO"), "OBSPRAZO");
}

// Each builder is compared with its whole line, trailing blanks included. An empty code keeps its
// two blanks in an FP line but vanishes from a DFP line, so the two need separate cases. In a DFF
// line the day is filled in front to 3 and the instalments behind to 3, so 5 and 2 give "  5" and
// "2  "; an empty indicator is written as "I".
TEST(QuotationLayout, HeaderAndTermsLines) {
  struct Case {
    const char* name;
    std::string line;
    std::string expected;
  };
  const Case cases[] = {
      {"region", regionLine("012", "GRANDE SAO PAULO"), "012GRANDE SAO PAULO"},
      {"region, short code", regionLine("1", "X"), "1  X"},
      {"region, long code", regionLine("0123", "X"), "0123X"},
      {"validity", validityLine("01032024", "31032024"), "0103202431032024"},
      {"buyer", buyerLine("COMPRAS01", "MARIA SOUZA"), "COMPRAS01   MARIA SOUZA"},
      {"buyer, empty code", buyerLine("", "MARIA"), blanks(12) + "MARIA"},
      {"supplier", supplierLine("000123", "FORNECEDORA EXEMPLO LTDA"),
       "000123" + blanks(15) + "FORNECEDORA EXEMPLO LTDA"},
      {"supplier, code of 22", supplierLine(std::string(22, '9'), "F"), std::string(22, '9') + "F"},
      {"separator", separatorLine(), blanks(10)},
      {"payment form", paymentFormLine("01", "BOLETO"), "FP01BOLETO"},
      {"payment form, one-character code", paymentFormLine("3", "CARTEIRA"), "FP3 CARTEIRA"},
      {"payment form, empty code", paymentFormLine("", "CARTEIRA"), "FP  CARTEIRA"},
      {"DPE", dpeLine(), "DPE"},
      {"freight", freightLine("C"), "DFRC"},
      {"freight, empty", freightLine(""), "DFR"},
      {"supplier payment form", supplierPaymentFormLine("01", "BOLETO"), "DFP01BOLETO"},
      {"supplier payment form, one character", supplierPaymentFormLine("3", "CARTEIRA"), "DFP3 CARTEIRA"},
      {"supplier payment form, empty code", supplierPaymentFormLine("", "CARTEIRA"), "DFPCARTEIRA"},
      {"supplier payment form, three characters", supplierPaymentFormLine("123", "X"), "DFP123X"},
      {"payment kind", paymentKindLine("V"), "DFXV"},
      {"bare DFF", bareFixedDayLine(), "DFF"},
      {"fixed day 5, 2 instalments, empty indicator", fixedDayLine("5", "2", ""), "DFF  52  I"},
      {"fixed day 15, 12 instalments", fixedDayLine("15", "12", "U"), "DFF 1512 U"},
      {"fixed day 105", fixedDayLine("105", "2", ""), "DFF1052  I"},
      {"fixed day, instalments of three", fixedDayLine("5", "100", "C"), "DFF  5100C"},
      {"fixed day, empty day", fixedDayLine("", "2", "C"), "DFF2  C"},
      {"fixed day, all empty", fixedDayLine("", "", ""), "DFFI"},
      {"term 30 days 50%", termLine("30", "50,00"), "DFV30 50,00" + blanks(10)},
      {"term 7 days 100%", termLine("7", "100,00"), "DFV7  100,00" + blanks(9)},
      {"term 120 days 33.33%", termLine("120", "33,33"), "DFV12033,33" + blanks(10)},
      {"term, empty days", termLine("", "5,00"), "DFV5,00" + blanks(14)},
      {"term of exactly 21", termLine("1234", "123.456.789,50"), "DFV1234123.456.789,50"},
      {"term longer than 21", termLine("12345", "123.456.789,50"), "DFV12345123.456.789,50"},
      {"blank term", blankTermLine(), "DFV" + blanks(18)},
      {"CNF1", confirmLine(), "CNF1"},
      {"DSE", endLine(), "DSE"},
  };
  // The line itself does not always show which case it came from, so the name is printed on
  // failure.
  for (const auto& c : cases) EXPECT_EQ(c.line, c.expected) << c.name;
  // Term lines are filled to 21 columns as a whole. "DFV", "30 " and "50,00" make 11, leaving 10
  // blanks; the blank term has 3 and 18. A longer term is not cut.
  EXPECT_EQ(blankTermLine().size(), 21u);
}

// The widths 2, 20, 50, 10, 5, 20, 13, 10, 10 and 16 add up to 156. The ranges below cover the
// line without a gap, so a field that moves by one column shows up.
TEST(QuotationLayout, ItemLine) {
  const ItemFields item{"1001234", "PARAFUSO SEXTAVADO 1/4", "00012", "FIXAFORTE", "1,000", "01/03/2024", "31/03/2024",
                        "12,50000"};
  const std::string line = itemLine(item);
  // Stops the test on a wrong length, because substr throws when its start lies beyond the end.
  ASSERT_EQ(line.size(), 156u);
  // Columns from 1, as the format document counts them.
  const auto at = [&line](std::size_t from, std::size_t to) { return line.substr(from - 1, to - from + 1); };
  EXPECT_EQ(at(1, 2), "PR");
  // Both ends are inclusive: columns 3 to 22 are substr(2, 20).
  EXPECT_EQ(at(3, 22), "1001234" + blanks(13));
  EXPECT_EQ(at(23, 72), "PARAFUSO SEXTAVADO 1/4" + blanks(28));
  // Ten columns that no value fills lie between the product name and the brand code.
  EXPECT_EQ(at(73, 82), blanks(10));
  EXPECT_EQ(at(83, 87), "00012");
  EXPECT_EQ(at(88, 107), "FIXAFORTE" + blanks(11));
  EXPECT_EQ(at(108, 120), "1,000" + blanks(8));
  EXPECT_EQ(at(121, 130), "01/03/2024");
  EXPECT_EQ(at(131, 140), "31/03/2024");
  EXPECT_EQ(at(141, 156), "12,50000" + blanks(8));

  // A product name of 60 characters moves every later field ten columns to the right.
  ItemFields longName = item;
  const std::string name60(60, 'N');
  longName.productName = name60;
  const std::string shifted = itemLine(longName);
  ASSERT_EQ(shifted.size(), 166u);
  EXPECT_EQ(shifted.substr(22, 60), name60);
  // Compares everything after the name. The tail starts at index 72 in the normal line and at 82
  // here, so the ten blanks are kept and only their position changes.
  EXPECT_EQ(shifted.substr(82), line.substr(72));

  // A price of 16 characters or more is not filled.
  ItemFields bigPrice = item;
  bigPrice.unitPrice = "1.234.567,123456";
  // Both prices have exactly 16 characters and fill columns 141 to 156, so the length stays 156
  // and no blank follows.
  EXPECT_EQ(itemLine(bigPrice).size(), 156u);
  bigPrice.unitPrice = "12.345.678,12345";
  EXPECT_EQ(itemLine(bigPrice).substr(140), "12.345.678,12345");
}

// Only the exact values "F" and "V" select a block. Lower case, a trailing blank or both letters
// together select none, so the kind is neither trimmed nor folded.
TEST(QuotationLayout, TermsBlockByPaymentKind) {
  struct Case {
    std::string kind;
    TermsBlock block;
  };
  const Case cases[] = {
      {"F", TermsBlock::FixedDay}, {"V", TermsBlock::Variable}, {"f", TermsBlock::None},  {"v", TermsBlock::None},
      {"", TermsBlock::None},      {"FV", TermsBlock::None},    {"F ", TermsBlock::None}, {"X", TermsBlock::None},
  };
  for (const auto& c : cases) EXPECT_EQ(termsBlockFor(c.kind), c.block) << "'" << c.kind << "'";
}

// The number of values must match the line's fields: the region line gets one where it takes a
// code and a name, and the DPE line gets one where it takes none. The logic_error marks a mistake
// in the calling code, not in the data.
TEST(QuotationLayout, BuildLineChecksItsValues) {
  EXPECT_THROW(buildLine(lines::region, {"012"}), std::logic_error);
  EXPECT_THROW(buildLine(lines::dpe, {"x"}), std::logic_error);
}

}  // namespace
