#pragma once
// A data packet: a table of rows as the application server sends it, before a client dataset
// takes it in. Every cell is kept as text (a number or Boolean cell as its written form), or as
// "no value" for a null.

#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace sup {

struct DataPacket {
  struct Field {
    QString name;
    QString type;  // "string", "integer", "number" or "boolean", as the sender declared it
    int size = 0;  // declared width in characters of a "string" field; 0 when not given
  };
  using Cell = std::optional<QString>;  // std::nullopt is a null value
  using Row = std::vector<Cell>;        // one cell per field, in field order

  std::vector<Field> fields;
  std::vector<Row> rows;
  /// Named texts the sender adds beside the fields and rows (what an import stored, say); a
  /// reader that does not know a name ignores it, and a packet may carry none.
  std::map<QString, QString> properties;

  /// Position of the field of this name, compared ignoring letter case; -1 when there is none.
  int fieldIndex(const QString& name) const;
};

}  // namespace sup
