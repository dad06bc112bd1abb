/*
 * Tests and reshapes short texts on copies, leaving the caller's string as it was.
 */
#include "platform/helpers/TextHelpers.h"

#include <algorithm>

namespace sup {

bool EmptyString(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

QString Ajusta(const QString& text, int width) {
  const QString code = text.trimmed();
  const bool digitsOnly =
      !code.isEmpty() && std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
  // An empty code is not digitsOnly, so a blank entry stays empty instead of turning into "000"
  // for width 3.
  if (!digitsOnly || code.size() >= width) return code;
  return QString(width - code.size(), u'0') + code;
}

QString UpperAscii(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
  }
  return out;
}

}  // namespace sup
