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

// Text of Latin-1 letters outside 0x80-0x9F (Portuguese is, nearly always) has the same bytes
// in Windows-1252 and needs no composing: each byte is the character's code.
bool sameInLatin1(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u > 0xFF || (u >= 0x80 && u < 0xA0)) return false;
  }
  return true;
}

template <typename Bytes>
Bytes encoded(const QString& input) {
  Bytes out;
  if (sameInLatin1(input)) {
    out.resize(input.size());
    char* dst = out.data();
    for (const QChar c : input) *dst++ = static_cast<char>(c.unicode());
    return out;
  }
  // A letter followed by a combining accent (as some systems write "I" + U+0301) is
  // composed first, so that it keeps its Windows-1252 form.
  const QString text = mayDecompose(input) ? input.normalized(QString::NormalizationForm_C) : input;
  out.reserve(static_cast<std::size_t>(text.size()));
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c.isSurrogate()) {
      // A pair stands for a character beyond U+FFFF, which the code page never holds.
      if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) ++i;
      out.push_back(cp1252::kReplacement);
      continue;
    }
    const auto byte = cp1252::fromUnicode(c.unicode());
    out.push_back(byte ? static_cast<char>(*byte) : cp1252::kReplacement);
  }
  return out;
}

}  // namespace

QByteArray toCp1252(const QString& input) { return encoded<QByteArray>(input); }

std::string toCp1252String(const QString& input) { return encoded<std::string>(input); }

QString fromCp1252(QByteArrayView bytes) {
  QString out(bytes.size(), Qt::Uninitialized);
  QChar* dst = out.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    dst[i] = QChar(static_cast<char16_t>(cp1252::toUnicode(static_cast<unsigned char>(bytes[i]))));
  }
  return out;
}

}  // namespace sup
