#pragma once
// What the import makes of a file's name: whether it is a workbook or a quotation file, the
// full path of a list entry, and the names that files take on the way (the quotation file
// generated from a workbook, a workbook or quotation file once it is imported).
//
// Letter case: the tests upper-case only the ASCII letters a to z.

#include <QString>

namespace sup03300 {

/// A workbook: a name of one of the kinds of platform/workbook/WorkbookFormats.h. An Excel
/// workbook: the last five characters of the name (the whole name when it is shorter),
/// upper-cased, contain ".XLS", so ".xls" and ".xls" plus one character (.xlsx, .xlsm, .xlsb),
/// in any letter case; an OpenDocument spreadsheet: the last four are ".ODS".
bool isWorkbookName(const QString& name);

/// A quotation file: not a workbook, and the last four characters of the name (the whole
/// name when it is shorter), upper-cased, contain ".COT".
bool isQuotationFileName(const QString& name);

/// The folder, the separator and the name; no second separator when the folder ends with one
/// (the root folder "/").
QString joinFolderAndName(const QString& folder, const QString& name);

/// True when the last five characters of the path, upper-cased, are ".XLSX": the workbook is
/// opened as an .xlsx one, and its extension is four characters long.
bool isXlsxPath(const QString& workbookPath);

/// A workbook's path with its extension replaced, by its kind's rename rule: when the last
/// five characters, upper-cased, are ".XLSX" the last four are replaced, otherwise the last
/// three. "b.xls", "b.xlsx" and "b.ods" with "Cot" give "b.Cot"; "d.xlsm" gives "d.xCot". The conversion names the
/// quotation file it generates with "Cot"; an imported workbook is renamed with "txk".
QString withWorkbookExtension(const QString& workbookPath, const QString& extension);

/// The name an imported workbook takes: withWorkbookExtension(path, "txk").
QString importedWorkbookPath(const QString& workbookPath);

/// The file list's mask: quotation files and every kind of workbook ("*.cot;*.xls*;*.ods").
QString fileListMask();

/// The type box's filter, which names the file list's mask: "All files (*.cot;*.xls*;*.ods)|*.*".
QString fileTypeFilter();

/// The name an imported quotation file takes: its last character replaced by "k" ("a.cot"
/// becomes "a.cok", "A.COT" becomes "A.COk").
QString importedQuotationPath(const QString& path);

}  // namespace sup03300
