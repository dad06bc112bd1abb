/*
 * Holds rows as plain vectors of cells and reads them through one shared cursor, current_. A field
 * stores no value: it keeps its column index and asks the dataset for the cell under the cursor,
 * so the same field object gives new values after Next() or Locate(). Loading works out first
 * where each field sits in the packet, then either moves the rows in or builds them anew in field
 * order, and ends on the first row. While there are rows, current_ is the index of one of them.
 */
#include "platform/dataset/ClientDataSet.h"

#include <stdexcept>

#include "platform/core/Exceptions.h"
#include "platform/text/UserTexts.h"

namespace sup {

QString TClientDataSet::TField::AsString() const {
  const DataPacket::Cell* value = owner_.cell(index_);
  return value && *value ? **value : QString();
}

bool TClientDataSet::TField::IsNull() const {
  const DataPacket::Cell* value = owner_.cell(index_);
  return !value || !*value;
}

TClientDataSet::TClientDataSet(QObject* owner) : QObject(owner) {}

TClientDataSet::~TClientDataSet() = default;

TClientDataSet::TField& TClientDataSet::AddStringField(const QString& name, int size) {
  if (name.isEmpty()) throw std::invalid_argument("a dataset field needs a name");
  // Only declared fields count as duplicates; those left by an undeclared load are about to be
  // cleared.
  if (declared_ && FindField(name)) {
    throw std::invalid_argument("dataset field declared twice: " + name.toStdString());
  }
  if (!declared_) fields_.clear();  // fields of an earlier load give way to declared ones
  declared_ = true;
  // Rows already loaded have no cell for the new column, so they cannot stay.
  Close();
  // The index is the field's position in fields_ and so in each row. The field lives on the heap,
  // which keeps the returned reference valid when later declarations make the vector grow.
  fields_.push_back(std::unique_ptr<TField>(new TField(*this, static_cast<int>(fields_.size()), name, size)));
  return *fields_.back();
}

void TClientDataSet::setData(const DataPacket& packet) { load(packet, nullptr); }

// Passes the packet twice: once to be read, once as permission to take its rows.
void TClientDataSet::setData(DataPacket&& packet) { load(packet, &packet); }

void TClientDataSet::load(const DataPacket& packet, DataPacket* handedOver) {
  // Where each of the dataset's fields sits in the packet; built in full before anything
  // changes, so that a packet that does not fit leaves the previous rows in place.
  std::vector<int> source;
  // Without declared fields these replace fields_ at the end of the load, which destroys the old
  // field objects; references to them do not survive a reload.
  std::vector<std::unique_ptr<TField>> fromPacket;
  if (declared_) {
    for (const auto& field : fields_) {
      const int at = packet.fieldIndex(field->FieldName());
      if (at < 0) {
        throw EServerError(sup::userText("banco.dadosRecebidosNaoTrazem").arg(describe(), field->FieldName()));
      }
      source.push_back(at);
    }
  } else {
    for (std::size_t i = 0; i < packet.fields.size(); ++i) {
      const auto& def = packet.fields[i];
      fromPacket.push_back(std::unique_ptr<TField>(new TField(*this, static_cast<int>(i), def.name, def.size)));
      source.push_back(static_cast<int>(i));
    }
  }

  // A packet handed over whose fields are the dataset's, in its order: its rows as they are.
  bool inOrder = handedOver != nullptr && source.size() == packet.fields.size();
  // With declared fields B, A and a packet A, B, C, source is {1, 0}: both the count and the order
  // differ, so the rows are rebuilt below. A single row of another length also rules out the move.
  for (std::size_t i = 0; inOrder && i < source.size(); ++i) inOrder = source[i] == static_cast<int>(i);
  for (std::size_t r = 0; inOrder && r < packet.rows.size(); ++r) inOrder = packet.rows[r].size() == source.size();
  if (inOrder) {
    if (!declared_) fields_ = std::move(fromPacket);
    rows_ = std::move(handedOver->rows);
    active_ = true;
    First();
    return;
  }

  std::vector<DataPacket::Row> rows;
  rows.reserve(packet.rows.size());
  for (const auto& packetRow : packet.rows) {
    DataPacket::Row row;
    row.reserve(source.size());
    for (int at : source) {
      // A packet row shorter than its field list is filled up with nulls.
      row.push_back(static_cast<std::size_t>(at) < packetRow.size() ? packetRow[at] : std::nullopt);
    }
    rows.push_back(std::move(row));
  }

  if (!declared_) fields_ = std::move(fromPacket);
  rows_ = std::move(rows);
  active_ = true;
  First();
}

void TClientDataSet::Close() {
  rows_.clear();
  active_ = false;
  current_ = 0;
  eof_ = true;
}

void TClientDataSet::First() {
  current_ = 0;
  eof_ = rows_.empty();
}

// With three rows, the third call after First() sets eof_ and leaves current_ at 2, so fields
// still read the last row.
void TClientDataSet::Next() {
  if (eof_) return;
  if (current_ + 1 < RecordCount()) {
    ++current_;
  } else {
    eof_ = true;  // the cursor stays on the last row
  }
}

// Searches from the first row wherever the cursor stands. An unknown field raises before anything
// moves.
bool TClientDataSet::Locate(const QString& fieldName, const QString& value, TLocateOptions options) {
  const TField& field = FieldByName(fieldName);
  const Qt::CaseSensitivity cs = options.testFlag(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  for (int row = 0; row < RecordCount(); ++row) {
    const DataPacket::Cell& cellValue = rows_[row][field.index_];
    const QString text = cellValue ? *cellValue : QString();
    const bool match = options.testFlag(loPartialKey) ? text.startsWith(value, cs) : text.compare(value, cs) == 0;
    if (match) {
      current_ = row;
      // A match after the end was reached makes the dataset readable by Next() again.
      eof_ = false;
      return true;
    }
  }
  return false;
}

TClientDataSet::TField& TClientDataSet::FieldByName(const QString& name) {
  if (TField* field = FindField(name)) return *field;
  throw EDatabaseError(sup::userText("banco.campoNaoEncontrado").arg(describe(), name));
}

const TClientDataSet::TField& TClientDataSet::FieldByName(const QString& name) const {
  // The cast is only to share the look-up; the other overload changes nothing in the dataset.
  return const_cast<TClientDataSet*>(this)->FieldByName(name);
}

TClientDataSet::TField* TClientDataSet::FindField(const QString& name) const {
  for (const auto& field : fields_) {
    if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0) return field.get();
  }
  return nullptr;
}

// Null means there is no such cell; a null value is a cell that holds nothing. The fields treat
// both alike.
const DataPacket::Cell* TClientDataSet::cell(int fieldIndex) const {
  if (rows_.empty()) return nullptr;
  const auto& row = rows_[static_cast<std::size_t>(current_)];
  return static_cast<std::size_t>(fieldIndex) < row.size() ? &row[fieldIndex] : nullptr;
}

QString TClientDataSet::describe() const {
  return objectName().isEmpty() ? sup::userText("banco.conjuntoDados") : objectName();
}

}  // namespace sup
