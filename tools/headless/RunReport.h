#pragma once
// What the headless import leaves besides the error lines: the run's result as a JSON
// document in the file of --report, and the counts as the last line on standard error.

#include <QString>
#include <QStringList>

namespace headless {

class HeadlessSession;

/// Takes "--report FILE" out of the arguments; gives FILE (empty when not given) or sets
/// missingValue when the option has no file.
QString takeReportOption(QStringList& arguments, bool& missingValue);

/// Writes the last run's report to reportPath (when not empty) and prints the counts on
/// standard error. Gives false when the report could not be written (the reason printed).
bool reportRun(const HeadlessSession& session, const QString& reportPath);

}  // namespace headless
