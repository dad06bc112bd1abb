#pragma once
// Which spreadsheet connection a workbook is opened with, told by the end of its path. (The
// quotation file's name follows the same rule: withWorkbookExtension in import/QuotationNames.h.)

#include <QString>

namespace sup03300 {

/// Connection texts of the spreadsheet query; the workbook's path takes the place of "%s".
inline constexpr auto kAceConnectionText = QLatin1String(
    "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%s;Extended Properties=Excel 12.0;Persist Security Info=False");
inline constexpr auto kJetConnectionText = QLatin1String(
    "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%s;Extended Properties=Excel 8.0;Persist Security Info=False");

/// True when the last five characters of the path, upper-cased (a to z only), are ".XLSX":
/// the workbook is opened with the ACE connection text, any other with the Jet one.
bool isXlsxPath(const QString& workbookPath);

}  // namespace sup03300
