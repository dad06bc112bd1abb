#pragma once
// Opening a workbook from bytes and reading it whole, for tables of cases.

#include <string>
#include <vector>

#include "platform/workbook/WorkbookReader.h"
#include "tests/platform/workbook/xls/BiffBuilder.h"
#include "tests/platform/workbook/xls/SheetDump.h"

namespace xlstest {

/// Every worksheet as "name" followed by its rows; or "error: <message>" when the reader
/// throws workbook::Error at any step.
inline std::vector<std::string> readWhole(const std::string& fileBytes) {
  std::vector<std::string> lines;
  try {
    auto book = workbook::openXlsMemory(fileBytes);
    for (const auto& name : book->sheetNames()) {
      lines.push_back("[" + name + "]");
      for (auto& line : dumpSheet(*book, name)) lines.push_back(line);
    }
  } catch (const workbook::Error& e) {
    return {std::string("error: ") + e.what()};
  }
  return lines;
}

/// The rows of the only sheet "Sheet1" of a workbook stream, or the error.
inline std::vector<std::string> readSheet1(const std::string& stream, const std::string& streamName = "Workbook") {
  auto lines = readWhole(xlsFile(stream, streamName));
  if (!lines.empty() && lines.front() == "[Sheet1]") lines.erase(lines.begin());
  return lines;
}

}  // namespace xlstest
