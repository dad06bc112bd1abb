/*
 * Turns dates into text by a pattern and reads typed short dates back. Writing first splits the
 * pattern into tokens, then appends one piece of text per token. Reading uses no pattern: it
 * splits the text at the settings' date separator and picks the parts by the settings' date order.
 * The overloads without settings fetch the process-wide ones on each call.
 */
#include <array>
#include <stdexcept>

#include "platform/core/Exceptions.h"
#include "platform/text/DatePattern.h"
#include "platform/text/RegionalSettings.h"
#include "platform/text/UserTexts.h"

namespace sup {
namespace detail {

std::vector<DateToken> parseDatePattern(QStringView pattern) {
  std::vector<DateToken> tokens;
  qsizetype i = 0;
  while (i < pattern.size()) {
    const QChar c = pattern[i];
    const char16_t lower = c.toLower().unicode();
    if (lower == u'd' || lower == u'm' || lower == u'y') {
      // Letter case is ignored while the run is measured, so "Dd" is one two-digit day field.
      qsizetype run = 1;
      while (i + run < pattern.size() && pattern[i + run].toLower() == QChar(lower)) ++run;
      const bool fits = lower == u'y' ? (run == 2 || run == 4) : (run == 1 || run == 2);
      if (!fits) {
        throw std::invalid_argument("date pattern: unsupported field \"" +
                                    pattern.mid(i, run).toString().toStdString() + "\"");
      }
      const auto kind = lower == u'd'   ? DateToken::Kind::Day
                        : lower == u'm' ? DateToken::Kind::Month
                                        : DateToken::Kind::Year;
      tokens.push_back({kind, static_cast<int>(run), {}});
      i += run;
    } else {
      tokens.push_back({c == u'/' ? DateToken::Kind::Separator : DateToken::Kind::Literal, 0, c});
      ++i;
    }
  }
  return tokens;
}

}  // namespace detail

namespace {

// The width is a minimum: day 5 gives "5" at width 1 and "05" at width 2, while day 15 gives "15"
// at either.
QString digits(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QChar(u'0')); }

}  // namespace

QString FormatDate(QStringView pattern, QDate date, const FormatSettings& settings) {
  // Parsed before the date is checked, so an unsupported pattern throws std::invalid_argument even
  // when the date is invalid too.
  const auto tokens = detail::parseDatePattern(pattern);
  if (!date.isValid() || date.year() < 1 || date.year() > 9999) {
    throw EConvertError(sup::userText("texto.dataInvalida"));
  }
  QString out;
  for (const auto& t : tokens) {
    switch (t.kind) {
      case detail::DateToken::Kind::Day:
        out += digits(date.day(), t.width);
        break;
      case detail::DateToken::Kind::Month:
        out += digits(date.month(), t.width);
        break;
      case detail::DateToken::Kind::Year:
        out += t.width == 4 ? digits(date.year(), 4) : digits(date.year() % 100, 2);
        break;
      case detail::DateToken::Kind::Separator:
        out += settings.dateSeparator;
        break;
      case detail::DateToken::Kind::Literal:
        out += t.literal;
        break;
    }
  }
  return out;
}

QString FormatDate(QStringView pattern, QDate date) { return FormatDate(pattern, date, formatSettings()); }

QDate StrToDate(const QString& text, const FormatSettings& settings) {
  // The message quotes the text as it was typed, before trimming.
  const auto fail = [&text]() { return EConvertError(sup::userText("texto.naoDataValida").arg(text)); };
  const QString s = text.trimmed();
  // The parts are views into s, which must outlive them. Empty parts are kept, so "1//2024" still
  // yields three and is refused by the minimum length in number.
  const auto parts = QStringView(s).split(settings.dateSeparator);
  if (parts.size() != 3) throw fail();

  // Positions of day, month and year among the three parts.
  std::array<int, 3> at{};  // [day, month, year]
  switch (settings.shortDateOrder) {
    case DateOrder::DMY:
      at = {0, 1, 2};
      break;
    case DateOrder::MDY:
      at = {1, 0, 2};
      break;
    case DateOrder::YMD:
      at = {2, 1, 0};
      break;
  }
  const auto number = [&](QStringView part, int minDigits, int maxDigits) {
    if (part.size() < minDigits || part.size() > maxDigits) throw fail();
    int value = 0;
    for (QChar c : part) {
      // Only ASCII digits pass, which also refuses signs and inner blanks. At most four digits get
      // this far, so value cannot overflow.
      if (c < u'0' || c > u'9') throw fail();
      value = value * 10 + (c.unicode() - u'0');
    }
    return value;
  };
  const int day = number(parts[at[0]], 1, 2);
  const int month = number(parts[at[1]], 1, 2);
  const QStringView yearText = parts[at[2]];
  // Refuses three-digit years, which the 2 to 4 range passed to number would let through.
  if (yearText.size() != 2 && yearText.size() != 4) throw fail();
  int year = number(yearText, 2, 4);
  if (yearText.size() == 2) year += year < 50 ? 2000 : 1900;
  const QDate date(year, month, day);
  // QDate itself refuses days the month lacks, such as 31/04/2024 or 29/02/2023.
  if (!date.isValid() || year < 1) throw fail();
  return date;
}

QDate StrToDate(const QString& text) { return StrToDate(text, formatSettings()); }

}  // namespace sup
