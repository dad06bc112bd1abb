/*
 * Writes a number in the manner of the General format, aiming at 11 characters without the sign.
 * The sign, zero and non-finite values are settled first, then the magnitude is written in fixed
 * notation if it fits and in scientific notation otherwise. Both forms drop trailing zeros after
 * the point.
 */
#include "platform/workbook/common/GeneralNumber.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace workbook {
namespace {

constexpr int kWidth = 11;

std::string fixed(double magnitude, int decimals) {
  std::array<char, 64> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                       std::chars_format::fixed, decimals);
  std::string text(buffer.data(), ec == std::errc{} ? end : buffer.data());
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

std::string scientific(double magnitude) {
  std::array<char, 64> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                       std::chars_format::scientific, 5);
  const std::string text(buffer.data(), ec == std::errc{} ? end : buffer.data());
  const std::size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  while (mantissa.back() == '0') mantissa.pop_back();
  if (mantissa.back() == '.') mantissa.pop_back();
  const int exponent = std::atoi(text.c_str() + e + 1);
  std::string out = mantissa;
  out += exponent < 0 ? "E-" : "E+";
  // The exponent has at least two digits, as in "1E+11" or "5E-07".
  if (std::abs(exponent) < 10) out += '0';
  out += std::to_string(std::abs(exponent));
  return out;
}

// Digits before the point of a magnitude of at least 1e-4 (1 for a magnitude below 1).
int integerDigits(double magnitude) {
  if (magnitude < 1) return 1;
  return static_cast<int>(std::floor(std::log10(magnitude))) + 1;
}

std::string generalMagnitude(double magnitude) {
  if (magnitude >= 1e11) return scientific(magnitude);
  if (magnitude < 1e-4) {
    // Shown in fixed notation only when nothing of it is lost there.
    const std::string shown = fixed(magnitude, kWidth - 2);
    // 0.00005 survives nine decimals and stays "0.00005", while 0.0000123456 would be cut to
    // "0.000012346" and becomes "1.23456E-05".
    if (shown != "0" && std::abs(std::strtod(shown.c_str(), nullptr) - magnitude) <= magnitude * 1e-15)
      return shown;
    return scientific(magnitude);
  }
  int digits = integerDigits(magnitude);
  // The point takes one place of the width: 1234.567891234 has four integer digits, which leaves
  // six decimals and gives "1234.567891".
  std::string text = fixed(magnitude, digits >= kWidth ? 0 : kWidth - digits - 1);
  // Rounding may carry into one more integer digit (9.9999999999 -> "10.000000000").
  if (text.size() > static_cast<std::size_t>(kWidth)) {
    ++digits;
    // 99999999999.7 is below the first limit but rounds to twelve digits, so it is written as
    // "1E+11".
    if (digits > kWidth) return scientific(magnitude);
    text = fixed(magnitude, digits >= kWidth ? 0 : kWidth - digits - 1);
  }
  const std::size_t point = text.find('.');
  if ((point == std::string::npos ? text.size() : point) > static_cast<std::size_t>(kWidth))
    return scientific(magnitude);
  return text;
}

}  // namespace

std::string generalText(double value) {
  if (!std::isfinite(value)) return "#NUM!";
  // Without this, zero would come out as "0E+00". Negative zero also ends here and gets no sign.
  if (value == 0) return "0";
  std::string text = value < 0 ? "-" : "";
  text += generalMagnitude(std::fabs(value));
  return text;
}

}  // namespace workbook
