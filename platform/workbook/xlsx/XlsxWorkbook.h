#pragma once
// The .xlsx reader's own entry, for tests that need smaller limits than the defaults
// (openXlsxFile and openXlsxMemory use Limits{}).

#include <memory>
#include <string>

#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/xlsx/Limits.h"

namespace workbook::xlsx {

std::unique_ptr<Workbook> openMemory(std::string bytes, const Limits& limits);
std::unique_ptr<Workbook> openFile(const std::string& path, const Limits& limits);

}  // namespace workbook::xlsx
