#pragma once
// One sheet of a workbook held whole, cell by cell as the workbook stores it: what the
// annotated workbook gives back to the supplier, and what a filled-in copy is written from.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/NewFile.h"
#include "platform/workbook/WorkbookReader.h"

namespace roundtrip {

struct SheetCell {
  workbook::Cell::Kind kind = workbook::Cell::Kind::Empty;
  double number = 0;  ///< Number (a serial day when dateFormat), Boolean 0 or 1
  QString text;       ///< Text, or an error as the sheet shows it
  bool dateFormat = false;

  static SheetCell ofText(const QString& value);
  static SheetCell ofNumber(double value);
  bool empty() const { return kind == workbook::Cell::Kind::Empty; }
};

struct SheetRow {
  std::uint32_t index = 0;  ///< sheet row, counted from 0
  std::vector<SheetCell> cells;
};

/// The column (from 0) named so in a row of names, ignoring letter case and blanks around; -1
/// if none.
int columnNamed(const SheetRow& names, const QString& name);

/// A sheet's rows handed out one at a time, in sheet order, the first the row of names: a
/// copy of a long sheet is written from them without a second copy of its rows in memory.
class SheetRows {
 public:
  virtual ~SheetRows() = default;
  virtual bool date1904() const = 0;
  virtual std::size_t size() const = 0;
  virtual SheetRow at(std::size_t i) const = 0;
  /// Whether the sheet row of that number (counted from 1) holds something.
  virtual bool holds(int sheetRowNumber) const = 0;
  /// One past the last column that holds a cell in any row.
  virtual int columnCount() const = 0;
};

struct SheetTable {
  /// Rows that hold at least one cell, in sheet order; the first is the row of names.
  std::vector<SheetRow> rows;
  bool date1904 = false;

  /// The column (from 0) named so in the first row, ignoring letter case; -1 if none.
  int columnOf(const QString& name) const;
  /// The row whose sheet row number (counted from 1) is given; nullptr if it holds nothing.
  SheetRow* rowAt(int sheetRowNumber);
  const SheetRow* rowAt(int sheetRowNumber) const;
  /// One past the last column that holds a cell in any row.
  int columnCount() const;
};

/// A table's rows as SheetRows.
class TableRows final : public SheetRows {
 public:
  explicit TableRows(const SheetTable& table) : table_(table) {}
  bool date1904() const override { return table_.date1904; }
  std::size_t size() const override { return table_.rows.size(); }
  SheetRow at(std::size_t i) const override { return table_.rows[i]; }
  bool holds(int sheetRowNumber) const override { return table_.rowAt(sheetRowNumber) != nullptr; }
  int columnCount() const override { return table_.columnCount(); }

 private:
  const SheetTable& table_;
};

/// Reads the sheet of that name (ignoring letter case) of a .xlsx or .xls workbook, which
/// the file's content tells apart. Throws sup::EInOutError with the reader's message.
SheetTable readSheetTable(const QString& path, const QString& sheetName = QStringLiteral("Sheet1"));

/// Writes the table as the only sheet of a new .xlsx workbook (dates keep a date format),
/// whole or not at all, never through a link. It is the check's own copy in a folder of its
/// own, not a file for the buyer: a file of that name is replaced unless existing says
/// otherwise. Throws sup::EInOutError.
void writeSheetTable(const QString& path, const SheetTable& table, const QString& sheetName = QStringLiteral("Sheet1"),
                     sup::files::Existing existing = sup::files::Existing::Replace);

}  // namespace roundtrip
