#pragma once
// A supplier's workbook as the tests write it: the columns in the order of the request for
// quotations, rows by column name, the worked example, and the quotation file it gives.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "tests/support/workbook/XlsxFixture.h"

namespace conversion_test {

using sup::test::xlsx::Cell;
using sup::test::xlsx::Date;

/// The columns of a supplier's workbook, in the order of the request for quotations.
inline const std::vector<std::string> kColumns = {
    "REGIAO",  "NOME_REGIAO", "VALIDADE_INI", "VALIDADE_FIN", "COMPRADOR", "NOME_COMPRADOR", "FORNECEDOR",
    "PRODUTO", "NOME_PROD",   "MARCA",        "NOME_MARCA",   "VRUN",      "OBS_FORNECEDOR"};

/// One data row by column name; a column it does not name is an empty cell.
using Values = std::map<std::string, Cell>;

/// The worked example: the header values on the first data row, two products, one note.
inline std::vector<Values> workedExample() {
  return {
      {{"REGIAO", "012"},
       {"NOME_REGIAO", "GRANDE SAO PAULO"},
       {"VALIDADE_INI", Date{2024, 3, 1}},
       {"VALIDADE_FIN", Date{2024, 3, 31}},
       {"COMPRADOR", "COMPRAS01"},
       {"NOME_COMPRADOR", "MARIA SOUZA"},
       {"FORNECEDOR", "J12345678000199"},
       {"PRODUTO", "X1001234"},
       {"NOME_PROD", "PARAFUSO SEXTAVADO 1/4"},
       {"MARCA", "12"},
       {"NOME_MARCA", "FIXAFORTE"},
       {"VRUN", 12.5},
       {"OBS_FORNECEDOR", "PRAZO DE ENTREGA 10 DIAS"}},
      {{"VALIDADE_INI", Date{2024, 3, 1}},
       {"VALIDADE_FIN", Date{2024, 3, 31}},
       {"PRODUTO", "X1001250"},
       {"NOME_PROD", "ARRUELA LISA 1/4"},
       {"MARCA", "12"},
       {"NOME_MARCA", "FIXAFORTE"},
       {"VRUN", 0.35}},
  };
}

/// A sheet of those columns (in that order) and rows; a row with no value is left empty.
inline sup::test::xlsx::Sheet supplierSheet(const std::vector<Values>& rows,
                                            const std::vector<std::string>& columns = kColumns,
                                            const std::string& name = "Sheet1") {
  sup::test::xlsx::Sheet sheet{name, {}};
  sup::test::xlsx::Row names;
  for (const std::string& c : columns) names.emplace_back(c);
  sheet.rows.push_back(names);
  for (const Values& values : rows) {
    sup::test::xlsx::Row row;
    for (const std::string& c : columns) {
      const auto found = values.find(c);
      row.push_back(found == values.end() ? Cell() : found->second);
    }
    sheet.rows.push_back(row);
  }
  return sheet;
}

/// The worked example's quotation file.
inline QByteArray golden() {
  QFile file(QStringLiteral(SUP_SOURCE_DIR "/tests/conversion/writer/golden/worked-example.cot"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace conversion_test
