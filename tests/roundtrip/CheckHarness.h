#pragma once
// What the check tests share: the screen's message catalogue as its data file holds it, and
// a supplier's sheet of the demo data built cell by cell.

#include <QFile>
#include <memory>
#include <stdexcept>

#include "platform/ui/Messages.h"
#include "roundtrip/SheetTable.h"

namespace roundtrip_test {

/// The screen's message catalogue, from its data file.
inline std::unique_ptr<sup::TMessages> catalogue() {
  QFile file(QStringLiteral(SUP_SOURCE_DIR "/shell/catalogue/msgPadrao.txt"));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("no catalogue");
  auto messages = std::make_unique<sup::TMessages>();
  messages->setMessages(QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts));
  return messages;
}

inline roundtrip::SheetCell date(int serial) {
  roundtrip::SheetCell c = roundtrip::SheetCell::ofNumber(serial);
  c.dateFormat = true;
  return c;
}

/// Supplier 000123's answer for region 012: names, then one row per (product, brand, price).
inline roundtrip::SheetTable supplierSheet(const std::vector<std::tuple<const char*, const char*, double>>& items) {
  using roundtrip::SheetCell;
  roundtrip::SheetTable t;
  roundtrip::SheetRow names;
  for (const char* n : {"REGIAO", "NOME_REGIAO", "VALIDADE_INI", "VALIDADE_FIN", "COMPRADOR", "NOME_COMPRADOR",
                        "FORNECEDOR", "PRODUTO", "NOME_PROD", "MARCA", "NOME_MARCA", "VRUN", "OBS_FORNECEDOR"})
    names.cells.push_back(SheetCell::ofText(QLatin1String(n)));
  t.rows.push_back(names);
  for (const auto& [product, brand, price] : items) {
    roundtrip::SheetRow row;
    // Taken before the push, so the index is zero-based with the names at 0: the first product
    // gets 1, which is row 2 on the sheet.
    row.index = static_cast<std::uint32_t>(t.rows.size());
    row.cells = {SheetCell::ofText(QStringLiteral("012")),
                 SheetCell::ofText(QStringLiteral("GRANDE SAO PAULO")),
                 date(45352),
                 date(45382),
                 SheetCell::ofText(QStringLiteral("COMPRAS01")),
                 SheetCell::ofText(QStringLiteral("MARIA SOUZA")),
                 SheetCell::ofText(QStringLiteral("J12345678000199")),
                 SheetCell::ofText(QStringLiteral("X") + QLatin1String(product)),
                 SheetCell::ofText(QStringLiteral("PRODUTO")),
                 SheetCell::ofText(QLatin1String(brand)),
                 SheetCell::ofText(QStringLiteral("MARCA")),
                 SheetCell::ofNumber(price),
                 SheetCell()};
    t.rows.push_back(row);
  }
  return t;
}

// The sheet row counts from 1 with the names included, so 3 is the second product. A row that is
// too short is lengthened with empty cells up to the column.
inline void setCell(roundtrip::SheetTable& t, int sheetRow, const char* column, roundtrip::SheetCell value) {
  roundtrip::SheetRow* row = t.rowAt(sheetRow);
  const auto c = static_cast<size_t>(t.columnOf(QLatin1String(column)));
  if (row->cells.size() <= c) row->cells.resize(c + 1);
  row->cells[c] = std::move(value);
}

}  // namespace roundtrip_test
