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

/// Where the annotated copy of a workbook goes: correctionsFolder (a name, or a path
/// relative to the workbook's folder) beside the workbook, under the workbook's name with
/// the extension .xlsx (a .xls is given back as .xlsx).
QString annotatedPath(const QString& workbookPath, const QString& correctionsFolder);

struct AnnotationSummary {
  QString workbookName;  ///< the file the supplier sent
  QDateTime checkedAt;
  int productRows = 0;  ///< rows with a product read from the sheet
};

/// Writes the annotated copy to path, creating its folder when needed; whole or not at
/// all. Throws sup::EInOutError.
void writeAnnotatedWorkbook(const QString& path, const SheetTable& table, const std::vector<CellProblem>& problems,
                            const AnnotationSummary& summary);

}  // namespace roundtrip
