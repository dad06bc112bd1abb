#include "server/PacketWriter.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

namespace appserver {
namespace {

// Which bytes a JSON string cannot hold as they are: the control characters, the quote and the
// backslash; bytes past ASCII need the text to be checked as UTF-8.
struct ByteClasses {
  enum : unsigned char { Plain, Escape, High };
  unsigned char of[256];
  constexpr ByteClasses() : of() {
    for (int c = 0; c < 256; ++c) of[c] = c < 0x20 || c == '"' || c == '\\' ? Escape : c >= 0x80 ? High : Plain;
  }
};
constexpr ByteClasses kBytes;

void appendEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default: {
      static const char kHex[] = "0123456789abcdef";
      const char code[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xf]};
      out.append(code, sizeof code);
    }
  }
}

void appendInteger(std::string& out, long long number) {
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, written.ptr);
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  const size_t start = out.size();
  out += '"';
  const char* plain = text.data();  // start of the bytes not yet copied
  const char* const end = text.data() + text.size();
  bool checked = false;
  for (const char* at = text.data(); at != end; ++at) {
    const unsigned char kind = kBytes.of[static_cast<unsigned char>(*at)];
    if (kind == ByteClasses::Plain) continue;
    if (kind == ByteClasses::High) {
      if (checked) continue;
      checked = true;
      if (simdjson::validate_utf8(text.data(), text.size())) continue;
      // Not UTF-8: nlohmann-json's own replacement, for the rare text that needs it.
      out.resize(start);
      out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      return;
    }
    out.append(plain, at);
    appendEscape(out, static_cast<unsigned char>(*at));
    plain = at + 1;
  }
  out.append(plain, end);
  out += '"';
}

PacketWriter::PacketWriter(std::span<const PacketField> fields, std::shared_ptr<AnswerBudget::Hold> hold)
    : fields_(fields), hold_(std::move(hold)) {
  makeRoom(kEnvelopeRoom);
  text_ = R"({"dataset":{"fields":[)";
  bool first = true;
  for (const PacketField& field : fields_) {
    if (!first) text_ += ',';
    first = false;
    text_ += R"({"name":)";
    appendJsonString(text_, field.name);
    if (field.type[0] == 's') {
      text_ += R"(,"size":)";
      appendInteger(text_, field.size);
    }
    text_ += R"(,"type":)";
    appendJsonString(text_, field.type);
    text_ += '}';
  }
  text_ += R"(],"rows":[)";
}

void PacketWriter::makeRoom(size_t more) {
  if (!hold_ || text_.size() + more <= text_.capacity()) return;
  // Twice the capacity, or what the budget has left beside the old block: while the text moves,
  // the old block and the new one are both there. An answer may so take up half the budget.
  const size_t needed = text_.size() + more;
  const size_t budget = hold_->budget();
  const size_t roomBeside = budget > text_.capacity() ? budget - text_.capacity() : 0;
  const size_t grown = std::max(needed, std::min(text_.capacity() * 2, roomBeside));
  hold_->resize(text_.capacity() + grown);
  text_.reserve(grown);
  hold_->resize(text_.capacity());
}

void PacketWriter::addRow(std::span<const db::ValueView> values) {
  if (hold_) {
    // The most the row can take: every byte escaped as \u00XX, and the commas and brackets.
    size_t most = 4;
    for (const db::ValueView& value : values) most += 8 + (value ? 6 * value->size() : 0);
    makeRoom(most + kEnvelopeRoom);
  }
  text_ += rows_++ ? ",[" : "[";
  const size_t cells = std::min(values.size(), fields_.size());
  for (size_t f = 0; f < cells; ++f) {
    if (f) text_ += ',';
    const db::ValueView& value = values[f];
    if (!value) {
      text_ += "null";
      continue;
    }
    if (fields_[f].type[0] == 'i') {
      long long number = 0;
      const char* end = value->data() + value->size();
      if (auto [at, error] = std::from_chars(value->data(), end, number); error == std::errc() && at == end) {
        appendInteger(text_, number);
        continue;
      }
    }
    appendJsonString(text_, *value);
  }
  text_ += ']';
}

std::string PacketWriter::finish() && {
  text_ += "]}}";
  if (hold_) hold_->finished();
  return std::move(text_);
}

}  // namespace appserver
