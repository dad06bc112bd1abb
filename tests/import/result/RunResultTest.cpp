// The run's result without a screen: the counts and their text, the table a spreadsheet opens
// (byte for byte against a golden file), the plain text, the journal's lines and the report.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include "import/result/ResultExport.h"
#include "import/result/ResultTexts.h"
#include "import/result/RunJournal.h"
#include "platform/text/RegionalSettings.h"

namespace sup03300 {
namespace {

// Checks the outcome of an import run as plain data: its counts, the CSV table, the text, the
// journal, the report and the saving of a file. The helpers build a RunResult with fixed times,
// and the tests compare what the export functions make of it with exact expected output. One
// six-file run serves the table, text, journal and report tests, so a change to it has to be
// carried into the golden file and the expected strings. One test switches the shared format
// settings and must put them back before it ends.
std::string str(const QString& s) { return s.toStdString(); }

// A fixed offset of three hours behind UTC, not the machine's zone, so the times written to the
// journal and the report are the same wherever the test runs.
const QDateTime kStart = QDateTime(QDate(2026, 3, 9), QTime(14, 5, 0), Qt::OffsetFromUTC, -3 * 3600);

// The kind is derived from the name, so the extension given by a test matters. The time is one
// second after the start, which the journal test expects as 14:05:01.
FileResult file(const QString& name, FileOutcome outcome) {
  FileResult f;
  f.name = name;
  f.kind = fileKindOfName(name);
  f.outcome = outcome;
  f.time = kStart.addSecs(1);
  return f;
}

/// A run with a file of every outcome, and names and messages that a table must quote or
/// keep from being read as a formula.
RunResult everyOutcome() {
  RunResult r;
  r.started = kStart;
  r.finished = kStart.addSecs(2);
  r.branch = QStringLiteral("0002");
  r.folder = QStringLiteral("/dados/cotações");

  FileResult a = file(QStringLiteral("a.cot"), FileOutcome::Imported);
  a.newName = QStringLiteral("a.cok");
  a.quotationSha256 = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
  // The semicolon is the table's separator and the quotes are its quoting character, so this name
  // needs both quoting and doubled quotes.
  FileResult b = file(QStringLiteral("fornecedor; filial \"sul\".xlsx"), FileOutcome::ImportedNotRenamed);
  b.reason = QStringLiteral("já existe um arquivo fornecedor; filial \"sul\".txk");
  b.lines = QStringList{
      QStringLiteral("/dados/cotações/fornecedor; filial \"sul\".xlsx, com erro: \"importado, mas não renomeado\".")};
  // A leading equals sign would make a spreadsheet read the name as a formula.
  FileResult c = file(QStringLiteral("=HYPERLINK(1).xls"), FileOutcome::ConversionRefused);
  c.lines = QStringList{QStringLiteral("/dados/cotações/=HYPERLINK(1).xls, com erro: \"Região 99 não cadastrada.\".")};
  FileResult d = file(QStringLiteral("d.COT"), FileOutcome::ServiceRefused);
  // The number of service rows is set by hand and matches the two lines below. The text output
  // states it as 2 error lines.
  d.serviceRows = 2;
  d.lines =
      QStringList{QStringLiteral("/dados/cotações/d.COT, com erro: \"Produto 1001 com preço unitário zerado.\"."),
                  QStringLiteral("/dados/cotações/d.COT, com erro: \"Fornecedor 123 não atende a região 001.\".")};
  // A leading minus sign can also start a formula. This is the file at which the run broke off, so
  // it carries the reason.
  FileResult e = file(QStringLiteral("-e.cot"), FileOutcome::NotProcessed);
  e.reason = QStringLiteral("Não foi possível conectar ao servidor de aplicação 127.0.0.1:1: recusado");
  // Has no reason of its own, which makes the text fall back to the sentence about an interruption
  // before this file.
  FileResult f = file(QStringLiteral("f.cot"), FileOutcome::NotProcessed);
  r.files = {a, b, c, d, e, f};
  r.brokenOff = true;
  // The run's message repeats the reason of the file where it stopped. The plain text shows it on
  // its second line.
  r.breakMessage = e.reason;
  return r;
}

QByteArray golden(const char* name) {
  // The path starts at the source folder fixed at build time, so the working directory does not
  // matter. If the file cannot be opened, an empty array is returned and the comparison fails as
  // well.
  QFile f(QStringLiteral(SUP_SOURCE_DIR "/tests/import/result/golden/") + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}

// Counts of zero are left out of the text, and an empty run has no colon either. A file imported
// but not renamed counts as imported and again in the brackets; both kinds of refusal add up to
// one number of files with errors.
TEST(RunResult, CountsAndTheirText) {
  const auto run = [](std::initializer_list<FileOutcome> outcomes) {
    RunResult r;
    for (FileOutcome o : outcomes) r.files.push_back(file(QStringLiteral("x.cot"), o));
    return r;
  };
  using O = FileOutcome;
  const struct {
    RunResult result;
    QString text;
    bool attention;
  } cases[] = {
      {run({O::Imported}), QStringLiteral("1 arquivo: 1 importado"), false},
      {run({O::Imported, O::Imported}), QStringLiteral("2 arquivos: 2 importados"), false},
      {run({O::Imported, O::ImportedNotRenamed, O::ServiceRefused}),
       QStringLiteral("3 arquivos: 2 importados (1 sem o novo nome), 1 com erro"), true},
      {run({O::ConversionRefused, O::ServiceRefused}), QStringLiteral("2 arquivos: 2 com erro"), true},
      {run({O::ServiceRefused, O::NotProcessed, O::NotProcessed}),
       QStringLiteral("3 arquivos: 1 com erro, 2 não processados"), true},
      {run({}), QStringLiteral("0 arquivos"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(str(texts::countsText(c.result.counts())), str(c.text));
    // Anything other than a plain import asks for attention, and a run without files does not.
    EXPECT_EQ(c.result.needsAttention(), c.attention) << str(c.text);
  }

  // Nine, one, one and one make twelve. The text then mixes plural and singular: 9 importados
  // beside 1 não processado.
  RunResult twelve;
  for (int i = 0; i < 9; ++i) twelve.files.push_back(file(QStringLiteral("a.cot"), O::Imported));
  twelve.files.push_back(file(QStringLiteral("b.xls"), O::ConversionRefused));
  twelve.files.push_back(file(QStringLiteral("c.cot"), O::ServiceRefused));
  twelve.files.push_back(file(QStringLiteral("d.cot"), O::NotProcessed));
  EXPECT_EQ(str(texts::countsText(twelve.counts())), "12 arquivos: 9 importados, 2 com erro, 1 não processado");
}

TEST(RunResult, TheTableIsTheGoldenFileByteForByte) {
  const QByteArray csv = resultCsv(everyOutcome());
  EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF")) << "a byte-order mark, so that the spreadsheet reads UTF-8";
  // Compared as std::string, so a mismatch prints the text.
  EXPECT_EQ(csv.toStdString(), golden("every-outcome.csv").toStdString());

  // The separator forces quotes around a;b, and the plus sign gets an apostrophe in front so that
  // it is read as text. In the expected literal the byte escape ends at the L of Linha, which is
  // no hex digit; a heading starting with A to F would be swallowed by it.
  const QByteArray lines = linesCsv({QStringLiteral("a;b"), QStringLiteral("+1")});
  EXPECT_EQ(lines.toStdString(), "\xEF\xBB\xBFLinha de erro\r\n\"a;b\"\r\n'+1\r\n");
}

TEST(RunResult, PlainTextHasTheCountsThenEachFile) {
  const QString text = resultText(everyOutcome());
  const QStringList lines = text.split(u'\n');
  ASSERT_GE(lines.size(), 4);
  // Files a and b are imported, c and d have errors, e and f were not reached: 2 + 2 + 2 = 6.
  EXPECT_EQ(str(lines[0]), "6 arquivos: 2 importados (1 sem o novo nome), 2 com erro, 2 não processados");
  EXPECT_EQ(str(lines[1]),
            "A importação foi interrompida: Não foi possível conectar ao servidor de aplicação 127.0.0.1:1: recusado");
  // The line feed in front ties the match to the start of a line, so the name cannot match inside
  // another path.
  EXPECT_TRUE(text.contains(QStringLiteral("\na.cot: Importado; agora se chama a.cok.\n")));
  EXPECT_TRUE(text.contains(
      QStringLiteral("\nd.COT: 2 linhas de erro do serviço; o arquivo manteve o nome.\n"
                     "    /dados/cotações/d.COT, com erro: \"Produto 1001 com preço unitário zerado.\".\n")))
      << str(text);
  EXPECT_TRUE(
      text.contains(QStringLiteral("\nf.cot: Não processado: a importação foi interrompida antes deste arquivo.\n")));
  // The last line ends with a line feed too.
  EXPECT_EQ(str(linesText({QStringLiteral("um"), QStringLiteral("dois")})), "um\ndois\n");
}

TEST(RunResult, JournalAppendsOneLinePerFileAndKeepsEarlierRuns) {
  QTemporaryDir dir;
  // Neither sub nor pasta exists yet, so the journal has to create the folders on its way.
  const QString path = dir.filePath(QStringLiteral("sub/pasta/importacoes.jsonl"));
  const RunResult run = everyOutcome();
  QString error;
  ASSERT_TRUE(appendToJournal(path, run, &error)) << str(error);
  // The same run a second time: the first six lines must survive it.
  ASSERT_TRUE(appendToJournal(path, run, &error)) << str(error);

  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = f.readAll().split('\n');
  // Splitting after the final line feed yields an empty thirteenth element.
  ASSERT_EQ(lines.size(), 13) << "12 lines, each ending with a line feed";
  EXPECT_TRUE(lines.last().isEmpty());
  for (int i = 0; i < 12; ++i) {
    QJsonParseError parseError;
    const QJsonObject record = QJsonDocument::fromJson(lines[i], &parseError).object();
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << lines[i].toStdString();
    const FileResult& expected = run.files[static_cast<std::size_t>(i % 6)];
    EXPECT_EQ(str(record["file"].toString()), str(expected.name));
    EXPECT_EQ(str(record["branch"].toString()), "0002");
    EXPECT_EQ(str(record["folder"].toString()), "/dados/cotações");
    EXPECT_EQ(str(record["time"].toString()), "2026-03-09T14:05:01.000-03:00");
    EXPECT_EQ(record["lines"].toArray().size(), expected.lines.size());
  }
  const QJsonObject first = QJsonDocument::fromJson(lines[0]).object();
  EXPECT_EQ(str(first["kind"].toString()), "quotation");
  EXPECT_EQ(str(first["outcome"].toString()), "imported");
  EXPECT_EQ(str(first["newName"].toString()), "a.cok");
  EXPECT_EQ(str(first["quotationSha256"].toString()), str(run.files[0].quotationSha256));
  // Index 3 is d.COT, the fourth file of the run.
  const QJsonObject refused = QJsonDocument::fromJson(lines[3]).object();
  EXPECT_EQ(str(refused["outcome"].toString()), "service-refused");
  EXPECT_EQ(refused["serviceRows"].toInt(), 2);
  // Looking up a missing key gives undefined, for which isNull() is false. The key must therefore
  // be written with an explicit null.
  EXPECT_TRUE(refused["newName"].isNull());
  EXPECT_TRUE(refused["quotationSha256"].isNull());
  const QStringList outcomes = [&] {
    QStringList o;
    for (int i = 0; i < 6; ++i) o << QJsonDocument::fromJson(lines[i]).object()["outcome"].toString();
    return o;
  }();
  EXPECT_EQ(str(outcomes.join(' ')),
            "imported imported-not-renamed conversion-refused service-refused not-processed not-processed");
}

// What the service stored, in the result window's detail, the journal and the report, and
// whether the result opens by itself: a replacement and a text stored already are told.
TEST(RunResult, WhatTheServiceStoredIsToldWhereverTheFileIs) {
  // These settings are shared by the whole process. The checks up to the restore at the end are
  // EXPECTs, because an ASSERT would return early and leave pt-BR behind for later tests.
  const sup::FormatSettings workstation = sup::formatSettings();
  sup::setFormatSettings(sup::FormatSettings::ptBR());
  const QDateTime earlier = QDateTime(QDate(2027, 1, 2), QTime(13, 15, 0), Qt::UTC);
  // The sentence shows local time while the record keeps UTC, so the expected text is converted
  // here and the test holds in any time zone. At three hours behind UTC, 13:15 would read 10:15.
  const QString when = earlier.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
  struct Case {
    StoredQuotation::Kind kind;
    QString detail;    // outcomeDetail
    const char* code;  // the journal's stored.kind; nullptr for no record
    QString text;      // the journal's stored.text
    bool opensResult;
  };
  const QString replaced = QStringLiteral("substituiu a cotação nº 12 de ") + when;
  const QString already = QStringLiteral("já importada em ") + when;
  // Unknown and new read alike to the user and do not open the result. They differ in the record:
  // null for unknown, a code for new.
  const Case cases[] = {
      {StoredQuotation::Kind::Unknown, QStringLiteral("Importado; agora se chama a.cok."), nullptr, {}, false},
      {StoredQuotation::Kind::New, QStringLiteral("Importado; agora se chama a.cok."), "new", {}, false},
      {StoredQuotation::Kind::Replaced,
       QStringLiteral("Importado; ") + replaced + QStringLiteral("; agora se chama a.cok."), "replaced", replaced,
       true},
      {StoredQuotation::Kind::AlreadyStored,
       QStringLiteral("Importado; ") + already + QStringLiteral("; agora se chama a.cok."), "already-stored", already,
       true},
  };
  for (const Case& c : cases) {
    // The code is null for the unknown kind, and a null pointer cannot serve as the trace text.
    SCOPED_TRACE(c.code ? c.code : "unknown");
    RunResult run;
    run.started = run.finished = kStart;
    FileResult f = file(QStringLiteral("a.cot"), FileOutcome::Imported);
    f.newName = QStringLiteral("a.cok");
    f.stored.kind = c.kind;
    // Set for the unknown kind as well, so its null record follows from the kind and not from
    // missing data.
    f.stored.number = QStringLiteral("12");
    // A new quotation replaces nothing, so it has no earlier date, and the record then holds an
    // empty string.
    if (c.kind != StoredQuotation::Kind::New) f.stored.earlierImport = earlier;
    run.files = {f};
    EXPECT_EQ(str(texts::outcomeDetail(f)), str(c.detail));
    EXPECT_EQ(run.needsAttention(), c.opensResult);
    const QJsonValue stored = reportDocument(run)["files"].toArray()[0].toObject()["stored"];
    if (!c.code) {
      EXPECT_TRUE(stored.isNull());
      continue;
    }
    EXPECT_EQ(str(stored["kind"].toString()), c.code);
    EXPECT_EQ(str(stored["quotation"].toString()), "12");
    EXPECT_EQ(str(stored["text"].toString()), str(c.text));
    EXPECT_EQ(str(stored["earlierImport"].toString()),
              c.kind == StoredQuotation::Kind::New ? "" : "2027-01-02T13:15:00Z");
  }
  // When the rename failed, what the service stored moves into brackets, ahead of the reason.
  FileResult kept = file(QStringLiteral("a.cot"), FileOutcome::ImportedNotRenamed);
  kept.reason = QStringLiteral("o arquivo não está mais na pasta");
  kept.stored = {StoredQuotation::Kind::Replaced, QStringLiteral("12"), QStringLiteral("31"), earlier};
  EXPECT_EQ(str(texts::outcomeDetail(kept)),
            str(QStringLiteral("Importado (") + replaced +
                QStringLiteral("), mas o arquivo não foi renomeado: o arquivo não está mais na pasta")));
  // Puts back what the test found at its start.
  sup::setFormatSettings(workstation);
}

TEST(RunResult, AJournalThatCannotBeWrittenSaysWhyAndLeavesNothing) {
  QTemporaryDir dir;
  // A file where the journal's folder should be.
  const QString blocker = dir.filePath(QStringLiteral("dados"));
  // The temporary QFile creates an empty file and closes it at the end of the statement. A file in
  // this place keeps the folder from being made.
  QFile(blocker).open(QIODevice::WriteOnly);
  QString error;
  EXPECT_FALSE(appendToJournal(blocker + QStringLiteral("/importacoes.jsonl"), everyOutcome(), &error));
  EXPECT_FALSE(error.isEmpty());
  // A folder where the journal should be.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("importacoes.jsonl")));
  // Cleared so that the text of the first failure cannot satisfy the second check.
  error.clear();
  EXPECT_FALSE(appendToJournal(dir.filePath(QStringLiteral("importacoes.jsonl")), everyOutcome(), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(str(texts::journalFailedText(QStringLiteral("/x/importacoes.jsonl"), QStringLiteral("sem espaço"))),
            "Não foi possível gravar o histórico de importações em /x/importacoes.jsonl: sem espaço");
}

TEST(RunResult, ReportHoldsTheCountsAndEveryFile) {
  const QJsonObject report = reportDocument(everyOutcome());
  EXPECT_EQ(str(report["countsText"].toString()),
            "6 arquivos: 2 importados (1 sem o novo nome), 2 com erro, 2 não processados");
  const QJsonObject counts = report["counts"].toObject();
  EXPECT_EQ(counts["files"].toInt(), 6);
  // Includes the file that kept its name, so notRenamed is a part of this count: 2 imported, 2
  // with errors and 2 not processed already make the 6.
  EXPECT_EQ(counts["imported"].toInt(), 2);
  EXPECT_EQ(counts["notRenamed"].toInt(), 1);
  EXPECT_EQ(counts["withErrors"].toInt(), 2);
  EXPECT_EQ(counts["notProcessed"].toInt(), 2);
  EXPECT_TRUE(report["brokenOff"].toBool());
  EXPECT_EQ(report["files"].toArray().size(), 6);
  EXPECT_EQ(str(report["started"].toString()), "2026-03-09T14:05:00.000-03:00");
}

TEST(RunResult, SavingIsWholeOrNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("resultado.csv"));
  QString error;
  ASSERT_TRUE(saveWhole(path, "abc", &error)) << str(error);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("abc"));
  // Unlike the journal, saving does not create missing folders; it fails and gives a reason.
  EXPECT_FALSE(saveWhole(dir.filePath(QStringLiteral("nao/existe/resultado.csv")), "abc", &error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("Não foi possível"))) << str(error);

  // The name the buyer gave is replaced; a link there goes, the file it pointed at stays.
  QTemporaryDir elsewhere;
  // Kept in a second folder, so the listing of the first one at the end holds just the saved
  // files.
  const QString target = elsewhere.filePath(QStringLiteral("outro.csv"));
  {
    // The inner block closes the file, so its content is written before the link is used.
    QFile other(target);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("do not touch");
  }
  const QString link = dir.filePath(QStringLiteral("link.csv"));
  ASSERT_TRUE(QFile::link(target, link));
  // Writing through the link would change the target. The save has to put a new file in the link's
  // place, which the next checks confirm from both sides.
  ASSERT_TRUE(saveWhole(link, "new", &error)) << str(error);
  EXPECT_FALSE(QFileInfo(link).isSymLink());
  QFile linked(target);
  ASSERT_TRUE(linked.open(QIODevice::ReadOnly));
  EXPECT_EQ(linked.readAll(), QByteArray("do not touch"));
  // Hidden files are included, so a temporary file left behind by a save would show up here, even
  // after the failed one.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("link.csv"), QStringLiteral("resultado.csv")}));
}

}  // namespace
}  // namespace sup03300
