#pragma once
// A number cell taken as text, with '.' as the decimal separator (the layer above puts
// the regional separator in its place).

#include <string>

namespace workbook {

/// The number's own digits, never the 11 characters of Excel's General display, so that
/// a product code or a registration number typed as a number keeps every digit:
/// - an integer of up to 15 digits is written whole: 7891234567890 -> "7891234567890";
/// - any other number has up to 15 significant digits, trailing zeros dropped:
///   0.1 -> "0.1", 1/3 -> "0.333333333333333", 0.1+0.2 -> "0.3";
/// - scientific notation only where 15 significant digits need it (a magnitude of 1e15 or
///   more, or below 1e-4), with a signed exponent of at least two digits:
///   1e20 -> "1E+20", 0.0000123 -> "1.23E-05";
/// - 0 and -0 are "0"; NaN and infinities, which no cell holds, are "#NUM!".
std::string numberText(double value);

}  // namespace workbook
