#pragma once
// The workbook globals: the part of the workbook stream before the first sheet, with the
// version, code page, date system, number formats, cell formats (XF), sheets and shared
// strings.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/workbook/xls/RecordStream.h"
#include "platform/workbook/xls/SharedStrings.h"

namespace workbook::xls {

struct SheetEntry {
  std::string name;          // UTF-8
  std::uint32_t offset = 0;  // of the sheet's BOF record in the workbook stream
};

struct WorkbookGlobals {
  bool biff8 = true;              // false: BIFF5 (Excel 5.0 and 95)
  std::uint16_t codePage = 1252;  // of BIFF5 byte strings
  bool date1904 = false;
  std::vector<SheetEntry> sheets;  // worksheets only, in workbook order
  SharedStrings strings;
  std::vector<bool> dateXf;  // by XF index: the cell format shows a date or a time

  bool isDateXf(std::uint16_t xf) const { return xf < dateXf.size() && dateXf[xf]; }
};

/// Reads the globals from the start of the workbook stream up to their EOF record.
/// workbookStream tells the stream's name ("Workbook" rather than "Book"), which decides the
/// version when the BOF record does not. Throws Error for encrypted, damaged or too old
/// workbooks.
WorkbookGlobals readGlobals(RecordStream& records, bool workbookStream);

}  // namespace workbook::xls
