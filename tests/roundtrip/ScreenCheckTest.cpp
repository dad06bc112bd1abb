// "Verificar sem importar" on the screen as the host loads it, against the scripted service:
// every problem of the selected workbook in the error list, the service's checking method
// called with the rows that convert, nothing imported or renamed, the annotated copy beside.

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "roundtrip/SheetTable.h"
#include "shell/ResultWindow.h"
#include "tests/import/ImportScreen.h"
#include "tests/roundtrip/CheckHarness.h"

namespace {

using importtest::ImportScreen;
using roundtrip::SheetCell;
using sup::test::Reply;

const std::string kVerificar = "Sup03300.rdmImportPedCol.VerificarPedCol";

class ScreenCheck : public ImportScreen {
 protected:
  void check() {
    module.screen()->sbtVerificar->click();
    module.settle();
  }
};

TEST_F(ScreenCheck, ListsEveryProblemAndImportsNothing) {
  roundtrip::SheetTable sheet = roundtrip_test::supplierSheet(
      {{"1001234", "00012", 12.5}, {"1001250", "00012", 0.35}, {"1001268", "00015", 0.25}});
  roundtrip_test::setCell(sheet, 3, "VRUN", SheetCell::ofText(QStringLiteral("doze")));
  const QString workbook = pathOf(QStringLiteral("cotacao.xlsx"));
  roundtrip::writeSheetTable(workbook, sheet);
  server.answerAlways(
      kVerificar,
      Reply::errorRows(
          {{{"CDARVPROD", "1001234"}, {"CDMARCA", "00012"}, {"NRINSJURFORN", "12345678000199"}, {"DSERRO", "X1000"}}}));
  select({QStringLiteral("cotacao.xlsx")});
  check();

  EXPECT_EQ(errorLines(),
            (QStringList{
                workbook + QStringLiteral(", linha 2, VRUN: Produto 1001234 com preço unitário zerado."),
                workbook + QStringLiteral(", linha 3, VRUN: Produto 1001250 com preço unitário inválido."),
            }));
  const auto calls = server.requests(kVerificar);
  ASSERT_EQ(calls.size(), 1u);
  const std::string text = calls[0].params[1].get<std::string>();
  EXPECT_NE(text.find("PR1001234"), std::string::npos);
  EXPECT_NE(text.find("PR1001268"), std::string::npos);
  EXPECT_EQ(text.find("PR1001250"), std::string::npos);  // its own problem keeps it out
  EXPECT_EQ(calls[0].params[0], "0001");                 // the central branch of 0002
  EXPECT_TRUE(server.requests(importtest::kImportar).empty());

  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{QStringLiteral("correcoes"), QStringLiteral("cotacao.xlsx")}));
  EXPECT_TRUE(exists(QStringLiteral("correcoes/cotacao.xlsx")));
  EXPECT_EQ(entries(), QStringList{QStringLiteral("cotacao.xlsx")});  // the copy is not in the list

  // The result window tells it, no message box.
  EXPECT_TRUE(sup::messageSink().shown().isEmpty()) << sup::messageSink().shown().front().text.toStdString();
  sup03300::ResultWindow* window = module.screen()->resultWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->countsLabel()->text().startsWith(
      QStringLiteral("Verificação sem importar: 1 arquivo: 1 com problemas. Nada foi importado nem renomeado.")));
}

// Twenty-five answers of one supplier's template: the check tells the counts and the folder of
// the copies in the result window (not a message box with every path), the names show the part
// that tells them apart, every row has the whole of its texts as tooltips, and the corrections
// folder opens from the window.
TEST_F(ScreenCheck, ABigBatchReadsWellInTheResultWindow) {
  roundtrip::SheetTable sheet = roundtrip_test::supplierSheet({{"1001234", "00012", 12.5}});
  roundtrip_test::setCell(sheet, 2, "VRUN", SheetCell::ofText(QStringLiteral("doze")));
  QStringList names;
  for (int i = 1; i <= 25; ++i) {
    names << QStringLiteral("resposta-fornecedor-%1-janeiro.xlsx").arg(i, 2, 10, QLatin1Char('0'));
    roundtrip::writeSheetTable(pathOf(names.back()), sheet);
  }
  server.answerAlways(kVerificar, Reply::errorRows({}));
  select();
  check();

  EXPECT_TRUE(sup::messageSink().shown().isEmpty()) << sup::messageSink().shown().front().text.toStdString();
  sup03300::ResultWindow* window = module.screen()->resultWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->isVisible());
  const QString corrections = QDir(folder.path()).filePath(QStringLiteral("correcoes"));
  EXPECT_EQ(
      window->countsLabel()->text(),
      QStringLiteral("Verificação sem importar: 25 arquivos: 25 com problemas. Nada foi importado nem renomeado.\n"
                     "Cópias anotadas para os fornecedores: ") +
          corrections);
  EXPECT_EQ(window->correctionsFolder(), corrections);

  QTreeWidget* rows = window->filesView();
  ASSERT_EQ(rows->topLevelItemCount(), 25);
  const QFontMetrics metrics(rows->font());
  EXPECT_GE(rows->columnWidth(0), metrics.horizontalAdvance(names.back())) << "the name column fits the names";
  for (int i = 0; i < rows->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = rows->topLevelItem(i);
    EXPECT_EQ(row->toolTip(0), pathOf(names[i]));
    EXPECT_FALSE(row->toolTip(3).isEmpty());
    ASSERT_GT(row->childCount(), 0);
    EXPECT_TRUE(row->child(0)->toolTip(0).startsWith(pathOf(names[i]))) << "the whole line";
  }

  QStringList opened;
  window->OpenFolder = [&](const QString& f) {
    opened << f;
    return true;
  };
  ASSERT_TRUE(window->correctionsButton()->isEnabled());
  window->correctionsButton()->click();
  EXPECT_EQ(opened, QStringList{corrections});

  window->OpenFolder = [](const QString&) { return false; };
  window->correctionsButton()->click();
  ASSERT_EQ(sup::messageSink().shown().size(), 1);
  EXPECT_EQ(sup::messageSink().shown().front().type, sup::TMsgDlgType::mtWarning);
  EXPECT_TRUE(sup::messageSink().shown().front().text.contains(corrections));
}

TEST_F(ScreenCheck, NothingSelected) {
  write(QStringLiteral("a.cot"));
  select({});
  for (int i = 0; i < files->Count(); ++i) files->setSelected(i, false);
  check();
  ASSERT_FALSE(sup::messageSink().shown().isEmpty());
  EXPECT_EQ(sup::messageSink().shown().back().text, kNothingSelected);
  EXPECT_TRUE(server.requests(kVerificar).empty());
}

}  // namespace
