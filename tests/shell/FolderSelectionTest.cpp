/*
 * Checks that the folder edit, the folder list and the file list stay in step, whichever of them
 * the change starts from. The fixture puts the screen on a temporary folder holding one file,
 * start.cot. Tests then either type a path and leave the edit, or move the folder list, and
 * compare the three controls and the recorded messages.
 */
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTemporaryDir>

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
    ASSERT_TRUE(folders->setDirectory(start.path()));
    // The file is made after the folder list has moved here, so the file list has to be told to
    // read the folder again.
    touch(start.filePath(QStringLiteral("start.cot")));
    files->Update();
    // Last, so that tests see only the messages they cause themselves.
    sup::messageSink().clearShown();
  }
  void TearDown() override { module.closeScreen(); }

  static void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }

  /// Types a path into the folder edit and moves the focus away, as a user tabbing out.
  void leaveEditWith(const QString& text) {
    // The offscreen platform has no active window, so the focus change is played by hand:
    // the file list takes the focus and the edit gets its focus-out event.
    edit->setText(text);
    files->setFocus(Qt::TabFocusReason);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // sendEvent runs the handlers before it returns; the settle after it handles what they posted,
    // such as a deferred change of focus.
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

  ScreenModule module;
  QTemporaryDir start;
  QLineEdit* edit = nullptr;
  sup::TDirectoryListBox* folders = nullptr;
  sup::TFileListBox* files = nullptr;
};

TEST_F(FolderSelection, EmptyEditGetsTheCurrentFolderBack) {
  // Blanks alone count as an empty edit.
  leaveEditWith(QStringLiteral("   "));
  EXPECT_EQ(edit->text(), start.path());
  EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(FolderSelection, PathOfNoFolderIsRefusedAndNothingMoves) {
  const QString aFile = start.filePath(QStringLiteral("start.cot"));
  // Two ways of not being a folder: a path that exists but is a file, and one that does not exist.
  for (const QString& typed : {aFile, start.filePath(QStringLiteral("missing"))}) {
    // Without this the second round would also find the first round's message, and the comparison
    // with a single text would fail.
    sup::messageSink().clearShown();
    leaveEditWith(typed);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Diretório não encontrado.")}) << typed.toStdString();
    EXPECT_EQ(sup::messageSink().shown().value(0).type, sup::TMsgDlgType::mtError);
    EXPECT_EQ(edit->text(), typed) << "the typed text stays";
    EXPECT_EQ(folders->Directory(), start.path());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("start.cot")});
    // focusWidget is the window's own record of its focus, so it can be checked without an active
    // window.
    EXPECT_EQ(edit->window()->focusWidget(), edit) << "the focus goes back to the edit";
  }
}

TEST_F(FolderSelection, ExistingFolderMovesBothListsThere) {
  QTemporaryDir other;
  // Mixed case on purpose: A.COT, b.Xls and f.XLSM must be listed whatever their case, while
  // d.cok, e.txk and g.doc must stay out.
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
  // The new folder is empty, so start.cot has to disappear: the file list followed as well.
  EXPECT_TRUE(entries().isEmpty());
}

}  // namespace
