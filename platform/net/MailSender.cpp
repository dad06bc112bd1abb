/*
 * Builds a MIME mail with base64 parts and hands it to an SMTP server through libcurl. sendMail
 * first checks the recipient and the host, then has composeMail write the whole message into
 * memory, and only then opens the connection. During the transfer two callbacks work on local
 * state: supply feeds the message bytes to libcurl, and listen keeps the server's answer lines.
 * When the transfer fails, failureText turns libcurl's code, the response number and those lines
 * into the text for the user.
 */
#include "platform/net/MailSender.h"

#include <curl/curl.h>

#include <QLocale>
#include <QRegularExpression>
#include <QUuid>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/net/WaitForWork.h"
#include "platform/text/UserTexts.h"

namespace sup {
namespace {

constexpr long kConnectSeconds = 10;
// A multiple of 4, so each full line holds whole base64 groups: 76 characters stand for 57 bytes.
constexpr int kBase64Line = 76;

// Printable ASCII only: tabs and line ends fail too, so a subject holding a line break is encoded
// and cannot end its header early. Empty text passes.
bool isAscii(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

// A header's text as RFC 2047 encoded words of at most 75 characters each, cut between
// characters, folded onto lines of their own.
QByteArray encodedWords(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  QByteArray out;
  qsizetype start = 0;
  while (start < utf8.size()) {
    // 45 bytes become 60 base64 characters, and the 12 of the frame make 72, within the limit of
    // 75. If the byte at the cut continues a character, the cut moves back to that character's
    // first byte: with a two-byte character at 44 and 45, end goes from 45 to 44.
    qsizetype end = std::min<qsizetype>(start + 45, utf8.size());
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    if (!out.isEmpty()) out += "\r\n ";
    out += "=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=";
    start = end;
  }
  return out;
}

// A header's text as it stands when it is plain ASCII, else encoded; never a line end.
QByteArray headerText(const QString& text) { return isAscii(text) ? text.toLatin1() : encodedWords(text); }

QByteArray base64Lines(const QByteArray& bytes) {
  const QByteArray encoded = bytes.toBase64();
  QByteArray out;
  for (qsizetype at = 0; at < encoded.size(); at += kBase64Line) out += encoded.mid(at, kBase64Line) + "\r\n";
  return out;
}

// A file name for the Content-Type and Content-Disposition parameters: as a quoted string when
// it is plain ASCII without quotes, else in the form of RFC 2231 (UTF-8, percent-escaped).
QByteArray fileNameParameter(const char* parameter, const QString& name) {
  // Quotes and backslashes would need escaping inside a quoted string, so such names take the
  // escaped form as well. For example, ação.pdf gives filename*=UTF-8''a%C3%A7%C3%A3o.pdf.
  if (isAscii(name) && !name.contains(u'"') && !name.contains(u'\\'))
    return QByteArray(parameter) + "=\"" + name.toLatin1() + "\"";
  return QByteArray(parameter) + "*=UTF-8''" + name.toUtf8().toPercentEncoding();
}

// The C locale keeps day and month names in English whatever the user's language; the conversion
// to UTC is what makes the fixed +0000 true.
QByteArray rfc5322Date(const QDateTime& date) {
  return QLocale::c().toString(date.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() + " +0000";
}

QByteArray mailbox(const QString& name, const QString& address) {
  if (name.isEmpty()) return "<" + address.toLatin1() + ">";
  const QByteArray shown = isAscii(name) && !name.contains(u'"') && !name.contains(u'\\')
                               ? "\"" + name.toLatin1() + "\""
                               : encodedWords(name);
  return shown + " <" + address.toLatin1() + ">";
}

// Holds a reference, so the message must outlive the transfer; sent is the offset of the next byte
// to hand over.
struct Upload {
  const QByteArray& bytes;
  qsizetype sent = 0;
};

// Copies what fits and moves the offset on. With 40000 bytes and a buffer of 16384 it returns
// 16384, 16384, 7232 and then 0, which libcurl takes as the end of the message.
size_t supply(char* buffer, size_t size, size_t count, void* data) {
  auto* upload = static_cast<Upload*>(data);
  const size_t left = static_cast<size_t>(upload->bytes.size() - upload->sent);
  const size_t n = std::min(left, size * count);
  std::memcpy(buffer, upload->bytes.constData() + upload->sent, n);
  upload->sent += static_cast<qsizetype>(n);
  return n;
}

// The server's answers as they come (never what the client sends, which holds the login):
// the last line, and the first refusal (4xx, 5xx), which a later "221 Bye" must not hide.
struct Answers {
  QString last, refusal;
};

// The data has no terminating zero, so its length must come from size. After "550 No such user"
// and "221 Bye", last holds the 221 line and refusal still the 550 one.
int listen(CURL*, curl_infotype type, char* data, size_t size, void* out) {
  if (type == CURLINFO_HEADER_IN) {
    auto* answers = static_cast<Answers*>(out);
    const QString line = QString::fromUtf8(data, static_cast<qsizetype>(size)).trimmed();
    if (line.isEmpty()) return 0;
    answers->last = line;
    if (answers->refusal.isEmpty() && (line.startsWith(u'4') || line.startsWith(u'5'))) answers->refusal = line;
  }
  return 0;
}

// Owns the handle and the recipient list, so every return from the sending code frees both. h is
// null when libcurl could not create a handle.
struct CurlHandle {
  CURL* h = curl_easy_init();
  curl_slist* recipients = nullptr;
  ~CurlHandle() {
    curl_slist_free_all(recipients);
    if (h) curl_easy_cleanup(h);
  }
};

// Connection, login and TLS failures are told by libcurl's code alone; the response number counts
// only for the codes left over.
QString failureText(CURLcode code, long response, const QString& answer, const char* error, const MailServer& server,
                    const QString& to) {
  const QString where = QStringLiteral("%1:%2").arg(server.host).arg(server.port);
  const QString detail = QString::fromUtf8(error).trimmed();
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
      return userText("email.servidorForaDoAr", {where});
    case CURLE_LOGIN_DENIED:
      return userText("email.loginRecusado", {server.user, answer});
    case CURLE_USE_SSL_FAILED:
      return userText("email.semStarttls", {where});
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return userText("email.certificadoRecusado", {where, detail});
    case CURLE_SSL_CONNECT_ERROR:
      return userText("email.semTls", {where, detail});
    default:
      break;
  }
  // libcurl's error text names the RCPT command when the recipient was refused, which tells that
  // case from a refusal of the message.
  if (response >= 400) {
    return detail.contains(QLatin1String("RCPT")) ? userText("email.destinatarioRecusado", {to, answer})
                                                  : userText("email.mensagemRecusada", {answer});
  }
  return userText("email.naoEnviado", {detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : detail});
}

}  // namespace

bool isMailAddress(const QString& address) {
  // The domain needs a dot, so ana@localhost is refused. isAscii also rules out a final line feed,
  // which $ alone would let through.
  static const QRegularExpression form(QStringLiteral("^[^\\s<>@\"(),;:\\\\\\[\\]]+@[A-Za-z0-9.-]+\\.[A-Za-z0-9-]+$"));
  return address.size() <= 254 && isAscii(address) && form.match(address).hasMatch();
}

QByteArray composeMail(const MailMessage& m, const QDateTime& date) {
  // The underscore is not in the base64 alphabet, so no line of an encoded part can be mistaken
  // for the boundary.
  const QByteArray boundary = "=_sup_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
  const QString domain = m.fromAddress.section(u'@', 1);
  QByteArray out;
  out += "Date: " + rfc5322Date(date) + "\r\n";
  out += "From: " + mailbox(m.fromName, m.fromAddress) + "\r\n";
  out += "To: <" + m.to.toLatin1() + ">\r\n";
  out += "Subject: " + headerText(m.subject) + "\r\n";
  out += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" +
         (domain.isEmpty() ? QByteArray("localhost") : domain.toLatin1()) + ">\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  out += "--" + boundary + "\r\n";
  out += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  // All line ends become a single line feed first and CRLF afterwards; in one step, an existing
  // CRLF would turn into CR CR LF. The work is done on a copy, as replace changes the string in
  // place.
  out += base64Lines(QString(m.body)
                         .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                         .replace(u'\n', QStringLiteral("\r\n"))
                         .toUtf8());
  for (const MailAttachment& a : m.attachments) {
    out += "--" + boundary + "\r\n";
    out += "Content-Type: " + a.contentType.toLatin1() + "; " + fileNameParameter("name", a.fileName) + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; " + fileNameParameter("filename", a.fileName) + "\r\n\r\n";
    out += base64Lines(a.bytes);
  }
  // The two dashes after the boundary close the multipart; without attachments it follows the text
  // part directly.
  out += "--" + boundary + "--\r\n";
  return out;
}

MailOutcome sendMail(const MailServer& server, const MailMessage& message) {
  MailOutcome outcome;
  if (!isMailAddress(message.to)) {
    outcome.failure = userText("email.enderecoInvalido", {message.to});
    outcome.answer = outcome.failure;
    return outcome;
  }
  if (server.host.isEmpty()) {
    outcome.failure = userText("email.semServidor");
    outcome.answer = outcome.failure;
    return outcome;
  }
  // libcurl's global setup must come before the first handle, and once only, even when several
  // threads send at the same time.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  const QByteArray bytes = composeMail(message, QDateTime::currentDateTimeUtc());

  // The lambda works on outcome and bytes by reference, so this relies on the call returning only
  // after the lambda has ended.
  net::runWaitingForWork([&] {
    CurlHandle curl;
    if (!curl.h) {
      outcome.failure = userText("email.naoEnviado", {QStringLiteral("libcurl")});
      return;
    }
    CURL* h = curl.h;
    const QString host = server.host.contains(u':') ? u'[' + server.host + u']' : server.host;
    const QByteArray url =
        (server.security == MailServer::Security::Tls ? QByteArray("smtps://") : QByteArray("smtp://")) +
        host.toUtf8() + ":" + QByteArray::number(server.port);
    const QByteArray user = server.user.toUtf8(), password = server.password.toUtf8();
    const QByteArray from = "<" + message.fromAddress.toLatin1() + ">", to = "<" + message.to.toLatin1() + ">";
    const QByteArray caFile = server.caFile.toLocal8Bit();
    curl.recipients = curl_slist_append(nullptr, to.constData());
    Upload upload{bytes};
    Answers answers;
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Never in the clear: STARTTLS is required, not tried.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl require that the certificate names the host being connected to.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
    if (!user.isEmpty()) {
      curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
      curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, curl.recipients);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &supply);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    // libcurl calls the debug function only in verbose mode; without this line answers would stay
    // empty.
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &listen);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &answers);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    // libcurl reads 0 as no time limit, so a setting of 0 or less becomes one second.
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(std::max(server.timeoutSeconds, 1)));
    // Keeps libcurl from using signals for its timeouts, which is unsafe in a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    const CURLcode code = curl_easy_perform(h);
    long response = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response);
    if (code == CURLE_OK) {
      outcome.sent = true;
      outcome.answer = answers.last;
      return;
    }
    const QString answer = answers.refusal.isEmpty() ? answers.last : answers.refusal;
    outcome.failure = failureText(code, response, answer, error, server, message.to);
    // When the server sent no line at all, as with a failed connection, the failure text stands in
    // for its answer.
    outcome.answer = answer.isEmpty() ? outcome.failure : answer;
  });
  return outcome;
}

}  // namespace sup
