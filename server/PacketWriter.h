#pragma once
// A data packet ({"dataset": {"fields": [...], "rows": [...]}}, docs/protocol.md) written as
// JSON text row by row, straight from the database's rows: a large answer is never built as a
// JSON document first. The text is byte for byte what nlohmann-json's dump of the same packet
// gives (keys in its order, its escapes, invalid UTF-8 replaced by U+FFFD).

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "server/AnswerBudget.h"
#include "server/Database.h"

namespace appserver {

/// A field as the packet declares it.
struct PacketField {
  const char* name;
  const char* type;  // "string" or "integer"
  int size;          // declared width of a "string" field
};

class PacketWriter {
 public:
  /// With `hold`, the text's memory is held against its answer budget before it grows (which
  /// may wait, or throw AnswerBudget::TooLarge or Busy), with room left for the answer's
  /// envelope to be put around it in place.
  explicit PacketWriter(std::span<const PacketField> fields, std::shared_ptr<AnswerBudget::Hold> hold = nullptr);

  /// Adds a row: a cell per field in the fields' order (a shorter row gets fewer cells, extra
  /// values are left out). A value of an "integer" field that reads as an integer goes as a
  /// number, any other as a text; nullopt goes as null.
  void addRow(std::span<const db::ValueView> values);

  long rows() const { return rows_; }
  /// The whole packet; the writer is spent.
  std::string finish() &&;

  /// Room at the end of a finished text for the answer's envelope, without moving it.
  static constexpr size_t kEnvelopeRoom = 4096;

 private:
  /// Makes the text's capacity hold `more` bytes past its size, held against the budget.
  void makeRoom(size_t more);

  std::span<const PacketField> fields_;
  std::shared_ptr<AnswerBudget::Hold> hold_;
  std::string text_;
  long rows_ = 0;
};

/// Appends `text` as a JSON string (quoted and escaped).
void appendJsonString(std::string& out, std::string_view text);

}  // namespace appserver
