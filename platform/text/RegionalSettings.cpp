/*
 * Builds the number and date settings from fixed defaults, a locale or a map of overrides, and
 * holds the one value current for the process. Each builder fills a fresh FormatSettings and
 * returns it by value. A date order and its pattern are set together, so shortDateOrder agrees
 * with the field order in shortDateFormat. The current value is created from the workstation's
 * settings on first request unless one was set before, and a mutex guards both access paths.
 */
#include "platform/text/RegionalSettings.h"

#include <mutex>
#include <optional>
#include <stdexcept>

#include "platform/core/Exceptions.h"
#include "platform/text/DatePattern.h"
#include "platform/text/UserTexts.h"

namespace sup {
namespace {

using detail::DateToken;

/// The order in which day, month and year first appear in a date pattern, if all three do.
std::optional<DateOrder> orderOf(const std::vector<DateToken>& tokens) {
  // Collects one letter per field at its first appearance: "dd/mm/yyyy" gives "DMY". A pattern
  // without a year gives "DM", matches no order and returns nullopt, as does an order such as
  // "YDM".
  QString letters;
  for (const auto& t : tokens) {
    const QChar letter = t.kind == DateToken::Kind::Day     ? u'D'
                         : t.kind == DateToken::Kind::Month ? u'M'
                         : t.kind == DateToken::Kind::Year  ? u'Y'
                                                            : QChar();
    if (!letter.isNull() && !letters.contains(letter)) letters += letter;
  }
  if (letters == u"DMY") return DateOrder::DMY;
  if (letters == u"MDY") return DateOrder::MDY;
  if (letters == u"YMD") return DateOrder::YMD;
  return std::nullopt;
}

/// A short date pattern in the given order, keeping the field widths of an earlier one.
QString shortDatePattern(DateOrder order, int dayWidth, int monthWidth, int yearWidth) {
  const QString d(dayWidth, u'd'), m(monthWidth, u'm'), y(yearWidth, u'y');
  switch (order) {
    case DateOrder::DMY:
      return d + u'/' + m + u'/' + y;
    case DateOrder::MDY:
      return m + u'/' + d + u'/' + y;
    case DateOrder::YMD:
      return y + u'/' + m + u'/' + d;
  }
  return {};
}

// The width of the first field of that kind, or the fallback when the pattern has none.
int widthOf(const std::vector<DateToken>& tokens, DateToken::Kind kind, int fallback) {
  for (const auto& t : tokens) {
    if (t.kind == kind) return t.width;
  }
  return fallback;
}

EConvertError badSetting(const QString& key, const QString& value) {
  return EConvertError(sup::userText("texto.configuracaoRegionalInvalida").arg(key, value));
}

/// A separator: one character, never a digit; a number separator is never a sign either.
QChar separator(const QString& key, const QString& value, bool inNumbers) {
  // The size counts UTF-16 units, so a character that needs a surrogate pair is refused as well.
  if (value.size() != 1 || value[0].isDigit()) throw badSetting(key, value);
  // These characters have a meaning of their own in typed numbers. With "e" as the decimal
  // separator, "1e3" would be read as 1.3.
  if (inNumbers && (value[0] == u'-' || value[0] == u'+' || value[0] == u'e' || value[0] == u'E')) {
    throw badSetting(key, value);
  }
  return value[0];
}

// Guards current, which stays empty until the first read or set.
std::mutex currentMutex;
std::optional<FormatSettings> current;

}  // namespace

FormatSettings FormatSettings::ptBR() { return FormatSettings{}; }

FormatSettings FormatSettings::enUS() {
  FormatSettings s;
  s.decimalSeparator = u'.';
  s.thousandSeparator = u',';
  s.dateSeparator = u'/';
  s.shortDateOrder = DateOrder::MDY;
  s.shortDateFormat = QStringLiteral("m/d/yyyy");
  return s;
}

FormatSettings FormatSettings::fromLocale(const QLocale& locale) {
  FormatSettings s;
  const QString decimal = locale.decimalPoint();
  const QString group = locale.groupSeparator();
  s.decimalSeparator = decimal.isEmpty() ? QChar(u'.') : decimal[0];
  // A grouping mark equal to the decimal one is dropped, since the number parser could not tell
  // them apart. The null QChar turns grouping off.
  s.thousandSeparator = group.isEmpty() || group[0] == s.decimalSeparator ? QChar() : group[0];

  // Qt's pattern ("dd/MM/yyyy", "M/d/yy", "y-MM-dd") uses the same letters for the parts;
  // its first punctuation mark is the separator.
  const QString qtPattern = locale.dateFormat(QLocale::ShortFormat);
  s.dateSeparator = u'/';
  for (QChar c : qtPattern) {
    // Apostrophes are skipped because they delimit quoted text in Qt patterns and are not
    // separators. With no punctuation at all, the slash set above stays.
    if (!c.isLetter() && !c.isSpace() && c != u'\'') {
      s.dateSeparator = c;
      break;
    }
  }
  int dayWidth = 2, monthWidth = 2;
  std::optional<DateOrder> order;
  {
    // Measure runs of d and M directly: Qt allows widths our notation lacks (MMM, y).
    QString letters;
    for (qsizetype i = 0; i < qtPattern.size();) {
      const QChar c = qtPattern[i];
      qsizetype run = 1;
      while (i + run < qtPattern.size() && qtPattern[i + run] == c) ++run;
      // Longer runs of d are weekday names in Qt's notation, so "ddd" must not be taken for the
      // day of the month.
      if (c == u'd' && run <= 2 && !letters.contains(u'D')) {
        dayWidth = static_cast<int>(run);
        letters += u'D';
      } else if (c == u'M' && !letters.contains(u'M')) {
        // Month names (MMM, MMMM) become a two-digit month, because the notation here has only
        // numeric months.
        monthWidth = run == 1 ? 1 : 2;
        letters += u'M';
      } else if (c == u'y' && !letters.contains(u'Y')) {
        // Only the position of the year counts; its width is fixed at four when the pattern is
        // built.
        letters += u'Y';
      }
      i += run;
    }
    if (letters == u"DMY") order = DateOrder::DMY;
    if (letters == u"MDY") order = DateOrder::MDY;
    if (letters == u"YMD") order = DateOrder::YMD;
  }
  // An order outside the three known ones, or a pattern lacking a field, falls back to day, month,
  // year.
  s.shortDateOrder = order.value_or(DateOrder::DMY);
  s.shortDateFormat = shortDatePattern(s.shortDateOrder, dayWidth, monthWidth, 4);
  return s;
}

FormatSettings FormatSettings::overridden(const QMap<QString, QString>& overrides) const {
  FormatSettings s = *this;
  // Order and pattern are only collected in the loop and applied after it, because each must be
  // checked against the other whichever key comes first.
  std::optional<DateOrder> order;
  std::optional<QString> pattern;
  for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) {
    const QString& key = it.key();
    const QString& value = it.value();
    // Checked before the empty-value test, so an unknown key throws even when its value is empty.
    if (key != u"decimal" && key != u"thousands" && key != u"dateSeparator" && key != u"dateOrder" &&
        key != u"shortDateFormat") {
      throw EConvertError(sup::userText("texto.configuracaoRegionalDesconhecida").arg(key));
    }
    if (value.isEmpty()) continue;
    if (key == u"decimal") {
      s.decimalSeparator = separator(key, value, true);
    } else if (key == u"thousands") {
      s.thousandSeparator = separator(key, value, true);
    } else if (key == u"dateSeparator") {
      s.dateSeparator = separator(key, value, false);
    } else if (key == u"dateOrder") {
      const QString upper = value.toUpper();
      if (upper == u"DMY")
        order = DateOrder::DMY;
      else if (upper == u"MDY")
        order = DateOrder::MDY;
      else if (upper == u"YMD")
        order = DateOrder::YMD;
      else
        throw badSetting(key, value);
    } else {
      pattern = value;
    }
  }
  // Compared only after all overrides are in. Swapping the Brazilian separators passes through a
  // state where both are "."; a check inside the loop would refuse that valid pair.
  if (s.decimalSeparator == s.thousandSeparator) {
    throw EConvertError(sup::userText("texto.configuracaoRegionalInvalidaSeparador"));
  }

  if (pattern) {
    std::vector<DateToken> tokens;
    try {
      tokens = detail::parseDatePattern(*pattern);
    } catch (const std::invalid_argument&) {
      // Turns the pattern parser's exception into the EConvertError that callers of this method
      // are promised.
      throw badSetting(QStringLiteral("shortDateFormat"), *pattern);
    }
    const auto patternOrder = orderOf(tokens);
    // The pattern must hold day, month and year in a known order, and an explicit order must agree
    // with it: "YMD" together with "dd/mm/yyyy" is refused.
    if (!patternOrder || (order && *order != *patternOrder))
      throw badSetting(QStringLiteral("shortDateFormat"), *pattern);
    s.shortDateFormat = *pattern;
    s.shortDateOrder = *patternOrder;
  } else if (order && *order != s.shortDateOrder) {
    // Rebuilds the format from its field widths: "m/d/yyyy" changed to DMY becomes "d/m/yyyy".
    // Literal characters of the old format are lost, so an unchanged order skips this step.
    const auto tokens = detail::parseDatePattern(s.shortDateFormat);
    s.shortDateFormat =
        shortDatePattern(*order, widthOf(tokens, DateToken::Kind::Day, 2), widthOf(tokens, DateToken::Kind::Month, 2),
                         widthOf(tokens, DateToken::Kind::Year, 4));
    s.shortDateOrder = *order;
  }
  return s;
}

FormatSettings FormatSettings::workstation() {
  // Of the locale's values only the decimal and thousands separators survive; the three date
  // fields are overwritten below.
  FormatSettings s = fromLocale(QLocale::system());
  const FormatSettings dates = ptBR();
  s.dateSeparator = dates.dateSeparator;
  s.shortDateOrder = dates.shortDateOrder;
  s.shortDateFormat = dates.shortDateFormat;
  return s;
}

FormatSettings formatSettings() {
  // The lock is held while the workstation's settings are built, so simultaneous first callers
  // build them once. The mutex is not recursive: nothing called from workstation() may call
  // formatSettings().
  std::lock_guard lock(currentMutex);
  if (!current) current = FormatSettings::workstation();
  return *current;
}

void setFormatSettings(const FormatSettings& settings) {
  std::lock_guard lock(currentMutex);
  // Takes effect for later calls of formatSettings(); copies already handed out keep their old
  // values.
  current = settings;
}

}  // namespace sup
