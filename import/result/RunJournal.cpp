/*
 * Turns a run's result into JSON, either as one line per file appended to a journal or as one
 * document for the whole run. Both go through journalRecord, so a file has the same fields in
 * either place. Outcomes and kinds are written as fixed codes for programs, while the wording for
 * people comes from ResultTexts and stands beside them. Nothing is kept between calls. The result
 * passed in should already be finished, because its end time fills in for a file without a time of
 * its own.
 */
#include "import/result/RunJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include "import/result/ResultTexts.h"
#include "platform/text/UserTexts.h"

namespace sup03300 {
namespace {

// A null and an empty string both become JSON null, so a reader of these fields has one test for
// "no value".
QJsonValue textOrNull(const QString& text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }

// Qt's ISO format leaves the offset out for a local time. Fixing the offset first keeps the clock
// reading and adds the zone, as in 2027-01-02T10:15:00.000-03:00.
QString isoTime(const QDateTime& time) {
  return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

}  // namespace

// These codes end up in journals already on disk, so changing one would make old and new lines
// disagree. NotProcessed leaves the switch instead of using a default label, which lets the
// compiler warn about an outcome added without a code.
QString outcomeCode(FileOutcome outcome) {
  switch (outcome) {
    case FileOutcome::Imported:
      return QStringLiteral("imported");
    case FileOutcome::ImportedNotRenamed:
      return QStringLiteral("imported-not-renamed");
    case FileOutcome::ConversionRefused:
      return QStringLiteral("conversion-refused");
    case FileOutcome::ServiceRefused:
      return QStringLiteral("service-refused");
    case FileOutcome::Checked:
      return QStringLiteral("checked");
    case FileOutcome::CheckedWithProblems:
      return QStringLiteral("checked-with-problems");
    case FileOutcome::NotProcessed:
      break;
  }
  return QStringLiteral("not-processed");
}

QString kindCode(FileKind kind) {
  switch (kind) {
    case FileKind::Quotation:
      return QStringLiteral("quotation");
    case FileKind::Workbook:
      return QStringLiteral("workbook");
    case FileKind::Other:
      break;
  }
  return QStringLiteral("other");
}

namespace {

// Unknown gives a null string, which storedRecord does not write: it returns before asking for the
// code.
QString storedCode(StoredQuotation::Kind kind) {
  switch (kind) {
    case StoredQuotation::Kind::New:
      return QStringLiteral("new");
    case StoredQuotation::Kind::Replaced:
      return QStringLiteral("replaced");
    case StoredQuotation::Kind::AlreadyStored:
      return QStringLiteral("already-stored");
    case StoredQuotation::Kind::Unknown:
      break;
  }
  return {};
}

// What the service stored: null when it did not say (nothing imported, an older server).
QJsonValue storedRecord(const StoredQuotation& stored) {
  if (stored.kind == StoredQuotation::Kind::Unknown) return QJsonValue();
  // The earlier import is written in UTC to the second, unlike isoTime: 10:15 at -03:00 becomes
  // 13:15:00Z.
  return QJsonObject{
      {QStringLiteral("kind"), storedCode(stored.kind)},
      {QStringLiteral("quotation"), textOrNull(stored.number)},
      {QStringLiteral("keptAs"), textOrNull(stored.version)},
      {QStringLiteral("earlierImport"),
       stored.earlierImport.isValid() ? QJsonValue(stored.earlierImport.toUTC().toString(Qt::ISODate)) : QJsonValue()},
      {QStringLiteral("text"), textOrNull(texts::storedText(stored))},
  };
}

}  // namespace

QJsonObject journalRecord(const RunResult& result, const FileResult& file) {
  // Branch and folder are repeated in every record because a journal line has to be understood
  // without its neighbours.
  return {
      {QStringLiteral("time"), isoTime(file.time.isValid() ? file.time : result.finished)},
      {QStringLiteral("branch"), result.branch},
      {QStringLiteral("folder"), result.folder},
      {QStringLiteral("file"), file.name},
      {QStringLiteral("kind"), kindCode(file.kind)},
      {QStringLiteral("outcome"), outcomeCode(file.outcome)},
      {QStringLiteral("lines"), QJsonArray::fromStringList(file.lines)},
      {QStringLiteral("newName"), textOrNull(file.newName)},
      {QStringLiteral("reason"), textOrNull(file.reason)},
      {QStringLiteral("serviceRows"), file.serviceRows},
      {QStringLiteral("quotationSha256"), textOrNull(file.quotationSha256)},
      {QStringLiteral("stored"), storedRecord(file.stored)},
  };
}

QJsonObject reportDocument(const RunResult& result) {
  // Counted once, so that the figures and the sentence made from them agree.
  const RunCounts counts = result.counts();
  QJsonArray files;
  for (const FileResult& file : result.files) files.append(journalRecord(result, file));
  // The imported figure already contains notRenamed: 9 imported with 2 not renamed means 7 files
  // got their new name. Adding the two would count those 2 twice.
  return {
      {QStringLiteral("started"), isoTime(result.started)},
      {QStringLiteral("finished"), isoTime(result.finished)},
      {QStringLiteral("branch"), result.branch},
      {QStringLiteral("folder"), result.folder},
      {QStringLiteral("counts"), QJsonObject{{QStringLiteral("files"), counts.files},
                                             {QStringLiteral("imported"), counts.imported},
                                             {QStringLiteral("notRenamed"), counts.notRenamed},
                                             {QStringLiteral("withErrors"), counts.withErrors},
                                             {QStringLiteral("notProcessed"), counts.notProcessed}}},
      {QStringLiteral("countsText"), texts::countsText(counts)},
      {QStringLiteral("brokenOff"), result.brokenOff},
      {QStringLiteral("breakMessage"), textOrNull(result.breakMessage)},
      {QStringLiteral("files"), files},
  };
}

QString defaultJournalPath() {
  // Qt derives this folder from the application and organization names, so both must be set before
  // the first call.
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
      .filePath(QStringLiteral("importacoes.jsonl"));
}

bool appendToJournal(const QString& path, const RunResult& result, QString* error) {
  QByteArray bytes;
  for (const FileResult& file : result.files) {
    // Compact JSON has no line breaks of its own and escapes those inside strings, so the newline
    // added here is the only separator between records.
    bytes += QJsonDocument(journalRecord(result, file)).toJson(QJsonDocument::Compact);
    bytes += '\n';
  }
  // A run without files succeeds without creating the folder or the journal.
  if (bytes.isEmpty()) return true;
  const QString folder = QFileInfo(path).absolutePath();
  // Opening a file does not create missing folders. mkpath also succeeds when the folder is
  // already there.
  if (!QDir().mkpath(folder)) {
    if (error) *error = sup::userText("resultado.pastaNaoPodeCriada").arg(folder);
    return false;
  }
  // Appending unbuffered puts the run's lines in one write at the end, also when another
  // program appends to the same journal.
  QFile file(path);
  // Append also keeps the earlier runs: WriteOnly alone would empty the journal.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
    if (error) *error = file.errorString();
    return false;
  }
  // The length to return to if the write stops short. With 1000 bytes before and 120 of 300
  // written, the file stands at 1120 and is cut back to 1000. At another size someone else has
  // appended meanwhile, and cutting would take their lines too.
  const qint64 before = file.size();
  const qint64 written = file.write(bytes);
  if (written != bytes.size()) {
    // The reason is read before the resize, which can reset the file's error. A write that failed
    // outright gives -1 and leaves nothing to cut.
    if (error) *error = file.errorString();
    // A line cut off by a full disk would spoil the journal for every reader.
    if (written > 0 && file.size() == before + written) file.resize(before);
    return false;
  }
  return true;
}

}  // namespace sup03300
