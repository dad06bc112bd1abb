/*
 * Drives the folder edit, the folder list and the file list of the running screen and checks that
 * they stay in step. A path typed into the edit takes effect when the edit loses the focus, and a
 * folder set in the list is written back to the edit. The file list shows the matching files of
 * that folder, and its selection has to survive changes on disk. The tests work on real temporary
 * folders and read refusals from the message sink.
 */
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "ScreenHarness.h"
#include "platform/ui/DirectoryListBox.h"
#include "platform/ui/FileListBox.h"
#include "platform/ui/MessageSink.h"

namespace {

class FolderSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    module.IniProc();
    module.settle();
    edit = module.screen()->edtDiretorio;
    folders = module.screen()->drlDiretorio;
    files = module.screen()->flbArquivo;
    // The lists start on a temporary folder, so what they show does not depend on the folder the
    // test program runs in.
    ASSERT_TRUE(folders->setDirectory(start.path()));
    touch(start.filePath(QStringLiteral("start.cot")));
    // The file was created after the folder was set, so the list is read again here instead of
    // waiting for it to notice the change.
    files->Update();
    sup::messageSink().clearShown();
  }
  void TearDown() override { module.closeScreen(); }

  // Creates an empty file, closed when f goes out of scope. A failed ASSERT returns from this
  // function only, so the calling test still runs on.
  static void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }

  /// Types a path into the folder edit and moves the focus away, as a user tabbing out.
  void leaveEditWith(const QString& text) {
    // The offscreen platform has no active window, so the focus change is played by hand:
    // the file list takes the focus and the edit gets its focus-out event.
    edit->setText(text);
    // The focus really moves to the file list first; otherwise a later check that the edit has the
    // focus would pass without the screen having given it back.
    files->setFocus(Qt::TabFocusReason);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    module.settle();
  }

  QStringList shownTexts() const {
    QStringList texts;
    for (const auto& m : sup::messageSink().shown()) texts << m.text;
    return texts;
  }

  QStringList entries() const {
    QStringList names;
    for (int i = 0; i < files->Count(); ++i) names << files->Items(i);
    return names;
  }

  // Names rather than row numbers, since rows shift when files come and go.
  QStringList selectedEntries() const {
    QStringList names;
    for (int i = 0; i < files->Count(); ++i)
      if (files->Selected(i)) names << files->Items(i);
    return names;
  }

  ScreenModule module;
  QTemporaryDir start;
  // These three belong to the screen and are valid only until TearDown closes it.
  QLineEdit* edit = nullptr;
  sup::TDirectoryListBox* folders = nullptr;
  sup::TFileListBox* files = nullptr;
};

TEST_F(FolderSelection, EmptyEditGetsTheCurrentFolderBack) {
  leaveEditWith(QStringLiteral("   "));
  EXPECT_EQ(edit->text(), start.path());
  EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(FolderSelection, PathOfNoFolderIsRefusedAndNothingMoves) {
  const QString aFile = start.filePath(QStringLiteral("start.cot"));
  // Two ways of not being a folder: a path that exists but is a file, and a path that does not
  // exist. The messages are cleared for each, so exactly one is expected per try.
  for (const QString& typed : {aFile, start.filePath(QStringLiteral("missing"))}) {
    sup::messageSink().clearShown();
    leaveEditWith(typed);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Diretório não encontrado.")}) << typed.toStdString();
    EXPECT_EQ(sup::messageSink().shown().value(0).type, sup::TMsgDlgType::mtError);
    EXPECT_EQ(edit->text(), typed) << "the typed text stays";
    EXPECT_EQ(folders->Directory(), start.path());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("start.cot")});
    EXPECT_EQ(edit->window()->focusWidget(), edit) << "the focus goes back to the edit";
  }
}

TEST_F(FolderSelection, ExistingFolderMovesBothListsThere) {
  QTemporaryDir other;
  // Letter case does not matter and the extension must fit: A.COT and f.XLSM are listed, while
  // d.cok and e.txk miss by one letter.
  for (const char* name : {"A.COT", "b.Xls", "c.xlsx", "d.cok", "e.txk", "f.XLSM", "g.doc"}) {
    touch(other.filePath(QLatin1String(name)));
  }
  leaveEditWith(other.path());
  EXPECT_TRUE(shownTexts().isEmpty());
  EXPECT_EQ(folders->Directory(), other.path());
  EXPECT_EQ(edit->text(), other.path());
  EXPECT_EQ(entries(), (QStringList{"A.COT", "b.Xls", "c.xlsx", "f.XLSM"}));
}

TEST_F(FolderSelection, ChoosingAFolderInTheListWritesItIntoTheEdit) {
  QDir(start.path()).mkdir(QStringLiteral("dados"));
  folders->setDirectory(start.path() + QStringLiteral("/dados"));
  module.settle();
  EXPECT_EQ(edit->text(), start.path() + QStringLiteral("/dados"));
  // The new folder is empty while the old one holds start.cot, so an empty list shows that the
  // file list moved too.
  EXPECT_TRUE(entries().isEmpty());
}

// The file list follows its folder: a file that arrives shows, one that leaves goes, and what
// the buyer selected stays selected.
TEST_F(FolderSelection, TheFileListFollowsItsFolderAndKeepsTheSelection) {
  touch(start.filePath(QStringLiteral("b.cot")));
  touch(start.filePath(QStringLiteral("c.xlsx")));
  files->Update();
  // The rows are b.cot, c.xlsx and start.cot, so rows 1 and 2 are selected and row 0 is not.
  for (int i = 0; i < files->Count(); ++i) files->setSelected(i, files->Items(i) != QLatin1String("b.cot"));
  // NoUpdate makes c.xlsx the current row without altering the selection just made. When a.xls
  // arrives it sorts first and moves c.xlsx from row 1 to row 2, so a list that kept row numbers
  // would end up on b.cot.
  files->setCurrentRow(1, QItemSelectionModel::NoUpdate);

  touch(start.filePath(QStringLiteral("a.xls")));
  touch(start.filePath(QStringLiteral("nota.txt")));  // no quotation, never listed
  // The change is noticed some time after the file is written, so the test polls for up to ten
  // seconds. Four entries are the three earlier ones and a.xls.
  ASSERT_TRUE(QTest::qWaitFor([&] { return files->Count() == 4; }, 10000)) << entries().join(' ').toStdString();
  EXPECT_EQ(entries(), (QStringList{"a.xls", "b.cot", "c.xlsx", "start.cot"}));
  EXPECT_EQ(selectedEntries(), (QStringList{"c.xlsx", "start.cot"})) << "the new file is not selected";
  EXPECT_EQ(files->Items(files->currentRow()), QStringLiteral("c.xlsx"));

  ASSERT_TRUE(QFile::remove(start.filePath(QStringLiteral("start.cot"))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return files->Count() == 3; }, 10000)) << entries().join(' ').toStdString();
  EXPECT_EQ(entries(), (QStringList{"a.xls", "b.cot", "c.xlsx"}));
  EXPECT_EQ(selectedEntries(), QStringList{"c.xlsx"});
}

TEST_F(FolderSelection, F5ReadsTheFolderAndItsSubFoldersAgain) {
  files->setFollowsFolder(false);  // as on a share whose changes the system does not report
  files->setSelected(0, true);
  touch(start.filePath(QStringLiteral("novo.cot")));
  QDir(start.path()).mkdir(QStringLiteral("recebidos"));
  module.settle();
  // The new file is not listed yet, which shows that the entries checked below come from the key
  // press.
  EXPECT_EQ(entries(), QStringList{"start.cot"});

  // A shortcut acts in the active window, which the offscreen platform has only when told.
  QApplication::setActiveWindow(files->window());
  files->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(files, Qt::Key_F5);
  EXPECT_EQ(entries(), (QStringList{"novo.cot", "start.cot"}));
  EXPECT_EQ(selectedEntries(), QStringList{"start.cot"});
  // The search is recursive because the new folder sits below start's own entry, not at the top
  // level.
  EXPECT_FALSE(folders->findItems(QStringLiteral("recebidos"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
  files->setFollowsFolder(true);
}

}  // namespace
