#pragma once
// The .ods reader's own entry, for tests that need smaller limits than the defaults
// (openOdsFile and openOdsMemory use Limits{}).

#include <memory>
#include <string>

#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/ods/Limits.h"

namespace workbook::ods {

std::unique_ptr<Workbook> openMemory(std::string bytes, const Limits& limits);
std::unique_ptr<Workbook> openFile(const std::string& path, const Limits& limits);

}  // namespace workbook::ods
