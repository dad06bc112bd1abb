#include "platform/text/TextCodec.h"

#include "platform/text/Cp1252.h"

namespace sup {

namespace {

// Combining marks (U+0300 on) are the first characters that composition can change;
// text below them, nearly all text here, is already composed.
bool mayDecompose(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() >= 0x300) return true;
  }
  return false;
}

}  // namespace

QByteArray toCp1252(const QString& input) {
  // A letter followed by a combining accent (as some systems write "I" + U+0301) is
  // composed first, so that it keeps its Windows-1252 form.
  const QString text = mayDecompose(input) ? input.normalized(QString::NormalizationForm_C) : input;
  QByteArray out;
  out.reserve(text.size());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c.isSurrogate()) {
      // A pair stands for a character beyond U+FFFF, which the code page never holds.
      if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) ++i;
      out.append(cp1252::kReplacement);
      continue;
    }
    const auto byte = cp1252::fromUnicode(c.unicode());
    out.append(byte ? static_cast<char>(*byte) : cp1252::kReplacement);
  }
  return out;
}

QString fromCp1252(QByteArrayView bytes) {
  QString out(bytes.size(), Qt::Uninitialized);
  QChar* dst = out.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    dst[i] = QChar(static_cast<char16_t>(cp1252::toUnicode(static_cast<unsigned char>(bytes[i]))));
  }
  return out;
}

}  // namespace sup
