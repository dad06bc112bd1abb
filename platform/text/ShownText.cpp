/*
 * Makes text harmless to show by replacing control and direction-setting characters with visible
 * escapes. isShownEscaped() judges one character; shownText() asks it about the text unit by unit
 * and rebuilds the string only from the first character that needs an escape.
 */
#include "platform/text/ShownText.h"

namespace sup {

bool isShownEscaped(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  switch (c) {
    case 0x061C:  // arabic letter mark
    case 0x200E:  // left-to-right mark
    case 0x200F:  // right-to-left mark
    case 0x2028:  // line separator
    case 0x2029:  // paragraph separator
      return true;
    default:
      return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);  // embeddings, overrides, isolates
  }
}

QString shownText(const QString& text, LineBreaks lineBreaks) {
  const bool keepBreaks = lineBreaks == LineBreaks::Kept;
  // Testing single UTF-16 units is enough, because the characters escaped all lie below U+10000;
  // the halves of a surrogate pair pass through unchanged and stay together.
  const auto escaped = [keepBreaks](char16_t c) { return isShownEscaped(c) && !(keepBreaks && c == u'\n'); };
  qsizetype i = 0;
  while (i < text.size() && !escaped(text[i].unicode())) ++i;
  if (i == text.size()) return text;

  QString shown = text.left(i);
  shown.reserve(text.size() + 8);
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (!escaped(c)) {
      shown.append(QChar(c));
    } else if (c == u'\n') {
      shown.append(QLatin1String("\\n"));
    } else if (c == u'\r') {
      shown.append(QLatin1String("\\r"));
    } else if (c == u'\t') {
      shown.append(QLatin1String("\\t"));
    } else if (c <= 0xFF) {
      shown.append(QStringLiteral("\\x%1").arg(static_cast<unsigned>(c), 2, 16, QLatin1Char('0')));
    } else {
      shown.append(QStringLiteral("\\u%1").arg(static_cast<unsigned>(c), 4, 16, QLatin1Char('0')));
    }
  }
  return shown;
}

}  // namespace sup
