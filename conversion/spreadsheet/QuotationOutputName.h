#pragma once
// Which spreadsheet connection a workbook is opened with, and the name of the quotation
// file written beside it: both told by the end of the workbook's path.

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

/// The quotation file of a workbook: the path without its last four characters (".XLSX"
/// kind) or its last three (any other), followed by "Cot". C:\dados\cot01.xlsx and
/// C:\dados\cot01.xls give C:\dados\cot01.Cot; C:\dados\cot01.xlsm gives
/// C:\dados\cot01.xCot.
QString quotationOutputName(const QString& workbookPath);

}  // namespace sup03300
