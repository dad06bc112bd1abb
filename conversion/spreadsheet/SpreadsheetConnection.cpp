/*
 * Recognises an .xlsx path by its last five characters, ASCII case ignored.
 */
#include "conversion/spreadsheet/SpreadsheetConnection.h"

#include "platform/helpers/TextHelpers.h"

namespace sup03300 {

bool isXlsxPath(const QString& workbookPath) {
  return sup::UpperAscii(workbookPath.right(5)) == QLatin1String(".XLSX");
}

}  // namespace sup03300
