#pragma once
// Whether a cell's number format shows its number as a date or a time.

#include <string_view>

namespace workbook {

/// True when a number format shows a date, a time or an elapsed time.
///
/// When the workbook defines a format code for the id (formatCode not empty), the code
/// decides: only its first section counts (the one for positive numbers); quoted text,
/// backslash escapes, the character after "_" (padding) and "*" (fill), and bracketed
/// parts such as colours ("[Red]", "[Color10]"), conditions ("[>100]") and locale
/// prefixes ("[$-409]", "[$R$-416]") are skipped; the elapsed-time brackets "[h]", "[m]",
/// "[s]" (any count of the letter, any case) are a time; any other letter d, m, y, h or s
/// (any case) is a date or time; "General" is not.
///
/// Without a code the built-in ids decide: 14 to 22 and 45 to 47 (dates, times and
/// elapsed times of every locale), and the ids that Excel reserves for East-Asian
/// locales' dates and times, 27 to 36 and 50 to 58. Thai ids (59 to 81) are not taken:
/// half of them are plain numbers, and a Thai date written by Excel carries its code.
bool isDateFormat(int numFmtId, std::string_view formatCode);

/// The built-in half of isDateFormat: true for the date and time ids listed there.
bool isBuiltInDateFormat(int numFmtId);

/// The format-code half of isDateFormat.
bool isDateFormatCode(std::string_view formatCode);

}  // namespace workbook
