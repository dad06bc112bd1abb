/*
 * Checks how an ini file turns into the client's settings and how those settings reach the rest of
 * the program. Apart from the missing-file case, a test writes client.ini into a temporary folder,
 * loads it with loadClientSettings and looks at the returned struct. Two tests go on to
 * applyClientSettings and read the effect back through the global getters, the number format or a
 * connection. Applied settings and the SUP_APPSERVER_TOKEN variable belong to the whole process,
 * so the token tests clear the variable before they rely on a token file.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/net/NetConnection.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/RegionalSettings.h"

namespace {

// WriteOnly truncates, so a second call with the same folder replaces the earlier client.ini; the
// rewrite test and the token file loop depend on that. The QFile closes when it goes out of scope,
// so the text is on disk by the time the caller loads it.
QString writeIni(const QTemporaryDir& dir, const QByteArray& text) {
  const QString path = dir.filePath(QStringLiteral("client.ini"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  return path;
}

TEST(ClientSettings, MissingFileGivesTheDefaults) {
  const sup::ClientSettings s = sup::loadClientSettings(QStringLiteral("/nonexistent/client.ini"));
  EXPECT_EQ(s.serverHost, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(s.serverPort, 8211);
  EXPECT_EQ(s.database.driver, QStringLiteral("sqlite"));
  EXPECT_TRUE(s.regional.isEmpty());
}

TEST(ClientSettings, ReadsEveryGroupAndACommaAsASeparator) {
  QTemporaryDir dir;
  const QString path = writeIni(dir,
                                "[database]\ndriver=Postgres\nhost=db.local\nport=5433\nname=compras\nuser=leitor\n"
                                "[server]\nhost=10.0.0.5\nport=9000\ntimeout=30\n"
                                "[session]\nbranch=0005\n"
                                "[regional]\ndecimal=,\nthousands=.\ndateOrder=dmy\n");
  const sup::ClientSettings s = sup::loadClientSettings(path);
  // The ini says "Postgres"; the driver name comes back in lower case.
  EXPECT_EQ(s.database.driver, QStringLiteral("postgres"));
  EXPECT_EQ(s.database.port, 5433);
  EXPECT_EQ(s.serverHost, QStringLiteral("10.0.0.5"));
  EXPECT_EQ(s.serverPort, 9000);
  EXPECT_EQ(s.serverTimeoutSeconds, 30);
  // The branch stays text: read as a number, 0005 would lose its zeros.
  EXPECT_EQ(s.branch, QStringLiteral("0005"));
  // Qt's own ini format splits an unquoted value at commas, so a value that is just a comma is
  // easily lost.
  EXPECT_EQ(s.regional.value(QStringLiteral("decimal")), QStringLiteral(","));

  sup::applyClientSettings(s);
  EXPECT_EQ(sup::WebURL(), QStringLiteral("10.0.0.5"));
  EXPECT_EQ(sup::WebPort(), 9000);
  EXPECT_EQ(sup::FiliProc(), QStringLiteral("0005"));
  EXPECT_EQ(sup::FormatFloat(u"#,##0.00", 1234.5), QStringLiteral("1.234,50"));
}

// A file rewritten with the same size and the same modification time (a rewrite within one
// tick of the file system's clock) is read again, not handed back as it was.
TEST(ClientSettings, AFileRewrittenWithinOneClockTickReadsItsNewValues) {
  QTemporaryDir dir;
  const QString path = writeIni(dir, "[server]\nhost=10.0.0.1\n");
  const QDateTime written = QFileInfo(path).lastModified();
  EXPECT_EQ(sup::loadClientSettings(path).serverHost, QStringLiteral("10.0.0.1"));
  writeIni(dir, "[server]\nhost=10.0.0.2\n");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
  file.close();
  // Guards the check below: if the file system had not kept the restored time, the new host could
  // be seen merely because the time differed. The two texts already have the same length.
  ASSERT_EQ(QFileInfo(path).lastModified(), written);
  EXPECT_EQ(sup::loadClientSettings(path).serverHost, QStringLiteral("10.0.0.2"));
}

TEST(ClientSettings, TokenComesFromTheEnvironmentOrItsFileNeverFromTheIni) {
  QTemporaryDir dir;
  QFile token(dir.filePath(QStringLiteral("token")));
  ASSERT_TRUE(token.open(QIODevice::WriteOnly));
  token.write("segredo-do-arquivo\n");
  token.close();
  const QString path = writeIni(dir, "[server]\ntoken=no-ini\ntokenFile=" + token.fileName().toUtf8() + "\n");
  // The variable wins over the file, so one inherited from the shell would hide what the file
  // gives.
  qunsetenv("SUP_APPSERVER_TOKEN");
  // The line end after the token in its file is not part of the token.
  EXPECT_EQ(sup::loadClientSettings(path).serverToken, QStringLiteral("segredo-do-arquivo"));
  qputenv("SUP_APPSERVER_TOKEN", "segredo-do-ambiente");
  EXPECT_EQ(sup::loadClientSettings(path).serverToken, QStringLiteral("segredo-do-ambiente"));
  qunsetenv("SUP_APPSERVER_TOKEN");
}

TEST(ClientSettings, ATokenFileThatGivesNoTokenIsNamedByTheConnection) {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("token"));
  const QString folder = dir.filePath(QStringLiteral("pasta"));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pasta")));
  qunsetenv("SUP_APPSERVER_TOKEN");
  const struct {
    const char* name;
    QString tokenFile;
    QString problem;
  } cases[] = {
      {"missing", missing, QStringLiteral("o arquivo do token %1 não existe").arg(missing)},
      {"a folder", folder, QStringLiteral("o arquivo do token %1 não pôde ser lido").arg(folder)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = writeIni(dir, "[server]\nhost=127.0.0.1\nport=1\ntokenFile=" + c.tokenFile.toUtf8() + "\n");
    const sup::ClientSettings s = sup::loadClientSettings(path);
    EXPECT_TRUE(s.serverToken.isEmpty());
    EXPECT_EQ(s.serverTokenProblem, c.problem);

    // The connection says so at its open, before it asks anything of the server.
    sup::applyClientSettings(s);
    sup::TNetConnection net;
    net.SetServerName(QStringLiteral("Sup03300.rdmImportPedCol"));
    // With exceptions off, a failed open shows only in Connected() and LastError(), which are
    // checked below.
    net.SetThrowException(false);
    net.BeforeConnect = [&net](QObject*) {
      net.SetHost(sup::WebURL());
      net.SetPort(sup::WebPort());
    };
    net.SetConnected(true);
    EXPECT_FALSE(net.Connected());
    EXPECT_EQ(net.LastError(),
              QStringLiteral("Não foi possível conectar ao servidor de aplicação 127.0.0.1:1: %1.").arg(c.problem));
  }
  // Applied settings outlive the test; default ones take the place of the last case's token
  // problem.
  sup::applyClientSettings(sup::ClientSettings{});
}

}  // namespace
