/*
 * Runs the file list, the folder list, the busy window and the base screen against real temporary
 * folders and a live event loop. The list tests build a folder on disk, point a widget at it and
 * compare the entries it gives. The busy window and the main application object are shared by the
 * whole process, so a test that shows the busy window also takes it down before it ends. Widgets
 * that go away through deferred deletion are checked only after waitFor, which delivers those
 * deletes itself.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

#include "platform/files/NativeNames.h"
#include "platform/ui/Application.h"
#include "platform/ui/BusyIndicator.h"
#include "platform/ui/DirectoryListBox.h"
#include "platform/ui/FileListBox.h"
#include "platform/ui/RotiGeral.h"

namespace {

// Creates an empty file, or empties one that is there. The ASSERT leaves only this helper when it
// fails; the calling test goes on without the file.
void touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

QStringList entries(const sup::TFileListBox& list) {
  QStringList names;
  for (int i = 0; i < list.Count(); ++i) names << list.Items(i);
  return names;
}

void waitFor(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
  // processEvents does not deliver deferred deletes when no event loop is running, as in a test
  // body. Without this line an object given to deleteLater would still be alive after the wait.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(FileListBox, MaskIgnoresLetterCaseAndKeepsRenamedFilesOut) {
  QTemporaryDir dir;
  for (const char* name : {"a.cot", "B.COT", "c.Cot", "d.xls", "E.XLS", "f.xlsx", "g.XLSM", "h.xlsbak", "a.cok",
                           "d.txk", "i.txt", "j.cot.bak"}) {
    touch(dir.filePath(QLatin1String(name)));
  }
  QDir(dir.path()).mkdir(QStringLiteral("sub.cot"));  // a folder is never an entry

  sup::TFileListBox list;
  // The trailing star lets xlsx, XLSM and even xlsbak in, while *.cot has to reach the end of the
  // name, which keeps j.cot.bak out. The expected order mixes the letter cases: B.COT stands
  // between a.cot and c.Cot.
  list.setMask(QStringLiteral("*.cot;*.xls*"));
  list.setDirectory(dir.path());
  EXPECT_EQ(entries(list), (QStringList{"a.cot", "B.COT", "c.Cot", "d.xls", "E.XLS", "f.xlsx", "g.XLSM", "h.xlsbak"}));
}

TEST(FileListBox, EveryEntryButAFolderShowsWhateverItsName) {
  // A pipe and a link to a device show (the import tells why it does not read them); a name
  // that is not UTF-8 shows as Windows-1252 and gives back its own bytes; a link to nothing
  // a link to a folder and a hidden file do not show.
  QTemporaryDir dir;
  touch(dir.filePath(QStringLiteral("a.cot")));
  touch(dir.filePath(QStringLiteral(".oculto.cot")));
  // The pipe is made with mkfifo and never opened: opening one for writing waits until a reader
  // comes.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("b.cot"))).constData(), 0644), 0);
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("c.cot"))));
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("d.cot"))));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("folder")), dir.filePath(QStringLiteral("e.cot"))));
  // The byte E7 followed by a dot is not valid UTF-8; in Windows-1252 it is ç. The path is joined
  // as bytes and opened with the system call because encoding a QString would give the two UTF-8
  // bytes of ç.
  const QByteArray raw = QFile::encodeName(dir.path()) + "/f\xe7.cot";
  const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ::close(fd);

  sup::TFileListBox list;
  list.setMask(QStringLiteral("*.cot;*.xls*"));
  list.setDirectory(dir.path());
  // Four of the names show: a.cot, the pipe, the link to the device and the raw name. Asserted,
  // because the rows are dereferenced next.
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(QStringList({list.item(0)->text(), list.item(1)->text(), list.item(2)->text(), list.item(3)->text()}),
            (QStringList{"a.cot", "b.cot", "c.cot", "fç.cot"}));
  // The row's text is for reading; it is the string from Items that has to lead back to the exact
  // bytes on disk.
  EXPECT_EQ(sup::files::nativeName(dir.path() + u'/' + list.Items(3)), raw);
  ::unlink(raw.constData());
}

TEST(FileListBox, SeveralEntriesSelectableAndNewMaskReadsTheFolderAgain) {
  QTemporaryDir dir;
  touch(dir.filePath(QStringLiteral("a.cot")));
  touch(dir.filePath(QStringLiteral("b.cot")));
  sup::TFileListBox list;
  list.setMask(QStringLiteral("*.cot;*.xls*"));
  list.setDirectory(dir.path());
  list.setSelected(0, true);
  list.setSelected(1, true);
  EXPECT_EQ(list.SelCount(), 2);
  EXPECT_TRUE(list.Selected(0));

  QFile::rename(dir.filePath(QStringLiteral("a.cot")), dir.filePath(QStringLiteral("a.cok")));
  // The rename happened behind the list's back. A blank mask empties it, and setting the old mask
  // again lists what the folder holds now: b.cot alone, no longer selected although it was before.
  list.setMask(QStringLiteral(" "));
  EXPECT_EQ(list.Count(), 0);
  list.setMask(QStringLiteral("*.cot;*.xls*"));
  EXPECT_EQ(entries(list), QStringList{"b.cot"});
  EXPECT_EQ(list.SelCount(), 0);
}

TEST(DirectoryListBox, MovesOnlyToExistingFoldersAndDrivesItsFileList) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir(QStringLiteral("dados"));
  touch(dir.filePath(QStringLiteral("dados/a.cot")));
  touch(dir.filePath(QStringLiteral("x.cot")));

  sup::TDirectoryListBox folders;
  sup::TFileListBox files;
  files.setMask(QStringLiteral("*.cot"));
  // From here on the file list follows the folder list, so the test never calls setDirectory on
  // it.
  folders.setFileList(&files);
  QSignalSpy changed(&folders, &sup::TDirectoryListBox::changed);

  EXPECT_TRUE(folders.setDirectory(dir.path()));
  EXPECT_EQ(entries(files), QStringList{"x.cot"});
  EXPECT_FALSE(folders.setDirectory(dir.filePath(QStringLiteral("x.cot"))));
  EXPECT_FALSE(folders.setDirectory(dir.filePath(QStringLiteral("missing"))));
  EXPECT_EQ(folders.Directory(), QDir(dir.path()).absolutePath());

  // Activating the row of a sub-folder opens it, as a double click does.
  QTreeWidgetItem* sub = folders.findItems(QStringLiteral("dados"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
  ASSERT_NE(sub, nullptr);
  emit folders.itemActivated(sub, 0);
  EXPECT_EQ(folders.Directory(), QDir(dir.filePath(QStringLiteral("dados"))).absolutePath());
  EXPECT_EQ(entries(files), QStringList{"a.cot"});
  // One signal for the temporary folder and one for dados. The two refused moves, to a file and to
  // a missing folder, add none.
  EXPECT_EQ(changed.size(), 2);

  EXPECT_TRUE(folders.setDirectory(QStringLiteral("/")));
  EXPECT_EQ(folders.Directory(), QStringLiteral("/"));
}

TEST(BusyIndicator, TurnsWhileTheEventLoopRunsAndClosesOnce) {
  sup::ActiveShowAvi(sup::Application()->MainForm(), sup::saServiceRunning);
  // A QPointer turns null when its widget is destroyed, which lets the end of the test tell a
  // hidden window from a deleted one.
  QPointer<QWidget> window = sup::activeBusyIndicator();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  // The spinner's next frame, however long a busy machine keeps its timer from firing (10 s
  // bound a spinner that stands still).
  const QImage before = window->grab().toImage();
  QElapsedTimer waited;
  waited.start();
  QImage after = before;
  while (after == before && waited.elapsed() < 10000) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    after = window->grab().toImage();
  }
  EXPECT_NE(before, after) << "the spinner did not move";

  // A second call replaces the first: pairs never nest, and the one window says the new step.
  sup::ActiveShowAvi(sup::Application()->MainForm(), sup::saConnecting);
  EXPECT_EQ(sup::activeBusyIndicator(), window.data());
  auto* text = window->findChild<QLabel*>(QStringLiteral("busyText"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), QStringLiteral("Conectando ao servidor de aplicação…"));
  sup::DeactiveShowAvi();
  // The second call finds nothing to close and must do no harm. One call was already enough for
  // the two ActiveShowAvi calls above, as they are not counted.
  sup::DeactiveShowAvi();
  EXPECT_EQ(sup::activeBusyIndicator(), nullptr);
  // Delivers deferred deletes, so a window given to deleteLater would be gone by the next check.
  waitFor(20);
  ASSERT_TRUE(window) << "kept for the next step";
  EXPECT_FALSE(window->isVisible());
}

// Counts hidden windows too, since allWidgets lists every widget that exists.
int busyWindows() {
  int count = 0;
  for (QWidget* w : QApplication::allWidgets()) count += w->objectName() == QLatin1String("busyIndicator");
  return count;
}

TEST(BusyIndicator, ARunOfManyStepsKeepsOneWindow) {
  // Steps as a run makes them inside an event handler: deferred deletes of this loop's level
  // would wait for its end, so a window per step would pile up until then.
  int most = 0;
  int widgetsAtStart = 0;
  int mostWidgets = 0;
  QTimer::singleShot(0, [&] {
    widgetsAtStart = static_cast<int>(QApplication::allWidgets().size());
    for (int step = 0; step < 300; ++step) {
      sup::ActiveShowAvi(sup::Application()->MainForm(), step % 2 ? sup::saServiceRunning : sup::saConnecting);
      QEventLoop wait;  // the remote call's local loop
      QTimer::singleShot(0, &wait, &QEventLoop::quit);
      wait.exec();
      sup::DeactiveShowAvi();
      most = std::max(most, busyWindows());
      mostWidgets = std::max(mostWidgets, static_cast<int>(QApplication::allWidgets().size()));
    }
  });
  // The whole run happens inside one processEvents call, so this returns after all 300 steps even
  // when they take longer than 50 ms. The lambda's references to the locals therefore stay valid.
  waitFor(50);
  EXPECT_EQ(most, 1);
  // The allowance is fixed and not per step: a single widget left behind by each step would end
  // near 300 over the start.
  EXPECT_LE(mostWidgets, widgetsAtStart + 4) << "widgets piled up during the run";
  EXPECT_EQ(sup::activeBusyIndicator(), nullptr);
}

// Calls the base class in each hook, so the screen is created and closed as a real one while the
// probe counts.
class ProbeScreen : public sup::TfrmRotiGeral {
 public:
  int creates = 0;
  int closes = 0;

 protected:
  void FormCreate(QObject* sender) override {
    sup::TfrmRotiGeral::FormCreate(sender);
    ++creates;
  }
  void FormClose(QObject* sender, sup::TCloseAction& action) override {
    ++closes;
    sup::TfrmRotiGeral::FormClose(sender, action);
  }
};

TEST(BaseScreen, FactoryRunsCreateOnceAndCloseDestroysTheScreen) {
  ProbeScreen* screen = nullptr;
  sup::Application()->CreateForm(screen);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->creates, 1);
  EXPECT_TRUE(screen->isVisible());
  EXPECT_EQ(screen->mdiArea(), sup::Application()->MdiArea());

  // Taken before the resize: setHeight sets the outer height, and the client area gets what the
  // frame leaves. With a frame of 30, 310 would give a client of 280.
  const int frame = screen->height() - screen->client()->height();
  screen->setHeight(310);
  EXPECT_EQ(screen->Height(), 310);
  EXPECT_EQ(screen->client()->height(), 310 - frame);

  QPointer<ProbeScreen> alive = screen;
  screen->close();
  // The screen is destroyed by a deferred delete at the latest here, so only the QPointer may be
  // used from now on, not the raw pointer.
  waitFor(20);
  EXPECT_FALSE(alive);
}

}  // namespace
