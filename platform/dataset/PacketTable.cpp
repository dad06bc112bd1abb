/*
 * Stores a table compactly: all texts lie in one arena, each behind its length, and a cell is only
 * the offset of its text or kNull. While writing, each column has a hash table of the offsets it
 * has used, so a text repeated within a column is stored once. Cells are appended row after row,
 * so the writer needs the fields first and then the values in field order.
 */
#include "platform/dataset/PacketTable.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <stdexcept>

namespace sup {

namespace {

std::string toUtf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

PacketTable::PacketTable(const DataPacket& packet) {
  PacketTableWriter writer;
  for (const DataPacket::Field& field : packet.fields) writer.addField(field);
  for (const auto& [name, value] : packet.properties) writer.setProperty(name, value);
  writer.reserveRows(packet.rows.size());
  for (const DataPacket::Row& row : packet.rows) {
    // Runs over the fields, not the row's cells: a short row is filled with nulls and surplus
    // cells are left out.
    for (std::size_t f = 0; f < packet.fields.size(); ++f) {
      if (f < row.size() && row[f])
        writer.addText(toUtf8(*row[f]));
      else
        writer.addNull();
    }
    writer.endRow();
  }
  *this = writer.take();
}

int PacketTable::fieldIndex(const QString& name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  }
  return -1;
}

// Reads the length seven bits at a time, lowest first; a set high bit means another byte follows.
// The bytes AC 02 give 44 + 2 * 128 = 300. The view points into the arena and is valid only while
// the arena is not changed.
std::string_view PacketTable::textAt(Cell cell) const {
  if (cell == kNull) return {};
  std::size_t at = cell, length = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(arena_[at++]);
    length |= static_cast<std::size_t>(byte & 0x7f) << shift;
    if (!(byte & 0x80)) break;
  }
  return std::string_view(arena_.data() + at, length);
}

QString PacketTable::qtext(std::size_t row, int field) const {
  const std::string_view t = text(row, field);
  return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

std::optional<std::int64_t> PacketTable::integer(std::size_t row, int field) const {
  std::string_view t = text(row, field);
  // As QString::toLongLong reads it: blanks around it, a plus sign.
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  // std::from_chars takes no plus sign, so it is removed here, but not from "+-5", which must stay
  // invalid.
  if (t.size() > 1 && t[0] == '+' && t[1] != '-') t.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  // Null, blank, out-of-range and partly numeric texts all give nothing: " +42 " is 42, "42x" is
  // not a number.
  if (t.empty() || error != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

// Multiplies by the number of fields, so it has effect only once they have been added.
void PacketTableWriter::reserveRows(std::size_t rows) { table_.cells_.reserve(rows * table_.fields_.size()); }

PacketTable::Cell PacketTableWriter::stored(std::string_view text) {
  std::string& arena = table_.arena_;
  // Ten bytes are the longest prefix a 64-bit length can need. The check keeps each offset below
  // kNull, which marks a null cell.
  if (arena.size() + text.size() + 10 >= PacketTable::kNull) throw std::length_error("packet table past its offsets");
  const auto at = static_cast<PacketTable::Cell>(arena.size());
  std::size_t length = text.size();
  do {
    const auto low = static_cast<char>(length & 0x7f);
    length >>= 7;
    arena.push_back(static_cast<char>(low | (length ? 0x80 : 0)));
  } while (length);
  arena.append(text);
  return at;
}

void PacketTableWriter::grow(Column& column) {
  // Sizes run 16, 32, 64 and so on; a power of two lets the mask replace a division.
  std::vector<PacketTable::Cell> places(std::max<std::size_t>(16, column.places.size() * 2), PacketTable::kNull);
  const std::size_t mask = places.size() - 1;
  for (const PacketTable::Cell cell : column.places) {
    if (cell == PacketTable::kNull) continue;
    // Positions depend on the mask, so each text is hashed again from the arena. No comparison is
    // needed, as the stored texts already differ.
    std::size_t at = std::hash<std::string_view>()(table_.textAt(cell)) & mask;
    while (places[at] != PacketTable::kNull) at = (at + 1) & mask;
    places[at] = cell;
  }
  column.places = std::move(places);
}

void PacketTableWriter::addText(std::string_view text) {
  if (columns_.size() < table_.fields_.size()) columns_.resize(table_.fields_.size());
  // The cells beyond the finished rows give the column: with 3 fields, 2 finished rows and 7
  // cells, 7 - 6 = 1, the second field.
  Column& column = columns_[table_.cells_.size() - table_.rows_ * table_.fields_.size()];
  // Keeps the table at most half full, so the search below always meets a free place and ends. The
  // ninth distinct text in 16 places makes it grow to 32.
  if ((column.used + 1) * 2 > column.places.size()) grow(column);
  const std::size_t mask = column.places.size() - 1;
  std::size_t at = std::hash<std::string_view>()(text) & mask;
  while (column.places[at] != PacketTable::kNull) {
    if (table_.textAt(column.places[at]) == text) {
      table_.cells_.push_back(column.places[at]);
      return;
    }
    at = (at + 1) & mask;
  }
  column.places[at] = stored(text);
  ++column.used;
  table_.cells_.push_back(column.places[at]);
}

PacketTable PacketTableWriter::take() {
  // The columns hold offsets into the arena that is being handed away.
  columns_.clear();
  return std::move(table_);
}

}  // namespace sup
