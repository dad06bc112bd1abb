#pragma once
// The connection texts a workbook is opened with. Which one is told by the end of its path,
// by the same rule that names the quotation file: isXlsxPath in rules/QuotationNames.h.

#include <QString>

namespace sup03300 {

/// Connection texts of the spreadsheet query; the workbook's path takes the place of "%s".
inline constexpr auto kAceConnectionText = QLatin1String(
    "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%s;Extended Properties=Excel 12.0;Persist Security Info=False");
inline constexpr auto kJetConnectionText = QLatin1String(
    "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%s;Extended Properties=Excel 8.0;Persist Security Info=False");

}  // namespace sup03300
