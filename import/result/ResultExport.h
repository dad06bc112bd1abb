#pragma once
// The run's result in the forms a buyer keeps it: plain text to read or paste, and a table
// that a Brazilian spreadsheet opens as it is (UTF-8 with a byte-order mark, semicolons).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "import/result/RunResult.h"

namespace sup03300 {

/// The counts, then one paragraph per file: its name and outcome, then its error lines.
QString resultText(const RunResult& result);

/// Lines as a text, one per line, each ending with a line feed.
QString linesText(const QStringList& lines);

/// The table: a header row, then one row per error line of each file (one row for a file
/// without lines). Fields holding a semicolon, a double quote or a line break are quoted;
/// a field that a spreadsheet would take for a formula starts with an apostrophe. Rows end
/// with CR LF; the bytes start with the UTF-8 byte-order mark.
QByteArray resultCsv(const RunResult& result);

/// The same table for bare error-list lines: one column.
QByteArray linesCsv(const QStringList& lines);

/// Writes bytes to path whole or not at all, replacing what has the name (never writing
/// through a link). On failure gives false and the whole sentence that says why.
bool saveWhole(const QString& path, const QByteArray& bytes, QString* error);

}  // namespace sup03300
