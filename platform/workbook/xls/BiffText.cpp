/*
 * Turns the text of workbook records into UTF-8. ByteCursor walks one record body and, when it
 * holds a record stream, pulls in the CONTINUE bodies behind it as reading reaches them.
 * readUnicodeString uses it to decode a BIFF8 string, whose characters may change between one and
 * two bytes wide at a record border. BIFF5 bytes go through CodePage instead, which converts with
 * iconv or, when it has no converter, with the Windows-1252 table here. Text is appended to the
 * caller's string, after what that already holds.
 */
#include "platform/workbook/xls/BiffText.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/workbook/xls/BiffRecordTypes.h"
#include "platform/workbook/xls/XlsMessages.h"

namespace workbook::xls {

namespace {

// The first byte carries the top bits and each later one six more: 0x20AC takes the third branch
// and gives E2, 82, AC. Surrogates are not checked for here, so the caller must have paired or
// replaced them.
void appendCodePoint(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18);
    out += char(0x80 | (c >> 12 & 0x3F));
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

constexpr std::uint32_t kReplacement = 0xFFFD;

/// UTF-16 code units to UTF-8; a surrogate pair may arrive split over two segments.
class Utf16ToUtf8 {
 public:
  explicit Utf16ToUtf8(std::string& out) : out_(out) {}
  ~Utf16ToUtf8() { finish(); }
  Utf16ToUtf8(const Utf16ToUtf8&) = delete;
  Utf16ToUtf8& operator=(const Utf16ToUtf8&) = delete;

  // p holds n little-endian units, so 2 * n bytes must be readable. high_ carries a high surrogate
  // still waiting for its low half from one call to the next.
  void units(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      if (high_ == 0 && p[2 * i + 1] == 0 && p[2 * i] < 0x80) {
        // A run of ASCII characters, appended at once.
        std::size_t run = i + 1;
        // On a little-endian machine one mask tests four units. A block that fails it is left to
        // the unit-wise loop below, which finds where the run ends. The bound run + 4 <= n keeps
        // the 8-byte copy inside the input.
        if constexpr (std::endian::native == std::endian::little) {
          for (std::uint64_t four = 0; run + 4 <= n; run += 4) {  // four units at a time
            std::memcpy(&four, p + 2 * run, 8);
            if ((four & 0xFF80FF80FF80FF80ULL) != 0) break;  // a high byte, or a low one from 0x80
          }
        }
        while (run < n && p[2 * run + 1] == 0 && p[2 * run] < 0x80) ++run;
        const std::size_t at = out_.size();
        out_.resize(at + (run - i));
        for (std::size_t k = i; k < run; ++k) out_[at + k - i] = char(p[2 * k]);
        i = run - 1;
        continue;
      }
      const std::uint32_t u = std::uint32_t(p[2 * i]) | std::uint32_t(p[2 * i + 1]) << 8;
      if (u < 0x80 && high_ == 0) {
        out_ += char(u);
      } else if (u >= 0xD800 && u < 0xDC00) {
        if (high_ != 0) appendCodePoint(out_, kReplacement);
        high_ = u;
      } else if (u >= 0xDC00 && u < 0xE000) {
        // The pair D83D, DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A low surrogate with
        // no high one before it becomes the replacement character.
        appendCodePoint(out_, high_ != 0 ? 0x10000 + ((high_ - 0xD800) << 10) + (u - 0xDC00) : kReplacement);
        high_ = 0;
      } else {
        if (high_ != 0) appendCodePoint(out_, kReplacement);
        high_ = 0;
        appendCodePoint(out_, u);
      }
    }
  }
  void finish() {
    if (high_ != 0) appendCodePoint(out_, kReplacement);
    high_ = 0;
  }

 private:
  std::string& out_;
  std::uint32_t high_ = 0;
};

// Windows-1252 from 0x80 to 0x9F; the rest of the code page equals Latin-1. Bytes that
// the code page leaves undefined keep their Latin-1 meaning, as Windows does.
constexpr std::array<std::uint16_t, 32> kCp1252High{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void appendCp1252(std::string& out, const std::uint8_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t b = p[i];
    if (b < 0x80) {
      out += char(b);
    } else if (b < 0xA0) {
      appendCodePoint(out, kCp1252High[b - 0x80]);
    } else {
      appendCodePoint(out, b);
    }
  }
}

/// The iconv name of a code page number of the CODEPAGE record; empty for Windows-1252.
std::string iconvName(std::uint16_t id) {
  switch (id) {
    case 367:
      return "ASCII";
    case 1200:
    case 1252:
    case 32769:
      return {};  // 32769: Windows 3.x "ANSI", read as 1252
    case 10000:
    case 32768:
      return "MACINTOSH";
    case 10007:
      return "MAC-CYRILLIC";
    case 10029:
      return "MAC-CENTRALEUROPE";
    case 10079:
      return "MAC-IS";
    case 1361:
      return "JOHAB";
    default:
      break;
  }
  char name[16];
  // The longest result, CP65535, fits in the 16 bytes with its terminator.
  std::snprintf(name, sizeof name, "CP%u", unsigned(id));
  return name;
}

}  // namespace

ByteCursor::ByteCursor(std::span<const std::uint8_t> first, RecordStream& records, std::size_t maxBytes,
                       Damage tooLarge)
    : segment_(first), records_(&records), total_(first.size()), maxBytes_(maxBytes), tooLarge_(tooLarge) {
  if (total_ > maxBytes_) throwDamaged(tooLarge_);
}

// Called only once left() is 0. At the end of the stream peekType() is empty, which also differs
// from Continue, so that case throws as well.
void ByteCursor::nextSegment() {
  // The body read so far is no longer needed: taking the next record may move it.
  if (records_ == nullptr || records_->peekType() != record::Continue) throwDamaged(Damage::Truncated);
  records_->next(part_);
  total_ += part_.data.size();
  if (total_ > maxBytes_) throwDamaged(tooLarge_);
  segment_ = part_.data;
  position_ = 0;
}

bool ByteCursor::atEnd() {
  // A loop, because a CONTINUE body may be empty; the record after it then decides.
  while (left() == 0) {
    if (records_ == nullptr || records_->peekType() != record::Continue) return true;
    nextSegment();
  }
  return false;
}

std::uint8_t ByteCursor::u8() {
  while (left() == 0) nextSegment();
  return segment_[position_++];
}

std::uint16_t ByteCursor::u16() {
  if (left() >= 2) {
    const auto v = std::uint16_t(segment_[position_] | segment_[position_ + 1] << 8);
    position_ += 2;
    return v;
  }
  // The two bytes may lie in different records. The low one is read in its own statement because
  // C++ does not fix the order in which the operands of | are evaluated.
  const std::uint16_t low = u8();
  return std::uint16_t(low | u8() << 8);
}

std::uint32_t ByteCursor::u32() {
  const std::uint32_t low = u16();
  return low | std::uint32_t(u16()) << 16;
}

void ByteCursor::skip(std::uint64_t n) {
  while (n > 0) {
    if (left() == 0) nextSegment();
    const std::size_t take = std::size_t(std::min<std::uint64_t>(n, left()));
    position_ += take;
    n -= take;
  }
}

void ByteCursor::bytes(std::size_t n, std::string& out) {
  while (n > 0) {
    if (left() == 0) nextSegment();
    const std::size_t take = std::min(n, left());
    out.append(reinterpret_cast<const char*>(&segment_[position_]), take);
    position_ += take;
    n -= take;
  }
}

void ByteCursor::characters(std::size_t cch, bool highByte, std::string& out) {
  // Lives across the loop so that a high surrogate ending one 16-bit segment can meet its low half
  // in the next. Its destructor writes a replacement character for one still unpaired at the end.
  Utf16ToUtf8 utf16(out);
  while (cch > 0) {
    if (left() == 0) {
      // The characters go on in the next CONTINUE record, after its own flags byte.
      nextSegment();
      // A body may hold nothing but this flags byte, so left() is tested again before characters
      // are taken.
      highByte = (u8() & 0x01) != 0;
      continue;
    }
    const std::size_t take = std::min(highByte ? left() / 2 : left(), cch);
    if (take == 0) {
      position_ = segment_.size();  // half a UTF-16 unit before a record's end: dropped
      continue;
    }
    const std::uint8_t* p = &segment_[position_];
    if (highByte) {
      utf16.units(p, take);
      position_ += 2 * take;
    } else {
      appendLatin1(out, p, take);
      position_ += take;
    }
    cch -= take;
  }
}

void readUnicodeString(ByteCursor& in, bool sixteenBitCount, std::string& out) {
  const std::size_t cch = sixteenBitCount ? in.u16() : in.u8();
  const std::uint8_t flags = in.u8();
  const std::uint64_t runs = (flags & 0x08) != 0 ? in.u16() : 0;
  const std::uint64_t phonetic = (flags & 0x04) != 0 ? in.u32() : 0;
  in.characters(cch, (flags & 0x01) != 0, out);
  // Leaves the cursor just behind the string, where the next one of a table starts. The sum is
  // 64-bit because 4 * 65535 + 0xFFFFFFFF does not fit in 32 bits.
  in.skip(4 * runs + phonetic);
}

void appendLatin1(std::string& out, const std::uint8_t* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    std::size_t ascii = i;
    while (ascii < n && p[ascii] < 0x80) ++ascii;
    out.append(reinterpret_cast<const char*>(p + i), ascii - i);
    for (i = ascii; i < n && p[i] >= 0x80; ++i) {
      out += char(0xC0 | p[i] >> 6);
      out += char(0x80 | (p[i] & 0x3F));
    }
  }
}

CodePage::CodePage(std::uint16_t id) {
  const std::string name = iconvName(id);
  if (name.empty()) return;
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  // When iconv does not know the name, converter_ stays null and append() reads the text as
  // Windows-1252.
  if (cd != iconv_t(-1)) converter_ = cd;
}

CodePage::~CodePage() {
  if (converter_ != nullptr) iconv_close(static_cast<iconv_t>(converter_));
}

void CodePage::append(std::string& out, const std::uint8_t* p, std::size_t n) {
  if (converter_ == nullptr) {
    appendCp1252(out, p, n);
    return;
  }
  auto cd = static_cast<iconv_t>(converter_);
  // Puts the converter back in its initial state, so nothing from an earlier string affects this
  // one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Four output bytes per input byte plus 8, so 10 bytes of text get 48. Should that run out,
  // E2BIG leads to another round with the buffer free again.
  std::vector<char> buffer(4 * n + 8);
  auto* in = const_cast<char*>(reinterpret_cast<const char*>(p));
  std::size_t inLeft = n;
  while (inLeft > 0) {
    char* to = buffer.data();
    std::size_t toLeft = buffer.size();
    const std::size_t result = iconv(cd, &in, &inLeft, &to, &toLeft);
    // iconv has moved in and to past what it converted, so the text before a failing byte is kept.
    out.append(buffer.data(), std::size_t(to - buffer.data()));
    if (result == std::size_t(-1)) {
      if (errno == E2BIG) continue;
      // A byte the code page does not define, or a character cut short: one replacement
      // character, then on with the next byte.
      appendCodePoint(out, kReplacement);
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
}

}  // namespace workbook::xls
