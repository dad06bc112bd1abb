/*
 * Builds semicolon-separated rows in a string the caller owns and keeps extending, then encodes
 * the finished text once for a spreadsheet.
 */
#include "platform/text/Csv.h"

namespace sup {
namespace {

QString csvField(QString field, CsvFormulas formulas) {
  static const QString formulaStarts = QStringLiteral("=+-@\t\r");
  // Runs before the quoting test, so a field starting with CR gets the apostrophe inside its
  // quotes.
  if (formulas == CsvFormulas::KeptAsText && !field.isEmpty() && formulaStarts.contains(field.front()))
    field.prepend(u'\'');
  if (field.contains(u';') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r')) {
    field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + field + u'"';
  }
  return field;
}

}  // namespace

void appendCsvRow(QString& out, const QStringList& fields, CsvFormulas formulas) {
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i) out += u';';
    out += csvField(fields[i], formulas);
  }
  out += QStringLiteral("\r\n");
}

QByteArray csvBytes(const QString& text) { return QByteArray("\xEF\xBB\xBF") + text.toUtf8(); }

}  // namespace sup
