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

/// The digits of |value| as the shortest decimal that reads back as the same double,
/// split at the decimal point: integer digits (no leading zeros, possibly empty) and
/// fraction digits.
void shortestDecimal(double value, std::string& integer, std::string& fraction) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  const auto e = text.find('e');
  std::string mantissa;
  mantissa.reserve(e);
  for (char c : text.substr(0, e)) {
    if (c != '.') mantissa.push_back(c);
  }
  int exponent = 0;
  const std::string_view exponentText = text.substr(e + 1);
  const char* exponentStart = exponentText.data() + (exponentText.front() == '+' ? 1 : 0);
  std::from_chars(exponentStart, exponentText.data() + exponentText.size(), exponent);
  const int pointAt = exponent + 1;  // digits of the mantissa before the decimal point
  const int length = static_cast<int>(mantissa.size());
  if (pointAt <= 0) {
    integer.clear();
    fraction = std::string(static_cast<std::size_t>(-pointAt), '0') + mantissa;
  } else if (pointAt >= length) {
    integer = mantissa + std::string(static_cast<std::size_t>(pointAt - length), '0');
    fraction.clear();
  } else {
    integer = mantissa.substr(0, static_cast<std::size_t>(pointAt));
    fraction = mantissa.substr(static_cast<std::size_t>(pointAt));
  }
  const auto firstNonZero = integer.find_first_not_of('0');
  integer.erase(0, firstNonZero == std::string::npos ? integer.size() : firstNonZero);
}

/// Rounds integer.fraction half away from zero to `decimals` digits after the point.
void roundHalfAway(std::string& integer, std::string& fraction, int decimals) {
  const auto keep = static_cast<std::size_t>(decimals);
  if (fraction.size() <= keep) {
    fraction.append(keep - fraction.size(), '0');
    return;
  }
  const bool up = fraction[keep] >= '5';
  fraction.resize(keep);
  if (!up) return;
  std::string all = integer + fraction;
  int i = static_cast<int>(all.size()) - 1;
  for (; i >= 0; --i) {
    if (all[static_cast<std::size_t>(i)] == '9') {
      all[static_cast<std::size_t>(i)] = '0';
    } else {
      ++all[static_cast<std::size_t>(i)];
      break;
    }
  }
  if (i < 0) all.insert(all.begin(), '1');
  integer = all.substr(0, all.size() - keep);
  fraction = all.substr(all.size() - keep);
}

}  // namespace

QString FormatFloat(QStringView pattern, double value, const FormatSettings& settings) {
  const NumberPattern p = parseNumberPattern(pattern);
  if (!std::isfinite(value)) throw EConvertError(sup::userText("texto.valorNumericoInvalido"));

  std::string integer, fraction;
  shortestDecimal(value, integer, fraction);
  roundHalfAway(integer, fraction, p.decimals);
  const auto firstNonZero = integer.find_first_not_of('0');
  integer.erase(0, firstNonZero == std::string::npos ? integer.size() : firstNonZero);
  const bool zero = integer.empty() && fraction.find_first_not_of('0') == std::string::npos;
  if (integer.size() < static_cast<std::size_t>(p.minIntegerDigits)) {
    integer.insert(0, static_cast<std::size_t>(p.minIntegerDigits) - integer.size(), '0');
  }

  // Written once into room made for it: a number is written for every cell of a large map.
  QString out;
  out.reserve(static_cast<qsizetype>(2 + integer.size() + integer.size() / 3 + fraction.size()));
  if (value < 0 && !zero) out += u'-';
  const bool group = p.grouped && !settings.thousandSeparator.isNull();
  for (std::size_t i = 0; i < integer.size(); ++i) {
    if (group && i > 0 && (integer.size() - i) % 3 == 0) out += settings.thousandSeparator;
    out += QChar(integer[i]);
  }
  if (p.decimals > 0) {
    out += settings.decimalSeparator;
    out += QString::fromLatin1(fraction.data(), static_cast<qsizetype>(fraction.size()));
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
  return parseNumberText(text, settings, {.exponent = true, .groupsNeedDecimals = false});
}

double StrToFloat(const QString& text) { return StrToFloat(text, formatSettings()); }

double StrToFloatStrict(const QString& text, const FormatSettings& settings) {
  return parseNumberText(text, settings, {.exponent = false, .groupsNeedDecimals = true});
}

double StrToFloatStrict(const QString& text) { return StrToFloatStrict(text, formatSettings()); }

}  // namespace sup
