/*
 * Sorts file names into workbooks and quotation files and builds the names the import gives them.
 * What counts as a workbook, how much of its name is replaced and which patterns the list shows
 * come from the workbook formats, so the three follow them together; the quotation rules for .COT
 * and the final k are written out here.
 */
#include "rules/QuotationNames.h"

#include "platform/helpers/TextHelpers.h"
#include "platform/workbook/WorkbookFormats.h"
#include "rules/Characters.h"

namespace sup03300 {
namespace {

bool endContains(const QString& name, qsizetype lastCount, QLatin1StringView mark) {
  return sup::UpperAscii(lastChars(name, lastCount).toString()).contains(mark);
}

}  // namespace

bool isWorkbookName(const QString& name) { return workbook::formatOfName(name.toUtf8().toStdString()) != nullptr; }

bool isQuotationFileName(const QString& name) {
  // With four characters searched for a four-character mark, contains amounts to an exact ending.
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
  const auto renamed = static_cast<qsizetype>(workbook::renamedCharacters(workbookPath.toUtf8().toStdString()));
  // The count leaves the dot in place, so extension comes without one: "b.xlsx" loses four
  // characters and "b." takes "txk".
  return withoutLastChars(workbookPath, renamed).toString() + extension;
}

QString fileListMask() {
  QString mask = QStringLiteral("*.cot");
  for (const workbook::WorkbookFormat& format : workbook::workbookFormats())
    mask += u';' + QLatin1StringView(format.listPattern);
  return mask;
}

// The box is as narrow as the screen has always had it: it names the file list's own mask.
QString fileTypeFilter() { return QStringLiteral("All files (%1)|*.*").arg(fileListMask()); }

QString importedWorkbookPath(const QString& workbookPath) {
  return withWorkbookExtension(workbookPath, QStringLiteral("txk"));
}

QString importedQuotationPath(const QString& path) { return withoutLastChars(path, 1).toString() + u'k'; }

}  // namespace sup03300
