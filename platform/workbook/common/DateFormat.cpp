/*
 * Tells whether a number format shows a date or time by scanning its code from left to right. The
 * scan skips literal and bracketed parts and stops at the first character that settles the answer,
 * or at the end of the first section. Built-in ids are consulted only when the workbook gives no
 * code.
 */
#include "platform/workbook/common/DateFormat.h"

#include <cstddef>

namespace workbook {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isDateLetter(char c) {
  c = lower(c);
  return c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 's';
}

// "[h]", "[hh]", "[mm]", "[SS]": one of h, m, s repeated, nothing else.
bool isElapsedTime(std::string_view inside) {
  if (inside.empty()) return false;
  const char first = lower(inside.front());
  if (first != 'h' && first != 'm' && first != 's') return false;
  for (char c : inside)
    if (lower(c) != first) return false;
  return true;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (lower(text[i]) != lower(word[i])) return false;
  return true;
}

}  // namespace

bool isBuiltInDateFormat(int id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

bool isDateFormatCode(std::string_view code) {
  std::size_t i = 0;
  while (i < code.size()) {
    const char c = code[i];
    switch (c) {
      case ';':
        return false;  // end of the first section
      case '"': {
        const std::size_t close = code.find('"', i + 1);
        if (close == std::string_view::npos) return false;
        i = close + 1;
        continue;
      }
      case '\\':
      case '_':
      case '*':
        // Skips the mark and the character it governs, so the d in "\d0" is not taken for a day. A
        // mark that ends the code moves i past the size, and the loop then stops.
        i += 2;
        continue;
      case '[': {
        const std::size_t close = code.find(']', i + 1);
        if (close == std::string_view::npos) return false;
        // "[h]:mm" is settled here, while "[Red]0" is skipped whole so that its d does not count.
        if (isElapsedTime(code.substr(i + 1, close - i - 1))) return true;
        i = close + 1;
        continue;
      }
      default:
        break;
    }
    if (startsWithIgnoringCase(code.substr(i), "general")) {
      i += 7;
      continue;
    }
    if (isDateLetter(c)) return true;
    ++i;
  }
  return false;
}

bool isDateFormat(int numFmtId, std::string_view formatCode) {
  // A code outranks the id: id 14 with the code "0.00" is not a date.
  if (!formatCode.empty()) return isDateFormatCode(formatCode);
  return isBuiltInDateFormat(numFmtId);
}

}  // namespace workbook
