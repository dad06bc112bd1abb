#pragma once
// The annotated workbook: the supplier's own sheet given back with every problem marked,
// so that the supplier knows what to correct. A first sheet "Resumo" has the counts; sheet
// "Sheet1" holds the supplier's rows and values as they were read, each failing cell filled
// in a clear colour with a comment that says the problem, and a last column "PROBLEMA" with
// the problems of each row. The conversion reads "Sheet1" by its column names, so the
// corrected workbook converts as any other.

#include <QDateTime>
#include <QString>
#include <vector>

#include "roundtrip/SheetTable.h"

namespace roundtrip {

/// One problem of a workbook, where it was found.
struct CellProblem {
  int sheetRow = 0;  ///< the sheet row number (from 1); 0 for the workbook as a whole
  QString column;    ///< the column's name; empty for the row as a whole
  QString message;   ///< what is wrong, in Portuguese
  friend bool operator==(const CellProblem&, const CellProblem&) = default;
};

/// The name of a workbook's annotated copy: a .xlsx keeps its name, any other workbook gets
/// ".xlsx" after its whole name ("forn.xls" gives "forn.xls.xlsx"), so that two workbooks of
/// one base name never share a copy.
QString annotatedName(const QString& workbookName);

/// Where the annotated copy of a workbook goes first: correctionsFolder (a name, or a path
/// relative to the workbook's folder) beside the workbook, under annotatedName().
QString annotatedPath(const QString& workbookPath, const QString& correctionsFolder);

struct AnnotationSummary {
  QString workbookName;  ///< the file the supplier sent
  QDateTime checkedAt;
  int productRows = 0;  ///< rows with a product read from the sheet
};

/// Writes the annotated copy of the workbook at workbookPath into correctionsFolder beside it
/// and gives the path it took: annotatedPath(), or when that name is taken (by a copy made
/// before) the first free "name (2).xlsx", "name (3).xlsx"...: no file is ever replaced. The
/// folder is made when missing, each part of it a real folder: a symbolic link there is
/// refused, never followed. Whole or not at all; throws sup::EInOutError.
QString writeAnnotatedCopy(const QString& workbookPath, const QString& correctionsFolder, const SheetRows& rows,
                           const std::vector<CellProblem>& problems, const AnnotationSummary& summary);
inline QString writeAnnotatedCopy(const QString& workbookPath, const QString& correctionsFolder,
                                  const SheetTable& table, const std::vector<CellProblem>& problems,
                                  const AnnotationSummary& summary) {
  return writeAnnotatedCopy(workbookPath, correctionsFolder, TableRows(table), problems, summary);
}

/// Writes the annotated copy to path, which must not exist, creating its folder (never
/// through a link) when needed; whole or not at all. Throws sup::EInOutError.
void writeAnnotatedWorkbook(const QString& path, const SheetTable& table, const std::vector<CellProblem>& problems,
                            const AnnotationSummary& summary);

}  // namespace roundtrip
