#pragma once
// The message of both readers when the sheet asked for is not in the workbook: it names
// the sheets the workbook does have, since a Portuguese spreadsheet program calls its
// first sheet "Plan1", not "Sheet1".

#include <string>
#include <string_view>
#include <vector>

#include "platform/workbook/WorkbookReader.h"

namespace workbook {

/// 'A pasta de trabalho não pode ser lida: não há a planilha "Sheet1"; o arquivo tem:
/// Plan1, Plan2.' (at most 10 names, each cut to 40 characters).
Error missingSheet(std::string_view name, const std::vector<std::string>& sheets);

}  // namespace workbook
