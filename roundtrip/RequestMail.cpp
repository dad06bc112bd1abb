/*
 * Turns a stored request into one e-mail per supplier that has a workbook, sends them and words
 * the outcome for the buyer. Unusable settings are thrown as refusals before a message exists,
 * while a delivery or recording failure is kept in that supplier's result. The caller obtains the
 * server first, hands it to the mailer and passes the results to the report.
 */
#include "roundtrip/RequestMail.h"

#include <QFile>
#include <QFileInfo>

#include "platform/core/Exceptions.h"
#include "platform/settings/ClientSettings.h"
#include "roundtrip/RequestCatalogue.h"
#include "roundtrip/RoundTripTexts.h"

namespace roundtrip {
namespace {

const QString kXlsxType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

QString shown(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

sup::MailServer workstationMailServer() {
  const sup::MailSettings& mail = sup::clientSettings().mail;
  if (mail.server.isEmpty()) throw RequestRefused(sup::userText("email.semServidor"));
  if (!sup::isMailAddress(mail.fromAddress)) throw RequestRefused(sup::userText("email.semRemetente"));
  sup::MailServer server;
  server.host = mail.server;
  server.port = mail.port;
  // The comparison is exact, so "TLS" in capitals is refused like an unknown word. Refusing avoids
  // falling back silently to an unencrypted connection.
  if (mail.security == u"tls") {
    server.security = sup::MailServer::Security::Tls;
  } else if (mail.security == u"starttls") {
    server.security = sup::MailServer::Security::StartTls;
  } else {
    throw RequestRefused(texts::kMailSecurity().arg(mail.security));
  }
  server.user = mail.user;
  server.password = qEnvironmentVariable("SUP_MAIL_PASSWORD");
  // Without a user no login is configured, so an empty password is accepted in that case only.
  if (!server.user.isEmpty() && server.password.isEmpty())
    throw RequestRefused(sup::userText("email.semSenha", {server.user}));
  server.caFile = mail.caFile;
  server.timeoutSeconds = mail.timeoutSeconds;
  return server;
}

sup::MailMessage requestMessage(const StoredRequest& request, const AskedSupplier& supplier,
                                const QString& workbookPath, bool reminder) {
  const RequestRecord& r = request.record;
  const sup::MailSettings& mail = sup::clientSettings().mail;
  sup::MailMessage m;
  m.fromAddress = mail.fromAddress;
  // The buyer's name signs as sender when the settings give none; the address is the workstation's
  // in both cases.
  m.fromName = mail.fromName.isEmpty() ? r.buyerName : mail.fromName;
  m.to = supplier.email.trimmed();
  const QString number = QString::number(r.number), deadline = shown(r.deadline);
  m.subject = (reminder ? texts::kMailReminderSubject() : texts::kMailSubject()).arg(number, deadline);
  const QString fileName = QFileInfo(workbookPath).fileName();
  // The empty strings become blank lines when the body is joined.
  QStringList body{texts::kMailGreeting().arg(supplier.companyName), QString()};
  if (reminder) body << texts::kMailReminder().arg(number, deadline) << QString();
  body << texts::kMailRequest().arg(number, r.region + u' ' + r.regionName, shown(r.validFrom), shown(r.validTo))
       << texts::kMailFill().arg(fileName, deadline) << texts::kMailDecline() << QString() << texts::kMailClosing()
       << r.buyerName << mail.fromAddress;
  m.body = body.join(u'\n') + u'\n';
  QFile file(workbookPath);
  if (!file.open(QIODevice::ReadOnly)) throw sup::EInOutError(texts::kReadFailed().arg(workbookPath));
  // The whole file is read into the message, so sending does not depend on it afterwards.
  m.attachments.push_back({fileName, kXlsxType, file.readAll()});
  return m;
}

std::vector<SupplierSend> RequestMailer::send(const StoredRequest& request, const std::map<QString, QString>& workbooks,
                                              bool reminder) {
  std::vector<SupplierSend> sends;
  // The request's suppliers lead, not the map: a supplier without a workbook is skipped with no
  // result, and a code the request does not ask is ignored.
  for (const AskedSupplier& supplier : request.suppliers) {
    const auto workbook = workbooks.find(supplier.code);
    if (workbook == workbooks.end()) continue;
    SupplierSend s;
    s.supplier = supplier.code;
    s.address = supplier.email.trimmed();
    if (s.address.isEmpty()) {
      s.failure = texts::kMailNoAddress().arg(supplier.code + u' ' + supplier.companyName);
      // The reason doubles as the answer, so the attempt recorded below says why nothing went out.
      s.answer = s.failure;
    } else {
      const sup::MailOutcome outcome =
          sup::sendMail(server_, requestMessage(request, supplier, workbook->second, reminder));
      s.sent = outcome.sent;
      s.answer = outcome.answer;
      s.failure = outcome.failure;
    }
    // The message may already be out, so a recording error is caught and kept apart from the
    // delivery result. The fresh key marks this attempt as distinct from an earlier one, such as
    // the send before a reminder.
    try {
      service_.recordSend(newRequestKey(), request.record.number, s.supplier, s.address, s.sent, s.answer);
    } catch (const std::exception& e) {
      s.recordFailure = sup::exceptionMessage(e);
    }
    sends.push_back(std::move(s));
  }
  return sends;
}

QStringList sendReport(const std::vector<SupplierSend>& sends) {
  QStringList lines;
  for (const SupplierSend& s : sends) {
    lines << (s.sent ? texts::kMailSent().arg(s.supplier, s.address, s.answer)
                     : texts::kMailNotSent().arg(s.supplier, s.failure));
    // A supplier whose message went out unrecorded gets two lines, one for each fact.
    if (!s.recordFailure.isEmpty()) lines << texts::kMailNotRecorded().arg(s.supplier, s.recordFailure);
  }
  return lines;
}

}  // namespace roundtrip
