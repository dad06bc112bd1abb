/*
 * Fetches a run's result as one JSON text from the session's screen and uses that same text twice:
 * written unchanged to the report file, and parsed for the lines on standard error. File failures
 * raised as sup::EInOutError become a sentence for the caller; other exceptions pass through.
 */
#include "tools/headless/RunReport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "platform/core/Exceptions.h"
#include "platform/text/ShownText.h"
#include "platform/text/UserTexts.h"
#include "tools/headless/HeadlessSession.h"

namespace headless {
namespace {

void printError(const QString& text) {
  const QByteArray bytes = (sup::shownText(text) + u'\n').toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
  std::fflush(stderr);
}

}  // namespace

// Only the first --report is taken, and the argument after it is the path whatever it looks like:
// ["--report", "r.json", "a"] leaves ["a"]. With nothing after it, the option alone is removed.
QString takeReportOption(QStringList& arguments, bool& missingValue) {
  missingValue = false;
  const qsizetype at = arguments.indexOf(QStringLiteral("--report"));
  if (at < 0) return {};
  if (at + 1 >= arguments.size()) {
    missingValue = true;
    arguments.remove(at);
    return {};
  }
  const QString path = arguments.at(at + 1);
  arguments.remove(at, 2);
  return path;
}

std::optional<ReportFile> ReportFile::begin(const QString& path, QString& refusal) {
  if (QFileInfo(path).isDir()) {
    refusal = sup::userText("arquivo.naoCriado", {path, sup::userText("arquivo.ehPasta", {path})});
    return std::nullopt;
  }
  try {
    return ReportFile(std::make_unique<sup::files::NewFile>(path, sup::files::Existing::Replace));
  } catch (const sup::EInOutError& e) {
    refusal = e.message();
    return std::nullopt;
  }
}

bool ReportFile::commit(const QByteArray& bytes, QString& error) {
  try {
    file_->write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    file_->commit();
    return true;
  } catch (const sup::EInOutError& e) {
    error = e.message();
    return false;
  }
}

bool reportRun(const HeadlessSession& session, ReportFile* report) {
  QString json;
  if (sup::TfrmRotiGeral* form = session.screen()) {
    // The direct connection runs the screen's method before this call returns, so json is filled
    // when it is used below. Without a screen it stays empty.
    QMetaObject::invokeMethod(form, "runReportJson", Qt::DirectConnection, Q_RETURN_ARG(QString, json));
  }
  bool written = true;
  if (report) {
    QString error;
    written = report->commit(json.toUtf8(), error);
    // A failed write is only remembered here, so the notes and counts below are still printed.
    if (!written) printError(QStringLiteral("error: ") + sup::userText("headless.relatorioNaoGravado", {error}));
  }
  // Empty or unparsable JSON gives an empty object, so nothing is printed from it.
  const QJsonObject document = QJsonDocument::fromJson(json.toUtf8()).object();
  // What an import replaced or found stored already, file by file, before the counts.
  for (const QJsonValue file : document.value(QStringLiteral("files")).toArray()) {
    const QString stored = file[QStringLiteral("stored")][QStringLiteral("text")].toString();
    if (!stored.isEmpty())
      printError(QStringLiteral("information: %1: %2").arg(file[QStringLiteral("file")].toString(), stored));
  }
  const QString counts = document.value(QStringLiteral("countsText")).toString();
  if (!counts.isEmpty()) printError(counts);
  return written;
}

}  // namespace headless
