/*
 * Rewrites a decimal text, with or without an exponent, as plain digits with a fixed number of
 * decimals, working on characters so that no binary rounding comes in.
 */
#include "server/DecimalText.h"

#include <algorithm>
#include <charconv>

namespace appserver {

std::string fixedDecimal(std::string_view text, int decimals) {
  const bool minus = !text.empty() && text.front() == '-';
  if (minus) text.remove_prefix(1);
  int exponent = 0;
  if (const size_t e = text.find_first_of("eE"); e != std::string_view::npos) {
    std::string_view power = text.substr(e + 1);
    if (!power.empty() && power.front() == '+') power.remove_prefix(1);
    std::from_chars(power.data(), power.data() + power.size(), exponent);
    text = text.substr(0, e);
  }
  std::string digits;
  int point = -1;  // digits before the decimal point
  for (char c : text) {
    if (c == '.')
      point = static_cast<int>(digits.size());
    else
      digits += c;
  }
  if (point < 0) point = static_cast<int>(digits.size());
  point += exponent;
  // Pads until one digit stands before the point: 2.5e-3 gives digits 25 and point -2, so three
  // zeros make 00025, read as 0.0025.
  if (point <= 0) {
    digits.insert(0, static_cast<size_t>(1 - point), '0');
    point = 1;
  }
  const size_t wanted = static_cast<size_t>(point + decimals);
  if (digits.size() < wanted) digits.append(wanted - digits.size(), '0');
  std::string integer = digits.substr(0, static_cast<size_t>(point));
  // Drops leading zeros but keeps the last digit, so 007 gives 7 and 000 gives 0.
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
  const std::string fraction = digits.substr(static_cast<size_t>(point), static_cast<size_t>(decimals));
  // Digits past `decimals` were cut, not rounded, so -0.004 with two decimals leaves only zeros
  // and loses its minus.
  const bool zero = (integer + fraction).find_first_not_of('0') == std::string::npos;
  return (minus && !zero ? "-" : "") + integer + (decimals ? "." + fraction : "");
}

}  // namespace appserver
