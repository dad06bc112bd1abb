// "Verificar sem importar" on the screen as the host loads it, against the scripted service:
// every problem of the selected workbook in the error list, the service's checking method
// called with the rows that convert, nothing imported or renamed, the annotated copy beside.

#include "roundtrip/SheetTable.h"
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

  bool told = false;
  for (const sup::ShownMessage& m : sup::messageSink().shown()) {
    told = told || (m.type == sup::TMsgDlgType::mtInformation &&
                    m.text.startsWith(QStringLiteral("Verificação sem importar: 1 arquivo: 1 com problemas.")));
  }
  EXPECT_TRUE(told);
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
