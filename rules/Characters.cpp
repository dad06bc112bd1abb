/*
 * Cuts and counts text by whole characters: two helpers turn a number of characters into UTF-16
 * units, from the front or from the back, and the public functions cut the view by that many. The
 * results are views, so the text behind them must stay alive.
 */
#include "rules/Characters.h"

namespace sup03300 {
namespace {

// UTF-16 units that the first n characters take.
qsizetype unitsOfFirst(QStringView text, qsizetype n) {
  qsizetype units = 0;
  for (qsizetype chars = 0; chars < n && units < text.size(); ++chars) {
    // A surrogate without its partner counts as one character. For "a", a two-unit character and
    // "b", n = 2 gives 1 + 2 = 3 units.
    units += (text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate()) ? 2 : 1;
  }
  return units;
}

// UTF-16 units that the last n characters take.
qsizetype unitsOfLast(QStringView text, qsizetype n) {
  qsizetype units = 0;
  for (qsizetype chars = 0; chars < n && units < text.size(); ++chars) {
    const qsizetype last = text.size() - 1 - units;
    units += (text[last].isLowSurrogate() && last > 0 && text[last - 1].isHighSurrogate()) ? 2 : 1;
  }
  return units;
}

}  // namespace

QStringView firstChars(QStringView text, qsizetype n) { return text.first(unitsOfFirst(text, n)); }

QStringView afterChars(QStringView text, qsizetype n) { return text.sliced(unitsOfFirst(text, n)); }

QStringView lastChars(QStringView text, qsizetype n) { return text.last(unitsOfLast(text, n)); }

QStringView withoutLastChars(QStringView text, qsizetype n) { return text.chopped(unitsOfLast(text, n)); }

qsizetype charCount(QStringView text) {
  qsizetype count = 0;
  // A rest that is not empty takes at least one unit, so the loop ends.
  for (qsizetype units = 0; units < text.size(); ++count) units += unitsOfFirst(text.sliced(units), 1);
  return count;
}

QStringView charAt(QStringView text, qsizetype position) {
  if (position < 1) return {};
  return firstChars(afterChars(text, position - 1), 1);
}

}  // namespace sup03300
