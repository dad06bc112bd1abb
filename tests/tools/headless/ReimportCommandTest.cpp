// sup-headless import run as a program against the real server, on SQLite and PostgreSQL: a
// quotation imported, the same file again, and a revised answer, each told in the report and
// the journal ("já importada em ...", "substituiu a cotação nº N de ..."); then the replaced
// text restored from the command line.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "tests/server/support/ClientDatabaseSettings.h"
#include "tests/server/support/QuotationText.h"
#include "tests/server/support/TestServer.h"
#include "tests/support/QtCoreTestApp.h"
#include "tests/support/headless/HeadlessRun.h"

namespace {

using namespace appserver::test;

// Carries what one run left behind for the checks. run() fills the first three fields and leaves
// file empty; only import() asks for a report and reads it in. An exitCode of -1 marks an outcome
// that no run has filled.
struct Outcome {
  int exitCode = -1;
  QStringList out;
  QStringList err;   // the front end's own lines
  QJsonObject file;  // the report's one file
};

// The suite runs once per Engine, and gtest builds a new fixture for each test, so a test starts
// with its own database, server and work folder and can count rows without a filter.
class HeadlessReimport : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    // The order matters: the server's settings need the location of the database, and client.ini
    // needs the port of the running server.
    database_ = std::make_unique<TestDatabase>(GetParam());
    server_ = std::make_unique<InProcessServer>(testSettings(database_->location()));
    ASSERT_TRUE(QDir(work_.path()).mkdir("cotacoes"));
    QFile ini(work_.filePath("client.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The paths for %3 and %4 go in through one arg() call, so a percent sequence inside the first
    // path cannot be taken for the second marker, as it could with chained calls.
    ini.write(QStringLiteral("[database]\n%1[server]\nhost=127.0.0.1\nport=%2\n[regional]\n"
                             "decimal=,\nthousands=.\ndateSeparator=/\ndateOrder=DMY\nshortDateFormat=dd/mm/yyyy\n"
                             "[host]\nmodules=%3\n[session]\nbranch=0001\n[journal]\npath=%4\n")
                  .arg(clientDatabaseSettings(*database_))
                  .arg(server_->port())
                  .arg(QStringLiteral(SUP_BINARY_DIR "/modules"), journal())
                  .toUtf8());
  }
  // The same path goes into client.ini, so the test reads the very file that the program writes.
  QString journal() const { return work_.filePath("importacoes.jsonl"); }

  Outcome run(const QStringList& arguments) const {
    const sup::test::HeadlessOutcome ran = sup::test::runHeadless(arguments);
    return {ran.exitCode, ran.out.split(u'\n', Qt::SkipEmptyParts), ran.messages(), {}};
  }

  // Writes the quotation as a.cot and imports it with a report.
  Outcome import(const TestQuotation& q) const {
    // Every import reuses the name a.cot, so the runs differ only in the bytes of the quotation.
    const QString folder = work_.filePath("cotacoes");
    QFile file(QDir(folder).filePath("a.cot"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const std::string bytes = q.bytes();
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // QFile buffers its writes and this object lives until the function returns, so without the
    // close the program could read a short file.
    file.close();
    const QString report = work_.filePath("relatorio.json");
    // Without this, a run that wrote no report would be judged by the report of the run before it.
    QFile::remove(report);
    Outcome o = run(
        {"import", "--settings", work_.filePath("client.ini"), "--report", report, folder, QStringLiteral("a.cot")});
    QFile written(report);
    EXPECT_TRUE(written.open(QIODevice::ReadOnly));
    o.file = QJsonDocument::fromJson(written.readAll()).object()["files"].toArray()[0].toObject();
    // An imported file is renamed from .cot to .cok; clearing it lets the next import start from
    // the same folder state.
    QFile::remove(QDir(folder).filePath("a.cok"));
    return o;
  }

  // A time the database holds, as the buyer reads it.
  QString shown(const std::string& sql) const {
    // Needs at least one row with a value in its first column: an empty result or a null stops the
    // test here.
    const QString utc = QString::fromStdString(*database_->connect()->query(sql).at(0).at(0));
    // toLocalTime() shifts the time only when the text carries its zone. At UTC-3,
    // 2024-03-01T15:30:00Z reads 01/03/2024 12:30; the seconds are dropped.
    return QDateTime::fromString(utc, Qt::ISODate).toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
  }

  // Members are destroyed in reverse order, so the server goes before the database it works on.
  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<InProcessServer> server_;
  QTemporaryDir work_;
};

std::string describe(const Outcome& o) {
  return ("exit " + QString::number(o.exitCode) + "\n" + o.out.join('\n') + "\n" + o.err.join('\n') + "\n" +
          QJsonDocument(o.file).toJson())
      .toStdString();
}

TEST_P(HeadlessReimport, TheReportAndTheJournalTellAReplacementAndARestoreTakesItBack) {
  const TestQuotation first;
  const Outcome created = import(first);
  ASSERT_EQ(created.exitCode, 0) << describe(created);
  EXPECT_EQ(created.file["outcome"].toString(), "imported");
  EXPECT_EQ(created.file["stored"].toObject()["kind"].toString(), "new");
  const QString number = created.file["stored"].toObject()["quotation"].toString();
  // Read while the table holds a single quotation, and before the replacement, because both later
  // messages must name this first time.
  const QString firstImport = shown("SELECT DTIMPORTACAO FROM COTACAOFORN");

  const Outcome again = import(first);
  ASSERT_EQ(again.exitCode, 0) << describe(again);
  EXPECT_EQ(again.file["stored"].toObject()["kind"].toString(), "already-stored");
  EXPECT_EQ(again.file["stored"].toObject()["text"].toString(), "já importada em " + firstImport) << describe(again);

  TestQuotation revised;
  // One changed price is enough to make the file a revised answer instead of a repeat. 11 also
  // lies below the limit of 12 that the query after the restore uses to tell the two texts apart.
  revised.items[0].price = "11,00000";
  const Outcome replaced = import(revised);
  ASSERT_EQ(replaced.exitCode, 0) << describe(replaced);
  const QString told = "substituiu a cotação nº " + number + " de " + firstImport;
  EXPECT_EQ(replaced.file["stored"].toObject()["kind"].toString(), "replaced");
  EXPECT_EQ(replaced.file["stored"].toObject()["text"].toString(), told) << describe(replaced);
  EXPECT_TRUE(replaced.err.contains("information: a.cot: " + told)) << describe(replaced);

  // The journal holds a line per file of each run, with what was stored.
  QFile lines(journal());
  ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
  QStringList kinds;
  // The split leaves an empty piece after a closing line break, which is not a journal entry.
  for (const QByteArray& line : lines.readAll().split('\n'))
    if (!line.isEmpty()) kinds << QJsonDocument::fromJson(line).object()["stored"].toObject()["kind"].toString();
  // Three separate runs in one list, in order: each run adds to the journal and keeps what is
  // there.
  EXPECT_EQ(kinds, (QStringList{"new", "already-stored", "replaced"}));

  // The replaced text restored: the first file is the quotation in force again.
  const QString version = replaced.file["stored"].toObject()["keptAs"].toString();
  // Only one replacement has happened so far, so the highest NRSUBST must be the version that the
  // report names in keptAs.
  EXPECT_EQ(version.toLongLong(), database_->number("SELECT MAX(NRSUBST) FROM COTACAOSUBST"));
  const Outcome restored = run({"restore", "--settings", work_.filePath("client.ini"), number, version});
  ASSERT_EQ(restored.exitCode, 0) << describe(restored);
  // Only the first text has item 1 above 12, so a count of 1 shows that its price is back in place
  // of 11.
  EXPECT_EQ(database_->number("SELECT COUNT(*) FROM ITCOTACAOFORN WHERE NRITEM = 1 AND VRUNITARIO > 12"), 1);
  EXPECT_EQ(import(first).file["stored"].toObject()["kind"].toString(), "already-stored");
  // The version has already been taken back, so asking for it a second time must fail and say why.
  const Outcome twice = run({"restore", "--settings", work_.filePath("client.ini"), number, version});
  EXPECT_NE(twice.exitCode, 0) << describe(twice);
  EXPECT_FALSE(twice.err.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, HeadlessReimport, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName());

}  // namespace
