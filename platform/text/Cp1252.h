#pragma once
// Windows-1252, the single-byte code page of quotation files on disk, and UTF-8, the text
// of the program in memory. Qt-free, so that the application server links it too.
//
// The mapping keeps all 256 byte values: the five bytes that Windows-1252 leaves without a
// character (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same
// number (U+0081 ...) and come back as the same bytes. So encode(decode(b)) == b for every
// byte string b, which lets a quotation file travel as UTF-8 text and be restored exactly.

#include <optional>
#include <string>
#include <string_view>

namespace cp1252 {

/// The byte written for a character that Windows-1252 cannot hold, and for each
/// ill-formed UTF-8 sequence.
inline constexpr char kReplacement = '?';

/// The Unicode character of a byte (always in the Basic Multilingual Plane).
char32_t toUnicode(unsigned char byte) noexcept;

/// The byte of a Unicode character, or nothing when Windows-1252 cannot hold it.
std::optional<unsigned char> fromUnicode(char32_t codePoint) noexcept;

/// UTF-8 to Windows-1252: one byte per code point, kReplacement for a character the code
/// page cannot hold and for each maximal ill-formed subsequence (a stray continuation byte,
/// a truncated sequence, an overlong form, a surrogate or a value past U+10FFFF).
std::string encode(std::string_view utf8);

/// Windows-1252 to UTF-8; never fails.
std::string decode(std::string_view bytes);
/// The same, appended to `out` (a buffer used again costs no allocation).
void appendDecoded(std::string& out, std::string_view bytes);

}  // namespace cp1252
