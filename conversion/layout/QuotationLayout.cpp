/*
 * Turns field values into the text of quotation lines, guided by the layout tables of the header.
 * The named line functions only pair values with a layout; buildLine does the work, passing each
 * value through singleLine and then fitField. Values are matched to fields by position, so their
 * order here must follow the tables. Callers add the line ends, split notes with noteLines first
 * and pick the terms lines through termsBlockFor.
 */
#include "conversion/layout/QuotationLayout.h"

#include <stdexcept>

namespace quotation {

// For width 5, "12" becomes "12" and three blanks with Fill::After, or three blanks and "12" with
// Fill::Before; "123456" stays whole.
std::string fitField(std::string_view value, const Field& field) {
  std::string out;
  const bool fill = value.size() < field.width && field.fill != Fill::None && (field.fillsEmpty || !value.empty());
  // The sizes are unsigned, so the subtraction is done only once fill has shown the value to be
  // shorter than the width.
  const std::size_t blanks = fill ? field.width - value.size() : 0;
  out.reserve(value.size() + blanks);
  if (field.fill == Fill::Before) out.append(blanks, ' ');
  out.append(value);
  if (field.fill == Fill::After) out.append(blanks, ' ');
  return out;
}

std::string singleLine(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\r' || c == '\n') {
      // Steps over the LF of a CR LF pair, so the pair gives one blank and not two.
      if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// In "A", CR LF, CR LF, "B" the second break finds i equal to start and adds nothing, so the
// pieces are "A" and "B". An empty note gives no pieces.
std::vector<std::string> noteLines(std::string_view note) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // Runs one step past the text, so that the end closes the last piece as a line break would.
  for (std::size_t i = 0; i <= note.size(); ++i) {
    if (i < note.size() && note[i] != '\r' && note[i] != '\n') continue;
    if (i > start) pieces.emplace_back(note.substr(start, i - start));
    if (i + 1 < note.size() && note[i] == '\r' && note[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return pieces;
}

// The count is checked because a missing value would shift the later fields into the wrong
// columns.
std::string buildLine(const LineLayout& layout, std::initializer_list<std::string_view> values) {
  if (values.size() != layout.fields.size()) {
    throw std::logic_error("quotation line " + std::string(layout.tag) + ": " + std::to_string(values.size()) +
                           " values for " + std::to_string(layout.fields.size()) + " fields");
  }
  std::string line(layout.tag);
  auto value = values.begin();
  // Line breaks are replaced before the fill is worked out, since CR LF shrinks to one character
  // and the width must count the final text.
  for (const Field& field : layout.fields) line += fitField(singleLine(*value++), field);
  // The minimum covers the tag too: the separator has neither tag nor fields and becomes 10
  // blanks.
  if (line.size() < layout.minLength) line.append(layout.minLength - line.size(), ' ');
  return line;
}

// Lower case "f", a padded "F " and an empty kind all give None.
TermsBlock termsBlockFor(std::string_view paymentKind) {
  if (paymentKind == "F") return TermsBlock::FixedDay;
  if (paymentKind == "V") return TermsBlock::Variable;
  return TermsBlock::None;
}

std::string regionLine(std::string_view code, std::string_view name) { return buildLine(lines::region, {code, name}); }
std::string validityLine(std::string_view start, std::string_view end) {
  return buildLine(lines::validity, {start, end});
}
std::string buyerLine(std::string_view code, std::string_view name) { return buildLine(lines::buyer, {code, name}); }
std::string supplierLine(std::string_view code, std::string_view name) {
  return buildLine(lines::supplier, {code, name});
}
std::string separatorLine() { return buildLine(lines::separator, {}); }
std::string paymentFormLine(std::string_view code, std::string_view name) {
  return buildLine(lines::paymentForm, {code, name});
}
std::string dpeLine() { return buildLine(lines::dpe, {}); }
std::string freightLine(std::string_view freightType) { return buildLine(lines::freight, {freightType}); }
std::string supplierPaymentFormLine(std::string_view code, std::string_view name) {
  return buildLine(lines::supplierPaymentForm, {code, name});
}
std::string paymentKindLine(std::string_view kind) { return buildLine(lines::paymentKind, {kind}); }
std::string bareFixedDayLine() { return buildLine(lines::bareFixedDay, {}); }
std::string fixedDayLine(std::string_view day, std::string_view instalments, std::string_view dayIndicator) {
  // Only an empty indicator is replaced; a blank one is written as it came.
  return buildLine(lines::fixedDay, {day, instalments, dayIndicator.empty() ? kDefaultDayIndicator : dayIndicator});
}
// Days "30" and percentage "100,00" give DFV, "30 " and "100,00", 12 characters, then 9 blanks up
// to the minimum of 21.
std::string termLine(std::string_view days, std::string_view percentage) {
  return buildLine(lines::term, {days, percentage});
}
// Both fields are empty and add nothing, so the line's minimum length supplies all the blanks.
std::string blankTermLine() { return termLine({}, {}); }
std::string itemLine(const ItemFields& i) {
  // The empty third value stands for the "ten blanks" field and must stay, or the count check in
  // buildLine throws.
  return buildLine(lines::item, {i.productCode,
                                 i.productName,
                                 {},
                                 i.brandCode,
                                 i.brandName,
                                 i.quantity,
                                 i.validityStart,
                                 i.validityEnd,
                                 i.unitPrice});
}
std::string noteLine(std::string_view piece) { return buildLine(lines::note, {piece}); }
std::string confirmLine() { return buildLine(lines::confirm, {}); }
std::string endLine() { return buildLine(lines::end, {}); }

}  // namespace quotation
