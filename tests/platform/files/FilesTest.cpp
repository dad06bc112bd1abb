// Files on the buyer's disk: a new file appears whole or not at all and never over or through
// anything, a full disk is told as such, a removal removes only the file that was created, a
// read takes only a regular file and only within its bound.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include "platform/core/Exceptions.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/NativeNames.h"
#include "platform/files/NewFile.h"
#include "platform/files/SafeFiles.h"
#include "tests/support/files/SmallDisk.h"

namespace {

using sup::files::BoundedRead;
using sup::files::FileIdentity;
using sup::files::NewFile;

// Hidden and System are included so that dotted temporary files, pipes and links without a target
// are listed too; a leftover of any such kind then fails a comparison.
QStringList everything(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The marker keeps a file that cannot be opened apart from an empty one.
QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces the content of an existing file. A failed ASSERT_TRUE leaves only this helper, not the
// test that called it, and it needs a function that returns void.
void write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

// Device and inode number together identify a file, whatever its name. lstat does not follow
// links, so for a link the result is the identity of the link itself.
FileIdentity identityOf(const QString& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
  return {st.st_dev, st.st_ino};
}

TEST(NewFile, AppearsWholeOnCommitAndNothingElseIsLeft) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.Cot");
  const QByteArray line(1000, 'L');
  FileIdentity identity;
  {
    NewFile file(path);
    // Writes 300 times 1000 bytes, so the file is put together from many calls before its name may
    // appear.
    for (int i = 0; i < 300; ++i) file.write(line.constData(), static_cast<std::size_t>(line.size()));
    EXPECT_FALSE(QFile::exists(path)) << "visible before commit";
    identity = file.commit();
  }
  EXPECT_EQ(contents(path), line.repeated(300));
  EXPECT_EQ(identity, identityOf(path));
  EXPECT_EQ(everything(dir.path()), QStringList{"a.Cot"});

  {
    // This file is destroyed without a commit, at the end of the block and before the folder is
    // listed.
    NewFile abandoned(dir.filePath("b.Cot"));
    abandoned.write("x", 1);
  }
  EXPECT_EQ(everything(dir.path()), QStringList{"a.Cot"}) << "an abandoned file leaves nothing";
}

TEST(NewFile, ANameTakenWhileTheFileIsWrittenIsKept) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.Cot");
  NewFile file(path);
  file.write("new", 3);
  // The name was free when the NewFile was made and is taken only now, so a check in the
  // constructor is not enough: commit itself must refuse to replace the file.
  write(path, "arrived meanwhile");
  EXPECT_THROW(file.commit(), sup::EInOutError);
  EXPECT_EQ(contents(path), "arrived meanwhile");
  // The NewFile still exists at this point, so no temporary name may be visible even before its
  // destructor runs.
  EXPECT_EQ(everything(dir.path()), QStringList{"a.Cot"});
}

TEST(NewFile, AFullDiskIsToldAndLeavesNothing) {
  sup::test::SmallDisk disk(64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "needs the right to mount a small tmpfs";
  disk.fill();
  const QByteArray block(8192, 'q');
  try {
    // The 32 blocks of 8192 bytes make 256 KiB, four times the size of the disk, which is already
    // full. The error may come from the constructor, a write or the commit, so all three are
    // inside the try.
    NewFile file(disk.filePath("a.Cot"));
    for (int i = 0; i < 32; ++i) file.write(block.constData(), static_cast<std::size_t>(block.size()));
    file.commit();
    FAIL() << "a full disk took the file";
  } catch (const sup::EInOutError& e) {
    EXPECT_TRUE(e.message().contains("disco cheio na pasta " + disk.path())) << e.what();
    EXPECT_TRUE(e.message().contains(disk.filePath("a.Cot"))) << e.what();
  }
  EXPECT_EQ(everything(disk.path()), QStringList{"filler"});
}

TEST(NewFile, AFileSizeLimitIsToldAndLeavesNothing) {
  // In a child process: the limit and the ignored signal stay there.
  QTemporaryDir dir;
  const QString path = dir.filePath("a.Cot");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ ends the process that passes the limit. When it is ignored, the write
    // fails with an error instead, which NewFile can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit is 16 KiB and the block below has 100 KiB, so the file cannot be written whole.
    const rlimit limit{16 * 1024, 16 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Stays 1 if nothing is thrown. The child leaves through _exit, which skips the destructors:
    // otherwise its copy of dir would delete the folder that the parent still has to inspect.
    int code = 1;
    try {
      NewFile file(path);
      const QByteArray block(100 * 1024, 'q');
      file.write(block.constData(), static_cast<std::size_t>(block.size()));
      file.commit();
    } catch (const sup::EInOutError& e) {
      code = e.message().contains("passa do tamanho máximo de arquivo") ? 0 : 2;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no failure, 2: another message";
  EXPECT_TRUE(everything(dir.path()).isEmpty());
}

TEST(RemoveIfSameFile, RemovesOnlyTheFileThatWasCreated) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.Cot");
  write(path, "ours");
  const FileIdentity ours = identityOf(path);

  // Put in its place since: another file, a link to another file. Ours is moved aside, not
  // removed, so that the file system cannot hand its inode to the newcomers.
  ASSERT_TRUE(QFile::rename(path, dir.filePath("aside")));
  write(dir.filePath("keep"), "theirs");
  write(path, "theirs too");
  EXPECT_FALSE(sup::files::removeIfSameFile(path, ours));
  EXPECT_EQ(contents(path), "theirs too");
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QFile::link(dir.filePath("keep"), path));
  // The identity given is that of the link's target, and still nothing may be removed: what stands
  // at the path is the link, which has an identity of its own.
  EXPECT_FALSE(sup::files::removeIfSameFile(path, identityOf(dir.filePath("keep"))));
  EXPECT_TRUE(QFileInfo(path).isSymLink());
  EXPECT_EQ(contents(dir.filePath("keep")), "theirs");
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_FALSE(sup::files::removeIfSameFile(path, ours)) << "nothing there";

  write(path, "ours again");
  EXPECT_TRUE(sup::files::removeIfSameFile(path, identityOf(path)));
  EXPECT_EQ(everything(dir.path()), (QStringList{"aside", "keep"}));
}

TEST(NamesEqualIgnoringCase, EveryKindOfEntry) {
  QTemporaryDir dir;
  // The entries named like c.Cot differ only in letter case, so this test needs a file system that
  // tells the cases apart.
  write(dir.filePath("C.COT"), "");
  ASSERT_TRUE(QDir(dir.path()).mkdir("c.cot"));
  // The target does not exist. The link must be found all the same, because its name is taken.
  ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("c.Cot")));
  write(dir.filePath("c.Cok"), "");
  QStringList found = sup::files::namesEqualIgnoringCase(dir.path(), "c.Cot");
  // A folder is listed in no fixed order. After sorting, capital letters come before small ones,
  // which gives the order expected below.
  found.sort();
  EXPECT_EQ(found, (QStringList{"C.COT", "c.Cot", "c.cot"}));
  EXPECT_TRUE(sup::files::namesEqualIgnoringCase(dir.path(), "d.Cot").isEmpty());
}

TEST(NativeNames, EveryNameGivesBackItsBytes) {
  // Names that are valid UTF-8 are read as such, all others byte by byte as Windows-1252. For
  // instance, e2 82 is the beginning of a three-byte character that never ends, so it reads as the
  // two characters U+00E2 and U+201A.
  const struct {
    QByteArray native;
    QString readable;
  } cases[] = {
      {"a.cot", "a.cot"},
      {"cota\xc3\xa7\xc3\xa3o.cot", "cotação.cot"},      // UTF-8
      {"cota\xe7\xe3o.cot", "cotação.cot"},              // Windows-1252
      {"\xf0\x9f\x98\x80.cot", "\U0001F600.cot"},        // four bytes
      {"\xc0\xaf", "\u00c0\u00af"},                      // overlong "/"
      {"\xed\xa0\x80", "\u00ed\u00a0\u20ac"},            // an encoded surrogate
      {"\xe2\x82", "\u00e2\u201a"},                      // cut short
      {"\xf4\x90\x80\x80", "\u00f4\u0090\u20ac\u20ac"},  // past U+10FFFF
      {"\x80\xff", "\u20ac\u00ff"},                      // stray bytes
  };
  for (const auto& c : cases) {
    const QString name = sup::files::programName(c.native);
    // The way back starts from the program name and not from the readable one: the UTF-8 and the
    // Windows-1252 spelling both read as "cotação.cot", so the readable text no longer tells which
    // bytes are on the disk.
    EXPECT_EQ(sup::files::nativeName(name), c.native) << c.native.toHex().toStdString();
    EXPECT_EQ(sup::files::readableName(name), c.readable) << c.native.toHex().toStdString();
  }
  EXPECT_EQ(sup::files::programName("cota\xc3\xa7\xc3\xa3o"), QStringLiteral("cotação"));
  // Every pair of bytes.
  for (int a = 1; a < 256; ++a) {
    // Both loops start at 1 because a file name cannot contain a zero byte. That makes 255 * 255 =
    // 65025 pairs, and the assertion stops at the first one that does not come back.
    for (int b = 1; b < 256; ++b) {
      const QByteArray native{static_cast<char>(a), static_cast<char>(b)};
      ASSERT_EQ(sup::files::nativeName(sup::files::programName(native)), native) << native.toHex().toStdString();
    }
  }
}

TEST(ReadRegularFile, OnlyARegularFileWithinItsBound) {
  QTemporaryDir dir;
  write(dir.filePath("small.cot"), "LINHA\r\n");
  write(dir.filePath("limit.cot"), QByteArray(1024, 'x'));
  // Opening a pipe for reading normally waits until someone opens it for writing, and nobody does
  // here. A plain open would hang.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.cot")).constData(), 0644), 0);
  // Reading /dev/zero never reaches an end. The refusal expected for it names a device, so the
  // link is followed and its target is judged.
  ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero.cot")));
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.cot"));
  {
    QFile sparse(dir.filePath("sparse.cot"));  // far past the bound, and no disk used
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sparse.resize(50 * 1024 * 1024));
  }
  const struct {
    const char* name;
    QByteArray bytes;
    const char* refusal;
  } cases[] = {
      {"small.cot", "LINHA\r\n", ""},
      {"limit.cot", QByteArray(1024, 'x'), ""},
      {"pipe.cot", "", "não é um arquivo comum, é um pipe"},
      {"zero.cot", "", "não é um arquivo comum, é um dispositivo"},
      {"folder.cot", "", "não é um arquivo comum, é uma pasta"},
      {"sparse.cot", "", "passa do limite de 1024 bytes que o servidor de aplicação aceita"},
  };
  for (const auto& c : cases) {
    QElapsedTimer clock;
    clock.start();
    // A file that is refused gives no bytes and a reason; an accepted one gives its bytes and an
    // empty reason.
    const BoundedRead read = sup::files::readRegularFile(dir.filePath(c.name), 1024);
    EXPECT_EQ(read.bytes, c.bytes) << c.name;
    EXPECT_EQ(read.refusal, QString::fromUtf8(c.refusal)) << c.name;
    EXPECT_LT(clock.elapsed(), 10000) << c.name << ": no waiting for a writer, no endless read";
  }
  // One byte more than the bound. Since limit.cot with exactly 1024 bytes is accepted, the bound
  // itself still counts as allowed.
  write(dir.filePath("over.cot"), QByteArray(1025, 'x'));
  EXPECT_TRUE(sup::files::readRegularFile(dir.filePath("over.cot"), 1024).refused());
  // 16u << 20 is 16777216 bytes, exactly 16 MiB, and the message gives both forms, while the bound
  // of 1024 is told in bytes alone. The 50 MiB file is past this bound too.
  EXPECT_EQ(sup::files::readRegularFile(dir.filePath("sparse.cot"), 16u << 20).refusal,
            "passa do limite de 16 MiB (16777216 bytes) que o servidor de aplicação aceita");
  // A missing file is an error and throws, unlike the refusals above, which are returned as a
  // result.
  EXPECT_THROW(sup::files::readRegularFile(dir.filePath("missing.cot"), 1024), sup::EInOutError);
}

}  // namespace
