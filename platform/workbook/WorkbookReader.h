#pragma once
// The interface that every workbook reader offers: a workbook is opened from a file or
// from bytes in memory, one sheet is read row by row as the workbook stores its cells.
// Readers are Qt-free so that they can be fuzzed alone; turning a cell into text, a date
// or a number with the regional settings is the job of the layer above (SheetTable).

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace workbook {

/// A workbook that cannot be opened or read: not a workbook, damaged, encrypted,
/// truncated or hostile. what() is a sentence a buyer can read.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// One cell as the workbook stores it. A reader never guesses a type from other cells.
struct Cell {
  enum class Kind : std::uint8_t { Empty, Number, Text, Boolean, Error };
  Kind kind = Kind::Empty;
  /// Number: the value (a date serial when dateFormat); Boolean: 0 or 1.
  double number = 0;
  /// Text: the characters in UTF-8; Error: the error as Excel shows it ("#N/A", "#DIV/0!").
  /// Valid until the next call of SheetReader::next or rewind.
  std::string_view text;
  /// The cell's number format is a date or time format (or the cell was stored as a
  /// date, t="d" in .xlsx, already turned into a serial day of the workbook's date system).
  bool dateFormat = false;
};

/// One row of a sheet that holds at least one cell.
struct Row {
  /// Row number, counted from 0 (sheet row 1 is 0).
  std::uint32_t index = 0;
  /// Cells by column, counted from 0; columns between stored cells are Empty.
  /// Its size is one past the last stored cell.
  std::vector<Cell> cells;
};

/// Reads one sheet from its first row to its last.
class SheetReader {
 public:
  virtual ~SheetReader() = default;
  /// Fills row with the next row that stores at least one cell; false after the last.
  /// Throws Error on damaged data.
  virtual bool next(Row& row) = 0;
  /// Starts again before the first row.
  virtual void rewind() = 0;
  /// After this call, cells at column `count` and beyond are read past and not kept (a row
  /// that holds no other cell is then passed over), so that a caller that knows how wide its
  /// table is pays nothing for cells beyond it. A reader may keep them all the same.
  virtual void limitColumns(std::uint32_t count) { (void)count; }
};

class Workbook {
 public:
  virtual ~Workbook() = default;
  /// Names of the worksheets in workbook order.
  virtual std::vector<std::string> sheetNames() const = 0;
  /// The worksheet of that name, compared ignoring ASCII letter case; throws Error when
  /// there is none.
  virtual std::unique_ptr<SheetReader> openSheet(std::string_view name) = 0;
  /// True when date serials count from 1904-01-01 instead of 1899-12-30.
  virtual bool date1904() const = 0;
};

/// Opens a .xlsx workbook (Office Open XML, a zip container). Throws Error.
std::unique_ptr<Workbook> openXlsxFile(const std::string& path);
std::unique_ptr<Workbook> openXlsxMemory(std::string bytes);

/// Opens a .xls workbook (BIFF8 or BIFF5 in a compound file). Throws Error.
std::unique_ptr<Workbook> openXlsFile(const std::string& path);
std::unique_ptr<Workbook> openXlsMemory(std::string bytes);

/// Opens a .ods workbook (an OpenDocument spreadsheet, a zip container). Throws Error.
std::unique_ptr<Workbook> openOdsFile(const std::string& path);
std::unique_ptr<Workbook> openOdsMemory(std::string bytes);

}  // namespace workbook
