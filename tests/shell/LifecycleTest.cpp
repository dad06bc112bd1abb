/*
 * Follows the module's exported state through loading, creation, closing and a second creation.
 * IniProc creates the screen when none is open and otherwise restores the open one; closing resets
 * the flag and the list, so the next call starts afresh.
 */
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>

#include "ScreenHarness.h"
#include "platform/ui/Application.h"
#include "platform/ui/DirectoryListBox.h"

namespace {

class Lifecycle : public ::testing::Test {
 protected:
  void TearDown() override { module.closeScreen(); }
  ScreenModule module;
};

TEST_F(Lifecycle, LoadingLeavesNoScreen) {
  EXPECT_FALSE(module.boStCriado());
  EXPECT_EQ(module.stlColeta(), nullptr);
}

TEST_F(Lifecycle, SecondIniProcRestoresTheOneScreenWithoutCreatingAgain) {
  module.IniProc();
  ASSERT_TRUE(module.boStCriado());
  sup::TfrmRotiGeral* first = module.screen();
  sup::TStringList* list = module.stlColeta();
  // A mark in the list: a create handler running again would replace or empty the list, and the
  // checks below would notice.
  list->Add(QStringLiteral("marca"));

  first->showMinimized();
  module.settle();
  EXPECT_TRUE(first->isMinimized());
  module.IniProc();
  module.settle();
  EXPECT_EQ(module.screen(), first);
  EXPECT_FALSE(first->isMinimized());
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(module.stlColeta(), list);
  EXPECT_EQ(list->Count(), 1) << "the create handler ran again";
  EXPECT_EQ(sup::Application()->MdiArea()->subWindowList().size(), 1);
  EXPECT_EQ(sup::Application()->MdiArea()->activeSubWindow(), first);
}

TEST_F(Lifecycle, AfterCloseAFreshScreenWithANewListAndTheFolderAgain) {
  module.IniProc();
  module.stlColeta()->Add(QStringLiteral("marca"));
  auto* edit = module.screen()->edtDiretorio;
  edit->setText(QStringLiteral("digitado"));
  // Closing destroys the controls, so edit must not be used from here on; the check at the end
  // fetches the control again from the new screen.
  module.closeScreen();
  EXPECT_FALSE(module.boStCriado());
  EXPECT_EQ(module.stlColeta(), nullptr);
  EXPECT_TRUE(sup::Application()->MdiArea()->subWindowList().isEmpty());

  module.IniProc();
  ASSERT_TRUE(module.boStCriado());
  ASSERT_NE(module.stlColeta(), nullptr);
  EXPECT_EQ(module.stlColeta()->Count(), 0);
  const auto* folders = module.screen()->drlDiretorio;
  // The typed "digitado" is gone and the edit again shows the folder list's directory, in the
  // platform's notation.
  EXPECT_EQ(module.screen()->edtDiretorio->text(), QDir::toNativeSeparators(folders->Directory()));
}

TEST_F(Lifecycle, FirstActivationSetsTheIdleSizesLaterOnesLeaveSizesAlone) {
  module.IniProc();
  module.settle();
  sup::TfrmRotiGeral* screen = module.screen();
  auto* group = module.screen()->grbDadosRel;
  EXPECT_EQ(screen->Height(), 310);
  EXPECT_EQ(group->height(), 281);

  // Both heights are 41 above the idle ones (310 to 351, 281 to 322), so a second run of the
  // sizing would show in either.
  screen->setHeight(351);
  group->setFixedHeight(322);
  // Activating the subwindow that is already active would change nothing, so it is deactivated
  // first.
  sup::Application()->MdiArea()->setActiveSubWindow(nullptr);
  module.settle();
  sup::Application()->MdiArea()->setActiveSubWindow(screen);
  module.settle();
  EXPECT_EQ(screen->Height(), 351);
  EXPECT_EQ(group->height(), 322);
}

}  // namespace
