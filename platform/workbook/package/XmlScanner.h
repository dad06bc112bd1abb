#pragma once
// A pull scanner for the XML of workbook parts (.xlsx and .ods alike), safe by construction: it knows no DTD
// (a DOCTYPE is refused before anything in it is read), expands only the five predefined
// entities and character references (each one checked), bounds every token by
// a maximum length, and reads its input in chunks so that a part of any size needs
// only a bounded buffer. It does not check that end tags match start tags: the readers
// above it follow element depth and treat a damaged structure as missing data.
//
// Element and attribute names are given without their namespace prefix.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workbook/package/ZipPackage.h"

namespace workbook::package {

class XmlScanner {
 public:
  enum class Token { Start, End, Text, Eof };

  struct Attribute {
    std::string_view name;   // without prefix
    std::string_view value;  // raw: entities not yet expanded
    bool prefixed = false;
  };

  /// kind: the workbook's kind as messages name it (".xlsx"); sizeHint: the expected size of
  /// the whole input, to start with a smaller buffer.
  XmlScanner(ByteSource& source, std::string_view kind, std::string partName, std::size_t maxToken,
             std::uint64_t sizeHint = 0);
  /// A part of a package, with the package's kind, the part's name and its size hint.
  XmlScanner(PartStream& stream, std::size_t maxToken)
      : XmlScanner(stream, stream.kind(), stream.partName(), maxToken, stream.sizeHint()) {}

  /// Moves to the next token. Views given for the previous token become invalid.
  Token next();
  /// Starts again on a source that has been restarted.
  void reset();

  Token token() const { return token_; }
  /// Start or End: the element's local name.
  std::string_view name() const { return name_; }
  /// Start: the element is empty (<a/>); no End token follows it.
  bool selfClosing() const { return selfClosing_; }
  std::span<const Attribute> attributes() const { return {attributes_.data(), attributeCount_}; }
  /// Start: the raw value of an attribute by local name; nullptr when absent.
  /// `prefixed` asks for an attribute with a prefix (r:id), otherwise for one without.
  const std::string_view* attribute(std::string_view localName, bool prefixed = false) const {
    // Inline, so that the comparisons with a literal name compile to a few instructions.
    for (std::size_t i = 0; i < attributeCount_; ++i) {
      const Attribute& a = attributes_[i];
      if (a.prefixed == prefixed && a.name.size() == localName.size() && !localName.empty() &&
          a.name[0] == localName[0] && a.name.substr(1) == localName.substr(1))
        return &a.value;
    }
    return nullptr;
  }
  /// Text: the raw characters (CDATA: the characters themselves).
  std::string_view rawText() const { return text_; }
  bool isCData() const { return cdata_; }

  /// Appends the current Text token's characters, entities expanded, line ends
  /// normalised as XML does.
  void appendText(std::string& out) const;
  /// After a Start that is not self-closing: skips everything up to its End.
  void skipElement();
  /// Reads the characters of the element just started (text and CDATA, nested
  /// elements skipped) up to its End, appending them decoded.
  void appendElementText(std::string& out);
  /// When the next bytes are an element of that local name in its plainest form, already
  /// buffered (<v>45382</v>: no prefix, attribute, entity, CR or markup within), moves past
  /// it and gives its characters, which then need no decoding; the current token becomes its
  /// End. Otherwise moves nothing and returns false: the element is read token by token.
  /// What either way gives is the same.
  bool takePlainElement(std::string_view elementName, std::string_view& text);
  /// When the next bytes are the end tag </elementName>, already buffered, moves past it: the
  /// current token becomes that End, as next() would give it. Otherwise moves nothing and
  /// returns false.
  bool takeEnd(std::string_view elementName);

  const std::string& partName() const { return partName_; }
  [[noreturn]] void fail(std::string_view what) const;

 private:
  bool fill();
  void scanText();
  void scanMarkup();
  bool takeStartTag();
  bool takeEndTag();
  std::size_t findSequence(std::size_t from, std::string_view sequence);
  void parseStartTag(std::size_t end);
  void parseEndTag(std::size_t end);
  void checkDeclaration(std::string_view declaration);

  ByteSource& source_;
  std::string kind_;
  std::string partName_;
  std::unique_ptr<char[]> buffer_;
  std::size_t maxToken_;
  std::size_t maxBuffer_;
  std::size_t capacity_ = 0;
  std::size_t pos_ = 0;  // start of the next token
  std::size_t end_ = 0;  // end of the buffered bytes
  bool sourceDone_ = false;
  bool started_ = false;  // past the optional byte order mark

  Token token_ = Token::Eof;
  std::string_view name_;
  std::string_view text_;
  bool selfClosing_ = false;
  bool cdata_ = false;
  // The attributes of the current Start are the first attributeCount_ of attributes_, which
  // keeps its elements from tag to tag.
  std::vector<Attribute> attributes_;
  std::size_t attributeCount_ = 0;
  void addAttribute(const Attribute& attribute) {
    if (attributeCount_ == attributes_.size()) [[unlikely]]
      growAttributes();
    attributes_[attributeCount_++] = attribute;
  }
  void growAttributes();
};

/// Appends raw XML characters with their entities and character references expanded;
/// throws through the scanner's fail for an unknown entity or a bad reference.
/// attribute: also turn tab, LF and CR into blanks, as XML does for attribute values.
void appendDecoded(std::string& out, std::string_view raw, const XmlScanner& scanner, bool attribute);

/// Undoes the _xHHHH_ escapes of spreadsheet text in out from position `from` on
/// (characters that XML cannot carry, as "_x000D_" for CR; "_x005F_" for "_").
void undoXstringEscapes(std::string& out, std::size_t from);

/// Appends a code point in UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace workbook::package
