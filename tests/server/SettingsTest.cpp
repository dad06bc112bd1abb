// Where each setting comes from (command line over environment over file over default),
// the secrets' own sources, and the settings the server refuses to start with.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

struct Sources {
  QStringList arguments;
  Environment environment;
  std::string file;  // INI text; written to a file and named by --settings when not empty
};

Settings load(const Sources& sources, const TempFolder& folder) {
  QStringList arguments = sources.arguments;
  if (!sources.file.empty()) {
    const std::string path = (folder.path() / "appserver.ini").string();
    std::ofstream(path) << sources.file;
    arguments << "--settings" << QString::fromStdString(path);
  }
  return loadSettings(arguments, sources.environment);
}

TEST(Settings, DefaultsAndPrecedence) {
  TempFolder folder;
  const std::string tokenFile = (folder.path() / "token").string();
  std::ofstream(tokenFile) << "from-file\n";

  struct Case {
    const char* name;
    Sources sources;
    std::function<void(const Settings&)> check;
  };
  const std::vector<Case> cases{
      {"defaults",
       {{"--database", "/tmp/x.db"}, {}, ""},
       [](const Settings& s) {
         EXPECT_EQ(s.listen, "127.0.0.1");
         EXPECT_EQ(s.port, 8211);
         EXPECT_GE(s.workers, 2u);
         EXPECT_EQ(s.maxRequestBytes, 16u << 20);
         EXPECT_EQ(s.database.dialect, db::Dialect::Sqlite);
         EXPECT_EQ(s.database.location, "/tmp/x.db");
         EXPECT_FALSE(s.token);
         EXPECT_FALSE(s.database.password);
         EXPECT_TRUE(s.tlsCertificatePem.empty());
       }},
      {"file only",
       {{},
        {},
        "[server]\nlisten=0.0.0.0\nport=9000\nworkers=3\nmax_request_bytes=2048\n[database]\nlocation=sqlite:/a.db\n"},
       [](const Settings& s) {
         EXPECT_EQ(s.listen, "0.0.0.0");
         EXPECT_EQ(s.port, 9000);
         EXPECT_EQ(s.workers, 3u);
         EXPECT_EQ(s.maxRequestBytes, 2048u);
         EXPECT_EQ(s.database.location, "/a.db");
       }},
      {"environment over file",
       {{},
        {{"SUP_APPSERVER_PORT", "9100"}, {"SUP_APPSERVER_DATABASE", "postgresql://db.example/compras"}},
        "[server]\nport=9000\n[database]\nlocation=/a.db\n"},
       [](const Settings& s) {
         EXPECT_EQ(s.port, 9100);
         EXPECT_EQ(s.database.dialect, db::Dialect::Postgres);
         EXPECT_EQ(s.database.location, "postgresql://db.example/compras");
       }},
      {"command line over environment",
       {{"--port", "9200", "--database", "pg:host=127.0.0.1 dbname=compras"}, {{"SUP_APPSERVER_PORT", "9100"}}, ""},
       [](const Settings& s) {
         EXPECT_EQ(s.port, 9200);
         EXPECT_EQ(s.database.dialect, db::Dialect::Postgres);
         EXPECT_EQ(s.database.location, "host=127.0.0.1 dbname=compras");
       }},
      {"a connection string with commas in the file",
       {{}, {}, "[database]\nlocation=pg:host=a,b dbname=c\n"},
       [](const Settings& s) { EXPECT_EQ(s.database.location, "host=a,b dbname=c"); }},
      {"token and password from the environment",
       {{"--database", "x.db"}, {{"SUP_APPSERVER_TOKEN", "t0k"}, {"SUP_DB_PASSWORD", "pw"}}, ""},
       [](const Settings& s) {
         EXPECT_EQ(s.token, "t0k");
         EXPECT_EQ(s.database.password, "pw");
       }},
      {"token from its file, line end removed",
       {{"--database", "x.db", "--token-file", QString::fromStdString(tokenFile)}, {}, ""},
       [](const Settings& s) { EXPECT_EQ(s.token, "from-file"); }},
      {"token variable over token file",
       {{"--database", "x.db", "--token-file", QString::fromStdString(tokenFile)},
        {{"SUP_APPSERVER_TOKEN", "env"}},
        ""},
       [](const Settings& s) { EXPECT_EQ(s.token, "env"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(load(c.sources, folder));
  }
}

TEST(Settings, RefusedWithAMessage) {
  TempFolder folder;
  const std::string emptyToken = (folder.path() / "empty").string();
  std::ofstream(emptyToken) << "\n";
  struct Case {
    const char* name;
    Sources sources;
    const char* message;  // a part of the error's text
  };
  const std::vector<Case> cases{
      {"no database", {{}, {}, ""}, "no database"},
      {"port past 65535", {{"--database", "x", "--port", "70000"}, {}, ""}, "port must be"},
      {"port not a number", {{"--database", "x", "--port", "80a"}, {}, ""}, "port must be"},
      {"no workers", {{"--database", "x", "--workers", "0"}, {}, ""}, "workers must be"},
      {"tiny body limit", {{"--database", "x", "--max-request-bytes", "10"}, {}, ""}, "max_request_bytes"},
      {"unknown option", {{"--database", "x", "--colour", "red"}, {}, ""}, "colour"},
      {"token on the command line", {{"--database", "x", "--token", "abc"}, {}, ""}, "token"},
      {"token file missing", {{"--database", "x", "--token-file", "/nonexistent/token"}, {}, ""}, "token file"},
      {"token file empty", {{"--database", "x", "--token-file", QString::fromStdString(emptyToken)}, {}, ""}, "empty"},
      {"token with a blank", {{"--database", "x"}, {{"SUP_APPSERVER_TOKEN", "a b"}}, ""}, "blank"},
      {"certificate without key", {{"--database", "x", "--tls-certificate", "/c.pem"}, {}, ""}, "both"},
      {"settings file missing", {{"--database", "x", "--settings", "/nonexistent/a.ini"}, {}, ""}, "settings file"},
      {"stray argument", {{"--database", "x", "extra"}, {}, ""}, "unexpected argument"},
      {"metrics neither yes nor no", {{"--database", "x", "--metrics-without-token", "maybe"}, {}, ""}, "yes or no"},
      // The command line is there for every user of the machine to read.
      {"a password in a database address on the command line",
       {{"--database", "postgresql://buyer:hunter2@db.local/compras"}, {}, ""},
       "SUP_DB_PASSWORD"},
      {"a password in a connection string on the command line",
       {{"--database", "pg:host=db.local dbname=compras password=hunter2"}, {}, ""},
       "SUP_DB_PASSWORD"},
      {"a trusted proxy that is no address",
       {{"--database", "x", "--trusted-proxies", "10.0.0.1, lb.local"}, {}, ""},
       "lb.local"},
      {"a network past its prefix", {{"--database", "x", "--trusted-proxies", "10.0.0.0/33"}, {}, ""}, "10.0.0.0/33"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      load(c.sources, folder);
      ADD_FAILURE() << "accepted";
    } catch (const SettingsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(Settings, TokenFileGivesItsFirstLineAndAWarningWhenOthersCanReadIt) {
  TempFolder folder;
  const std::string tokenFile = (folder.path() / "token").string();
  std::ofstream(tokenFile) << "first-line\r\nsecond line\n";
  std::filesystem::permissions(tokenFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  Settings settings = loadSettings({"--database", "/tmp/x.db", "--token-file", QString::fromStdString(tokenFile)}, {});
  EXPECT_EQ(settings.token, "first-line");
  EXPECT_TRUE(settings.warnings.empty());

  std::filesystem::permissions(tokenFile, std::filesystem::perms::group_read, std::filesystem::perm_options::add);
  settings = loadSettings({"--database", "/tmp/x.db", "--token-file", QString::fromStdString(tokenFile)}, {});
  ASSERT_EQ(settings.warnings.size(), 1u);
  EXPECT_NE(settings.warnings[0].find(tokenFile), std::string::npos) << settings.warnings[0];
}

// What --check-config tells: the keys of the file that are no setting, a password in a file
// others may read, and the values in force, secrets only as "set".
TEST(Settings, CheckConfigNamesUnknownKeysAndTheValuesInForce) {
  TempFolder folder;
  const Settings settings =
      load({{},
            {{"SUP_APPSERVER_TOKEN", "t0k-secret"}},
            "[server]\nwokers = 8\nworkers = 3\ntrusted_proxies = 10.0.0.0/8, 127.0.0.1\nmetrics_without_token = Yes\n"
            "[database]\n"
            "location = \"pg:host=db.local dbname=compras password=hunter2\"\n"},
           folder);
  EXPECT_EQ(settings.unknownKeys, std::vector<std::string>{"server/wokers"});
  std::string warnings;
  for (const std::string& warning : settings.warnings) warnings += warning + "\n";
  EXPECT_NE(warnings.find("server/wokers"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("holds the database password"), std::string::npos) << warnings;
  const std::string described = describeSettings(settings);
  for (const char* line : {"workers = 3\n", "trusted_proxies = 10.0.0.0/8,127.0.0.1\n", "token = set\n",
                           "database_password = set\n", "database_timeout = 30\n", "metrics_without_token = yes\n"})
    EXPECT_NE(described.find(line), std::string::npos) << line << described;
  EXPECT_EQ(described.find("hunter2"), std::string::npos) << described;
  EXPECT_EQ(described.find("t0k-secret"), std::string::npos) << described;
}

TEST(Settings, LoggedDatabaseNamesNoPassword) {
  db::Target target = db::parseTarget("postgresql://buyer:hunter2@db.local:5433/compras");
  const std::string text = db::describe(target);
  EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
  EXPECT_NE(text.find("db.local"), std::string::npos) << text;
  EXPECT_NE(text.find("compras"), std::string::npos) << text;
}

}  // namespace
}  // namespace appserver::test
