#include "conversion/writer/QuotationWriter.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "conversion/layout/QuotationLayout.h"
#include "platform/core/Exceptions.h"
#include "platform/text/TextCodec.h"

namespace sup {
namespace {

// The size is passed on because a string_view need not end in a null character.
QString patternText(std::string_view pattern) {
  return QString::fromLatin1(pattern.data(), static_cast<qsizetype>(pattern.size()));
}

}  // namespace

QuotationWriter::QuotationWriter(QByteArray& buffer, FormatSettings settings)
    : settings_(std::move(settings)), buffer_(&buffer) {}

QuotationWriter::QuotationWriter(const QString& path, FormatSettings settings)
    : settings_(std::move(settings)), file_(std::make_unique<files::NewFile>(path)) {}

// Without finish(), the new file removes what it has written.
QuotationWriter::~QuotationWriter() = default;

void QuotationWriter::writeLine(const std::string& line) {
  if (finished_) throw std::logic_error("quotation file already finished");
  const std::string_view end = quotation::kLineEnd;
  if (buffer_ != nullptr) {
    buffer_->append(line.data(), static_cast<qsizetype>(line.size()));
    buffer_->append(end.data(), static_cast<qsizetype>(end.size()));
  } else {
    file_->write(line.data(), line.size());
    file_->write(end.data(), end.size());
  }
}

// A TAB is written as a blank: the file's fields stand by position, and a supplier's own
// system that puts TABs in a cell must not give a file the import service refuses.
std::string QuotationWriter::bytes(const QString& text) const {
  std::string out = toCp1252String(text);
  std::replace(out.begin(), out.end(), '\t', ' ');
  return out;
}

// The least recently used text makes room: an item line's price, new on most lines, takes
// the place of the last price and leaves the dates and the quantity cached.
template <typename Format>
const std::string& QuotationWriter::cached(std::string_view pattern, std::uint64_t value, Format format) const {
  ++useCount_;
  CachedText* oldest = &cache_.front();
  for (CachedText& c : cache_) {
    if (c.pattern == pattern.data() && c.patternSize == pattern.size() && c.value == value) {
      c.lastUse = useCount_;
      return c.text;
    }
    if (c.lastUse < oldest->lastUse) oldest = &c;
  }
  CachedText& slot = *oldest;
  slot.pattern = nullptr;  // stays unusable when format() throws
  slot.text = format();
  slot.value = value;
  slot.patternSize = pattern.size();
  slot.pattern = pattern.data();
  slot.lastUse = useCount_;
  return slot.text;
}

// Patterns are the layout's constants, told apart by their address and length.
std::string QuotationWriter::number(std::string_view pattern, double value) const {
  // The key is the number's exact bits, so no rounding merges two values; 0.0 and -0.0 take
  // separate slots.
  return cached(pattern, std::bit_cast<std::uint64_t>(value),
                [&] { return bytes(FormatFloat(patternText(pattern), value, settings_)); });
}

std::string QuotationWriter::date(std::string_view pattern, QDate value) const {
  // An invalid date is never cached: FormatDate refuses it.
  if (!value.isValid()) return bytes(FormatDate(patternText(pattern), value, settings_));
  return cached(pattern, static_cast<std::uint64_t>(value.toJulianDay()),
                [&] { return bytes(FormatDate(patternText(pattern), value, settings_)); });
}

void QuotationWriter::region(const QString& code, const QString& name) {
  writeLine(quotation::regionLine(bytes(code), bytes(name)));
}

void QuotationWriter::validity(QDate start, QDate end) {
  writeLine(quotation::validityLine(date(quotation::kValidityDatePattern, start),
                                    date(quotation::kValidityDatePattern, end)));
}

void QuotationWriter::buyer(const QString& code, const QString& name) {
  writeLine(quotation::buyerLine(bytes(code), bytes(name)));
}

void QuotationWriter::supplier(const QString& code, const QString& name) {
  writeLine(quotation::supplierLine(bytes(code), bytes(name)));
}

void QuotationWriter::separator() { writeLine(quotation::separatorLine()); }

void QuotationWriter::paymentForm(const QString& code, const QString& name) {
  writeLine(quotation::paymentFormLine(bytes(code), bytes(name)));
}

void QuotationWriter::dpe() { writeLine(quotation::dpeLine()); }

void QuotationWriter::freight(const QString& freightType) { writeLine(quotation::freightLine(bytes(freightType))); }

void QuotationWriter::supplierPaymentForm(const QString& code, const QString& name) {
  writeLine(quotation::supplierPaymentFormLine(bytes(code), bytes(name)));
}

void QuotationWriter::paymentKind(const QString& kind) { writeLine(quotation::paymentKindLine(bytes(kind))); }

void QuotationWriter::fixedDay(const QString& day, const QString& instalments, const QString& dayIndicator) {
  writeLine(quotation::fixedDayLine(bytes(day), bytes(instalments), bytes(dayIndicator)));
  blankTerm();
}

void QuotationWriter::bareFixedDay() { writeLine(quotation::bareFixedDayLine()); }

void QuotationWriter::term(const QString& days, double percentage) {
  writeLine(quotation::termLine(bytes(days), number(quotation::kPercentagePattern, percentage)));
}

void QuotationWriter::blankTerm() { writeLine(quotation::blankTermLine()); }

void QuotationWriter::item(const Item& item) {
  // Every value is written out before the line, so a bad one leaves no part of it.
  const std::string code = bytes(item.productCode), name = bytes(item.productName);
  const std::string brandCode = bytes(item.brandCode), brandName = bytes(item.brandName);
  const std::string quantity = number(quotation::kQuantityPattern, item.quantity);
  const std::string start = date(quotation::kItemDatePattern, item.validityStart);
  const std::string end = date(quotation::kItemDatePattern, item.validityEnd);
  const std::string price = number(quotation::kPricePattern, item.unitPrice);
  // The values go in by position, all eight already text, so their order must match the layout's.
  writeLine(quotation::itemLine({code, name, brandCode, brandName, quantity, start, end, price}));
}

void QuotationWriter::note(const QString& text) {
  // The note is converted before it is split, so noteLines() works on single-byte text; if it
  // gives no piece, no line is written.
  for (const std::string& piece : quotation::noteLines(bytes(text))) writeLine(quotation::noteLine(piece));
}

void QuotationWriter::trailer() {
  writeLine(quotation::confirmLine());
  writeLine(quotation::endLine());
}

void QuotationWriter::finish() {
  if (finished_) return;
  // Set before commit(), so that after a failed commit neither a further line nor a second attempt
  // is possible.
  finished_ = true;
  if (file_) identity_ = file_->commit();
}

}  // namespace sup
