#include "server/QuotationReading.h"

#include <charconv>

#include "conversion/layout/QuotationReader.h"
#include "platform/text/Cp1252.h"
#include "platform/text/UserTextTable.h"

namespace appserver {
namespace {

struct Decimal {
  std::string text;
  size_t integerDigits = 0;      // without leading zeros
  size_t significantDigits = 0;  // from the first nonzero digit to the last one
  bool aboveZero = false;
};

// yyyy-mm-dd (the date of the layout has a year of four digits). Written digit by digit:
// twice for every item, a formatted print was a sixth of the reading of a large quotation.
std::string isoDate(std::string_view text) {
  const quotation::Date date = quotation::parseDate(text);
  std::string iso = "0000-00-00";
  const auto digit = [](int value) { return static_cast<char>('0' + value % 10); };
  iso[0] = digit(date.year / 1000);
  iso[1] = digit(date.year / 100);
  iso[2] = digit(date.year / 10);
  iso[3] = digit(date.year);
  iso[5] = digit(date.month / 10);
  iso[6] = digit(date.month);
  iso[8] = digit(date.day / 10);
  iso[9] = digit(date.day);
  return iso;
}

// The exact decimal of a number of the layout, with a point and its `decimals` decimals
// ("-1234.50000"): the digits are taken as they stand, never through a binary floating-point
// number, which keeps only some 16 of them.
Decimal exactDecimal(std::string_view text, int decimals) {
  quotation::parseNumber(text, decimals);  // throws when the text is no number of the layout
  size_t at = text.find_first_not_of(' ');
  const bool minus = at != std::string_view::npos && text[at] == '-';
  std::string digits;
  digits.reserve(text.size());
  for (char c : text.substr(minus ? at + 1 : 0))
    if (c >= '0' && c <= '9') digits += c;
  const size_t integerEnd = digits.size() - static_cast<size_t>(decimals);
  const size_t firstNonzero = digits.find_first_not_of('0');
  const size_t significant = std::min(firstNonzero, integerEnd);
  const bool zero = firstNonzero == std::string::npos;
  Decimal value;
  value.integerDigits = integerEnd - significant;
  value.significantDigits = zero ? 0 : digits.find_last_not_of('0') - firstNonzero + 1;
  value.aboveZero = !minus && !zero;
  // Written in place: two numbers of every item.
  value.text.reserve(digits.size() + 3);
  if (minus && !zero) value.text += '-';
  if (value.integerDigits == 0)
    value.text += '0';
  else
    value.text.append(digits, significant, value.integerDigits);
  value.text += '.';
  value.text.append(digits, integerEnd);
  return value;
}

// A NUL byte: PostgreSQL holds no text with one (libpq would cut the field there) while
// SQLite would keep it, so it is refused on both. Every other byte is a character that both
// engines keep as it is (a TAB, which suppliers' own systems write, included). The line it
// stands on, counted as the file's lines are; 0 when there is none.
size_t lineWithNul(std::string_view bytes) {
  const size_t at = bytes.find('\0');
  if (at == std::string_view::npos) return 0;
  size_t line = 1;
  for (size_t i = 0; i < at; ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++line;
  }
  return line;
}

// A bound of the quotation passed: the refusal for the log and the buyer's reason.
void refuseBound(QuotationReading& reading, size_t count, size_t bound, const char* what, std::string_view buyerWhat) {
  reading.problem = reading.refusal = "the quotation has " + std::to_string(count) + " " + what + ", more than the " +
                                      std::to_string(bound) + " a quotation may have";
  reading.reason = usertexts::text("servicoImportacao.passaDoLimite",
                                   {std::to_string(count), usertexts::text(buyerWhat), std::to_string(bound)});
}

bool isWholeNumber(std::string_view text) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Values the database keeps in fields of a fixed size: a longer one cannot be a
// registered code, and the text is then no quotation this database can hold.
void requireFits(std::string_view value, size_t size, const char* what) {
  if (value.size() > size) throw quotation::Error(0, std::string(what) + " is longer than " + std::to_string(size));
}

}  // namespace

QuotationReading readQuotation(std::string_view bytes) {
  QuotationReading reading;
  if (const size_t line = lineWithNul(bytes)) {
    reading.problem = reading.refusal =
        "line " + std::to_string(line) + ": a NUL character, which the database cannot hold";
    reading.reason = usertexts::text("servicoImportacao.caractereNulo", {std::to_string(line)});
    return reading;
  }
  try {
    quotation::QuotationView file = quotation::parseView(bytes);
    if (file.items.size() > kMaxItems) {
      refuseBound(reading, file.items.size(), kMaxItems, "item lines", "servicoImportacao.linhasDeItem");
      return reading;
    }
    if (file.terms.size() > kMaxTermLines) {
      refuseBound(reading, file.terms.size(), kMaxTermLines, "term lines", "servicoImportacao.linhasDePrazo");
      return reading;
    }
    if (file.notes.size() > kMaxNoteLines) {
      refuseBound(reading, file.notes.size(), kMaxNoteLines, "note lines", "servicoImportacao.linhasDeObservacao");
      return reading;
    }
    Quotation q;
    q.region = cp1252::decode(file.regionCode);
    q.regionName = cp1252::decode(file.regionName);
    q.validFrom = isoDate(file.validityStart);
    q.validTo = isoDate(file.validityEnd);
    q.buyer = cp1252::decode(file.buyerCode);
    q.buyerName = cp1252::decode(file.buyerName);
    q.supplier = cp1252::decode(file.supplierCode);
    q.supplierName = cp1252::decode(file.supplierName);
    q.freightType = cp1252::decode(file.freightType);
    q.paymentForm = cp1252::decode(file.paymentFormCode);
    q.paymentKind = cp1252::decode(file.paymentKind);
    requireFits(file.freightType, 1, "the freight type");
    requireFits(file.paymentFormCode, 2, "the payment form code");
    requireFits(file.paymentKind, 1, "the payment kind");
    if (file.fixedDay) {
      q.fixedDay = file.fixedDay->day;
      q.instalments = file.fixedDay->instalments;
      q.dayIndicator = cp1252::decode(file.fixedDay->dayIndicator);
      requireFits(file.fixedDay->dayIndicator, 1, "the day indicator");
      if (!q.fixedDay.empty() && !isWholeNumber(q.fixedDay)) throw quotation::Error(0, "the fixed day is no number");
      if (!q.instalments.empty() && !isWholeNumber(q.instalments))
        throw quotation::Error(0, "the number of instalments is no number");
    }
    for (const quotation::BasicTerm<std::string_view>& term : file.terms) {
      if (term.blank()) continue;
      if (!isWholeNumber(term.days)) throw quotation::Error(0, "the days of a term are no number");
      const Decimal percentage = exactDecimal(term.percentage, 2);
      if (percentage.integerDigits > kPercentageIntegerDigits)
        throw quotation::Error(0, "a percentage of the terms is too large for the database");
      q.terms.push_back({std::string(term.days), percentage.text});
    }
    q.items.reserve(file.items.size());
    for (const quotation::BasicItem<std::string_view>& line : file.items) {
      QuotationItem item;
      item.product = cp1252::decode(line.productCode);
      item.productName = cp1252::decode(line.productName);
      item.brand = cp1252::decode(line.brandCode);
      item.brandName = cp1252::decode(line.brandName);
      const Decimal quantity = exactDecimal(line.quantity, 3);
      item.quantity = quantity.text;
      item.validFrom = isoDate(line.validityStart);
      item.validTo = isoDate(line.validityEnd);
      const Decimal price = exactDecimal(line.unitPrice, 5);
      item.price = price.text;
      item.priceAboveZero = price.aboveZero;
      item.fits = price.integerDigits <= kPriceIntegerDigits && quantity.integerDigits <= kQuantityIntegerDigits;
      item.priceDigits = price.significantDigits;
      item.quantityDigits = quantity.significantDigits;
      q.items.push_back(std::move(item));
    }
    q.notes = std::move(file.notes);
    reading.quotation = std::move(q);
  } catch (const quotation::Error& error) {
    reading.problem = error.line() ? "line " + std::to_string(error.line()) + ": " + error.what() : error.what();
  }
  return reading;
}

}  // namespace appserver
