#include "tools/headless/RunReport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "import/result/ResultExport.h"
#include "platform/text/ShownText.h"
#include "tools/headless/HeadlessSession.h"

namespace headless {
namespace {

void printError(const QString& text) {
  const QByteArray bytes = (sup::shownText(text) + u'\n').toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
  std::fflush(stderr);
}

}  // namespace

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

bool reportRun(const HeadlessSession& session, const QString& reportPath) {
  QString json;
  if (sup::TfrmRotiGeral* form = session.screen()) {
    QMetaObject::invokeMethod(form, "runReportJson", Qt::DirectConnection, Q_RETURN_ARG(QString, json));
  }
  bool written = true;
  if (!reportPath.isEmpty()) {
    QString error;
    written = sup03300::saveWhole(reportPath, json.toUtf8(), &error);
    if (!written) printError(QStringLiteral("error: o relatório não foi gravado: %1").arg(error));
  }
  const QString counts = QJsonDocument::fromJson(json.toUtf8()).object().value(QStringLiteral("countsText")).toString();
  if (!counts.isEmpty()) printError(counts);
  return written;
}

}  // namespace headless
