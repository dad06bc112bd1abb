// The buyer's files in a run: a supplier's own quotation file is never replaced, nothing is
// written through a link, a generated file never outlives its run, a file is read within
// bounds, a full disk and a refused size are told, a failed rename is reported, names that are
// not UTF-8 show, and after any run the list is the folder's.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ImportScreen.h"
#include "platform/text/RegionalSettings.h"
#include "tests/conversion/spreadsheet/ConversionHarness.h"
#include "tests/support/files/SmallDisk.h"

namespace importtest {
namespace {

// Each test puts real files in a folder, selects them in the list, runs the import with press()
// and then checks three sides: the error lines and messages shown, the requests that reached the
// test server, and what the folder really holds afterwards.
class FileSafety : public ImportScreen {
 protected:
  // The formats are set first, so that whatever the base SetUp prepares already finds the
  // Brazilian ones.
  void SetUp() override {
    context_.useFormats(sup::FormatSettings::ptBR());
    ImportScreen::SetUp();
  }

  // QFile::copy refuses a name that exists, so the path must still be free. The check is an EXPECT
  // because an ASSERT cannot stand in a function that returns a value; after a failed copy the
  // test is marked failed but runs on.
  QString workbook(const QString& path) const {
    EXPECT_TRUE(QFile::copy(conversion_test::fixture("worked-example.xls"), path)) << str(path);
    return path;
  }
  // Hidden and System make the listing show dot files, pipes and dangling links as well, so a
  // stray leftover cannot escape a comparison. The names come sorted without regard to case.
  QStringList everything(const QString& dir) const {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }

  // For a quotation that the service took but whose file could not get its new name. The reason
  // comes without a full stop, which is added here.
  static QString notRenamed(const QString& newPath, const QString& reason) {
    return "A cotação foi importada, mas o arquivo não pôde ser renomeado para " + newPath + ": " + reason + ".";
  }
};

TEST_F(FileSafety, ASuppliersOwnQuotationFileBesideTheWorkbookIsKept) {
  // c.xls with the supplier's own c.Cot, or with a name the buyer takes for it on a file
  // system that tells letter case apart, or with a dangling link of that name.
  const struct {
    const char* what;
    QString name;
    // True puts a symbolic link to a file that does not exist under the name, in place of a
    // regular file.
    bool link;
  } cases[] = {
      {"the very name", "c.Cot", false},
      {"upper case", "C.COT", false},
      {"lower case", "c.cot", false},
      {"a dangling link", "c.Cot", true},
  };
  // Every case has a folder of its own, so a file of one case cannot block the name in the next.
  // The server and the message sink are shared by the cases and need the two steps before
  // select().
  for (const auto& c : cases) {
    QTemporaryDir dir;
    showFolder(dir.path());
    const QString theirs = dir.filePath(c.name);
    const QString target = dir.filePath("elsewhere.txt");
    if (c.link) {
      // Nothing creates the target, so the link dangles. Opening such a link for writing with the
      // usual create flag would make elsewhere.txt, which is what the check on the target looks
      // for.
      ASSERT_TRUE(QFile::link(target, theirs));
    } else {
      QFile f(theirs);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("A COTACAO DO FORNECEDOR\r\n");
    }
    const QString book = workbook(dir.filePath("c.xls"));
    // Requests add up over the cases; the count before the press is what the count after it must
    // equal.
    const std::size_t sentBefore = server.requests(kImportar).size();
    sup::messageSink().clearShown();
    select({"c.xls"});
    press();
    // One error text, split into the list's lines of 155 characters.
    const QString text = errorLines().join(QString());
    // The text names two paths: the file the conversion wanted to create, c.Cot in each case, and
    // the one found in its way. With C.COT they differ, so the buyer is told the name that is
    // really in the folder.
    EXPECT_TRUE(text.startsWith(book + ", com erro: \"Não foi possível criar o arquivo " + dir.filePath("c.Cot") +
                                ": já existe o arquivo " + theirs +
                                ", que pode ser a cotação enviada pelo próprio fornecedor e não foi "
                                "alterado; importe-o ou renomeie-o, e importe a planilha de novo\"."))
        << c.what << ": " << str(text);
    EXPECT_EQ(server.requests(kImportar).size(), sentBefore) << c.what << ": nothing is sent";
    EXPECT_FALSE(shownTexts().contains(kSuccess)) << c.what;
    if (c.link) {
      EXPECT_EQ(QFileInfo(theirs).symLinkTarget(), target) << c.what;
      EXPECT_FALSE(QFile::exists(target)) << c.what << ": written through the link";
    } else {
      EXPECT_EQ(contents(theirs), "A COTACAO DO FORNECEDOR\r\n") << c.what;
    }
    // The exact listing also shows that the workbook kept its name, since it was not imported, and
    // that no half-made file stays beside it.
    EXPECT_EQ(everything(dir.path()), (QStringList{c.name, "c.xls"})) << c.what;
  }
}

TEST_F(FileSafety, ARunThatBreaksOffLeavesNoGeneratedFile) {
  // The workbook converts; the look-up before its submission fails and breaks the run off.
  const QString book = workbook(pathOf("b.xls"));
  write("a.cot");
  // With the table under another name, a query on FILIAL fails, while its rows are kept for the
  // second run.
  db().exec("ALTER TABLE FILIAL RENAME TO FILIAL_ANTIGA");
  select({"b.xls"});
  press();
  // The name is put back before the first ASSERT, which would otherwise leave the test with the
  // table still renamed.
  db().exec("ALTER TABLE FILIAL_ANTIGA RENAME TO FILIAL");
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_TRUE(server.requests(kImportar).empty());
  EXPECT_EQ(everything(folder.path()), (QStringList{"a.cot", "b.xls"})) << "b.Cot is gone with its run";
  // The screen's own list must agree with the folder: it is read again even when the run breaks
  // off.
  EXPECT_EQ(entries(), (QStringList{"a.cot", "b.xls"}));
  EXPECT_EQ(files->SelCount(), 0);
  expectIdle("after the break");

  // The next press imports the workbook itself, not a quotation file left behind.
  select({"b.xls"});
  // A b.Cot left by the first run would now count as a supplier's file and the workbook would be
  // refused, so the one request here also proves the clean-up.
  press();
  EXPECT_EQ(server.requests(kImportar).size(), 1u);
  EXPECT_EQ(everything(folder.path()), (QStringList{"a.cot", "b.txk"}));
}

// Six names are selected and five of them cannot be read whole: two pipes, a device behind a link,
// a file over the limit and a folder. Each gets its line in the list's order, and the run still
// reaches e.cot.
TEST_F(FileSafety, FilesThatAreNotReadWholeAreOneLineEachAndKeepTheirNames) {
  const QString pipe = pathOf("a.cot");
  // Opening a pipe for reading normally waits until someone writes to it, so a run that just
  // opened it would hang here.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
  const QString zero = pathOf("b.cot");
  // Reading /dev/zero has no end, and the entry's own name and type, a link, do not tell that;
  // what it leads to has to be looked at.
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  const QString large = pathOf("c.cot");
  {
    QFile sparse(large);  // past the 16 MiB the server accepts, and no disk used
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    // 50 MiB is 52428800 bytes against the limit of 16777216.
    ASSERT_TRUE(sparse.resize(50 * 1024 * 1024));
  }
  const QString folderInItsPlace = write("d.cot");
  const QString good = write("e.cot");
  const QString pipedWorkbook = pathOf("f.xls");
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipedWorkbook).constData(), 0644), 0);
  // The selection is made while d.cot is still a regular file; it becomes a folder between the
  // selection and the press, so the check has to happen when the file's turn comes.
  select();
  ASSERT_TRUE(QFile::remove(folderInItsPlace));
  ASSERT_TRUE(QDir().mkdir(folderInItsPlace));
  press();
  // The workbook's line has another wording, with its path twice, because it fails in the
  // conversion and not on the way to the service.
  EXPECT_EQ(errorLines(), (QStringList{
                              line(pipe, "O arquivo não foi enviado: não é um arquivo comum, é um pipe."),
                              line(zero, "O arquivo não foi enviado: não é um arquivo comum, é um dispositivo."),
                              line(large,
                                   "O arquivo não foi enviado: passa do limite de 16 MiB (16777216 bytes) que o "
                                   "servidor de aplicação aceita."),
                              line(folderInItsPlace, "O arquivo não foi enviado: não é um arquivo comum, é uma pasta."),
                              line(pipedWorkbook, "Não foi possível ler o arquivo " + pipedWorkbook +
                                                      ": não é um arquivo comum, é um pipe"),
                          }));
  EXPECT_EQ(sent(1), std::vector<std::string>{"LINHA\r\n"}) << "only e.cot is sent; the run goes on";
  EXPECT_EQ(everything(folder.path()), (QStringList{"a.cot", "b.cot", "c.cot", "d.cot", "e.cok", "f.xls"}));
  // These failures are told in the list and do not reach the general error handling, which would
  // have ended the run.
  EXPECT_TRUE(handled.empty());
  EXPECT_FALSE(shownTexts().contains(kSuccess));
  expectIdle("after files that are not read");
}

TEST_F(FileSafety, TheServersSizeLimitNamesTheLimitAndTheFile) {
  const QString a = write("a.cot");
  write("b.cot");
  // The replies are used in order: the refusal answers a.cot, the empty list of error rows imports
  // b.cot. The limit in the expected line, 4096, is the one in this message, not the 16 MiB that a
  // file is held to before it is sent.
  server.answerNext(kImportar, Reply::http(413, R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,)"
                                                R"("message":"Request body exceeds the limit of 4096 bytes"}})"));
  server.answerNext(kImportar, Reply::errorRows({}));
  select();
  press();
  EXPECT_EQ(errorLines(), QStringList{line(a,
                                           "O servidor de aplicação recusou o arquivo: passa do limite de 4096 bytes "
                                           "que o servidor de aplicação aceita.")});
  EXPECT_EQ(everything(folder.path()), (QStringList{"a.cot", "b.cok"})) << "the next file is imported";
  EXPECT_TRUE(handled.empty());
}

TEST_F(FileSafety, AFailedRenameIsReported) {
  // On a read-only disk (the rename of an imported file fails there whoever runs the test).
  sup::test::SmallDisk disk(1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "needs the right to mount a small tmpfs";
  const QString a = disk.filePath("a.cot");
  {
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("LINHA\r\n");
  }
  // The file is closed by the end of the block above; Linux refuses to turn a mount read-only
  // while a file on it is open for writing.
  ASSERT_TRUE(disk.makeReadOnly());
  showFolder(disk.path());
  select();
  press();
  // The read-only disk does not stop the submission: the file can be read, and the rename comes
  // after the service's answer.
  EXPECT_EQ(sent(1).size(), 1u);
  EXPECT_EQ(
      errorLines(),
      QStringList{line(a, notRenamed(disk.filePath("a.cok"),
                                     "a pasta " + disk.path() +
                                         " está num disco só de leitura; copie os arquivos para uma pasta gravável"))});
  EXPECT_TRUE(shownTexts().isEmpty()) << "no success message";
  // The file still bears its old name and so stays in the list, although its quotation was
  // imported.
  EXPECT_EQ(entries(), QStringList{"a.cot"});
}

TEST_F(FileSafety, OnlyTheFileThatWasReadTakesTheImportedName) {
  // The file is changed on the server's side, once the service has the request and before it
  // answers "imported".
  const auto writeFile = [](const QString& path, const QByteArray& bytes) {
    // O_TRUNC empties an existing file and writes into it, so the file stays the same one with
    // other contents. That is the "changed" case, unlike replaceBy.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
    ::close(fd);
  };
  // The rename puts another file under the name in one step. "OUTRA\r\n" has the same 7 bytes in
  // length as "LINHA\r\n", so the size alone would not show the exchange.
  const auto replaceBy = [&](const QString& path, const QByteArray& bytes) {
    const QString other = path + ".outro";
    writeFile(other, bytes);
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
  };
  const QString replaced = "outro arquivo tomou o seu lugar depois de lido";
  const QString changed = "o arquivo foi alterado depois de lido e não é mais o que foi enviado";
  const QString gone = "o arquivo não está mais na pasta";
  const struct {
    const char* name;
    const char* file;  // a quotation file or a workbook
    std::function<void(const QString& path)> change;
    QString reason;  // empty: renamed
  } cases[] = {
      {"untouched", "a.cot", [](const QString&) {}, ""},
      {"replaced by another file", "a.cot", [&](const QString& p) { replaceBy(p, "OUTRA\r\n"); }, replaced},
      {"replaced by a link to another file", "a.cot",
       [&](const QString& p) {
         // The new text goes to a second file and the name becomes a link to it; the name still
         // opens, but it leads to a file that was not the one read.
         writeFile(p + ".alvo", "OUTRA\r\n");
         ::unlink(QFile::encodeName(p).constData());
         ::symlink(QFile::encodeName(p + ".alvo").constData(), QFile::encodeName(p).constData());
       },
       replaced},
      {"written to in place", "a.cot", [&](const QString& p) { writeFile(p, "LINHA\r\nMAIS\r\n"); }, changed},
      {"same size, touched", "a.cot",
       [](const QString& p) {
         // Contents and size stay as they were and only the times move, to 1000000 seconds after
         // the epoch. That is enough for the file to count as altered.
         const timespec times[2] = {{1'000'000, 0}, {1'000'000, 0}};
         ::utimensat(AT_FDCWD, QFile::encodeName(p).constData(), times, 0);
       },
       changed},
      {"removed", "a.cot", [](const QString& p) { ::unlink(QFile::encodeName(p).constData()); }, gone},
      {"workbook untouched", "b.xls", [](const QString&) {}, ""},
      {"workbook replaced", "b.xls", [&](const QString& p) { replaceBy(p, "OUTRA"); }, replaced},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    const QString path = dir.filePath(c.file);
    if (QString(c.file).endsWith(".xls")) {
      workbook(path);
    } else {
      writeFile(path, "LINHA\r\n");
    }
    const QByteArray before = contents(path);
    const QString newPath = dir.filePath(QString(c.file).endsWith(".xls") ? "b.txk" : "a.cok");
    showFolder(dir.path());
    // The change runs while press() is waiting for the answer, after the file's bytes have been
    // sent. The callback holds c and path by reference, so it has to run within this turn of the
    // loop.
    server.answerNext(kImportar, Reply::errorRows({}).whenReceived([&] { c.change(path); }));
    sup::messageSink().clearShown();
    select();
    press();
    if (c.reason.isEmpty()) {
      // The renamed file must hold the very bytes that were there before the run.
      EXPECT_EQ(contents(newPath), before) << c.name;
      EXPECT_TRUE(errorLines().isEmpty()) << c.name;
      EXPECT_EQ(shownTexts(), QStringList{kSuccess}) << c.name;
      continue;
    }
    // exists() follows links and is false for a dangling one, so isSymLink() is asked as well.
    EXPECT_FALSE(QFileInfo(newPath).exists() || QFileInfo(newPath).isSymLink()) << c.name << ": nothing renamed";
    EXPECT_EQ(errorLines(), QStringList{line(path, "A cotação foi importada, mas o arquivo não foi renomeado: " +
                                                       c.reason + "; confira a pasta antes de importá-lo de novo.")})
        << c.name;
    EXPECT_TRUE(shownTexts().isEmpty()) << c.name << ": no success message";
    const QJsonObject r = report();
    EXPECT_EQ(outcomes(r), QStringList{QString(c.file) + "=imported-not-renamed"}) << c.name;
    // The report carries the bare reason, without the sentence that the list puts around it.
    EXPECT_EQ(r["files"].toArray().first()["reason"].toString(), c.reason) << c.name;
  }
}

TEST_F(FileSafety, AFullDiskIsToldAndNothingIsSubmitted) {
  sup::test::SmallDisk disk(256 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "needs the right to mount a small tmpfs";
  const QString book = workbook(disk.filePath("b.xls"));
  // The workbook is copied before the disk is filled, so it is whole and converts; room is missing
  // just for the b.Cot that the conversion writes.
  disk.fill();
  showFolder(disk.path());
  select({"b.xls"});
  press();
  EXPECT_EQ(errorLines().join(QString()), book + ", com erro: \"Não foi possível gravar o arquivo " +
                                              disk.filePath("b.Cot") + ": disco cheio na pasta " + disk.path() +
                                              "; libere espaço no disco e tente de novo\".");
  EXPECT_TRUE(server.requests(kImportar).empty()) << "nothing is submitted";
  // No part-written b.Cot may stay: on the next press it would stand in the workbook's way.
  EXPECT_EQ(everything(disk.path()), (QStringList{"b.xls", "filler"}));
  EXPECT_TRUE(handled.empty());
}

TEST_F(FileSafety, NamesThatAreNotUtf8AreListedAndImported) {
  // From an archive made on another system: names in Windows-1252, written by their bytes.
  const QByteArray dir = QFile::encodeName(folder.path()) + '/';
  // The bytes go straight to open(), because a QString name would be encoded again on its way to
  // the disk. O_EXCL makes the test fail if the name is already there.
  const auto writeRaw = [&](const QByteArray& name, const QByteArray& bytes) {
    const int fd = ::open((dir + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << name.toStdString();
    ASSERT_EQ(::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())), bytes.size());
    ::close(fd);
  };
  // In Windows-1252 the byte e7 is ç and e3 is ã. Neither makes valid UTF-8 in these places.
  writeRaw("cota\xe7\xe3o.cot", "LINHA\r\n");
  writeRaw("erro\xe7.cot", "OUTRA\r\n");
  QFile book(conversion_test::fixture("worked-example.xls"));
  ASSERT_TRUE(book.open(QIODevice::ReadOnly));
  writeRaw("planilha\xe7.xls", book.readAll());
  files->Update();
  ASSERT_EQ(entries().size(), 3);
  EXPECT_EQ(QStringList({files->item(0)->text(), files->item(1)->text(), files->item(2)->text()}),
            (QStringList{"cotação.cot", "erroç.cot", "planilhaç.xls"}))
      << "shown with their bytes read as Windows-1252";

  server.answerNext(kImportar, Reply::errorRows({}));
  // The middle file gets an error row, so it must keep its .cot name while its two neighbours are
  // renamed.
  server.answerNext(kImportar, Reply::errorRows({{{"DSERRO", "E"}}}));
  server.answerNext(kImportar, Reply::errorRows({}));
  select();
  press();
  EXPECT_EQ(sent(1).size(), 3u) << "each is read and sent";
  EXPECT_EQ(errorLines(), QStringList{line(pathOf("erroç.cot"), "Não foi possível gerar cotação para nenhum item.")});
  struct stat st {};
  // The names are looked up by their bytes: two with the new ending and the one with the error
  // under its old name.
  for (const QByteArray& name :
       {QByteArray("cota\xe7\xe3o.cok"), QByteArray("erro\xe7.cot"), QByteArray("planilha\xe7.txk")}) {
    EXPECT_EQ(::lstat((dir + name).constData(), &st), 0) << name.toStdString() << ": renamed by its own bytes";
    ::unlink((dir + name).constData());  // the temporary folder cannot remove a name it cannot read
  }
  // A copy renamed with ç written as UTF-8 would have a readable name and would show up here.
  EXPECT_TRUE(everything(folder.path()).isEmpty()) << str(everything(folder.path()).join(' '));
}

}  // namespace
}  // namespace importtest
