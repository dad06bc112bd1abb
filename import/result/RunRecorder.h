#pragma once
// Builds a run's result while the run goes on: every selected file starts as not processed
// and is settled once, when its outcome is known; the progress of the run follows from it.

#include <optional>

#include "import/result/RunResult.h"
#include "platform/files/SafeFiles.h"

namespace sup03300 {

class RunRecorder {
 public:
  /// A run over the named entries of folder, in list order.
  RunRecorder(const QString& folder, const QString& branch, const QStringList& names);

  /// The file now being processed, counted from 0.
  void startFile(int index);
  int currentIndex() const { return current_; }
  FileResult& current() { return result_.files.at(static_cast<std::size_t>(current_)); }

  // The current file's outcome; each settles it and counts it as done. The lines are kept
  // within the bounds of rules/FileLines.h.
  void refusedByConversion(const QStringList& lines);
  /// What the service stored for the current file, told before it is settled as imported.
  void stored(const StoredQuotation& stored) { current().stored = stored; }
  void imported(const QString& newName);
  void importedNotRenamed(const QString& reason, const QStringList& lines);
  void refusedByService(int rows, const QStringList& lines);
  /// The current file's workbook as its conversion read it; nothing when it changed while it
  /// was converted (or could not be looked at). Only that file is renamed once imported.
  void workbookRead(const std::optional<sup::files::FileVersion>& version) { workbookRead_ = version; }
  const std::optional<sup::files::FileVersion>& workbookRead() const { return workbookRead_; }
  /// The quotation text sent for the current file.
  void quotationSent(const QByteArray& text);

  /// An error broke the run off while the current file was processed (or before the first):
  /// the current file and every later one stay not processed.
  void brokeOff(const QString& message);
  /// The buyer cancelled the run after the current file: the run is broken off with message,
  /// and every file not processed says why (reason).
  void cancelled(const QString& message, const QString& reason);
  /// Ends the run and gives its result.
  RunResult finish();

  /// Whether every selected file was imported and has its new name: the one case that is a
  /// success.
  bool everyFileImported() const;

  int done() const { return done_; }
  int total() const { return static_cast<int>(result_.files.size()); }
  /// Files done over files selected, as a percentage (0 to 100).
  int progressPercent() const;
  /// "k de N: name" for the current file.
  QString progressCaption() const;

 private:
  void settle(FileOutcome outcome, const QStringList& lines);

  RunResult result_;
  int current_ = -1;
  std::optional<sup::files::FileVersion> workbookRead_;
  int done_ = 0;
};

}  // namespace sup03300
