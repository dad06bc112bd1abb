#pragma once
// .xlsx workbooks for tests, written by libxlsxwriter (an independent writer):
//
//   using namespace sup::test::xlsx;
//   writeXlsx(path, {{"Sheet1", {{"PRODUTO", "VRUN"}, {"X1001234", 12.5}}}});
//
// A cell is empty, a text, a number, a date (written as a serial with a date format, as
// Excel stores it), a date and time, or a boolean.

#include <xlsxwriter.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sup::test::xlsx {

struct Date {
  int year, month, day;
  int hour = 0, minute = 0, second = 0;
};

struct Cell {
  std::variant<std::monostate, std::string, double, Date, bool> value;
  Cell() = default;
  Cell(const char* text) : value(std::string(text)) {}
  Cell(std::string text) : value(std::move(text)) {}
  Cell(double number) : value(number) {}
  Cell(int number) : value(static_cast<double>(number)) {}
  Cell(Date date) : value(date) {}
  static Cell boolean(bool b) {
    Cell c;
    c.value = b;
    return c;
  }
  bool empty() const { return std::holds_alternative<std::monostate>(value); }
};

using Row = std::vector<Cell>;

struct Sheet {
  std::string name = "Sheet1";
  std::vector<Row> rows;
  /// Sheet row (from 0) of rows[0]; rows may be placed lower on the sheet.
  std::uint32_t firstRow = 0;
};

/// Writes the sheets to path; throws std::runtime_error when libxlsxwriter fails.
inline void writeXlsx(const std::string& path, const std::vector<Sheet>& sheets) {
  lxw_workbook* book = workbook_new(path.c_str());
  if (book == nullptr) throw std::runtime_error("workbook_new failed: " + path);
  lxw_format* dateFormat = workbook_add_format(book);
  format_set_num_format(dateFormat, "dd/mm/yyyy");
  lxw_format* dateTimeFormat = workbook_add_format(book);
  format_set_num_format(dateTimeFormat, "dd/mm/yyyy hh:mm:ss");
  for (const Sheet& sheet : sheets) {
    lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.c_str());
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
      const auto row = static_cast<lxw_row_t>(sheet.firstRow + r);
      for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        const auto& v = sheet.rows[r][c].value;
        if (const auto* text = std::get_if<std::string>(&v)) {
          worksheet_write_string(ws, row, col, text->c_str(), nullptr);
        } else if (const auto* number = std::get_if<double>(&v)) {
          worksheet_write_number(ws, row, col, *number, nullptr);
        } else if (const auto* date = std::get_if<Date>(&v)) {
          lxw_datetime dt{date->year, date->month,  date->day,
                          date->hour, date->minute, static_cast<double>(date->second)};
          const bool timed = date->hour != 0 || date->minute != 0 || date->second != 0;
          worksheet_write_datetime(ws, row, col, &dt, timed ? dateTimeFormat : dateFormat);
        } else if (const auto* b = std::get_if<bool>(&v)) {
          worksheet_write_boolean(ws, row, col, *b ? 1 : 0, nullptr);
        }
      }
    }
  }
  if (workbook_close(book) != LXW_NO_ERROR) throw std::runtime_error("workbook_close failed: " + path);
}

}  // namespace sup::test::xlsx
