/*
 * Makes the workbooks of all due suppliers before handing them to the mailer together, so a
 * failure on any one leaves the function before a reminder goes out.
 */
#include "roundtrip/RequestReminder.h"

#include <QDir>
#include <QTemporaryDir>

#include "platform/core/Exceptions.h"
#include "roundtrip/RoundTripTexts.h"

namespace roundtrip {

std::vector<SupplierSend> remindNotAnswered(RemoteRequests& service, const RequestCatalogue& catalogue,
                                            const StoredRequest& request, const RequestAnswers& answers,
                                            const sup::MailServer& server) {
  const QStringList due = notAnswered(answers);
  if (due.isEmpty()) return {};
  // Deleted with its files when the function returns, so the sending has to finish inside this
  // scope, while the workbooks still exist.
  QTemporaryDir folder;
  if (!folder.isValid()) throw sup::EInOutError(texts::kReminderNoFolder().arg(folder.errorString()));
  std::map<QString, QString> paths;
  for (const QString& supplier : due) {
    const Request workbook = catalogue.requestFor(request.record, supplier);
    const QString path =
        QDir(folder.path()).filePath(QStringLiteral("pedido-%1-%2.xlsx").arg(request.record.number).arg(supplier));
    writeRequestWorkbook(path, workbook);
    paths[supplier] = path;
  }
  return RequestMailer(service, server).send(request, paths, true);
}

}  // namespace roundtrip
