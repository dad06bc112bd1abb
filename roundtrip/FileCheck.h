#pragma once
// "Verificar sem importar": each selected file checked as the import would check it, every
// problem at once, nothing imported, renamed or left beside it. A workbook's rows are checked
// as the conversion checks them (WorkbookCheck); the rows without a problem of their own are
// converted in a temporary folder and the quotation text is sent to the service's checking
// method, whose rows are placed back on the workbook's cells. A workbook with problems gets
// its annotated copy in the corrections sub-folder.

#include <QString>
#include <functional>
#include <vector>

#include "roundtrip/AnnotatedWorkbook.h"
#include "roundtrip/WorkbookCheck.h"

namespace roundtrip {

/// One error row of the service, the fields the check reads.
struct ServiceRow {
  QString product, brand, supplierId, region, marks;
};

/// The service's checking method on a quotation text (as the import sends it).
using QuotationCheck = std::function<std::vector<ServiceRow>(const QString& quotationText)>;

/// The conversion of a workbook into a quotation file beside it: the file's path, or the
/// conversion's error text (which begins with the workbook's path).
using ConvertWorkbook = std::function<QString(const QString& workbookPath)>;

struct FileCheckResult {
  enum class Outcome { Clean, Problems, NotChecked };
  QString file;  ///< the checked file's full path
  Outcome outcome = Outcome::NotChecked;
  std::vector<CellProblem> problems;  ///< sheet rows for a workbook; row 0 for a quotation file
  QString annotatedCopy;              ///< where the annotated copy went, if one was written
  QString failure;                    ///< why the file could not be checked (NotChecked)
  int productRows = 0;
};

struct FileCheckParts {
  CheckLookUps* lookUps = nullptr;
  MessageText message;
  ConvertWorkbook convert;
  QuotationCheck service;
  QString correctionsFolder = QStringLiteral("correcoes");
};

/// Checks one workbook (.xls, .xlsx) or quotation file (.cot). Throws nothing: a check that
/// cannot be made (the service unreachable, the database down) is NotChecked with why.
FileCheckResult checkFile(const QString& path, const FileCheckParts& parts);

/// One line for each problem: "<file>, linha N, COLUNA: texto" (or "<file>: texto" for a
/// problem of the whole file).
QStringList problemLines(const FileCheckResult& result);

/// The sub-folder name of the corrections setting, or the default when the setting would
/// leave the checked folder (an absolute path, "..") or is empty.
QString correctionsFolderOf(const QString& setting);

}  // namespace roundtrip
