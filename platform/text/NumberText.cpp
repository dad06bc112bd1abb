#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/core/Exceptions.h"
#include "platform/text/RegionalSettings.h"
#include "platform/text/UserTexts.h"

namespace sup {
namespace {

struct NumberPattern {
  int minIntegerDigits = 0;
  bool grouped = false;
  int decimals = 0;
};

// "#,##0.00" gives at least one integer digit, grouping and two decimals. Where the comma stands
// makes no difference. After the point only zeros are accepted, so "0.##" and a second point are
// refused.
NumberPattern parseNumberPattern(QStringView pattern) {
  NumberPattern p;
  const qsizetype point = pattern.indexOf(u'.');
  const QStringView integer = point < 0 ? pattern : pattern.left(point);
  const QStringView fraction = point < 0 ? QStringView() : pattern.mid(point + 1);
  const auto bad = [&pattern]() {
    return std::invalid_argument("number pattern not supported: \"" + pattern.toString().toStdString() + "\"");
  };
  for (QChar c : integer) {
    if (c == u'0') {
      ++p.minIntegerDigits;
    } else if (c == u',') {
      p.grouped = true;
    } else if (c != u'#') {
      throw bad();
    }
  }
  for (QChar c : fraction) {
    if (c != u'0') throw bad();
    ++p.decimals;
  }
  return p;
}

/// The digits of |value| as the shortest decimal that reads back as the same double, rounded
/// half away from zero at `decimals` digits after the point: `integerDigits` digits before the
/// point (no leading zeros, possibly none), then exactly `decimals` after it. Kept in one short
/// text (no allocation for the usual prices): a number is written for every cell of a large map.
struct RoundedDigits {
  std::string digits;
  std::size_t integerDigits = 0;
};

RoundedDigits roundedDecimal(double value, int decimals) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  const auto e = text.find('e');
  char mantissa[32];
  int length = 0;
  for (char c : text.substr(0, e)) {
    if (c != '.') mantissa[length++] = c;
  }
  int exponent = 0;
  const std::string_view exponentText = text.substr(e + 1);
  const char* exponentStart = exponentText.data() + (exponentText.front() == '+' ? 1 : 0);
  std::from_chars(exponentStart, exponentText.data() + exponentText.size(), exponent);
  const int pointAt = exponent + 1;  // digits of the mantissa before the decimal point
  // The digit at a place counted from the mantissa's first: zeros outside it.
  const auto digitAt = [&](int place) { return place >= 0 && place < length ? mantissa[place] : '0'; };
  RoundedDigits rounded;
  const int integerDigits = std::max(pointAt, 0);
  rounded.digits.resize(static_cast<std::size_t>(integerDigits + decimals));
  for (int i = 0; i < integerDigits + decimals; ++i)
    rounded.digits[static_cast<std::size_t>(i)] = digitAt(i + (pointAt > 0 ? 0 : pointAt));
  rounded.integerDigits = static_cast<std::size_t>(integerDigits);
  if (digitAt(pointAt + decimals) >= '5') {
    int i = integerDigits + decimals - 1;
    for (; i >= 0; --i) {
      char& digit = rounded.digits[static_cast<std::size_t>(i)];
      if (digit != '9') {
        ++digit;
        break;
      }
      digit = '0';
    }
    if (i < 0) {
      rounded.digits.insert(rounded.digits.begin(), '1');
      ++rounded.integerDigits;
    }
  }
  const auto firstNonZero = rounded.digits.find_first_not_of('0');
  const std::size_t leadingZeros = std::min(firstNonZero, rounded.integerDigits);
  rounded.digits.erase(0, leadingZeros);
  rounded.integerDigits -= leadingZeros;
  return rounded;
}

}  // namespace

QString FormatFloat(QStringView pattern, double value, const FormatSettings& settings) {
  const NumberPattern p = parseNumberPattern(pattern);
  if (!std::isfinite(value)) throw EConvertError(sup::userText("texto.valorNumericoInvalido"));

  RoundedDigits rounded = roundedDecimal(value, p.decimals);
  const bool zero = rounded.digits.find_first_not_of('0') == std::string::npos;
  if (rounded.integerDigits < static_cast<std::size_t>(p.minIntegerDigits)) {
    const std::size_t padding = static_cast<std::size_t>(p.minIntegerDigits) - rounded.integerDigits;
    rounded.digits.insert(0, padding, '0');
    rounded.integerDigits += padding;
  }
  const std::string_view integer(rounded.digits.data(), rounded.integerDigits);
  const std::string_view fraction = std::string_view(rounded.digits).substr(rounded.integerDigits);

  // Written once into room made for it.
  const bool negative = value < 0 && !zero;
  const bool group = p.grouped && !settings.thousandSeparator.isNull() && !integer.empty();
  const qsizetype separators = group ? static_cast<qsizetype>((integer.size() - 1) / 3) : 0;
  QString out(qsizetype(negative) + static_cast<qsizetype>(integer.size()) + separators +
                  (p.decimals > 0 ? 1 + static_cast<qsizetype>(fraction.size()) : 0),
              Qt::Uninitialized);
  QChar* at = out.data();
  if (negative) *at++ = u'-';
  for (std::size_t i = 0; i < integer.size(); ++i) {
    if (group && i > 0 && (integer.size() - i) % 3 == 0) *at++ = settings.thousandSeparator;
    *at++ = QChar(integer[i]);
  }
  if (p.decimals > 0) {
    *at++ = settings.decimalSeparator;
    for (char c : fraction) *at++ = QChar(c);
  }
  return out;
}

QString FormatFloat(QStringView pattern, double value) { return FormatFloat(pattern, value, formatSettings()); }

namespace {

// What a number typed as text may hold beyond a sign, digits and the decimal separator.
struct NumberTextRules {
  bool exponent;            // "1e3", "2,5E-2"
  bool groupsNeedDecimals;  // "1.234" refused, "1.234,56" read: a lone group is ambiguous
};

double parseNumberText(const QString& text, const FormatSettings& settings, NumberTextRules rules) {
  const auto fail = [&text]() { return EConvertError(sup::userText("texto.naoNumeroValido").arg(text)); };
  const QString s = text.trimmed();  // QChar::isSpace: blanks, tabs and the no-break space
  const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };

  std::string ascii;  // the number rewritten for std::from_chars
  qsizetype i = 0;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
    if (s[i] == u'-') ascii.push_back('-');
    ++i;
  }

  // Integer digits, optionally grouped: a first group of one to three digits, then groups
  // of exactly three, each after one thousands separator.
  int digitsSeen = 0;
  int groupLength = 0;
  bool grouped = false;
  while (i < s.size()) {
    const QChar c = s[i];
    if (isDigit(c)) {
      ascii.push_back(static_cast<char>(c.unicode()));
      ++groupLength;
      ++digitsSeen;
    } else if (!settings.thousandSeparator.isNull() && c == settings.thousandSeparator) {
      if (groupLength == 0 || (grouped ? groupLength != 3 : groupLength > 3)) throw fail();
      grouped = true;
      groupLength = 0;
    } else {
      break;
    }
    ++i;
  }
  const bool decimals = i < s.size() && s[i] == settings.decimalSeparator;
  if (grouped && (groupLength != 3 || (rules.groupsNeedDecimals && !decimals))) throw fail();
  if (decimals) {
    ascii.push_back('.');
    ++i;
    while (i < s.size() && isDigit(s[i])) {
      ascii.push_back(static_cast<char>(s[i].unicode()));
      ++digitsSeen;
      ++i;
    }
  }
  if (digitsSeen == 0) throw fail();

  if (rules.exponent && i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    ascii.push_back('e');
    ++i;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
      ascii.push_back(static_cast<char>(s[i].unicode()));
      ++i;
    }
    int exponentDigits = 0;
    while (i < s.size() && isDigit(s[i])) {
      ascii.push_back(static_cast<char>(s[i].unicode()));
      ++exponentDigits;
      ++i;
    }
    if (exponentDigits == 0) throw fail();
  }
  if (i != s.size()) throw fail();

  double value = 0;
  const auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (r.ec != std::errc() || r.ptr != ascii.data() + ascii.size() || !std::isfinite(value)) throw fail();
  return value;
}

}  // namespace

double StrToFloat(const QString& text, const FormatSettings& settings) {
  // With the point as thousands separator, "1.234" is read as 1234 here, while StrToFloatStrict
  // refuses it.
  return parseNumberText(text, settings, {.exponent = true, .groupsNeedDecimals = false});
}

double StrToFloat(const QString& text) { return StrToFloat(text, formatSettings()); }

double StrToFloatStrict(const QString& text, const FormatSettings& settings) {
  return parseNumberText(text, settings, {.exponent = false, .groupsNeedDecimals = true});
}

double StrToFloatStrict(const QString& text) { return StrToFloatStrict(text, formatSettings()); }

}  // namespace sup
