#pragma once
// Helpers of the .ods reader's tests: an OpenDocument package built in the test around the
// rows of one or more sheets, and the error that reading it whole raises.

#include <string>
#include <vector>

#include "platform/workbook/ods/Limits.h"
#include "tests/platform/workbook/xlsx/XlsxTestSupport.h"

namespace odstest {

inline constexpr const char* kSpreadsheetType = "application/vnd.oasis.opendocument.spreadsheet";

/// content.xml with the tables given whole (each "<table:table ...>...</table:table>").
inline std::string content(const std::string& tables) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">"
         "<office:body><office:spreadsheet>" +
         tables + "</office:spreadsheet></office:body></office:document-content>";
}

/// One table of that name holding `rows` (the inside of <table:table>).
inline std::string table(const std::string& name, const std::string& rows) {
  return "<table:table table:name=\"" + name + "\"><table:table-column table:number-columns-repeated=\"16384\"/>" +
         rows + "</table:table>";
}

/// A package: the mimetype stored first, as office suites write it, and content.xml.
inline std::string package(const std::string& contentXml, const std::string& type = kSpreadsheetType,
                           std::vector<xlsxtest::Part> more = {}) {
  std::vector<xlsxtest::Part> parts{{"mimetype", type, false}, {"content.xml", contentXml}};
  for (auto& p : more) parts.push_back(std::move(p));
  return xlsxtest::zipBytes(parts);
}

/// A package of one sheet "Sheet1" holding `rows`.
inline std::string sheet(const std::string& rows) { return package(content(table("Sheet1", rows))); }

/// A string cell, a float cell.
inline std::string text(const std::string& value) {
  return "<table:table-cell office:value-type=\"string\"><text:p>" + value + "</text:p></table:table-cell>";
}
inline std::string number(const std::string& value) {
  return "<table:table-cell office:value-type=\"float\" office:value=\"" + value + "\"/>";
}
inline std::string row(const std::string& cells) { return "<table:table-row>" + cells + "</table:table-row>"; }

/// The what() of the workbook::Error that reading every sheet of the package raises, or ""
/// when it reads without one.
std::string errorOf(const std::string& bytes, const workbook::ods::Limits& limits = {});

}  // namespace odstest
