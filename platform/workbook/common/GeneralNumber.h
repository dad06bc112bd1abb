#pragma once
// A number as Excel shows it in the General format, with '.' as the decimal separator
// (the layer above puts the regional separator in its place).

#include <string>

namespace workbook {

/// The General text of a number, in at most 11 characters besides a minus sign:
/// - a magnitude from 1e-4 up to 1e11 (excluded) is written in fixed notation, rounded
///   to as many decimals as the 11 characters leave after the integer digits and the
///   point: 1001234 -> "1001234", 12.5 -> "12.5", 0.1+0.2 -> "0.3",
///   1/3 -> "0.333333333", 1234567.891234 -> "1234567.891";
/// - a magnitude below 1e-4 is written in fixed notation when 9 decimals show it to 15
///   significant digits (0.00005 -> "0.00005"), otherwise in scientific notation;
/// - a magnitude of 1e11 or more, or one that rounds up to it, is written in scientific
///   notation;
/// - scientific notation has 6 significant digits and a signed exponent of at least two
///   digits: 123456789012 -> "1.23457E+11", 0.0000123456789 -> "1.23457E-05";
/// - trailing zeros of the decimals and a trailing point are dropped; 0 and -0 are "0";
/// - NaN and infinities, which no cell holds, are "#NUM!".
std::string generalText(double value);

}  // namespace workbook
