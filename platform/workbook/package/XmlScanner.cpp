/*
 * Splits an XML byte stream into start tags, end tags and text, one per call of next, holding just
 * a window of the stream in a buffer that fill refills, shifts and grows. Names, attributes and
 * text are views into that buffer, so they must be used or copied before the next call that may
 * refill it. Common tags are read in one pass by the take functions, which leave the position
 * alone when they return false; the general reading then handles the tag or reports what is wrong.
 * An element closed in its own tag gives a start and no end, so whoever counts depth has to look
 * at selfClosing_. References stay encoded until appendText or appendDecoded copies the text out.
 */
#include "platform/workbook/package/XmlScanner.h"

#include <algorithm>
#include <cstring>

#include "platform/text/UserTextTable.h"
#include "platform/workbook/package/PackageErrors.h"

namespace workbook::package {
namespace {

// Also the headroom above the token bound in maxBuffer_, so that a token at its bound fits
// together with its delimiters.
constexpr std::size_t kInitialBuffer = 512 * 1024;
constexpr std::size_t kMaxAttributes = 1024;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The characters that end a name in a start tag read in one pass (takeStartTag).
struct NameEnds {
  bool ends[256] = {};
  constexpr NameEnds() {
    for (const char c : {' ', '\t', '\n', '\r', '/', '>', '"', '\'', '='}) ends[static_cast<unsigned char>(c)] = true;
  }
  // The cast matters where char is signed: a byte of 0x80 or above would otherwise be a negative
  // index.
  bool operator()(char c) const { return ends[static_cast<unsigned char>(c)]; }
};
constexpr NameEnds endsName;

// A short name compared without a call.
bool sameName(const char* p, std::string_view name) {
  // Reads name.size() bytes from p without a bound of its own; callers check first that so many
  // are buffered.
  for (std::size_t i = 0; i < name.size(); ++i)
    if (p[i] != name[i]) return false;
  return true;
}

// "table:name" gives "name" with prefixed true; "name" comes back unchanged with prefixed false.
// The prefix is not resolved to a namespace.
std::string_view localName(std::string_view qualified, bool& prefixed) {
  const std::size_t colon = qualified.rfind(':');
  prefixed = colon != std::string_view::npos;
  return prefixed ? qualified.substr(colon + 1) : qualified;
}

bool isNameStart(char c) {
  // Not the whole name grammar: it refuses the ASCII characters listed here and lets the rest
  // through, so names that start with a UTF-8 multi-byte character pass.
  return !(isSpace(c) || c == '/' || c == '>' || c == '=' || c == '"' || c == '\'' || c == '<' || c == '&' ||
           (c >= '0' && c <= '9') || c == '-' || c == '.');
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A code point that XML 1.0 lets a document carry.
bool isXmlChar(char32_t c) {
  if (c == 0x9 || c == 0xA || c == 0xD) return true;
  if (c < 0x20) return false;
  // Surrogates are halves of a UTF-16 pair and have no valid UTF-8 form of their own.
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  if (c == 0xFFFE || c == 0xFFFF) return false;
  return c <= 0x10FFFF;
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

// Encodes whatever it is given, so callers must rule out surrogates and values above 0x10FFFF
// first. 0xE9 takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

XmlScanner::XmlScanner(ByteSource& source, std::string_view kind, std::string partName, std::size_t maxToken,
                       std::uint64_t sizeHint)
    : source_(source),
      kind_(kind),
      partName_(std::move(partName)),
      maxToken_(maxToken),
      maxBuffer_(maxToken + kInitialBuffer) {
  attributes_.resize(16);
  // The hint sets the first size and nothing else, since fill grows the buffer when needed. A hint
  // of 10000 gives 10001 bytes, the spare one letting the read that finds the end happen without
  // growing; a hint of 100 gives 4096, and no hint gives 512 KiB.
  capacity_ = sizeHint > 0 ? static_cast<std::size_t>(std::clamp<std::uint64_t>(sizeHint + 1, 4096, kInitialBuffer))
                           : kInitialBuffer;
  buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
}

// From the 16 slots of the constructor, six doublings reach kMaxAttributes.
void XmlScanner::growAttributes() { attributes_.resize(attributes_.size() * 2); }

// Does not return: the code after each call relies on the condition just tested.
void XmlScanner::fail(std::string_view what) const { throw errors::badXml(kind_, partName_, what); }

// Drops what is buffered but keeps the buffer at its grown size. The source is not touched, so it
// has to be back at its start before next is called again; clearing started_ makes that call check
// the byte order mark anew.
void XmlScanner::reset() {
  pos_ = end_ = 0;
  sourceDone_ = false;
  started_ = false;
  token_ = Token::Eof;
  attributeCount_ = 0;
}

// Moves the unread bytes to the front and reads more behind them. Offsets counted from pos_ stay
// right across a call, while pointers and views into the buffer do not, which is why the scanning
// loops keep offsets. Returns false at the end of the source, and from then on without asking the
// source again.
bool XmlScanner::fill() {
  if (sourceDone_) return false;
  if (pos_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  // Still full after the move: the unread bytes take up the whole buffer, so it has to grow. With
  // a token bound of 8 MiB it goes from 512 KiB through 1, 2, 4 and 8 MiB to 8.5 MiB.
  if (end_ == capacity_) {
    if (capacity_ >= maxBuffer_) throw errors::tokenTooLong(kind_, partName_);
    const std::size_t grown = std::min(capacity_ * 2, maxBuffer_);
    auto bigger = std::make_unique_for_overwrite<char[]>(grown);
    std::memcpy(bigger.get(), buffer_.get(), end_);
    buffer_ = std::move(bigger);
    capacity_ = grown;
  }
  // The room asked for is never zero, as a full buffer has just been grown; a read of zero bytes
  // would be taken for the end of the source.
  const std::size_t n = source_.read(buffer_.get() + end_, capacity_ - end_);
  if (n == 0) {
    sourceDone_ = true;
    return false;
  }
  end_ += n;
  return true;
}

XmlScanner::Token XmlScanner::next() {
  if (!started_) {
    started_ = true;
    // One read may give fewer bytes than the check needs, so it repeats until there are four or
    // the source ends.
    while (end_ - pos_ < 4 && fill()) {
    }
    const std::string_view head(buffer_.get() + pos_, std::min<std::size_t>(end_ - pos_, 4));
    if (head.substr(0, 3) == "\xEF\xBB\xBF") {
      // The UTF-8 mark is stepped over, or it would come out as text before the first tag. UTF-16
      // is refused by its mark or by a zero byte among the first two, since '<' is 3C 00 or 00 3C
      // there.
      pos_ += 3;
    } else if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF" ||
               (head.size() >= 2 && (head[0] == '\0' || head[1] == '\0'))) {
      throw errors::unsupportedEncoding(kind_, partName_);
    }
  }
  for (;;) {
    if (pos_ == end_ && !fill()) return token_ = Token::Eof;
    if (buffer_[pos_] != '<') {
      scanText();
      return token_;
    }
    scanMarkup();
    if (token_ != Token::Eof) return token_;  // Eof here means: a comment or instruction was skipped
  }
}

void XmlScanner::scanText() {
  // The bytes already searched, counted from pos_, so that a refill does not search a long run
  // again from its start.
  std::size_t searched = 0;
  for (;;) {
    const char* from = buffer_.get() + pos_ + searched;
    const void* lt = std::memchr(from, '<', end_ - pos_ - searched);
    if (lt) {
      const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lt) - (buffer_.get() + pos_));
      if (length > maxToken_) throw errors::tokenTooLong(kind_, partName_);
      text_ = std::string_view(buffer_.get() + pos_, length);
      pos_ += length;
      break;
    }
    searched = end_ - pos_;
    if (searched > maxToken_) throw errors::tokenTooLong(kind_, partName_);
    // Text that reaches the end of the source, such as a line break after the last tag, is still a
    // token; Eof comes with the following call.
    if (!fill()) {
      text_ = std::string_view(buffer_.get() + pos_, end_ - pos_);
      pos_ = end_;
      break;
    }
  }
  // Tells appendText that references in this text have to be decoded. The run was held up to its
  // '<', so no reference is cut in two.
  cdata_ = false;
  token_ = Token::Text;
}

// Returns the offset from pos_ at which the sequence starts, searching no earlier than from; it
// refills as needed and fails if the source ends first.
std::size_t XmlScanner::findSequence(std::size_t from, std::string_view sequence) {
  for (;;) {
    const std::string_view window(buffer_.get() + pos_, end_ - pos_);
    const std::size_t at = window.find(sequence, from);
    if (at != std::string_view::npos) {
      if (at > maxToken_) throw errors::tokenTooLong(kind_, partName_);
      return at;
    }
    // Steps back by one byte less than the sequence, which may be split between two reads: after
    // 100 bytes without "-->" the search goes on at 98. The maximum keeps it from going back into
    // the opening mark.
    if (window.size() >= sequence.size()) from = std::max(from, window.size() - sequence.size() + 1);
    if (window.size() > maxToken_) throw errors::tokenTooLong(kind_, partName_);
    if (!fill()) fail(usertexts::text("leituraXml.fimInesperado"));
  }
}

// Reads one piece of markup, with pos_ at its '<'. Leaves token_ at Eof for a comment or
// instruction, on which next goes round again.
void XmlScanner::scanMarkup() {
  while (end_ - pos_ < 2)
    if (!fill()) fail(usertexts::text("leituraXml.fimInesperado"));
  const char second = buffer_[pos_ + 1];
  if (second == '/') {
    if (takeEndTag()) return;
    std::size_t close = 0;
    for (std::size_t searched = 2;;) {
      const void* gt = std::memchr(buffer_.get() + pos_ + searched, '>', end_ - pos_ - searched);
      if (gt) {
        close = static_cast<std::size_t>(static_cast<const char*>(gt) - (buffer_.get() + pos_));
        break;
      }
      searched = end_ - pos_;
      if (searched > maxToken_) throw errors::tokenTooLong(kind_, partName_);
      if (!fill()) fail(usertexts::text("leituraXml.fimInesperado"));
    }
    if (close > maxToken_) throw errors::tokenTooLong(kind_, partName_);
    // Must come before pos_ moves, because the parser finds the tag from pos_.
    parseEndTag(close);
    pos_ += close + 1;
    token_ = Token::End;
    return;
  }
  if (second == '?') {
    const std::size_t close = findSequence(2, "?>");
    // Runs for every instruction; checkDeclaration passes over those that are not the XML
    // declaration.
    checkDeclaration(std::string_view(buffer_.get() + pos_ + 2, close - 2));
    pos_ += close + 2;
    token_ = Token::Eof;
    return;
  }
  if (second == '!') {
    // Nine bytes are the length of both "<![CDATA[" and "<!DOCTYPE". Near the end of the source
    // there may be fewer, which is enough for a short comment.
    while (end_ - pos_ < 9 && fill()) {
    }
    const std::string_view head(buffer_.get() + pos_, std::min<std::size_t>(end_ - pos_, 9));
    if (head.substr(0, 4) == "<!--") {
      // Starts after the opening mark, so that "<!-->" is not closed by its own dashes.
      const std::size_t close = findSequence(4, "-->");
      pos_ += close + 3;
      token_ = Token::Eof;
      return;
    }
    if (head == "<![CDATA[") {
      const std::size_t close = findSequence(9, "]]>");
      text_ = std::string_view(buffer_.get() + pos_ + 9, close - 9);
      pos_ += close + 3;
      cdata_ = true;
      token_ = Token::Text;
      return;
    }
    // Without a DOCTYPE a document cannot define entities of its own, so appendDecoded needs to
    // know just the five built into XML.
    if (lowerAscii(head) == "<!doctype") throw errors::doctype(kind_, partName_);
    fail(usertexts::text("leituraXml.declaracaoDesconhecida"));
  }
  if (takeStartTag()) return;
  // A start tag: its end is the first '>' outside quoted attribute values.
  std::size_t at = 1;
  // The quote that opened the current value, 0 outside values: in <a b="x>y"> the first '>' is
  // passed over. Like at, it carries over a refill, so a long tag is not scanned again from its
  // start.
  char quote = 0;
  for (;;) {
    const std::size_t available = end_ - pos_;
    // Taken again on each round, since fill may have moved or replaced the buffer.
    const char* base = buffer_.get() + pos_;
    while (at < available) {
      if (quote) {
        const void* q = std::memchr(base + at, quote, available - at);
        if (!q) {
          at = available;
          break;
        }
        at = static_cast<std::size_t>(static_cast<const char*>(q) - base) + 1;
        quote = 0;
        continue;
      }
      const char c = base[at];
      if (c == '>') {
        if (at > maxToken_) throw errors::tokenTooLong(kind_, partName_);
        parseStartTag(at);
        pos_ += at + 1;
        token_ = Token::Start;
        return;
      }
      if (c == '"' || c == '\'') quote = c;
      ++at;
    }
    if (available > maxToken_) throw errors::tokenTooLong(kind_, partName_);
    if (!fill()) fail(usertexts::text("leituraXml.fimInesperado"));
  }
}

// Reads the common start tag in one pass: a name, then name="value" attributes apart by
// blanks, an optional '/', and '>', all of it buffered and within the token's bound. Anything
// else (a tag cut by the buffer's end, a character out of that form) returns false before the
// position moves, and the tag is read by finding its end first (scanMarkup) and parsing it
// then (parseStartTag), which gives the same for every tag of that form and reports the rest.
bool XmlScanner::takeStartTag() {
  const char* base = buffer_.get() + pos_;
  const std::size_t limit = std::min(end_ - pos_, maxToken_ + 1);  // '>' must come before it
  // A name up to the character that ends it; local: after its last ':'.
  auto scanName = [&](std::size_t& i, std::string_view& local, bool& prefixed) {
    const std::size_t start = i;
    // Moves past every ':' met, which gives the same local name as localName with its search from
    // the right.
    std::size_t afterColon = start;
    while (i < limit && !endsName(base[i])) {
      if (base[i] == ':') afterColon = i + 1;
      ++i;
    }
    prefixed = afterColon != start;
    local = std::string_view(base + afterColon, i - afterColon);
  };
  std::size_t i = 1;
  std::string_view name;
  bool prefixed = false;
  scanName(i, name, prefixed);
  if (i == limit || i == 1 || !isNameStart(base[1])) return false;
  if (base[i] == '"' || base[i] == '\'' || base[i] == '=') return false;
  // A tag given up halfway leaves attributes behind here; that does no harm, as parseStartTag sets
  // the count to 0 again. The name, position and token are set at the end, once the whole tag has
  // been accepted.
  attributeCount_ = 0;
  bool selfClosing = false;
  for (;;) {
    while (i < limit && isSpace(base[i])) ++i;
    if (i == limit) return false;
    const char c = base[i];
    if (c == '>') break;
    if (c == '/') {
      if (i + 1 == limit || base[i + 1] != '>') return false;
      selfClosing = true;
      ++i;
      break;
    }
    const std::size_t nameStart = i;
    Attribute attribute;
    scanName(i, attribute.name, attribute.prefixed);
    // Both '=' and the opening quote must be buffered and follow the name directly; blanks around
    // '=' are left to parseStartTag.
    if (i + 1 >= limit || base[i] != '=' || !isNameStart(base[nameStart])) return false;
    const char quote = base[i + 1];
    if (quote != '"' && quote != '\'') return false;
    i += 2;
    const std::size_t valueStart = i;
    while (i < limit && base[i] != quote) ++i;  // values are short: no call
    if (i == limit || attributeCount_ == kMaxAttributes) return false;
    attribute.value = std::string_view(base + valueStart, i - valueStart);
    addAttribute(attribute);
    ++i;
    if (i == limit || !(isSpace(base[i]) || base[i] == '/' || base[i] == '>')) return false;
  }
  name_ = name;
  selfClosing_ = selfClosing;
  // i stands on '>'. For <row n="5"/> the value is the byte at 8, '/' is at 10 and '>' at 11, so
  // the position moves by 12.
  pos_ += i + 1;
  token_ = Token::Start;
  return true;
}

// Reads the common end tag, a name and '>' right after it, buffered and within the token's
// bound; false for anything else, left to the general reading, which gives the same for it.
bool XmlScanner::takeEndTag() {
  const char* base = buffer_.get() + pos_;
  const std::size_t limit = std::min(end_ - pos_, maxToken_ + 1);
  std::size_t i = 2;
  std::size_t afterColon = 2;
  while (i < limit && !endsName(base[i])) {
    if (base[i] == ':') afterColon = i + 1;
    ++i;
  }
  // The name must be whole, not empty and followed directly by '>'; "</row >" is left to
  // parseEndTag, which drops the blank.
  if (i == limit || i == 2 || base[i] != '>') return false;
  name_ = std::string_view(base + afterColon, i - afterColon);
  selfClosing_ = false;
  attributeCount_ = 0;
  pos_ += i + 1;
  token_ = Token::End;
  return true;
}

// Takes <name>text</name> in one step when it starts right at the position, is wholly buffered and
// has no attributes, ending on its End token. The name is compared as written, prefix included.
// When it returns false nothing has changed and the caller can go on with next.
bool XmlScanner::takePlainElement(std::string_view elementName, std::string_view& text) {
  // The first call of next deals with the byte order mark; before it nothing is buffered.
  if (!started_) return false;
  const char* base = buffer_.get() + pos_;
  const std::size_t available = end_ - pos_;
  const std::size_t n = elementName.size();
  // The smallest match is n + 2 bytes of start tag and n + 3 of end tag: 7 for "<t></t>". Testing
  // the length first keeps the reads after it inside the buffered bytes.
  if (available < 2 * n + 5 || base[0] != '<' || base[n + 1] != '>' || !sameName(base + 1, elementName)) return false;
  const char* from = base + n + 2;
  // The characters are short: one loop, no call, that also finds what needs decoding.
  std::size_t after = n + 2;  // where the end tag starts
  const std::size_t limit = std::min(available, maxToken_ + n + 2);
  while (after < limit && base[after] != '<') {
    // A reference or a carriage return would have to be decoded, but text is handed out as a view
    // of the raw bytes.
    if (base[after] == '&' || base[after] == '\r') return false;
    ++after;
  }
  // No '<' was found within the bound, or the end tag is not wholly buffered.
  if (after == limit || available - after < n + 3) return false;
  const char* lt = base + after;
  if (lt[1] != '/' || lt[n + 2] != '>' || !sameName(lt + 2, elementName)) return false;
  text = std::string_view(from, after - (n + 2));
  name_ = std::string_view(lt + 2, n);
  selfClosing_ = false;
  attributeCount_ = 0;
  pos_ += after + n + 3;
  token_ = Token::End;
  return true;
}

// Takes </name> when exactly that stands at the position. It never refills, so views handed out
// earlier stay good; on false nothing has changed.
bool XmlScanner::takeEnd(std::string_view elementName) {
  if (!started_) return false;
  const char* base = buffer_.get() + pos_;
  const std::size_t n = elementName.size();
  if (end_ - pos_ < n + 3 || base[0] != '<' || base[1] != '/' || base[n + 2] != '>' || !sameName(base + 2, elementName))
    return false;
  name_ = std::string_view(base + 2, n);
  selfClosing_ = false;
  attributeCount_ = 0;
  pos_ += n + 3;
  token_ = Token::End;
  return true;
}

// end is the offset of '>' from pos_, so tag is what stands between '<' and '>'. This is the
// reading that reports errors: it accepts blanks around '=' and fails with a text of its own for
// each way a tag can be malformed.
void XmlScanner::parseStartTag(std::size_t end) {
  const std::string_view tag(buffer_.get() + pos_ + 1, end - 1);
  std::size_t i = 0;
  while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '/') ++i;
  if (i == 0 || !isNameStart(tag[0])) fail(usertexts::text("leituraXml.nomeElementoInvalido"));
  bool prefixed = false;
  name_ = localName(tag.substr(0, i), prefixed);
  selfClosing_ = false;
  attributeCount_ = 0;
  for (;;) {
    while (i < tag.size() && isSpace(tag[i])) ++i;
    if (i == tag.size()) break;
    if (tag[i] == '/') {
      // A '/' outside a value is allowed just before '>' and nowhere else.
      if (i + 1 != tag.size()) fail(usertexts::text("leituraXml.marcaMalformada"));
      selfClosing_ = true;
      break;
    }
    const std::size_t nameStart = i;
    while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '=') ++i;
    if (i == nameStart || !isNameStart(tag[nameStart])) fail(usertexts::text("leituraXml.nomeAtributoInvalido"));
    const std::string_view attributeName = tag.substr(nameStart, i - nameStart);
    while (i < tag.size() && isSpace(tag[i])) ++i;
    if (i == tag.size() || tag[i] != '=') fail(usertexts::text("leituraXml.atributoSemValor"));
    ++i;
    while (i < tag.size() && isSpace(tag[i])) ++i;
    if (i == tag.size() || (tag[i] != '"' && tag[i] != '\'')) fail(usertexts::text("leituraXml.atributoSemAspas"));
    const char quote = tag[i++];
    const std::size_t close = tag.find(quote, i);
    if (close == std::string_view::npos) fail(usertexts::text("leituraXml.atributoSemAspas"));
    if (attributeCount_ == kMaxAttributes) fail(usertexts::text("leituraXml.atributosDemais"));
    Attribute attribute;
    attribute.name = localName(attributeName, attribute.prefixed);
    // Still as written in the file, references included.
    attribute.value = tag.substr(i, close - i);
    addAttribute(attribute);
    i = close + 1;
    // Something must separate two attributes: a="1"b="2" is refused.
    if (i < tag.size() && !isSpace(tag[i]) && tag[i] != '/') fail(usertexts::text("leituraXml.marcaMalformada"));
  }
}

void XmlScanner::parseEndTag(std::size_t end) {
  std::string_view tag(buffer_.get() + pos_ + 2, end - 2);
  while (!tag.empty() && isSpace(tag.back())) tag.remove_suffix(1);
  if (tag.empty()) fail(usertexts::text("leituraXml.nomeElementoInvalido"));
  bool prefixed = false;
  name_ = localName(tag, prefixed);
  selfClosing_ = false;
  attributeCount_ = 0;
}

void XmlScanner::checkDeclaration(std::string_view declaration) {
  // The name must be exactly "xml": "xml-stylesheet" has '-' in fourth place and is passed over.
  if (declaration.substr(0, 3) != "xml" || (declaration.size() > 3 && !isSpace(declaration[3]))) return;
  const std::size_t at = declaration.find("encoding");
  // Without a declared encoding, XML without a mark is UTF-8, which is what the scanner reads.
  if (at == std::string_view::npos) return;
  std::size_t i = declaration.find_first_of("\"'", at);
  if (i == std::string_view::npos) return;
  const std::size_t close = declaration.find(declaration[i], i + 1);
  if (close == std::string_view::npos) return;
  const std::string encoding = lowerAscii(declaration.substr(i + 1, close - i - 1));
  // ASCII is a subset of UTF-8, so under all four names the bytes can be used unconverted.
  if (encoding != "utf-8" && encoding != "utf8" && encoding != "us-ascii" && encoding != "ascii")
    throw errors::unsupportedEncoding(kind_, partName_);
}

void XmlScanner::appendText(std::string& out) const {
  if (cdata_) {
    // CDATA holds no references, so '&' stays as it is; just line ends are changed, "\r\n" and a
    // lone '\r' each becoming one '\n', as in other text.
    if (text_.find('\r') == std::string_view::npos) {
      out += text_;
      return;
    }
    for (std::size_t i = 0; i < text_.size(); ++i) {
      if (text_[i] != '\r') {
        out += text_[i];
      } else {
        out += '\n';
        if (i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
      }
    }
    return;
  }
  appendDecoded(out, text_, *this, false);
}

// To be called right after a Start that is not self-closing, and returns once that element's End
// has been read. After a self-closing one it would run on to the end of the parent. Depth is
// counted without comparing names.
void XmlScanner::skipElement() {
  std::size_t depth = 1;
  while (depth > 0) {
    switch (next()) {
      case Token::Start:
        if (!selfClosing_) ++depth;
        break;
      case Token::End:
        --depth;
        break;
      case Token::Text:
        break;
      case Token::Eof:
        fail(usertexts::text("leituraXml.fimInesperado"));
    }
  }
}

// Has the same precondition as skipElement and ends at the same place. Text inside child elements
// is left out: <a>x<b>y</b>z</a> appends "xz".
void XmlScanner::appendElementText(std::string& out) {
  std::size_t depth = 1;
  while (depth > 0) {
    switch (next()) {
      case Token::Start:
        if (!selfClosing_) ++depth;
        break;
      case Token::End:
        --depth;
        break;
      case Token::Text:
        if (depth == 1) appendText(out);
        break;
      case Token::Eof:
        fail(usertexts::text("leituraXml.fimInesperado"));
    }
  }
}

// Appends raw to out with references replaced and line ends made uniform. With attribute set, a
// literal tab or line break becomes a blank, as XML asks of attribute values; one written as a
// reference, such as &#10;, is kept.
void appendDecoded(std::string& out, std::string_view raw, const XmlScanner& scanner, bool attribute) {
  std::size_t i = 0;
  while (i < raw.size()) {
    std::size_t run = i;
    while (run < raw.size()) {
      const char c = raw[run];
      if (c == '&' || c == '\r' || (attribute && (c == '\t' || c == '\n'))) break;
      ++run;
    }
    // Copies the stretch that needs no change in one go.
    out.append(raw.data() + i, run - i);
    i = run;
    if (i == raw.size()) break;
    const char c = raw[i];
    if (c != '&') {
      out += attribute ? ' ' : '\n';
      // "\r\n" counts as one line end, so its second byte is skipped too.
      if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      ++i;
      continue;
    }
    const std::size_t semicolon = raw.find(';', i + 1);
    // Bounds the reference at 11 characters between '&' and ';', ample for the longest code point,
    // "#x10FFFF", at 8.
    if (semicolon == std::string_view::npos || semicolon - i > 12)
      scanner.fail(usertexts::text("leituraXml.entidadeInvalida"));
    const std::string_view entity = raw.substr(i + 1, semicolon - i - 1);
    // Moves past the reference before its result is appended, so the result is not decoded again:
    // "&amp;lt;" gives "&lt;" and not '<'.
    i = semicolon + 1;
    if (entity == "lt") {
      out += '<';
    } else if (entity == "gt") {
      out += '>';
    } else if (entity == "amp") {
      out += '&';
    } else if (entity == "quot") {
      out += '"';
    } else if (entity == "apos") {
      out += '\'';
    } else if (entity.size() >= 2 && entity[0] == '#') {
      const bool hex = entity[1] == 'x';
      const std::string_view digits = entity.substr(hex ? 2 : 1);
      if (digits.empty()) scanner.fail(usertexts::text("leituraXml.referenciaCaractereInvalida"));
      char32_t value = 0;
      for (char d : digits) {
        const int v = hex ? hexValue(d) : (d >= '0' && d <= '9' ? d - '0' : -1);
        if (v < 0) scanner.fail(usertexts::text("leituraXml.referenciaCaractereInvalida"));
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(v);
        // Tested after each digit, so value cannot overflow however many digits follow. "#233"
        // goes through 2, 23 and 233.
        if (value > 0x10FFFF) scanner.fail(usertexts::text("leituraXml.referenciaCaractereInvalida"));
      }
      if (!isXmlChar(value)) scanner.fail(usertexts::text("leituraXml.referenciaCaractereInvalida"));
      appendUtf8(out, value);
    } else {
      scanner.fail(usertexts::text("leituraXml.entidadeDesconhecida"));
    }
  }
}

// Replaces the _xHHHH_ escapes of .xlsx strings by their characters, in place and from the offset
// from onwards; what out held before it stays as it was. An escaped underscore protects what
// follows: "_x005F_x000D_" becomes "_x000D_", since reading goes on after the first 7 characters.
void undoXstringEscapes(std::string& out, std::size_t from) {
  if (out.find("_x", from) == std::string::npos) return;
  auto escapeAt = [&out](std::size_t r, char32_t& value) {
    // Seven characters must be left: '_', 'x', four hex digits and '_'.
    if (r + 7 > out.size() || out[r] != '_' || out[r + 1] != 'x' || out[r + 6] != '_') return false;
    value = 0;
    for (std::size_t k = r + 2; k < r + 6; ++k) {
      const int v = hexValue(out[k]);
      if (v < 0) return false;
      value = value * 16 + static_cast<char32_t>(v);
    }
    return true;
  };
  std::size_t r = from;
  std::size_t w = from;
  std::string encoded;
  while (r < out.size()) {
    char32_t value = 0;
    if (!escapeAt(r, value)) {
      out[w++] = out[r++];
      continue;
    }
    r += 7;
    // Characters above 0xFFFF are written as two escapes, a surrogate pair: D83D and DE00 give
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (value >= 0xD800 && value <= 0xDBFF) {
      char32_t low = 0;
      if (escapeAt(r, low) && low >= 0xDC00 && low <= 0xDFFF) {
        value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
        r += 7;
      } else {
        // Half a pair has no UTF-8 form, so the replacement character stands in for it. r is not
        // moved on, so an escape that follows is read on its own.
        value = 0xFFFD;
      }
    } else if (value >= 0xDC00 && value <= 0xDFFF) {
      value = 0xFFFD;
    }
    encoded.clear();
    appendUtf8(encoded, value);
    // Never longer than the 7 or 14 characters it replaces, so writing stays behind reading.
    for (char c : encoded) out[w++] = c;
  }
  // Cuts off the old characters left behind the last one written.
  out.resize(w);
}

}  // namespace workbook::package
