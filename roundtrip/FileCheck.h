#pragma once
// "Verificar sem importar": each selected file checked as the import would check it, every
// problem at once, nothing imported, renamed or left beside it. A workbook is read once and
// run through the conversion's own rules, collecting every problem with its row and column
// (sup03300::checkWorkbookRules); the quotation of the rows without a problem of their own,
// made in memory, is sent to the service's checking method, whose rows are placed back on
// the workbook's cells. A workbook with problems gets its annotated copy in the corrections
// sub-folder. Every file is read within the import's bounds.

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/RequestLimit.h"
#include "platform/text/RegionalSettings.h"
#include "roundtrip/AnnotatedWorkbook.h"

namespace sup {
class TMessages;
}
namespace sup03300 {
class ConversionLookUps;
}

namespace roundtrip {

/// One error row of the service, the fields the check reads.
struct ServiceRow {
  QString product, brand, supplierId, region, marks;
};

/// The service's checking method on a quotation text (as the import sends it).
using QuotationCheck = std::function<std::vector<ServiceRow>(const QString& quotationText)>;

struct FileCheckResult {
  enum class Outcome { Clean, Problems, NotChecked };
  QString file;  ///< the checked file's full path
  Outcome outcome = Outcome::NotChecked;
  std::vector<CellProblem> problems;  ///< sheet rows for a workbook; row 0 for a quotation file
  QString annotatedCopy;              ///< where the annotated copy went, if one was written
  QString copyFailure;                ///< why the annotated copy of a workbook with problems was not written
  QString failure;                    ///< why the file could not be checked (NotChecked)
  int productRows = 0;
};

struct FileCheckParts {
  sup03300::ConversionLookUps* lookUps = nullptr;  ///< the conversion's look-ups
  const sup::TMessages* catalogue = nullptr;       ///< the screen's message catalogue
  sup::FormatSettings regional = sup::formatSettings();
  QuotationCheck service;
  QString correctionsFolder = QStringLiteral("correcoes");
  /// The largest quotation file read, as the import reads it to send.
  std::uint64_t maxQuotationBytes = sup::kDefaultMaxRequestBytes;
};

/// Checks one workbook (a workbook by the import's name test) or quotation file. Throws
/// nothing: a check that cannot be made (no such regular file, the service unreachable, the
/// database down, no memory) is NotChecked with why.
FileCheckResult checkFile(const QString& path, const FileCheckParts& parts);

/// One line for each problem: "<file>, linha N, COLUNA: texto" (or "<file>: texto" for a
/// problem of the whole file).
QStringList problemLines(const FileCheckResult& result);

/// The sub-folder name of the corrections setting, or the default when the setting would
/// leave the checked folder (an absolute path, "..") or is empty.
QString correctionsFolderOf(const QString& setting);

}  // namespace roundtrip
