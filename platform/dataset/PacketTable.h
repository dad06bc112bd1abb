#pragma once
// A data packet held compactly, for the large answers read once and built into something else
// (the quotation map's items): every cell's text in one arena of UTF-8 bytes, a cell the
// offset of its text there. Equal cells of a column (codes, names, dates repeat) are one text;
// a number is held in its written form, as a DataPacket holds it, and read back as a number.
// Built by a PacketTableWriter, read by row and field.

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dataset/DataPacket.h"

namespace sup {

class PacketTable {
 public:
  using Cell = std::uint32_t;  // the offset of the cell's text in the arena
  static constexpr Cell kNull = UINT32_MAX;

  PacketTable() = default;
  /// The same table as a DataPacket's (for callers that hold one).
  explicit PacketTable(const DataPacket& packet);

  const std::vector<DataPacket::Field>& fields() const { return fields_; }
  const std::map<QString, QString>& properties() const { return properties_; }
  std::size_t rowCount() const { return rows_; }
  bool empty() const { return rows_ == 0; }
  /// Position of the field of this name, compared ignoring letter case; -1 when there is none.
  int fieldIndex(const QString& name) const;

  /// The cell as held: equal cells of one column are one Cell, so a Cell tells a column's
  /// texts apart without reading them.
  Cell cell(std::size_t row, int field) const { return cells_[row * fields_.size() + static_cast<std::size_t>(field)]; }
  bool isNull(std::size_t row, int field) const { return cell(row, field) == kNull; }
  /// A cell's text, UTF-8; empty for a null.
  std::string_view text(std::size_t row, int field) const { return textAt(cell(row, field)); }
  std::string_view textAt(Cell cell) const;
  /// The text as a QString; empty for a null.
  QString qtext(std::size_t row, int field) const;
  /// The text read as a whole number (digits with an optional sign), as QString::toLongLong
  /// reads it; nullopt for a null or anything else.
  std::optional<std::int64_t> integer(std::size_t row, int field) const;

 private:
  friend class PacketTableWriter;
  std::vector<DataPacket::Field> fields_;
  std::map<QString, QString> properties_;
  std::string arena_;  // each text: its length (7 bits a byte, low first), then its bytes
  std::vector<Cell> cells_;
  std::size_t rows_ = 0;
};

/// Builds a PacketTable row by row: the fields first, then each row's cells in field order.
/// Each distinct text of a column is held once. Raises std::length_error when the texts pass
/// what offsets can address.
class PacketTableWriter {
 public:
  void addField(DataPacket::Field field) { table_.fields_.push_back(std::move(field)); }
  std::size_t fieldCount() const { return table_.fields_.size(); }
  void setProperty(const QString& name, const QString& value) { table_.properties_[name] = value; }
  /// Room for this many rows (the count of a packet's rows, when known).
  void reserveRows(std::size_t rows);
  /// The next cell of the row under way (its field is the count of cells added since the last
  /// endRow).
  void addText(std::string_view text);
  void addNull() { table_.cells_.push_back(PacketTable::kNull); }
  void endRow() { ++table_.rows_; }
  PacketTable take();

 private:
  // A column's distinct texts, an open-addressed set of their cells (kNull: a free place).
  struct Column {
    std::vector<PacketTable::Cell> places;
    std::size_t used = 0;
  };
  void grow(Column& column);
  PacketTable::Cell stored(std::string_view text);

  PacketTable table_;
  std::vector<Column> columns_;
};

}  // namespace sup
