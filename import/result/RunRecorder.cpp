/*
 * Collects a RunResult step by step while files are processed. The constructor enters every file
 * as not processed, startFile moves to one of them, and the calls that follow write to that file
 * until one settles its outcome and advances the progress. Before the first startFile the index is
 * -1, and current() throws. finish stamps the end and hands out a copy of the result.
 */
#include "import/result/RunRecorder.h"

#include <QCryptographicHash>
#include <algorithm>

#include "platform/text/UserTexts.h"
#include "rules/FileLines.h"

namespace sup03300 {

RunRecorder::RunRecorder(const QString& folder, const QString& branch, const QStringList& names) {
  result_.started = QDateTime::currentDateTime();
  result_.folder = folder;
  result_.branch = branch;
  result_.files.reserve(static_cast<std::size_t>(names.size()));
  for (const QString& name : names) {
    FileResult file;
    file.name = name;
    file.kind = fileKindOfName(name);
    result_.files.push_back(file);
  }
}

void RunRecorder::startFile(int index) {
  current_ = index;
  // Forgets the previous file's workbook, so that its version cannot be taken for this file's when
  // it comes to renaming.
  workbookRead_.reset();
}

// Call it once per file: a second call would raise done_ again and push the percentage too high.
void RunRecorder::settle(FileOutcome outcome, const QStringList& lines) {
  FileResult& file = current();
  file.outcome = outcome;
  file.lines = boundedLines(lines);
  file.time = QDateTime::currentDateTime();
  ++done_;
}

void RunRecorder::refusedByConversion(const QStringList& lines) { settle(FileOutcome::ConversionRefused, lines); }

void RunRecorder::imported(const QString& newName) {
  current().newName = newName;
  settle(FileOutcome::Imported, {});
}

void RunRecorder::importedNotRenamed(const QString& reason, const QStringList& lines) {
  current().reason = cutText(reason, kMaxLineChars);
  settle(FileOutcome::ImportedNotRenamed, lines);
}

void RunRecorder::refusedByService(int rows, const QStringList& lines) {
  // The service's own count is kept apart from the lines, since settle bounds those.
  current().serviceRows = rows;
  settle(FileOutcome::ServiceRefused, lines);
}

void RunRecorder::quotationSent(const QByteArray& text) {
  current().quotationSha256 = QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

void RunRecorder::brokeOff(const QString& message) {
  result_.brokenOff = true;
  // The message of a hostile answer may be of any length.
  result_.breakMessage = cutText(message, kMaxLineChars);
  // The run can break before the first file, so the index is checked before current() is used. A
  // file already settled keeps its outcome, and one stopped midway does not count as done.
  if (current_ >= 0 && current_ < total() && current().outcome == FileOutcome::NotProcessed) {
    current().reason = result_.breakMessage;
    current().time = QDateTime::currentDateTime();
  }
}

void RunRecorder::cancelled(const QString& message, const QString& reason) {
  // This comes first because it may give the current file the message as its reason, which the
  // loop then replaces with the reason for files left over.
  brokeOff(message);
  for (FileResult& file : result_.files) {
    if (file.outcome == FileOutcome::NotProcessed) file.reason = reason;
  }
}

RunResult RunRecorder::finish() {
  result_.finished = QDateTime::currentDateTime();
  for (FileResult& file : result_.files) {
    if (!file.time.isValid()) file.time = result_.finished;
  }
  return result_;
}

// Also true for a run without files, as all_of is for an empty range.
bool RunRecorder::everyFileImported() const {
  return std::all_of(result_.files.begin(), result_.files.end(),
                     [](const FileResult& file) { return file.outcome == FileOutcome::Imported; });
}

// Rounds down, so 2 of 3 files give 66 and 100 appears only when all are done.
int RunRecorder::progressPercent() const { return total() == 0 ? 0 : done_ * 100 / total(); }

QString RunRecorder::progressCaption() const {
  if (current_ < 0 || current_ >= total()) return {};
  return sup::userText("resultado.progressoArquivo", {QString::number(current_ + 1), QString::number(total()),
                                                      result_.files[static_cast<std::size_t>(current_)].name});
}

}  // namespace sup03300
