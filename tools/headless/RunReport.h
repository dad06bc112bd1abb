#pragma once
// What the headless import leaves besides the error lines: the run's result as a JSON
// document in the file of --report, and the counts as the last line on standard error.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/files/NewFile.h"

namespace headless {

class HeadlessSession;

/// Takes "--report FILE" out of the arguments; gives FILE (empty when not given) or sets
/// missingValue when the option has no file.
QString takeReportOption(QStringList& arguments, bool& missingValue);

/// The report's file, begun before the run (so that a path that cannot be written is refused
/// before anything is imported) and given its name, replacing what had it, once written whole.
class ReportFile {
 public:
  /// Begins the file at path; nothing, with the sentence that says why in refusal, when it
  /// cannot be written there (no such folder, no right to write, a folder of that name).
  static std::optional<ReportFile> begin(const QString& path, QString& refusal);

  /// Writes bytes and puts the file in place; false with the reason in error when it fails.
  bool commit(const QByteArray& bytes, QString& error);

 private:
  explicit ReportFile(std::unique_ptr<sup::files::NewFile> file) : file_(std::move(file)) {}
  std::unique_ptr<sup::files::NewFile> file_;
};

/// Writes the last run's report to report (when not null) and prints the counts on standard
/// error. Gives false when the report could not be written (the reason printed).
bool reportRun(const HeadlessSession& session, ReportFile* report);

}  // namespace headless
