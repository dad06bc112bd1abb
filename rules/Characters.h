#pragma once
// Character counts in file names and error texts. A character is one Unicode character, so
// a character outside the Basic Multilingual Plane (two UTF-16 units in a QString) counts once
// and is never cut in half.

#include <QString>
#include <QStringView>

namespace sup03300 {

/// The first n characters of text (the whole text when it is shorter).
QStringView firstChars(QStringView text, qsizetype n);
/// The text from character n + 1 on (empty when it is not longer than n characters).
QStringView afterChars(QStringView text, qsizetype n);
/// The last n characters of text (the whole text when it is shorter).
QStringView lastChars(QStringView text, qsizetype n);
/// The text without its last n characters (empty when it is not longer than n characters).
QStringView withoutLastChars(QStringView text, qsizetype n);
/// The number of characters of text.
qsizetype charCount(QStringView text);
/// The character at position (counted from 1) as a text; empty past the end.
QStringView charAt(QStringView text, qsizetype position);

}  // namespace sup03300
