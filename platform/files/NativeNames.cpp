#include "platform/files/NativeNames.h"

#include "platform/text/TextCodec.h"

namespace sup::files {
namespace {

constexpr char16_t kKeptByteBase = 0xDC00;

bool isKeptByte(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at bytes[i] and its code point; 0 when none starts
// there (a stray byte, an overlong form, an encoded surrogate, a value past U+10FFFF).
int sequenceAt(const QByteArray& bytes, qsizetype i, char32_t& codePoint) {
  const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = at(i);
  int length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (i + length > bytes.size()) return 0;
  for (int k = 1; k < length; ++k) {
    if (!continuation(at(i + k))) return 0;
    value = (value << 6) | (at(i + k) & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  codePoint = value;
  return length;
}

}  // namespace

QString programName(const QByteArray& native) {
  QString text;
  text.reserve(native.size());
  for (qsizetype i = 0; i < native.size();) {
    const auto byte = static_cast<unsigned char>(native[i]);
    if (byte < 0x80) {
      text.append(QChar(byte));
      ++i;
      continue;
    }
    char32_t codePoint = 0;
    if (const int length = sequenceAt(native, i, codePoint)) {
      const char32_t one[] = {codePoint};
      text.append(QString::fromUcs4(one, 1));
      i += length;
    } else {
      text.append(QChar(static_cast<char16_t>(kKeptByteBase + byte)));
      ++i;
    }
  }
  return text;
}

QByteArray nativeName(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  qsizetype start = 0;  // the run of ordinary text not yet encoded
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (!isKeptByte(c)) continue;
    // A low surrogate that follows a high one is half of a character, not a kept byte.
    if (i > 0 && QChar::isHighSurrogate(text[i - 1].unicode())) continue;
    bytes.append(text.mid(start, i - start).toUtf8());
    bytes.append(static_cast<char>(c - kKeptByteBase));
    start = i + 1;
  }
  bytes.append(text.mid(start).toUtf8());
  return bytes;
}

QString readableName(const QString& text) {
  QString readable = text;
  for (qsizetype i = 0; i < readable.size(); ++i) {
    const char16_t c = readable[i].unicode();
    if (!isKeptByte(c) || (i > 0 && QChar::isHighSurrogate(readable[i - 1].unicode()))) continue;
    const char byte = static_cast<char>(c - kKeptByteBase);
    readable[i] = fromCp1252(QByteArray(&byte, 1)).at(0);
  }
  return readable;
}

}  // namespace sup::files
