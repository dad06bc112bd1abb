#include "platform/helpers/StringList.h"

#include "platform/core/Exceptions.h"

#include <QFile>

namespace sup {
namespace {

// Windows-1252 bytes 0x80..0x9F; the five bytes that the code page leaves undefined map to
// the control characters of the same value, so that every byte survives a round trip.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeWindows1252(const QByteArray& bytes) {
  QString out(bytes.size(), Qt::Uninitialized);
  QChar* dst = out.data();
  for (const char raw : bytes) {
    const auto b = static_cast<unsigned char>(raw);
    *dst++ = QChar(b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char16_t{b});
  }
  return out;
}

}  // namespace

void TStringList::LoadFromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw EInOutError(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, file.errorString()));
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    throw EInOutError(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, file.errorString()));
  }
  SetText(decodeWindows1252(bytes));
}

void TStringList::SetText(const QString& text) {
  lines_.clear();
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines_.append(text.mid(start, i - start));
    if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) lines_.append(text.mid(start));
}

QString TStringList::Text() const {
  QString out;
  qsizetype size = 0;
  for (const QString& line : lines_) size += line.size() + 2;
  out.reserve(size);
  for (const QString& line : lines_) {
    out += line;
    out += QLatin1String("\r\n");
  }
  return out;
}

}  // namespace sup
