#pragma once
// A sheet written out as text lines, one per row, so that tests compare whole sheets:
//   "3: A=n:42 C=t:Açúcar D=d:45292 E=b:1 F=e:#N/A"
// n number, d number in a date format, t text, b boolean, e error; rows and columns as the
// reader gives them (row 1 of the sheet is "1").

#include <charconv>
#include <string>
#include <vector>

#include "platform/workbook/WorkbookReader.h"

namespace xlstest {

inline std::string columnName(std::size_t c) {
  std::string name;
  for (std::size_t n = c + 1; n > 0; n = (n - 1) / 26) name.insert(name.begin(), char('A' + (n - 1) % 26));
  return name;
}

inline std::string numberText(double v) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

inline std::string cellText(const workbook::Cell& c) {
  using Kind = workbook::Cell::Kind;
  switch (c.kind) {
    case Kind::Empty:
      return {};
    case Kind::Number:
      return (c.dateFormat ? "d:" : "n:") + numberText(c.number);
    case Kind::Text:
      return "t:" + std::string(c.text);
    case Kind::Boolean:
      return "b:" + numberText(c.number);
    case Kind::Error:
      return "e:" + std::string(c.text);
  }
  return {};
}

inline std::string rowText(const workbook::Row& row) {
  std::string line = std::to_string(row.index + 1) + ":";
  for (std::size_t c = 0; c < row.cells.size(); ++c) {
    if (row.cells[c].kind == workbook::Cell::Kind::Empty) continue;
    line += " " + columnName(c) + "=" + cellText(row.cells[c]);
  }
  return line;
}

inline std::vector<std::string> dumpSheet(workbook::SheetReader& sheet) {
  std::vector<std::string> lines;
  workbook::Row row;
  while (sheet.next(row)) lines.push_back(rowText(row));
  return lines;
}

inline std::vector<std::string> dumpSheet(workbook::Workbook& book, std::string_view name) {
  auto sheet = book.openSheet(name);
  return dumpSheet(*sheet);
}

}  // namespace xlstest
