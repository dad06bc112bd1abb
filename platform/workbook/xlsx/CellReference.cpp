/*
 * Turns the text of row and cell references into numbers, and numbers back into text for messages.
 * A cell reference is read as letters first, and its remainder goes to the row parser, whose
 * status is merged with that of the column. Both parsers separate malformed text from a
 * well-formed position outside the sheet.
 */
#include "platform/workbook/xlsx/CellReference.h"

#include "platform/workbook/xlsx/Limits.h"

namespace workbook::xlsx {

ReferenceStatus parseRowNumber(std::string_view text, std::uint32_t& row) {
  if (text.empty()) return ReferenceStatus::Invalid;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return ReferenceStatus::Invalid;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Clamping keeps value from overflowing however many digits follow. A clamped value cannot
    // drop back into range, since the next digit multiplies it by ten.
    if (value > limits::kMaxRows) {
      // Keep reading to tell a long number from a malformed text.
      value = limits::kMaxRows + 1ULL;
    }
  }
  // Rows start at 1, so "0" and "000" are malformed, while "007" is row 7.
  if (value == 0) return ReferenceStatus::Invalid;
  if (value > limits::kMaxRows) return ReferenceStatus::PastLimits;
  row = static_cast<std::uint32_t>(value);
  return ReferenceStatus::Ok;
}

ReferenceStatus parseCellReference(std::string_view text, std::uint32_t& column, std::uint32_t& row) {
  std::size_t i = 0;
  std::uint64_t value = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    // Letters are digits 1 to 26 with no zero. "XFD" goes 24, then 24 * 26 + 6 = 630, then 630 *
    // 26 + 4 = 16384, which is the last column and is stored as 16383.
    value = value * 26 + static_cast<std::uint64_t>(c - 'A' + 1);
    if (value > limits::kMaxColumns) value = limits::kMaxColumns + 1ULL;
    ++i;
  }
  if (i == 0) return ReferenceStatus::Invalid;
  const ReferenceStatus rowStatus = parseRowNumber(text.substr(i), row);
  // A malformed row outranks a column past the limits, so "ZZZZ1x" is Invalid and not PastLimits.
  if (rowStatus == ReferenceStatus::Invalid) return rowStatus;
  if (value > limits::kMaxColumns || rowStatus == ReferenceStatus::PastLimits) return ReferenceStatus::PastLimits;
  column = static_cast<std::uint32_t>(value - 1);
  return ReferenceStatus::Ok;
}

std::string cellReferenceText(std::uint32_t column, std::uint64_t row) {
  std::string letters;
  std::uint64_t n = static_cast<std::uint64_t>(column) + 1;
  while (n > 0) {
    // Subtracting 1 before dividing makes up for the missing zero digit. Column 27 gives n = 28:
    // 27 % 26 = 1 adds "B", then n = 1 puts "A" in front, giving "AB".
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    n = (n - 1) / 26;
  }
  return letters + std::to_string(row);
}

}  // namespace workbook::xlsx
