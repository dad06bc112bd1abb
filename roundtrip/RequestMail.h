#pragma once
// A stored request e-mailed to the suppliers it asks: each supplier its own workbook as an
// attachment, to the address of the register, with a Portuguese subject and body naming the
// request, the deadline and the buyer; every send recorded on the request (when, to whom,
// what the mail server answered). A reminder is the same message, marked as one, for the
// suppliers that have not answered.

#include <QString>
#include <map>
#include <vector>

#include "platform/net/MailSender.h"
#include "roundtrip/RequestRecord.h"

namespace roundtrip {

/// The workstation's mail server: [mail] of the settings, the password from the environment
/// (SUP_MAIL_PASSWORD). Throws RequestRefused when the settings cannot send (no server, no
/// sender, a login without a password, a security other than starttls or tls).
sup::MailServer workstationMailServer();

/// What became of the e-mail to one supplier.
struct SupplierSend {
  QString supplier;
  QString address;
  bool sent = false;
  QString answer;         ///< the mail server's answer, or why there was none
  QString failure;        ///< why it was not sent, in Portuguese; empty when it was
  QString recordFailure;  ///< why the send could not be recorded on the request; empty when it was
};

/// The message of a request to one supplier, with its workbook.
sup::MailMessage requestMessage(const StoredRequest& request, const AskedSupplier& supplier,
                                const QString& workbookPath, bool reminder);

class RequestMailer {
 public:
  RequestMailer(RemoteRequests& service, sup::MailServer server) : service_(service), server_(std::move(server)) {}

  /// E-mails the request to each supplier of `workbooks` (supplier code → workbook file) and
  /// records each send on the request, whatever became of it.
  std::vector<SupplierSend> send(const StoredRequest& request, const std::map<QString, QString>& workbooks,
                                 bool reminder = false);

 private:
  RemoteRequests& service_;
  sup::MailServer server_;
};

/// The sends' outcome in lines the buyer reads: one per supplier.
QStringList sendReport(const std::vector<SupplierSend>& sends);

}  // namespace roundtrip
