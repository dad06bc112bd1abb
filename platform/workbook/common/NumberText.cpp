#include "platform/workbook/common/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace workbook {
namespace {

constexpr int kSignificantDigits = 15;

// "1.5e+20" as a cell shows it: "1.5E+20"; "1e-05" stays with two exponent digits.
std::string withCellExponent(const std::string& text) {
  const std::size_t e = text.find('e');
  if (e == std::string::npos) return text;
  const int exponent = std::atoi(text.c_str() + e + 1);
  std::string out = text.substr(0, e);
  out += exponent < 0 ? "E-" : "E+";
  if (std::abs(exponent) < 10) out += '0';
  out += std::to_string(std::abs(exponent));
  return out;
}

}  // namespace

std::string numberText(double value) {
  if (!std::isfinite(value)) return "#NUM!";
  if (value == 0) return "0";
  std::array<char, 64> buffer{};
  const double magnitude = std::fabs(value);
  std::to_chars_result written{};
  if (magnitude < 1e15 && std::trunc(magnitude) == magnitude) {
    written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 0);
  } else {
    // The general form drops trailing zeros and goes scientific only below 1e-4 or at
    // 15 integer digits and more.
    written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general,
                            kSignificantDigits);
  }
  if (written.ec != std::errc{}) return "#NUM!";
  return withCellExponent(std::string(buffer.data(), written.ptr));
}

}  // namespace workbook
