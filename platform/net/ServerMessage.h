#pragma once
// The length of a server's message as it reaches the user: a message box, an error line, the
// journal. A hostile or broken server may send a message of hundreds of megabytes; the user
// gets its beginning and a "…", and no more than that is ever turned into text.

#include <QString>
#include <string_view>

namespace sup::net {

/// The most characters of a server's message that reach the user.
inline constexpr qsizetype kMaxServerMessageChars = 4000;

/// The message at most kMaxServerMessageChars long, ending in "…" when it was cut.
QString boundedMessage(const QString& message);

/// The same for a message in UTF-8, of which no more than the part kept is decoded.
QString boundedMessage(std::string_view utf8);

}  // namespace sup::net
