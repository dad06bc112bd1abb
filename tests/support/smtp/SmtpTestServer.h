#pragma once
// A real SMTP server for the tests: aiosmtpd (Debian's python3-aiosmtpd) run by
// tests/support/smtp/smtp_test_server.py on a free port of 127.0.0.1, with a certificate
// authority and a certificate for 127.0.0.1 made by the test with the openssl program,
// STARTTLS (or TLS from the first byte) and a login. Its mailbox is read back by the test.
//
//   sup::test::SmtpTestServer smtp;   // ASSERT_TRUE(smtp.started()) << smtp.problem();
//   ... send to 127.0.0.1:smtp.port() as smtp.user() / smtp.password(), caFile smtp.caFile() ...
//   std::vector<SmtpTestServer::Mail> mails = smtp.mailbox();

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace sup::test {

class SmtpTestServer {
 public:
  enum class Mode { StartTls, Tls };

  /// `refused`: recipients the server refuses with 550.
  explicit SmtpTestServer(Mode mode = Mode::StartTls, const QStringList& refused = {}) {
    if (!QDir().mkpath(path("caixa")) || !makeAuthority("ca") || !makeAuthority("other") || !makeServerCertificate())
      return;
    QStringList arguments{QStringLiteral(SUP_SOURCE_DIR "/tests/support/smtp/smtp_test_server.py"),
                          "--folder",
                          path("caixa"),
                          "--cert",
                          path("server.pem"),
                          "--key",
                          path("server.key"),
                          "--user",
                          user(),
                          "--password",
                          password(),
                          "--mode",
                          mode == Mode::Tls ? "tls" : "starttls"};
    for (const QString& address : refused) arguments << "--refuse" << address;
    server_.setProgram(QStringLiteral("/usr/bin/python3"));
    server_.setArguments(arguments);
    server_.setProcessChannelMode(QProcess::ForwardedChannels);
    server_.start();
    // The server writes its port once it listens (or ends, having failed).
    for (int i = 0; i < 1500 && port_ == 0; ++i) {
      QFile portFile(path("caixa/port"));
      if (portFile.open(QIODevice::ReadOnly)) port_ = QString::fromLatin1(portFile.readAll()).trimmed().toInt();
      if (port_ == 0 && server_.waitForFinished(20)) break;
    }
    if (port_ == 0) problem_ = QStringLiteral("the SMTP test server did not start (is python3-aiosmtpd installed?)");
  }
  ~SmtpTestServer() {
    if (server_.state() != QProcess::NotRunning) {
      server_.terminate();
      if (!server_.waitForFinished(10000)) server_.kill();
      server_.waitForFinished();
    }
  }
  SmtpTestServer(const SmtpTestServer&) = delete;
  SmtpTestServer& operator=(const SmtpTestServer&) = delete;

  bool started() const { return port_ != 0; }
  const QString& problem() const { return problem_; }
  int port() const { return port_; }
  QString caFile() const { return path("ca.pem"); }
  QString otherCaFile() const { return path("other.pem"); }
  static QString user() { return QStringLiteral("compras@empresa.test"); }
  static QString password() { return QStringLiteral("senha-de-teste-ç"); }

  struct Mail {
    QByteArray raw;      ///< the bytes as received after DATA
    QJsonObject parsed;  ///< envelope, headers and parts as Python's MIME parser reads them
  };
  /// The messages received, in order.
  std::vector<Mail> mailbox() const {
    std::vector<Mail> mails;
    for (int n = 1;; ++n) {
      QFile raw(path(QStringLiteral("caixa/mail-%1.eml").arg(n)));
      QFile parsed(path(QStringLiteral("caixa/mail-%1.json").arg(n)));
      if (!raw.open(QIODevice::ReadOnly) || !parsed.open(QIODevice::ReadOnly)) break;
      mails.push_back({raw.readAll(), QJsonDocument::fromJson(parsed.readAll()).object()});
    }
    return mails;
  }

 private:
  QString path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

  bool openssl(const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), arguments);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
      problem_ = QStringLiteral("openssl %1: %2").arg(arguments.join(' '), QString::fromLocal8Bit(p.readAll()));
      return false;
    }
    return true;
  }

  bool makeAuthority(const QString& name) {
    return openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                    path(name + ".key"), "-out", path(name + ".pem"), "-days", "2", "-subj",
                    "/CN=Autoridade de teste " + name});
  }

  bool makeServerCertificate() {
    QFile extensions(path("server.ext"));
    if (!extensions.open(QIODevice::WriteOnly)) return false;
    extensions.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    extensions.close();
    return openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                    path("server.key"), "-out", path("server.csr"), "-subj", "/CN=127.0.0.1"}) &&
           openssl({"x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
                    "-CAcreateserial", "-out", path("server.pem"), "-days", "2", "-extfile", path("server.ext")});
  }

  QTemporaryDir dir_;
  QProcess server_;
  int port_ = 0;
  QString problem_;
};

}  // namespace sup::test
