/*
 * Loads one sheet of a workbook into memory row by row and writes such a table out as a one-sheet
 * .xlsx. A row keeps its sheet position in index, counted from 0, while a cell's column is its
 * place in the row's cells. Searching by row number needs the rows sorted by index, and writing
 * puts each row back at that index, so gaps between rows survive. The date1904 flag read from the
 * source stays with the table, because the cell writer needs it to shift serial days.
 */
#include "roundtrip/SheetTable.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/files/XlsxOutput.h"
#include "platform/workbook/WorkbookFormats.h"
#include "roundtrip/CellWriting.h"
#include "roundtrip/RoundTripTexts.h"

namespace roundtrip {
namespace {

// Days between the 1900 and the 1904 date systems' day 0.
constexpr double kDays1904 = 1462;

}  // namespace

// An empty text gives an Empty cell, so that empty() holds for it and the writer treats it as a
// cell without a value.
SheetCell SheetCell::ofText(const QString& value) {
  SheetCell c;
  c.kind = value.isEmpty() ? workbook::Cell::Kind::Empty : workbook::Cell::Kind::Text;
  c.text = value;
  return c;
}

SheetCell SheetCell::ofNumber(double value) {
  SheetCell c;
  c.kind = workbook::Cell::Kind::Number;
  c.number = value;
  return c;
}

int columnNamed(const SheetRow& names, const QString& name) {
  for (size_t c = 0; c < names.cells.size(); ++c) {
    const SheetCell& cell = names.cells[c];
    // Only Text cells can match, and the first of two equal names wins. Blanks are taken off the
    // cell but not off name, so the caller passes name without them.
    if (cell.kind == workbook::Cell::Kind::Text && cell.text.trimmed().compare(name, Qt::CaseInsensitive) == 0)
      return static_cast<int>(c);
  }
  return -1;
}

int SheetTable::columnOf(const QString& name) const { return rows.empty() ? -1 : columnNamed(rows.front(), name); }

SheetRow* SheetTable::rowAt(int sheetRowNumber) {
  // The rows are in sheet order: a search, so that placing every problem of a long sheet
  // stays linear in its rows.
  if (sheetRowNumber <= 0) return nullptr;
  // Sheet row 1 is index 0. Numbers below 1 are turned away first, since 0 would otherwise wrap
  // round to the largest unsigned index.
  const auto index = static_cast<std::uint32_t>(sheetRowNumber - 1);
  const auto found = std::lower_bound(rows.begin(), rows.end(), index,
                                      [](const SheetRow& row, std::uint32_t wanted) { return row.index < wanted; });
  // lower_bound stops at the first index not below the wanted one, which may lie past a gap: with
  // rows at 0, 2 and 5, sheet row 4 asks for index 3 and lands on 5, so the answer is nullptr. The
  // pointer goes into rows and may not outlast a change to that vector.
  return found != rows.end() && found->index == index ? &*found : nullptr;
}

const SheetRow* SheetTable::rowAt(int sheetRowNumber) const {
  return const_cast<SheetTable*>(this)->rowAt(sheetRowNumber);
}

int SheetTable::columnCount() const {
  size_t count = 0;
  for (const SheetRow& row : rows) count = std::max(count, row.cells.size());
  return static_cast<int>(count);
}

SheetTable readSheetTable(const QString& path, const QString& sheetName) {
  const std::string file = QFile::encodeName(path).toStdString();
  SheetTable table;
  try {
    // The reader the file's first bytes call for, as the conversion's query chooses it; a file
    // they say nothing of goes to the reader of its name's kind, which says what it is not.
    const workbook::WorkbookFormat* format = workbook::formatOfName(path.toUtf8().toStdString());
    std::unique_ptr<workbook::Workbook> book =
        workbook::openWorkbookFile(file, format && format->ownReader ? *format->ownReader : workbook::ReaderKind::Xlsx);
    table.date1904 = book->date1904();
    std::unique_ptr<workbook::SheetReader> sheet = book->openSheet(sheetName.toStdString());
    workbook::Row row;
    while (sheet->next(row)) {
      SheetRow kept;
      kept.index = row.index;
      bool any = false;
      for (const workbook::Cell& cell : row.cells) {
        SheetCell c;
        c.kind = cell.kind;
        c.number = cell.number;
        c.text = QString::fromUtf8(cell.text.data(), static_cast<qsizetype>(cell.text.size()));
        c.dateFormat = cell.dateFormat;
        any = any || !c.empty();
        kept.cells.push_back(std::move(c));
      }
      // The table starts at the first row that holds a value, as the conversion's does.
      if (any || !table.rows.empty()) table.rows.push_back(std::move(kept));
    }
  } catch (const workbook::Error& e) {
    // Both texts go in through a single arg call, so a %2 within the path is not taken for a
    // placeholder.
    throw sup::EInOutError(texts::kReadFailed().arg(QDir::toNativeSeparators(path), QString::fromUtf8(e.what())));
  }
  return table;
}

double columnWidthFor(qsizetype longestText) {
  // 10 characters give 10 * 1.2 + 3 = 15; 4 give 7.8, raised to 8, and 48 give 60.6, held at 60.
  return std::clamp(static_cast<double>(longestText) * 1.2 + 3.0, 8.0, 60.0);
}

CellFormats addCellFormats(lxw_workbook* book, lxw_color_t fill) {
  CellFormats f;
  f.plain = sup::checked(workbook_add_format(book));
  f.date = sup::checked(workbook_add_format(book));
  format_set_num_format(f.date, "dd/mm/yyyy");
  if (fill) {
    for (lxw_format* format : {f.plain, f.date}) {
      format_set_bg_color(format, fill);
      format_set_border(format, LXW_BORDER_THIN);
      format_set_border_color(format, 0xC00000);
    }
  }
  return f;
}

bool writeText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const QString& text, lxw_format* format) {
  bool cut = false;
  const QByteArray utf8 = sup::cellText(text, &cut).toUtf8();
  sup::checked(worksheet_write_string(sheet, row, column, utf8.constData(), format));
  return cut;
}

bool writeCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const SheetCell& cell, const CellFormats& formats,
               bool date1904, bool marked) {
  using Kind = workbook::Cell::Kind;
  switch (cell.kind) {
    case Kind::Empty:
      // libxlsxwriter skips a blank cell that has no format; with one, the cell is stored and can
      // show its fill.
      if (marked) sup::checked(worksheet_write_blank(sheet, row, column, formats.plain));
      return false;
    case Kind::Text:
    case Kind::Error:
      return writeText(sheet, row, column, cell.text, formats.plain);
    case Kind::Number:
      if (!std::isfinite(cell.number)) {
        // The workbook's own way of saying so; a number cell would hold "nan", which no
        // spreadsheet program opens.
        sup::checked(worksheet_write_formula_str(sheet, row, column, "=#NUM!", formats.plain, "#NUM!"));
      } else if (cell.dateFormat) {
        // The new workbook counts days from 1900, so a 1904 serial is moved: 0, which is 1 January
        // 1904, becomes 1462.
        sup::checked(
            worksheet_write_number(sheet, row, column, cell.number + (date1904 ? kDays1904 : 0), formats.date));
      } else {
        sup::checked(worksheet_write_number(sheet, row, column, cell.number, formats.plain));
      }
      return false;
    case Kind::Boolean:
      sup::checked(worksheet_write_boolean(sheet, row, column, cell.number != 0 ? 1 : 0, formats.plain));
      return false;
  }
  return false;
}

void writeSheetTable(const QString& path, const SheetTable& table, const QString& sheetName,
                     sup::files::Existing existing) {
  sup::XlsxOutput output(path, texts::kWriteFailed(), existing);
  output.fill([&](lxw_workbook* book) {
    const CellFormats formats = addCellFormats(book);
    const QByteArray name = sheetName.toUtf8();
    lxw_worksheet* sheet = sup::checked(workbook_add_worksheet(book, name.constData()));
    for (const SheetRow& row : table.rows) {
      for (size_t c = 0; c < row.cells.size(); ++c) {
        writeCell(sheet, row.index, static_cast<lxw_col_t>(c), row.cells[c], formats, table.date1904);
      }
    }
  });
  // An exception from fill leaves before this call, so a half-filled workbook is never committed.
  output.commit();
}

}  // namespace roundtrip
