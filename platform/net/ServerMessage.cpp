#include "platform/net/ServerMessage.h"

#include <algorithm>

namespace sup::net {
namespace {

// The first characters of a text that was longer, and "…" in place of the rest.
QString cut(const QString& text) {
  qsizetype keep = std::min(text.size(), kMaxServerMessageChars - 1);
  if (keep > 0 && text.at(keep - 1).isHighSurrogate()) --keep;  // never half a character
  return text.left(keep) + QStringLiteral("…");
}

}  // namespace

QString boundedMessage(const QString& message) {
  return message.size() <= kMaxServerMessageChars ? message : cut(message);
}

QString boundedMessage(std::string_view utf8) {
  // A character takes at most 4 bytes: more than this is never kept.
  constexpr std::size_t kMaxBytes = static_cast<std::size_t>(kMaxServerMessageChars) * 4;
  if (utf8.size() <= kMaxBytes) {
    return boundedMessage(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
  }
  std::size_t end = kMaxBytes;
  while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;  // at a character's start
  return cut(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(end)));
}

}  // namespace sup::net
