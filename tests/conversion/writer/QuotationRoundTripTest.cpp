// What the client's writer writes, the server's reader reads back: both workstation
// settings, overflowing fields, characters the code page holds and lacks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/layout/QuotationReader.h"
#include "conversion/writer/QuotationWriter.h"
#include "platform/text/Cp1252.h"

using sup::FormatSettings;
using sup::QuotationWriter;

namespace {

// The reader's text fields hold code page 1252 bytes as they stood in the file. Decoding them
// makes them comparable with the UTF-8 literals here and with toStdString(), which gives UTF-8 as
// well.
std::string utf8(const std::string& cp1252Bytes) { return cp1252::decode(cp1252Bytes); }

struct Term {
  QString days;
  double percentage;
};

// The parts of a quotation that differ between samples. Region, buyer, supplier, payment forms and
// freight are fixed in write(), and the checks in the test repeat those constants, so change both
// together.
struct Sample {
  QString kind;
  std::vector<Term> terms;
  std::vector<QuotationWriter::Item> items;
  std::vector<QString> notes;
};

// Makes the writer's calls in the line order of the layout and returns the finished bytes. The
// kind decides what stands between the kind line and the items: "F" a fixed day, "V" a bare
// fixed-day line and the terms, anything else nothing.
QByteArray write(const Sample& s, const FormatSettings& settings) {
  QByteArray bytes;
  QuotationWriter w(bytes, settings);
  w.region(QStringLiteral("012"), QStringLiteral("GRANDE SÃO PAULO"));
  w.validity(QDate(2024, 3, 1), QDate(2025, 2, 28));
  w.buyer(QStringLiteral("COMPRAS01"), QStringLiteral("MARIA JOSÉ SOUZA"));
  w.supplier(QStringLiteral("000123"), QStringLiteral("FORNECEDORA EXEMPLO LTDA — FILIAL 2 日本"));
  w.separator();
  w.paymentForm(QStringLiteral("01"), QStringLiteral("BOLETO"));
  w.paymentForm(QStringLiteral("3"), QStringLiteral("CARTEIRA"));
  // An empty code must come back as an empty string, without the reader taking the start of the
  // name for the code.
  w.paymentForm(QString(), QStringLiteral("SEM CÓDIGO"));
  w.dpe();
  w.freight(QStringLiteral("F"));
  w.supplierPaymentForm(QStringLiteral("3"), QStringLiteral("CARTEIRA"));
  w.paymentKind(s.kind);
  if (s.kind == u"F") {
    // No term is written here because fixedDay() adds the blank term line itself.
    w.fixedDay(QStringLiteral("15"), QStringLiteral("3"), QStringLiteral("U"));
  } else if (s.kind == u"V") {
    w.bareFixedDay();
    for (const auto& t : s.terms) w.term(t.days, t.percentage);
    // A "V" supplier without terms still gets one term line, all blank, so the reader finds one
    // term there and not zero.
    if (s.terms.empty()) w.blankTerm();
  }
  for (const auto& item : s.items) w.item(item);
  for (const auto& note : s.notes) w.note(note);
  w.trailer();
  w.finish();
  return bytes;
}

// Quantity 1 and the validity of March 2024 are the same for every item; the item checks below
// compare with these constants and not with the sample.
QuotationWriter::Item item(QString code, QString name, QString brandCode, QString brandName, double price) {
  return {std::move(code),
          std::move(name),
          std::move(brandCode),
          std::move(brandName),
          1,
          QDate(2024, 3, 1),
          QDate(2024, 3, 31),
          price};
}

TEST(QuotationRoundTrip, WriterAndReaderAgree) {
  // The first sample carries the hard values: a 60-character and a 70-character name in a
  // 50-column field, a 20-digit code that just fills its field, empty names, a negative price and
  // a percentage large enough for digit grouping. The second has neither terms nor items nor
  // notes.
  const Sample samples[] = {
      {QStringLiteral("V"),
       {{QStringLiteral("7"), 100}, {QStringLiteral("30"), 33.33}, {QStringLiteral("120"), 1234.5}},
       {item(QStringLiteral("1001234"), QStringLiteral("PARAFUSO SEXTAVADO ZINCADO 1/4 X 2 POL ROSCA INTEIRA CX 100U"),
             QStringLiteral("00012"), QStringLiteral("FIXAFORTE"), 1234567.891),
        item(QStringLiteral("12345678901234567890"), QStringLiteral("AÇÚCAR CRISTAL 5 KG"), QStringLiteral("1"),
             QStringLiteral("UNIÃO"), 0.35),
        item(QStringLiteral("1"), QString(), QStringLiteral("00001"), QString(), 0),
        item(QStringLiteral("1001250"), QString(70, u'N'), QStringLiteral("ABCDE"), QString(20, u'B'), -2.675)},
       {QStringLiteral("ENTREGA EM 10 DIAS\r\nFRETE CIF"), QStringLiteral("PAGAMENTO À VISTA")}},
      {QStringLiteral("V"), {}, {}, {}},
      {QStringLiteral("F"),
       {},
       {item(QStringLiteral("1001234"), QStringLiteral("ARRUELA"), QStringLiteral("00012"), QStringLiteral("FIXAFORTE"),
             12.5)},
       {QStringLiteral("SÓ UMA NOTA")}},
      {QStringLiteral("X"),
       {},
       {item(QStringLiteral("7"), QStringLiteral("X"), QStringLiteral("1"), QStringLiteral("B"), 1)},
       {}},
  };
  const std::pair<const char*, FormatSettings> workstations[] = {{"ptBR", FormatSettings::ptBR()},
                                                                 {"enUS", FormatSettings::enUS()}};
  // Also selects the stricter note and price checks further down, which hold for the first sample
  // alone, so that sample must keep its place.
  int sampleNo = 0;
  for (const auto& s : samples) {
    ++sampleNo;
    for (const auto& [where, settings] : workstations) {
      SCOPED_TRACE(std::string(where) + " sample " + std::to_string(sampleNo));
      const QByteArray bytes = write(s, settings);
      quotation::Quotation q;
      // parse() receives only the bytes, not the settings they were written with, so it has to
      // cope with a decimal comma and a decimal point alike.
      ASSERT_NO_THROW(q = quotation::parse(bytes.toStdString()));

      EXPECT_EQ(q.regionCode, "012");
      EXPECT_EQ(utf8(q.regionName), "GRANDE SÃO PAULO");
      // These dates are eight digits without separators, such as 01032024, while the item dates
      // further down have them, as in 01/03/2024; parseDate() takes both forms.
      EXPECT_EQ(quotation::parseDate(q.validityStart), (quotation::Date{2024, 3, 1}));
      EXPECT_EQ(quotation::parseDate(q.validityEnd), (quotation::Date{2025, 2, 28}));
      EXPECT_EQ(q.buyerCode, "COMPRAS01");
      EXPECT_EQ(utf8(q.buyerName), "MARIA JOSÉ SOUZA");
      EXPECT_EQ(q.supplierCode, "000123");
      EXPECT_EQ(utf8(q.supplierName), "FORNECEDORA EXEMPLO LTDA — FILIAL 2 ??");
      ASSERT_EQ(q.paymentForms.size(), 3u);
      EXPECT_EQ(q.paymentForms[1].code, "3");
      EXPECT_EQ(q.paymentForms[2].code, "");
      EXPECT_EQ(utf8(q.paymentForms[2].name), "SEM CÓDIGO");
      EXPECT_EQ(q.freightType, "F");
      EXPECT_EQ(q.paymentFormCode, "3");
      EXPECT_EQ(q.paymentFormName, "CARTEIRA");
      EXPECT_EQ(q.paymentKind, s.kind.toStdString());

      if (s.kind == u"F") {
        ASSERT_TRUE(q.fixedDay);
        EXPECT_EQ(q.fixedDay->day, "15");
        EXPECT_EQ(q.fixedDay->instalments, "3");
        EXPECT_EQ(q.fixedDay->dayIndicator, "U");
        ASSERT_EQ(q.terms.size(), 1u);
        EXPECT_TRUE(q.terms[0].blank());
      } else if (s.kind == u"V") {
        // The bare line that precedes the terms has no values and must not be read as a fixed day.
        EXPECT_FALSE(q.fixedDay);
        // Three terms give 3; an empty list gives 1, the blank term.
        ASSERT_EQ(q.terms.size(), std::max<std::size_t>(s.terms.size(), 1));
        for (std::size_t i = 0; i < s.terms.size(); ++i) {
          EXPECT_EQ(q.terms[i].days, s.terms[i].days.toStdString());
          EXPECT_DOUBLE_EQ(quotation::parseNumber(q.terms[i].percentage, 2), s.terms[i].percentage);
        }
        if (s.terms.empty()) {
          EXPECT_TRUE(q.terms[0].blank());
        }
      } else {
        EXPECT_FALSE(q.fixedDay);
        EXPECT_TRUE(q.terms.empty());
      }

      ASSERT_EQ(q.items.size(), s.items.size());
      for (std::size_t i = 0; i < s.items.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        const auto& written = s.items[i];
        const auto& read = q.items[i];
        EXPECT_EQ(read.productCode, written.productCode.toStdString());
        EXPECT_EQ(utf8(read.productName), written.productName.toStdString());
        EXPECT_EQ(read.brandCode, written.brandCode.toStdString());
        EXPECT_EQ(utf8(read.brandName), written.brandName.toStdString());
        // The 3 is the number of decimals the writer gives a quantity. It matters because the
        // Brazilian form of 1 is "1,000", which must not be read as one thousand.
        EXPECT_DOUBLE_EQ(quotation::parseNumber(read.quantity, 3), 1);
        EXPECT_EQ(quotation::parseDate(read.validityStart), (quotation::Date{2024, 3, 1}));
        EXPECT_EQ(quotation::parseDate(read.validityEnd), (quotation::Date{2024, 3, 31}));
        // The price as written: rounded half away from zero to five decimals.
        const double price = quotation::parseNumber(read.unitPrice, 5);
        // Half a unit of the fifth decimal is the most that rounding can move a price.
        EXPECT_NEAR(price, written.unitPrice, 0.000005);
      }

      std::vector<std::string> notes;
      for (const auto& n : q.notes) notes.push_back(utf8(n));
      // The first note contains a CR LF and is written as two lines, so two notes given become
      // three read. The other samples have no line breaks and keep their count.
      if (sampleNo == 1) {
        EXPECT_EQ(notes, (std::vector<std::string>{"ENTREGA EM 10 DIAS", "FRETE CIF", "PAGAMENTO À VISTA"}));
        EXPECT_DOUBLE_EQ(quotation::parseNumber(q.items[0].unitPrice), 1234567.891);
        EXPECT_DOUBLE_EQ(quotation::parseNumber(q.items[3].unitPrice), -2.675);
      } else {
        EXPECT_EQ(notes.size(), s.notes.size());
      }
      EXPECT_TRUE(q.trailer);
    }
  }
}

}  // namespace
