/*
 * Classifies file names by their last characters and derives the names that files take during the
 * import. The tests share endContains, and the renaming functions only build text: nothing here
 * touches the disk.
 */
#include "rules/QuotationNames.h"

#include "platform/helpers/TextHelpers.h"
#include "rules/Characters.h"

namespace sup03300 {
namespace {

// Looks for the mark anywhere in the tail, so five characters cover both "a.xls" and "a.xlsx".
bool endContains(const QString& name, qsizetype lastCount, QLatin1StringView mark) {
  return sup::UpperAscii(lastChars(name, lastCount).toString()).contains(mark);
}

}  // namespace

bool isWorkbookName(const QString& name) { return endContains(name, 5, QLatin1StringView(".XLS")); }

bool isQuotationFileName(const QString& name) {
  return !isWorkbookName(name) && endContains(name, 4, QLatin1StringView(".COT"));
}

QString joinFolderAndName(const QString& folder, const QString& name) {
  // Qt gives folders with "/" on every platform.
  if (folder.endsWith(u'/')) return folder + name;
  return folder + u'/' + name;
}

bool isXlsxPath(const QString& workbookPath) {
  return sup::UpperAscii(lastChars(workbookPath, 5).toString()) == QLatin1StringView(".XLSX");
}

QString withWorkbookExtension(const QString& workbookPath, const QString& extension) {
  // The dot is kept ("b.xlsx" less 4 is "b."), so the extension must come without one.
  return withoutLastChars(workbookPath, isXlsxPath(workbookPath) ? 4 : 3).toString() + extension;
}

QString importedWorkbookPath(const QString& workbookPath) {
  return withWorkbookExtension(workbookPath, QStringLiteral("txk"));
}

QString importedQuotationPath(const QString& path) { return withoutLastChars(path, 1).toString() + u'k'; }

}  // namespace sup03300
