/*
 * Turns a finished run, or bare error lines, into text or a semicolon-separated table, and writes
 * such bytes to disk. The wording comes from the texts namespace, while the layout, escaping and
 * encoding are decided here. Table rows collect in one string, which becomes UTF-8 behind a single
 * byte-order mark once the last row is in.
 */
#include "import/result/ResultExport.h"

#include <QSaveFile>

#include "import/result/ResultTexts.h"

namespace sup03300 {
namespace {

/// One field of a semicolon-separated row.
QString csvField(QString field) {
  // A spreadsheet runs a cell that begins with one of these as a formula; file names and
  // messages come from suppliers, so such a cell is kept as text.
  static const QString formulaStarts = QStringLiteral("=+-@\t\r");
  // The apostrophe goes in before the quoting below, so that it ends up inside the quotes: =A;B
  // becomes "'=A;B".
  if (!field.isEmpty() && formulaStarts.contains(field.front())) field.prepend(u'\'');
  if (field.contains(u';') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r')) {
    field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + field + u'"';
  }
  return field;
}

void appendRow(QString& out, const QStringList& fields) {
  QStringList cells;
  cells.reserve(fields.size());
  for (const QString& f : fields) cells << csvField(f);
  out += cells.join(u';');
  out += QStringLiteral("\r\n");
}

QByteArray withByteOrderMark(const QString& text) { return QByteArray("\xEF\xBB\xBF") + text.toUtf8(); }

}  // namespace

QString resultText(const RunResult& result) {
  QString out = texts::countsText(result.counts()) + u'\n';
  if (result.brokenOff) out += texts::brokenOffText(result.breakMessage) + u'\n';
  for (const FileResult& file : result.files) {
    out += u'\n' + file.name + QStringLiteral(": ") + texts::outcomeDetail(file) + u'\n';
    for (const QString& line : file.lines) out += QStringLiteral("    ") + line + u'\n';
  }
  return out;
}

QString linesText(const QStringList& lines) {
  QString out;
  for (const QString& line : lines) out += line + u'\n';
  return out;
}

QByteArray resultCsv(const RunResult& result) {
  QString out;
  appendRow(out, texts::csvHeader());
  for (const FileResult& file : result.files) {
    const QStringList first = {file.name, texts::kindText(file.kind), texts::outcomeText(file.outcome, file.kind),
                               file.newName, file.reason};
    if (file.lines.isEmpty()) {
      // The empty sixth cell keeps this row as wide as the header.
      appendRow(out, first + QStringList{QString()});
      continue;
    }
    // The five leading cells repeat on each row, so a file with three error lines gives three
    // complete rows.
    for (const QString& line : file.lines) appendRow(out, first + QStringList{line});
  }
  return withByteOrderMark(out);
}

QByteArray linesCsv(const QStringList& lines) {
  QString out;
  // Takes the header's last column, so the error-line title has to stay last in csvHeader.
  appendRow(out, {texts::csvHeader().last()});
  for (const QString& line : lines) appendRow(out, {line});
  return withByteOrderMark(out);
}

bool saveWhole(const QString& path, const QByteArray& bytes, QString* error) {
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed open
  // or short write leaves an earlier file at path untouched.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    if (error) *error = file.errorString();
    file.cancelWriting();
    return false;
  }
  return true;
}

}  // namespace sup03300
