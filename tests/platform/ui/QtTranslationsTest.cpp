// Qt's own dialogs speak Portuguese: the test program installs the translations as the host
// and the headless front end do.

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "platform/ui/QtTranslations.h"

namespace {

QStringList textsOf(const QFileDialog& dialog) {
  QStringList texts;
  for (const QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
  for (const QPushButton* button : dialog.findChildren<QPushButton*>()) texts << button->text();
  return texts;
}

TEST(QtTranslations, AFileDialogSpeaksPortuguese) {
  // Stops here when the file is absent, so that a missing installation reads as such and not as a
  // string of wrong texts.
  ASSERT_TRUE(QFile::exists(sup::qtTranslationsFolder() + QStringLiteral("/qtbase_pt_BR.qm")))
      << "Qt's Portuguese translations are not installed in " << sup::qtTranslationsFolder().toStdString();
  EXPECT_EQ(QLocale().name(), QStringLiteral("pt_BR"));

  const struct {
    const char* name;
    QFileDialog::AcceptMode mode;
    // Button texts keep the & of their shortcut, so the expected text carries it as well.
    const char* acceptText;
  } cases[] = {{"save", QFileDialog::AcceptSave, "&Salvar"}, {"open", QFileDialog::AcceptOpen, "&Abrir"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFileDialog dialog;
    // A native dialog would be drawn by the platform and leave no child labels or buttons for
    // textsOf to collect.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(c.mode);
    const QStringList texts = textsOf(dialog);
    EXPECT_TRUE(texts.contains(QString::fromUtf8(c.acceptText))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Cancelar"))) << texts.join(u'|').toStdString();
    // Whole entries are compared, so Cancelar does not count as Cancel. One of these labels left
    // in English fails here.
    for (const char* english : {"Look in:", "File name:", "&Save", "&Open", "Cancel", "Files of type:"})
      EXPECT_FALSE(texts.contains(QLatin1String(english))) << english;
  }
}

}  // namespace
