// E-mail through a real SMTP server (aiosmtpd, tests/support/smtp) on 127.0.0.1: the
// message as another MIME reader reads it (UTF-8 subject and body, the attachment byte for
// byte), STARTTLS and TLS with a login, and each way a send fails: a refused address, a
// server that is down, a wrong password, a certificate of another authority.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QRegularExpression>

#include "platform/net/MailSender.h"
#include "tests/support/QtCoreTestApp.h"
#include "tests/support/rpcserver/RpcServer.h"
#include "tests/support/smtp/SmtpTestServer.h"

namespace {

using sup::test::SmtpTestServer;

// Sends one sample message through sup::sendMail to a local SMTP server and judges the result from
// the returned outcome and from the mailbox the server kept. The attachment comes from a fixed
// formula, so the expected bytes are computed again rather than stored. Server settings are read
// from the running server, which is why each test asserts that it started before asking for them.
// The delivery test runs once for each security mode; the failure test keeps one server for all
// its cases, alters fresh copies of settings and message, and reads the mailbox after the last
// case.
QByteArray workbookBytes() {
  QByteArray bytes;
  // The i / 7 term keeps the bytes from repeating every 256: byte 0 is 0, but byte 256 is (33536 +
  // 36) & 0xFF = 36. A lost, doubled or swapped block therefore changes the comparison.
  for (int i = 0; i < 70000; ++i) bytes.append(static_cast<char>((i * 131 + i / 7) & 0xFF));  // every byte value
  return bytes;
}

sup::MailMessage sampleMessage() {
  sup::MailMessage m;
  m.fromAddress = QStringLiteral("compras@empresa.test");
  m.fromName = QStringLiteral("MARIA SOUZA — Compras");
  m.to = QStringLiteral("vendas@fornecedor.test");
  // Non-ASCII and long, so the header has to be encoded and folded; the test compares it after the
  // reader has joined and decoded it again.
  m.subject = QStringLiteral("Pedido de cotação nº 17 — responder até 20/02/2024, com acentuação bem longa ção");
  // Line ends are a bare \n here, while the delivered body is expected with \r\n.
  m.body = QStringLiteral("Prezados,\n\nSegue o pedido de cotação nº 17.\nAtenciosamente,\nMARIA SOUZA\n");
  m.attachments.push_back({QStringLiteral("pedido-17-000123.xlsx"),
                           QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
                           workbookBytes()});
  return m;
}

// Returns settings that match the given server, with its own login and authority file. They are a
// plain value, so a test can spoil one field of a copy and leave the others good.
sup::MailServer serverOf(const SmtpTestServer& smtp, sup::MailServer::Security security) {
  sup::MailServer s;
  s.host = QStringLiteral("127.0.0.1");
  s.port = smtp.port();
  s.security = security;
  s.user = SmtpTestServer::user();
  s.password = SmtpTestServer::password();
  s.caFile = smtp.caFile();
  s.timeoutSeconds = 30;
  return s;
}

// The parameter is the mode of the server; the test derives the client's security from it, because
// the two must agree for the handshake to work.
class MailSender : public ::testing::TestWithParam<SmtpTestServer::Mode> {};

TEST_P(MailSender, TheMessageArrivesWholeOverAnEncryptedLogin) {
  SmtpTestServer smtp(GetParam());
  ASSERT_TRUE(smtp.started()) << smtp.problem().toStdString();
  const auto security =
      GetParam() == SmtpTestServer::Mode::Tls ? sup::MailServer::Security::Tls : sup::MailServer::Security::StartTls;
  const sup::MailOutcome outcome = sup::sendMail(serverOf(smtp, security), sampleMessage());
  // Stops here on a failed send, since the mailbox checks below would only repeat the failure.
  ASSERT_TRUE(outcome.sent) << outcome.failure.toStdString();
  EXPECT_TRUE(outcome.failure.isEmpty());
  // The server's final reply is passed on word for word, queue name included.
  EXPECT_EQ(outcome.answer, QStringLiteral("250 2.0.0 Ok: queued as TESTE1"));

  const auto mails = smtp.mailbox();
  // Guards mails[0] below, and shows that one send makes one mail.
  ASSERT_EQ(mails.size(), 1u);
  const QJsonObject mail = mails[0].parsed;
  EXPECT_EQ(mail["from"].toString(), u"compras@empresa.test");
  EXPECT_EQ(mail["to"].toArray(), QJsonArray{QStringLiteral("vendas@fornecedor.test")});
  // The login and the encryption are taken from what the server recorded, not from what the client
  // reports about itself.
  EXPECT_TRUE(mail["tls"].toBool());
  EXPECT_EQ(mail["user"].toString(), SmtpTestServer::user());
  // On a failure the whole parsed mail is printed, so the defect can be seen in its context.
  EXPECT_TRUE(mail["defects"].toArray().isEmpty()) << QJsonDocument(mail).toJson().toStdString();
  const QJsonObject headers = mail["headers"].toObject();
  EXPECT_EQ(headers["Subject"].toString(), sampleMessage().subject);
  EXPECT_EQ(headers["From"].toString(), QStringLiteral("MARIA SOUZA — Compras <compras@empresa.test>"));
  EXPECT_EQ(headers["To"].toString(), QStringLiteral("vendas@fornecedor.test"));
  EXPECT_EQ(headers["MIME-Version"].toString(), u"1.0");
  EXPECT_TRUE(headers["Message-ID"].toString().endsWith(QLatin1String("@empresa.test>")));
  // The date is written in UTC, whatever the time zone of the machine running the test.
  EXPECT_TRUE(headers["Date"].toString().endsWith(QLatin1String("+0000")));

  const QJsonArray parts = mail["parts"].toArray();
  // Guards the two indexes below; the order is body first, attachment second.
  ASSERT_EQ(parts.size(), 2);
  const QJsonObject body = parts[0].toObject(), attachment = parts[1].toObject();
  EXPECT_EQ(body["type"].toString(), u"text/plain");
  EXPECT_EQ(body["charset"].toString(), u"utf-8");
  // The server hands over the content as base64 because JSON strings cannot hold arbitrary bytes.
  // Replacing \n with \r\n in a copy of the body gives the text as it should have travelled.
  EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(body["bytes"].toString().toLatin1())),
            QString(sampleMessage().body).replace(u'\n', QStringLiteral("\r\n")));
  EXPECT_EQ(attachment["type"].toString(), u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  EXPECT_EQ(attachment["filename"].toString(), u"pedido-17-000123.xlsx");
  EXPECT_EQ(QByteArray::fromBase64(attachment["bytes"].toString().toLatin1()), workbookBytes());

  // Every line on the wire is ASCII and short: nothing a mail server could rewrite.
  for (const QByteArray& line : mails[0].raw.split('\n')) {
    // Splitting at \n leaves the \r on the line, so the 998 characters SMTP allows become 999
    // here.
    EXPECT_LE(line.size(), 999);
    // The cast matters where char is signed: the byte 0xC3 would be -61 there and pass as less
    // than 0x80.
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
  }
}

// The generated names end in StartTls or Tls instead of an index, so a failing run shows the mode
// at once.
INSTANTIATE_TEST_SUITE_P(Security, MailSender,
                         ::testing::Values(SmtpTestServer::Mode::StartTls, SmtpTestServer::Mode::Tls),
                         [](const auto& param) {
                           return std::string(param.param == SmtpTestServer::Mode::Tls ? "Tls" : "StartTls");
                         });

// Each case breaks one thing and expects its own message. The server is shared, so the final
// checks also show that no failed attempt left a mail behind or kept the server from taking the
// next one.
TEST(MailSenderFailures, EachFailureIsNamedAndNothingIsDelivered) {
  // The list holds the addresses this server refuses as recipients; the first case sends to it.
  SmtpTestServer smtp(SmtpTestServer::Mode::StartTls, {QStringLiteral("ninguem@fornecedor.test")});
  ASSERT_TRUE(smtp.started()) << smtp.problem().toStdString();
  const sup::MailServer good = serverOf(smtp, sup::MailServer::Security::StartTls);
  struct Case {
    const char* what;
    // Edits the copies made for the case; it can touch the settings, the message or both.
    std::function<void(sup::MailServer&, sup::MailMessage&)> change;
    QString failure;  // a pattern the failure matches
  };
  // The patterns are tied to the start of the failure but open at the end, so further detail may
  // follow. Ports are matched as \d+ because they vary from run to run. In the last case the text
  // after the line end would read as an SMTP command of its own, so the address has to be turned
  // down.
  const std::vector<Case> cases{
      {"refused address",
       [](sup::MailServer&, sup::MailMessage& m) { m.to = QStringLiteral("ninguem@fornecedor.test"); },
       QStringLiteral("^O servidor de e-mail recusou o endereço ninguem@fornecedor.test: 550 5.1.1 "
                      "<ninguem@fornecedor.test>: Recipient address rejected")},
      {"wrong password", [](sup::MailServer& s, sup::MailMessage&) { s.password = QStringLiteral("errada"); },
       QStringLiteral(
           "^O servidor de e-mail recusou o usuário compras@empresa.test ou a senha \\(SUP_MAIL_PASSWORD\\): 535")},
      {"server down", [](sup::MailServer& s, sup::MailMessage&) { s.port = sup::test::unusedPort(); },
       QStringLiteral("^O servidor de e-mail 127.0.0.1:\\d+ não pôde ser alcançado")},
      {"certificate of another authority",
       [&smtp](sup::MailServer& s, sup::MailMessage&) { s.caFile = smtp.otherCaFile(); },
       QStringLiteral("^O certificado do servidor de e-mail 127.0.0.1:\\d+ não foi aceito")},
      {"TLS spoken to a STARTTLS port",
       [](sup::MailServer& s, sup::MailMessage&) { s.security = sup::MailServer::Security::Tls; },
       QStringLiteral("^Não foi possível abrir uma conexão segura com o servidor de e-mail 127.0.0.1:\\d+")},
      {"an address with a line end",
       [](sup::MailServer&, sup::MailMessage& m) { m.to = QStringLiteral("a@b.test\r\nRCPT TO:<c@d.test>"); },
       QStringLiteral("^O endereço de e-mail \"a@b.test")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh copies for each case, so a wrong password or port does not carry over to the next.
    sup::MailServer server = good;
    sup::MailMessage message = sampleMessage();
    c.change(server, message);
    const sup::MailOutcome outcome = sup::sendMail(server, message);
    EXPECT_FALSE(outcome.sent);
    EXPECT_TRUE(QRegularExpression(c.failure).match(outcome.failure).hasMatch()) << outcome.failure.toStdString();
    // An answer is expected even when no server was reached, as with the unused port.
    EXPECT_FALSE(outcome.answer.isEmpty());
    // The failure may name the user and the address, but not the account's password.
    EXPECT_FALSE(outcome.failure.contains(SmtpTestServer::password()));
  }
  // One look after the loop covers the cases together, since mails stay in the mailbox once
  // delivered.
  EXPECT_TRUE(smtp.mailbox().empty());
  // The same server still takes a good message.
  EXPECT_TRUE(sup::sendMail(good, sampleMessage()).sent);
  // Exactly one: the good message just sent, and nothing delayed from the cases above.
  EXPECT_EQ(smtp.mailbox().size(), 1u);
}

}  // namespace
