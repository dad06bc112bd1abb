/*
 * Cuts the extension's letters and keeps its dot before adding "Cot"; a path shorter than the cut
 * gives just "Cot".
 */
#include "conversion/spreadsheet/QuotationOutputName.h"

#include "platform/helpers/TextHelpers.h"

#include <algorithm>

namespace sup03300 {

bool isXlsxPath(const QString& workbookPath) {
  return sup::UpperAscii(workbookPath.right(5)) == QLatin1String(".XLSX");
}

QString quotationOutputName(const QString& workbookPath) {
  const qsizetype cut = isXlsxPath(workbookPath) ? 4 : 3;
  return workbookPath.left(std::max<qsizetype>(0, workbookPath.size() - cut)) + QLatin1String("Cot");
}

}  // namespace sup03300
