#pragma once
// The project's application server speaking HTTPS for the client's tests: a certificate
// authority and a certificate for 127.0.0.1 made by the test with the openssl program, and
// sup-appserver run as its own process on a free port with them, on a demo database.
//
//   sup::test::TlsServer server;   // ASSERT_TRUE(server.started()) << server.problem();
//   ... connect with tls to 127.0.0.1:server.port(), caFile server.caFile() ...
//
// otherCaFile() is an authority that did not sign the server's certificate.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "tools/demo/DemoDatabase.h"

namespace sup::test {

class TlsServer {
 public:
  TlsServer() {
    if (!makeAuthority("ca") || !makeAuthority("other") || !makeServerCertificate()) return;
    demo::createDemoDatabase(path("compras.sqlite"));
    server_.setProgram(QStringLiteral(SUP_BINARY_DIR "/bin/sup-appserver"));
    server_.setArguments({"--database", "sqlite:" + path("compras.sqlite"), "--port", "0", "--port-file", path("port"),
                          "--tls-certificate", path("server.pem"), "--tls-key", path("server.key")});
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start();
    for (int i = 0; i < 300 && port_ == 0; ++i) {
      QFile portFile(path("port"));
      if (portFile.open(QIODevice::ReadOnly)) port_ = QString::fromLatin1(portFile.readAll()).trimmed().toInt();
      if (port_ == 0 && server_.waitForFinished(20)) break;
    }
    if (port_ == 0) problem_ = QStringLiteral("sup-appserver did not start");
  }
  ~TlsServer() {
    if (server_.state() != QProcess::NotRunning) {
      server_.terminate();
      if (!server_.waitForFinished(10000)) server_.kill();
      server_.waitForFinished();
    }
  }
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  bool started() const { return port_ != 0; }
  const QString& problem() const { return problem_; }
  int port() const { return port_; }
  QString caFile() const { return path("ca.pem"); }
  QString otherCaFile() const { return path("other.pem"); }
  QString folder() const { return dir_.path(); }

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

  // Elliptic-curve keys: made in a moment, unlike RSA ones.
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
