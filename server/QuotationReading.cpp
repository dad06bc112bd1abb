#include "server/QuotationReading.h"

#include "conversion/layout/QuotationReader.h"
#include "platform/text/Cp1252.h"

#include <charconv>
#include <cstdio>

namespace appserver {
namespace {

std::string isoDate(std::string_view text) {
  const quotation::Date date = quotation::parseDate(text);
  char iso[16];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", date.year, date.month, date.day);
  return iso;
}

std::string decimal(std::string_view text, int decimals) {
  const double value = quotation::parseNumber(text, decimals);
  char out[64];
  std::snprintf(out, sizeof out, "%.*f", decimals, value);
  return out;
}

bool isWholeNumber(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Values the database keeps in fields of a fixed size: a longer one cannot be a
// registered code, and the text is then no quotation this database can hold.
void requireFits(const std::string& value, size_t size, const char* what) {
  if (value.size() > size) throw quotation::Error(0, std::string(what) + " is longer than " + std::to_string(size));
}

}  // namespace

QuotationReading readQuotation(const std::string& bytes) {
  QuotationReading reading;
  try {
    const quotation::Quotation file = quotation::parse(bytes);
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
    for (const quotation::Term& term : file.terms) {
      if (term.blank()) continue;
      if (!isWholeNumber(term.days)) throw quotation::Error(0, "the days of a term are no number");
      q.terms.push_back({term.days, decimal(term.percentage, 2)});
    }
    for (const quotation::Item& line : file.items) {
      QuotationItem item;
      item.product = cp1252::decode(line.productCode);
      item.productName = cp1252::decode(line.productName);
      item.brand = cp1252::decode(line.brandCode);
      item.brandName = cp1252::decode(line.brandName);
      item.quantity = decimal(line.quantity, 3);
      item.validFrom = isoDate(line.validityStart);
      item.validTo = isoDate(line.validityEnd);
      const double price = quotation::parseNumber(line.unitPrice, 5);
      item.price = decimal(line.unitPrice, 5);
      item.priceAboveZero = price > 0;
      q.items.push_back(std::move(item));
    }
    for (const std::string& note : file.notes) q.notes.push_back(cp1252::decode(note));
    reading.quotation = std::move(q);
  } catch (const quotation::Error& error) {
    reading.problem = error.line() ? "line " + std::to_string(error.line()) + ": " + error.what() : error.what();
  }
  return reading;
}

}  // namespace appserver
