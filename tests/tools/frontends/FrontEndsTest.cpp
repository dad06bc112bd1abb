// The programs of the system as a user starts them: each answers --help with its usage and
// makes nothing; the demo script never deletes a folder that it did not make.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// Starts the built programs and scripts/demo.sh as child processes and judges them by exit code,
// by what they print and by what is left on disk. run() gives back an Outcome for one finished
// process, and entries() lists a folder so that a test can compare it with the exact names it
// expects. Each test works in its own QTemporaryDir, which is also the working directory of the
// child, so a stray file made there shows up in that list.
struct Outcome {
  int exitCode = -1;
  QString out;
  QString err;
};

// A child that outlasts the 60 seconds is reported by a non-fatal EXPECT, so the Outcome still
// comes back and the caller's own checks run too.
Outcome run(const QString& program, const QStringList& arguments, const QString& workingDirectory,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setWorkingDirectory(workingDirectory);
  process.setProcessEnvironment(environment);
  process.start();
  EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString() << " did not end";
  Outcome o;
  // exitCode() means something only after a normal exit; a crash becomes -1, which matches none of
  // the codes the tests expect (0, 1 and 64).
  o.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  o.out = QString::fromUtf8(process.readAllStandardOutput());
  o.err = QString::fromUtf8(process.readAllStandardError());
  return o;
}

// Hidden entries are included, so a dot file left behind is noticed too. QDir sorts by name by
// default, which is why the tests can compare with a list in fixed order.
QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

TEST(FrontEnds, EveryOneAnswersHelpWithItsUsageAndMakesNothing) {
  const struct {
    const char* program;
    QStringList arguments;
    const char* usage;  // a piece of the usage text
  } cases[] = {
      {"sup-host", {"--help"}, "--settings"},
      {"sup-headless", {"--help"}, "sup-headless import"},
      {"sup-headless", {"import", "--help"}, "sup-headless import"},
      {"sup-demo", {"--help"}, "sup-demo FOLDER [DATABASE]"},
      {"sup-demo", {"-h"}, "sup-demo FOLDER [DATABASE]"},
      {"sup-appserver", {"--help"}, "--database"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.arguments.join(' ').toStdString());
    // A new folder for each case, so that something made by one program is not blamed on the next.
    QTemporaryDir here;
    const Outcome o = run(QStringLiteral(SUP_BINARY_DIR "/bin/") + c.program, c.arguments, here.path());
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    // The two streams are joined because the usage may come on either of them.
    EXPECT_TRUE((o.out + o.err).contains(QString::fromLatin1(c.usage))) << (o.out + o.err).toStdString();
    EXPECT_EQ(entries(here.path()), QStringList()) << "made something where it was started";
  }
}

TEST(FrontEnds, TheDemoToolTakesNoUnknownOptionForAFolder) {
  QTemporaryDir here;
  // If the option were taken for FOLDER, an entry named --pasta would appear in the working
  // directory; the last check rules that out.
  const Outcome o = run(QStringLiteral(SUP_BINARY_DIR "/bin/sup-demo"), {"--pasta"}, here.path());
  EXPECT_EQ(o.exitCode, 64);
  EXPECT_TRUE(o.err.contains("usage: sup-demo")) << o.err.toStdString();
  EXPECT_EQ(entries(here.path()), QStringList());
}

TEST(DemoScript, NeverDeletesAFolderItDidNotMake) {
  // The folder check comes before anything is built, so these end at once.
  QTemporaryDir root;
  const QString real = root.filePath("documentos");
  ASSERT_TRUE(QDir(root.path()).mkdir("documentos"));
  {
    QFile keep(real + "/contrato.txt");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("não apagar");
  }
  const QString aFile = root.filePath("arquivo");
  {
    QFile file(aFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
  }
  // The link leads to the folder that holds contrato.txt, so a script that followed it and cleaned
  // up would lose the same file.
  ASSERT_TRUE(QFile::link(real, root.filePath("atalho")));
  for (const QString& target : {real, aFile, root.filePath("atalho")}) {
    SCOPED_TRACE(target.toStdString());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The target goes to the script through the environment, on top of the system's own variables.
    environment.insert("SUP_DEMO_DIR", target);
    const Outcome o = run("bash", {QStringLiteral(SUP_SOURCE_DIR "/scripts/demo.sh")}, root.path(), environment);
    EXPECT_EQ(o.exitCode, 1) << o.out.toStdString() << o.err.toStdString();
    // The message has to name the target, so that an exit code of 1 for some unrelated reason does
    // not pass as the refusal.
    EXPECT_TRUE(o.err.contains(target)) << o.err.toStdString();
  }
  // Looked at once, after all three runs, since two of the targets lead to this folder.
  EXPECT_EQ(entries(real), QStringList{"contrato.txt"});
  QFile kept(real + "/contrato.txt");
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(kept.readAll()), QString("não apagar"));
  // The plain file and the link are still there as well, and no hidden file was left beside them.
  EXPECT_EQ(entries(root.path()), (QStringList{"arquivo", "atalho", "documentos"}));

  const Outcome help = run("bash", {QStringLiteral(SUP_SOURCE_DIR "/scripts/demo.sh"), "--help"}, root.path());
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.contains("usage: bash scripts/demo.sh")) << help.out.toStdString();
}

// A second demo in the folder of one that runs is refused before anything is removed: the
// running demo holds the lock beside its folder.
TEST(DemoScript, ASecondDemoWhileOneRunsIsRefusedAndLeavesItsFolder) {
  QTemporaryDir root;
  const QString work = root.filePath("demo");
  ASSERT_TRUE(QDir(root.path()).mkdir("demo"));
  for (const char* name : {".sup-compras-demo", "compras.sqlite"}) {
    QFile file(work + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Known bytes in both files let the end of the test tell an untouched folder from one made
    // again with the same names.
    file.write("em uso");
  }
  const int running = ::open(QFile::encodeName(root.filePath(".demo.lock")).constData(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(running, 0);
  // The test plays the running demo: the lock lasts as long as this descriptor, so it is closed
  // only after the script has ended. LOCK_NB makes a lock held elsewhere fail the test instead of
  // hanging it.
  ASSERT_EQ(::flock(running, LOCK_EX | LOCK_NB), 0);

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("SUP_DEMO_DIR", work);
  const Outcome o = run("bash", {QStringLiteral(SUP_SOURCE_DIR "/scripts/demo.sh")}, root.path(), environment);
  ::close(running);
  EXPECT_EQ(o.exitCode, 1) << o.out.toStdString() << o.err.toStdString();
  // The text tells this refusal from that of a folder the script did not make, which also exits
  // with 1.
  EXPECT_TRUE(o.err.contains("a demo is running in " + work)) << o.err.toStdString();
  EXPECT_EQ(entries(work), (QStringList{".sup-compras-demo", "compras.sqlite"}));
  QFile database(work + "/compras.sqlite");
  ASSERT_TRUE(database.open(QIODevice::ReadOnly));
  EXPECT_EQ(database.readAll(), QByteArray("em uso"));
}

}  // namespace
