// The screen as the buyer reads it: every fixed caption of the form shown whole in its control's
// width in the form's font, and the running screen painted to its last pixel.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QToolButton>

#include "ScreenHarness.h"
#include "platform/ui/FilterComboBox.h"

namespace {

class ScreenTypography : public ::testing::Test {
 protected:
  void SetUp() override {
    module.IniProc();
    module.settle();
    ASSERT_TRUE(module.boStCriado());
  }
  void TearDown() override { module.closeScreen(); }
  ScreenModule module;
};

/// The room a control gives its caption, and the caption.
struct Caption {
  std::string control;
  QString text;
  int needed = 0;
  int room = 0;
};

Caption labelCaption(const QLabel* label, const char* name) {
  return {name, label->text(), QFontMetrics(label->font()).horizontalAdvance(label->text()),
          label->contentsRect().width() - 2 * std::max(0, label->indent()) - 2 * label->margin()};
}

Caption groupCaption(const QGroupBox* box, const char* name) {
  QStyleOptionGroupBox option;
  option.initFrom(box);
  option.text = box->title();
  option.subControls = QStyle::SC_GroupBoxLabel;
  // The style places the title inside the frame, after its left margin; whatever lies past the
  // box's right edge is cut.
  const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
  return {name, box->title(), QFontMetrics(box->font()).horizontalAdvance(box->title()), box->width() - title.left()};
}

Caption comboCaption(const QComboBox* combo, const char* name) {
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = combo->isEditable();
  option.currentText = combo->currentText();
  const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
  // The text is drawn a pixel in from either side of the field.
  return {name, combo->currentText(), QFontMetrics(combo->font()).horizontalAdvance(combo->currentText()),
          field.width() - 2};
}

Caption buttonCaption(const QToolButton* button, const char* name) {
  // A tool button keeps a few pixels on either side of its text.
  return {name, button->text(), QFontMetrics(button->font()).horizontalAdvance(button->text()), button->width() - 6};
}

TEST_F(ScreenTypography, EveryFixedCaptionIsShownWholeInItsWidth) {
  const Caption captions[] = {
      labelCaption(module.screen()->lblCodTela, "lblCodTela"),
      groupCaption(module.screen()->grbDiretorio, "grbDiretorio"),
      groupCaption(module.screen()->grbArquivo, "grbArquivo"),
      comboCaption(module.screen()->fcbTipo, "fcbTipo"),
      buttonCaption(module.screen()->sbtConfirma, "sbtConfirma"),
      labelCaption(module.screen()->lblImp, "lblImp"),
      labelCaption(module.screen()->Label1, "Label1"),
  };
  const QString expected[] = {"SUP03300",
                              "Diretório",
                              "Arquivos",
                              "All files (*.cot;*.xls*;*.ods)",
                              "Importar",
                              "Importando o Arquivo:",
                              "Arquivo(s) com erro (sem produto cotado)"};
  for (std::size_t i = 0; i < std::size(captions); ++i) {
    const Caption& c = captions[i];
    EXPECT_EQ(c.text.toStdString(), expected[i].toStdString()) << c.control;
    EXPECT_LE(c.needed, c.room) << c.control << " cuts \"" << c.text.toStdString() << "\": " << c.needed
                                << " px of text in " << c.room << " px";
  }
}

}  // namespace
