// The two Debian packages as a machine gets them: unpacked into a scratch root (dpkg-deb -x,
// what dpkg itself does with the files), the server started from there the way its unit
// starts it, ready under a service manager's NOTIFY_SOCKET, and the client's headless front
// end from the same root importing a folder of answers into it with its own modules.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"
#include "tests/support/workbook/XlsxFixture.h"

namespace appserver::test {
namespace {

namespace fs = std::filesystem;
namespace xlsx = sup::test::xlsx;

// What a finished program left behind; the -1 stands for a run that did not end normally, so
// comparing status with 0 catches a crash as well as an error code.
struct Ran {
  int status = -1;
  std::string out;
};

// Runs a program to its end, waiting up to two minutes. A program that does not end is reported
// with EXPECT, which lets the calling test go on.
Ran run(const std::string& program, const QStringList& arguments) {
  QProcess process;
  process.setProgram(QString::fromStdString(program));
  process.setArguments(arguments);
  // Errors land in the same text as the output, so a failed check can print them and the search
  // for "warning" below covers both channels.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start();
  EXPECT_TRUE(process.waitForFinished(120000)) << program << " did not end";
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardOutput().toStdString()};
}

// Debian's file name is name_version_architecture.deb. A missing file is reported here, but its
// path is still returned, so the dpkg-deb call that follows fails too.
fs::path package(const std::string& name) {
  const fs::path file = fs::path(SUP_PACKAGES_DIR) / (name + "_" + std::string(SUP_PACKAGE_VERSION) + "_amd64.deb");
  EXPECT_TRUE(fs::exists(file)) << file;
  return file;
}

// One control field of a package, without its trailing newlines, so that it compares equal to a
// plain "sup-client".
std::string field(const fs::path& deb, const char* name) {
  Ran ran = run("dpkg-deb", {"--field", QString::fromStdString(deb.string()), name});
  EXPECT_EQ(ran.status, 0) << ran.out;
  while (!ran.out.empty() && ran.out.back() == '\n') ran.out.pop_back();
  return ran.out;
}

// The whole file as text; one that cannot be opened gives an empty string, which the caller's own
// match then rejects.
std::string contents(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Both packages unpacked into one root, as on a machine that has both.
class Packages : public ::testing::Test {
 protected:
  // Each test unpacks afresh into its own root. A failed ASSERT here keeps the test body from
  // running on half a root.
  void SetUp() override {
    for (const char* name : {"sup-appserver", "sup-client"}) {
      const Ran unpacked = run("dpkg-deb", {"-x", QString::fromStdString(package(name).string()),
                                            QString::fromStdString(root_.path().string())});
      ASSERT_EQ(unpacked.status, 0) << unpacked.out;
    }
  }
  // The leading slash has to go: root / "/usr/bin/x" would be "/usr/bin/x" on the machine itself,
  // while root / "usr/bin/x" stays inside. The path must therefore be absolute and not empty.
  fs::path installed(const std::string& path) const { return root_.path() / path.substr(1); }

  TempFolder root_;
  TestDatabase database_{Engine::Sqlite};
};

TEST_F(Packages, NameTheirFilesAndWhatTheyNeed) {
  const fs::path server = package("sup-appserver");
  EXPECT_EQ(field(server, "Package"), "sup-appserver");
  EXPECT_NE(field(server, "Depends").find("libpq5"), std::string::npos);
  EXPECT_NE(field(server, "Depends").find("libqt6core6"), std::string::npos);
  // The output is taken raw, newline included, and compared whole, so a second configuration file
  // in the list would fail the test.
  const Ran conffiles = run("dpkg-deb", {"--info", QString::fromStdString(server.string()), "conffiles"});
  EXPECT_EQ(conffiles.out, "/etc/compras/appserver.ini\n");
  const fs::path client = package("sup-client");
  EXPECT_EQ(field(client, "Package"), "sup-client");
  EXPECT_NE(field(client, "Depends").find("libqt6sql6-sqlite"), std::string::npos);
  EXPECT_NE(field(client, "Depends").find("libqt6widgets6"), std::string::npos);

  for (const char* file :
       {"/usr/bin/sup-appserver", "/usr/lib/systemd/system/sup-appserver.service", "/etc/compras/appserver.ini",
        "/usr/share/doc/sup-appserver/appserver.md", "/usr/lib/sup-client/bin/sup-host",
        "/usr/lib/sup-client/lib/libsupplatform.so", "/usr/lib/sup-client/lib/libsupplatformbase.so",
        "/usr/lib/sup-client/bin/sup-headless-screens", "/usr/lib/sup-client/modules/libsup03300.so",
        "/usr/lib/sup-client/modules/sup03300.module", "/usr/lib/sup-client/modules/libsup03310.so"})
    EXPECT_TRUE(fs::is_regular_file(installed(file))) << file;
  // read_symlink gives the target as stored. It has to be relative: from /usr/bin,
  // "../lib/sup-client/bin/sup-host" leads to /usr/lib/sup-client/bin under whatever root holds
  // the link, where an absolute target would leave the scratch root.
  for (const char* program : {"sup-host", "sup-headless"})
    EXPECT_EQ(fs::read_symlink(installed(std::string("/usr/bin/") + program)),
              fs::path("../lib/sup-client/bin") / program);
}

TEST_F(Packages, TheServerStartsAsItsUnitSaysAndTheClientImportsIntoIt) {
  // The command line of the unit, its files taken from the root.
  const std::string unit = contents(installed("/usr/lib/systemd/system/sup-appserver.service"));
  // The matches point into unit, which must stay alive and unchanged while exec is read.
  std::smatch exec;
  // The newlines on both sides make the pattern cover the whole line, so an extra argument in the
  // unit fails here. Group 1 is the program and group 2 the settings file, both absolute paths as
  // installed() needs.
  ASSERT_TRUE(std::regex_search(unit, exec, std::regex(R"(\nExecStart=(\S+) --settings (\S+)\n)"))) << unit;
  const fs::path program = installed(exec[1]);
  const fs::path settings = installed(exec[2]);

  // The settings the package brings read, and name the unit's state folder.
  const Ran check = run(program.string(), {"--check-config", "--settings", QString::fromStdString(settings.string())});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out.find("warning"), std::string::npos) << check.out;
  // This path lies outside the scratch root, which is why the server below is given --database
  // with the test's own database.
  EXPECT_NE(check.out.find("database = sqlite /var/lib/sup-appserver/compras.db"), std::string::npos) << check.out;

  TempFolder folder;
  // The socket comes before the server, which gets its path in the environment at the start.
  NotifySocket notices(folder.path() / "notify");
  ServerProcess server({"--settings", settings.string(), "--database", database_.location()},
                       {{"NOTIFY_SOCKET", notices.path()}}, {}, program.string());
  // Waiting for this notice comes before the first request, so the probe does not race the
  // server's start.
  const std::string ready = notices.next();
  EXPECT_NE(ready.find("READY=1"), std::string::npos) << ready;
  EXPECT_NE(ready.find("MAINPID=" + std::to_string(server.pid())), std::string::npos) << ready;
  RpcClient probe(server.url());
  EXPECT_EQ(probe.post("", "/ready", "GET").status, 200);

  // The client's front end from the root finds its library and its modules there.
  const fs::path answers = folder.path() / "cotacoes";
  fs::create_directories(answers);
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // import reads them.
  std::ofstream(answers / "a.cot", std::ios::binary) << TestQuotation{}.bytes();
  xlsx::Sheet sheet;
  sheet.rows.push_back({"REGIAO", "NOME_REGIAO", "VALIDADE_INI", "VALIDADE_FIN", "COMPRADOR", "NOME_COMPRADOR",
                        "FORNECEDOR", "PRODUTO", "NOME_PROD", "MARCA", "NOME_MARCA", "VRUN", "OBS_FORNECEDOR"});
  // Values stand in the order of the headings above, 13 to 13. Codes such as "012" and "00012" are
  // text, which keeps their leading zeros.
  sheet.rows.push_back({"012", "GRANDE SAO PAULO", xlsx::Date{2024, 4, 2}, xlsx::Date{2024, 4, 3}, "COMPRAS01",
                        "MARIA SOUZA", "J12345678000199", "X1001234", "PRODUTO", "00012", "FIXAFORTE", 10.5, ""});
  xlsx::writeXlsx((answers / "b.xlsx").string(), {sheet});
  const fs::path clientSettings = folder.path() / "client.ini";
  // The client works on the same database as the server, with the first seven characters of
  // location() cut off because the driver has a key of its own. The port is the one the running
  // server reports.
  std::ofstream(clientSettings) << "[database]\ndriver=sqlite\npath=" << database_.location().substr(7) << "\n"
                                << "[server]\nhost=127.0.0.1\nport=" << server.port() << "\ntimeout=60\n"
                                << "[session]\nbranch=0002\n"
                                << "[regional]\ndecimal=,\nthousands=.\ndateSeparator=/\ndateOrder=DMY\n";
  const Ran import = run(installed("/usr/bin/sup-headless").string(),
                         {"import", "--settings", QString::fromStdString(clientSettings.string()),
                          QString::fromStdString(answers.string())});
  EXPECT_EQ(import.status, 0) << import.out;
  EXPECT_TRUE(fs::exists(answers / "a.cok")) << import.out;
  EXPECT_TRUE(fs::exists(answers / "b.txk")) << import.out;
  // An exact count over both answers: a row lost or stored twice fails it.
  EXPECT_EQ(database_.number("SELECT COUNT(*) FROM COTACAOFORN"), 2);

  server.signal(SIGTERM);
  // The stop notice is read before the wait for the end, and the exit code 0 then shows that the
  // server handled SIGTERM and was not killed by it.
  EXPECT_EQ(notices.next(), "STOPPING=1");
  EXPECT_EQ(server.wait(), 0) << server.errorOutput();
}

}  // namespace
}  // namespace appserver::test
