#include "platform/text/Cp1252.h"

#include <array>
#include <cstdint>

namespace cp1252 {
namespace {

// Bytes 0x80-0x9F; the rest of the code page equals Latin-1. The five bytes without a
// character of their own map to the C1 control of the same number.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {  // every character of the code page lies below U+10000
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The number of bytes below 0x80 at the start of `text`.
std::size_t asciiRun(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

}  // namespace

char32_t toUnicode(unsigned char byte) noexcept {
  if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
  return byte;
}

std::optional<unsigned char> fromUnicode(char32_t cp) noexcept {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  for (unsigned i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == cp) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

std::string encode(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      const std::size_t run = asciiRun(utf8.substr(i));  // the same bytes in both
      out.append(utf8.data() + i, run);
      i += run;
      continue;
    }
    // Continuation bytes needed, the lead's payload, and the allowed range of the first
    // continuation byte (narrowed where it rules out overlong forms, surrogates and
    // values past U+10FFFF).
    int need = 0;
    char32_t cp = 0;
    unsigned lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 2;
      cp = lead & 0x0F;
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 3;
      cp = lead & 0x07;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool wellFormed = true;
    for (int k = 0; k < need; ++k, ++j) {
      if (j >= n) {
        wellFormed = false;
        break;
      }
      const auto b = static_cast<unsigned char>(utf8[j]);
      if (b < lo || b > hi) {
        wellFormed = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
      lo = 0x80;
      hi = 0xBF;
    }
    if (!wellFormed) {
      // One replacement for the ill-formed part; the byte that broke it starts afresh.
      out.push_back(kReplacement);
      i = j;
      continue;
    }
    const auto byte = fromUnicode(cp);
    out.push_back(byte ? static_cast<char>(*byte) : kReplacement);
    i = j;
  }
  return out;
}

std::string decode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  appendDecoded(out, bytes);
  return out;
}

void appendDecoded(std::string& out, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t run = asciiRun(bytes.substr(i));
    out.append(bytes.data() + i, run);
    i += run;
    if (i < bytes.size()) appendUtf8(out, toUnicode(static_cast<unsigned char>(bytes[i++])));
  }
}

}  // namespace cp1252
