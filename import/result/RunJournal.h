#pragma once
// The journal of imports: every run appends one JSON line per file to a file under the user's
// data folder, so that what was imported from a supplier, when, and with which quotation text
// can be looked up later. The headless front end's report is the same records in one document.

#include <QJsonObject>
#include <QString>

#include "import/result/RunResult.h"

namespace sup03300 {

/// "imported", "imported-not-renamed", "conversion-refused", "service-refused", "not-processed".
QString outcomeCode(FileOutcome outcome);
/// "quotation", "workbook", "other".
QString kindCode(FileKind kind);

/// One file of a run: time, branch, folder, file, kind, outcome, lines, newName, reason,
/// serviceRows, quotationSha256 (null where there is none).
QJsonObject journalRecord(const RunResult& result, const FileResult& file);

/// The whole run: its times, branch and folder, the counts (and their text), whether it
/// broke off and why, and the files' records.
QJsonObject reportDocument(const RunResult& result);

/// Where the journal lives unless told otherwise: importacoes.jsonl in the application's
/// data folder (the one that holds the embedded database).
QString defaultJournalPath();

/// Appends the run's records, one compact JSON line each, in a single write, creating the
/// file and its folder when needed. A write that fails leaves the journal as it was (a
/// partly written line is cut off again); gives false and the reason.
bool appendToJournal(const QString& path, const RunResult& result, QString* error);

}  // namespace sup03300
