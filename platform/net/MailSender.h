#pragma once
// E-mail through an SMTP server, on libcurl: a message with a text body and attachments,
// composed as MIME (UTF-8 subject and body, attachments in base64) and sent over STARTTLS or
// TLS with a login. The server's certificate and host name are always verified.
//
//   sup::MailServer server = sup::mailServer(clientSettings().mail);   // password: SUP_MAIL_PASSWORD
//   sup::MailOutcome sent = sup::sendMail(server, message);
//   if (!sent.sent) show(sent.failure);                                // Portuguese, never the password

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace sup {

struct MailServer {
  enum class Security { StartTls, Tls };
  QString host;
  int port = 587;
  Security security = Security::StartTls;
  QString user;
  QString password;  ///< never logged or shown
  QString caFile;    ///< the authorities that signed the server's certificate; empty: the system's
  int timeoutSeconds = 60;
};

struct MailAttachment {
  QString fileName;
  QString contentType;
  QByteArray bytes;
};

struct MailMessage {
  QString fromAddress, fromName;
  QString to;
  QString subject;
  QString body;  ///< plain text; lines end with "\n"
  std::vector<MailAttachment> attachments;
};

/// The message as it goes over the wire (CRLF line ends, MIME, every line ASCII), dated `date`.
QByteArray composeMail(const MailMessage& message, const QDateTime& date);

struct MailOutcome {
  bool sent = false;
  /// The server's last answer (its code and text) when there was one; else what failed.
  QString answer;
  /// Why the message was not sent, in the user's words; empty when it was.
  QString failure;
};

/// Whether an address reads as one mailbox (local@domain, no blanks, no control characters
/// or angle brackets): what may go in the envelope.
bool isMailAddress(const QString& address);

/// Sends the message to its one recipient; blocks until the server has answered (see
/// WaitForWork.h: the windows keep painting meanwhile). Never raises for a failure of the
/// server or the network: the outcome says it.
MailOutcome sendMail(const MailServer& server, const MailMessage& message);

}  // namespace sup
