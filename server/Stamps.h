#pragma once
// What the services stamp on what they store: the SHA-256 of a text, and the time now.

#include <string>
#include <string_view>

namespace appserver {

/// The SHA-256 of `bytes`, 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

/// The time now, UTC, as yyyy-mm-ddThh:mm:ssZ.
std::string nowUtc();

}  // namespace appserver
