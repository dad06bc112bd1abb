#pragma once
// Writing the cells of a SheetTable with libxlsxwriter, in a plain or a marked look. Every
// call is checked (sup::checked): a cell libxlsxwriter refuses stops the workbook.

#include <xlsxwriter.h>

#include "platform/files/XlsxOutput.h"
#include "roundtrip/SheetTable.h"

namespace roundtrip {

struct CellFormats {
  lxw_format* plain = nullptr;
  lxw_format* date = nullptr;
};

/// Formats for plain cells and date cells; with a fill colour (0xRRGGBB) unless fill is 0.
CellFormats addCellFormats(lxw_workbook* book, lxw_color_t fill = 0);

using sup::cellText;
using sup::kCellTextLimit;

/// Writes one cell as it was stored: a text as text, a number as a number, a date as its
/// serial day (moved into the 1900 date system that libxlsxwriter writes), a boolean, an
/// error as its text; a number that is none (not a number, an infinity) as the error #NUM!.
/// An empty cell is written only when it carries a fill. Returns whether a text was cut.
bool writeCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const SheetCell& cell, const CellFormats& formats,
               bool date1904, bool marked = false);

/// Writes a text, cut as cellText() cuts it; returns whether it was cut.
bool writeText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const QString& text, lxw_format* format);

/// A column width (in characters of the default font) that shows the longest of texts.
double columnWidthFor(qsizetype longestText);

}  // namespace roundtrip
