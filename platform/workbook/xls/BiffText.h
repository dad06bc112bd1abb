#pragma once
// Texts of the workbook stream turned into UTF-8: BIFF8 strings (UTF-16 or its compressed
// one-byte form, split over CONTINUE records) and BIFF5 byte strings in the file's code page.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/workbook/xls/RecordStream.h"
#include "platform/workbook/xls/XlsMessages.h"

namespace workbook::xls {

/// Reads the body of a record and, when given the record stream, the bodies of the CONTINUE
/// records right after it, as one run of bytes. Reads past the end throw Error (truncated).
/// The CONTINUE records are taken from the stream as the reading reaches them, so a long
/// table of strings is never held twice.
class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::uint8_t> bytes) : segment_(bytes) {}
  /// Goes on into CONTINUE records of records; more than maxBytes in all is refused as
  /// tooLarge.
  ByteCursor(std::span<const std::uint8_t> first, RecordStream& records, std::size_t maxBytes, Damage tooLarge);

  /// True when no byte is left, in this record nor in a CONTINUE record after it.
  bool atEnd();
  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  void skip(std::uint64_t n);
  /// Appends n bytes as they stand (BIFF5 text, decoded by the caller).
  void bytes(std::size_t n, std::string& out);
  /// Appends cch characters of a BIFF8 string as UTF-8. highByte tells whether they start as
  /// UTF-16 or as one byte per character; where the characters go on in a CONTINUE record, its
  /// first byte says so again.
  void characters(std::size_t cch, bool highByte, std::string& out);

 private:
  std::size_t left() const { return segment_.size() - position_; }
  /// Moves to the body of the next CONTINUE record; throws Error (truncated) when none follows.
  void nextSegment();

  std::span<const std::uint8_t> segment_;
  std::size_t position_ = 0;
  RecordStream* records_ = nullptr;
  Record part_;
  std::size_t total_ = 0;
  std::size_t maxBytes_ = 0;
  Damage tooLarge_ = Damage::TextTooLarge;
};

/// Appends a BIFF8 string (character count of 8 or 16 bits, flags, rich-text runs and
/// phonetic data, the last two skipped) as UTF-8.
void readUnicodeString(ByteCursor& in, bool sixteenBitCount, std::string& out);

/// Appends one-byte characters (U+0000 to U+00FF) as UTF-8.
void appendLatin1(std::string& out, const std::uint8_t* p, std::size_t n);

/// Turns the byte strings of a BIFF5 workbook into UTF-8, by the code page of its CODEPAGE
/// record. Unknown code pages read as Windows-1252, the workstation's own.
class CodePage {
 public:
  explicit CodePage(std::uint16_t id = 1252);
  ~CodePage();
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

  void append(std::string& out, const std::uint8_t* p, std::size_t n);
  void append(std::string& out, const std::string& bytes) {
    append(out, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }

 private:
  void* converter_ = nullptr;  // iconv_t for code pages other than 1252 and ASCII
};

}  // namespace workbook::xls
