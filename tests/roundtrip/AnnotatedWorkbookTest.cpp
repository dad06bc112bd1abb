// The annotated workbook read back through the project's own reader: the supplier's rows
// and values as they were, the PROBLEMA column, the Resumo counts, and exactly the failing
// cells filled and commented.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <map>
#include <set>

#include "conversion/spreadsheet/QuotationSheet.h"
#include "platform/core/Exceptions.h"
#include "roundtrip/AnnotatedWorkbook.h"
#include "roundtrip/RequestWorkbook.h"
#include "tests/roundtrip/XlsxParts.h"

namespace {

using namespace roundtrip;
using roundtrip_test::allMatches;
using roundtrip_test::xlsxPart;
using Kind = workbook::Cell::Kind;

// The request workbook's columns (the conversion's, up to COTADO): the annotated copy's
// PROBLEMA column follows them.
const int kWidth = static_cast<int>(sup03300::Column::Cotado);

// The codes are strings, so leading zeros as in "00012" are kept. After writing and reading back,
// the three lines are rows 1 to 3 of the table, below the column names in row 0.
Request threeLines() {
  Request r;
  r.header = {QStringLiteral("012"),
              QStringLiteral("GRANDE SAO PAULO"),
              QDate(2024, 3, 1),
              QDate(2024, 3, 31),
              QStringLiteral("COMPRAS01"),
              QStringLiteral("MARIA SOUZA"),
              QStringLiteral("12345678000199"),
              QStringLiteral("FORNECEDORA EXEMPLO LTDA")};
  r.lines = {{QStringLiteral("1001234"), QStringLiteral("PARAFUSO SEXTAVADO 1/4"), QStringLiteral("00012"),
              QStringLiteral("FIXAFORTE")},
             {QStringLiteral("1001250"), QStringLiteral("ARRUELA LISA 1/4"), QStringLiteral("00012"),
              QStringLiteral("FIXAFORTE")},
             {QStringLiteral("1001268"), QStringLiteral("PORCA SEXTAVADA 1/4"), QStringLiteral("00099"),
              QStringLiteral("NOVA")}};
  return r;
}

// The request as a supplier sends it back: prices typed in, one of them as a word.
SheetTable filledIn(const QString& folder) {
  const QString path = QDir(folder).filePath(QStringLiteral("pedido.xlsx"));
  writeRequestWorkbook(path, threeLines());
  SheetTable table = readSheetTable(path);
  const int price = table.columnOf(QStringLiteral("VRUN"));
  table.rows[1].cells.resize(kWidth);
  table.rows[1].cells[static_cast<size_t>(price)] = SheetCell::ofNumber(12.5);
  table.rows[2].cells.resize(kWidth);
  table.rows[2].cells[static_cast<size_t>(price)] = SheetCell::ofText(QStringLiteral("doze"));
  table.rows[3].cells.resize(kWidth);
  table.rows[3].cells[12] = SheetCell::ofText(QStringLiteral("ENTREGA EM 10 DIAS"));
  return table;
}

TEST(AnnotatedWorkbook, MarksExactlyTheFailingCells) {
  QTemporaryDir dir;
  const SheetTable sent = filledIn(dir.path());
  const std::vector<CellProblem> problems{
      {3, QStringLiteral("VRUN"), QStringLiteral("Produto 1001250 com preço unitário inválido.")},
      {4, QStringLiteral("MARCA"), QStringLiteral("Marca 00099 NOVA não cadastrada.")},
      {4, QStringLiteral("VRUN"), QStringLiteral("Produto 1001268 com preço unitário inválido.")},
      {0, QString(), QStringLiteral("Não foi possível gerar cotação para nenhum item.")},
  };
  const QString path = annotatedPath(dir.filePath(QStringLiteral("cotacao.xls")), QStringLiteral("correcoes"));
  EXPECT_EQ(path, dir.filePath(QStringLiteral("correcoes/cotacao.xls.xlsx")));
  writeAnnotatedWorkbook(path, sent, problems,
                         {QStringLiteral("cotacao.xls"), QDateTime(QDate(2024, 3, 2), QTime(9, 30)), 3});

  EXPECT_EQ(workbook::openXlsxFile(QFile::encodeName(path).toStdString())->sheetNames(),
            (std::vector<std::string>{"Resumo", "Sheet1"}));

  // The supplier's values as they were, and the problems of each row in a last column.
  const SheetTable back = readSheetTable(path);
  ASSERT_EQ(back.rows.size(), sent.rows.size());
  EXPECT_EQ(back.columnOf(QStringLiteral("PROBLEMA")), kWidth);
  for (size_t r = 0; r < sent.rows.size(); ++r) {
    SCOPED_TRACE(r);
    for (size_t c = 0; c < static_cast<size_t>(kWidth); ++c) {
      const SheetCell want = c < sent.rows[r].cells.size() ? sent.rows[r].cells[c] : SheetCell();
      const SheetCell got = c < back.rows[r].cells.size() ? back.rows[r].cells[c] : SheetCell();
      EXPECT_EQ(got.kind, want.kind) << c;
      EXPECT_EQ(got.text, want.text) << c;
      EXPECT_EQ(got.number, want.number) << c;
      EXPECT_EQ(got.dateFormat, want.dateFormat) << c;
    }
  }
  auto problemOf = [&](size_t r) {
    const auto at = static_cast<size_t>(kWidth);
    return back.rows[r].cells.size() > at ? back.rows[r].cells[at].text : QString();
  };
  EXPECT_EQ(problemOf(1), QString());
  EXPECT_EQ(problemOf(2), u"Produto 1001250 com preço unitário inválido.");
  EXPECT_EQ(problemOf(3), u"Marca 00099 NOVA não cadastrada. Produto 1001268 com preço unitário inválido.");

  // A comment on each failing cell and on no other; the same fill on each, not on others.
  const std::string sheet = xlsxPart(path, "xl/worksheets/sheet2.xml");
  const auto commented = allMatches(xlsxPart(path, "xl/comments1.xml"), "<comment ref=\"([A-Z]+[0-9]+)\"");
  EXPECT_EQ(std::set<std::string>(commented.begin(), commented.end()), (std::set<std::string>{"L3", "J4", "L4"}));
  auto style = [&](const std::string& cell) {
    const auto s = allMatches(sheet, "<c r=\"" + cell + "\" s=\"(\\d+)\"");
    return s.empty() ? std::string("none") : s.front();
  };
  EXPECT_EQ(style("L3"), style("J4"));
  EXPECT_EQ(style("L3"), style("L4"));
  for (const char* plain : {"L2", "J3", "K4", "H4"}) EXPECT_NE(style(plain), style("L3")) << plain;
  EXPECT_NE(xlsxPart(path, "xl/comments1.xml").find("Marca 00099 NOVA não cadastrada."), std::string::npos);

  // The counts, and the problem of the workbook as a whole.
  const SheetTable summary = readSheetTable(path, QStringLiteral("Resumo"));
  std::map<QString, SheetCell> byLabel;
  for (const SheetRow& row : summary.rows) {
    if (row.cells.size() >= 2) byLabel[row.cells[0].text] = row.cells[1];
  }
  EXPECT_EQ(byLabel[QStringLiteral("Pasta de trabalho")].text, u"cotacao.xls");
  EXPECT_EQ(byLabel[QStringLiteral("Verificada em")].text, u"02/03/2024 09:30");
  EXPECT_EQ(byLabel[QStringLiteral("Linhas de produto lidas")].number, 3);
  EXPECT_EQ(byLabel[QStringLiteral("Linhas com problema")].number, 2);
  EXPECT_EQ(byLabel[QStringLiteral("Problemas")].number, 4);
  EXPECT_EQ(byLabel[QStringLiteral("VRUN")].number, 2);
  EXPECT_EQ(byLabel[QStringLiteral("MARCA")].number, 1);
  bool wholeListed = false;
  for (const SheetRow& row : summary.rows) {
    wholeListed =
        wholeListed || (!row.cells.empty() && row.cells[0].text == u"Não foi possível gerar cotação para nenhum item.");
  }
  EXPECT_TRUE(wholeListed);
}

constexpr std::size_t kSheetColumns = 16384;   // A to XFD
constexpr std::uint32_t kSheetRows = 1048576;  // rows of a sheet, counted from 0 below this

// What a sheet cannot hold as it was read: a text past a cell's limit (in a cell, in the
// PROBLEMA column, in a comment), a sheet that uses the last column, a number that is none.
// Each is written in a form a spreadsheet program opens, and the Resumo says what changed.
TEST(AnnotatedWorkbook, WhatACellCannotHoldIsCutMovedOrMarkedAndSaid) {
  QTemporaryDir dir;
  const QString longText = QString(40000, u'a');
  SheetTable sent;
  sent.rows.push_back({0,
                       {SheetCell::ofText(QStringLiteral("PRODUTO")), SheetCell::ofText(QStringLiteral("VRUN")),
                        SheetCell::ofText(QStringLiteral("OBS_FORNECEDOR"))}});
  sent.rows.push_back({1,
                       {SheetCell::ofText(QStringLiteral("X1001234")), SheetCell::ofNumber(std::nan("")),
                        SheetCell::ofText(longText)}});
  sent.rows.push_back({2, {SheetCell::ofText(QStringLiteral("X1001250")), SheetCell::ofNumber(-HUGE_VAL)}});
  // A value in the last column a sheet can have (XFD), as a supplier's workbook may hold.
  for (SheetRow& row : sent.rows) row.cells.resize(kSheetColumns);
  sent.rows[1].cells[kSheetColumns - 1] = SheetCell::ofText(QStringLiteral("fim"));
  const std::vector<CellProblem> problems{
      {2, QStringLiteral("VRUN"), QString(33000, u'c')},  // a comment past the limit
      {2, QString(), QString(35000, u'r')},               // a row's problem past the limit
      {3, QStringLiteral("VRUN"), QStringLiteral("Produto 1001250 com preço unitário inválido.")},
  };
  const QString path = dir.filePath(QStringLiteral("correcoes/cotacao.xlsx"));
  writeAnnotatedWorkbook(path, sent, problems, {QStringLiteral("cotacao.xlsx"), QDateTime(), 2});

  const SheetTable back = readSheetTable(path);
  // The long text cut to what a cell holds, its end "…".
  const QString cut = back.rows[1].cells[2].text;
  EXPECT_EQ(cut.size(), 32767);
  EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
  EXPECT_TRUE(longText.startsWith(cut.chopped(1)));
  EXPECT_EQ(back.rows[1].cells[kSheetColumns - 1].text, u"fim");
  // PROBLEMA in the first column no row used (D), since the one after the last is past XFD.
  EXPECT_EQ(back.columnOf(QStringLiteral("PROBLEMA")), 3);
  EXPECT_EQ(back.rows[1].cells[3].text.size(), 32767);
  EXPECT_EQ(back.rows[2].cells[3].text, u"Produto 1001250 com preço unitário inválido.");
  // A number that is none is the sheet's error #NUM!, never "nan" in a number cell.
  const std::string sheet = xlsxPart(path, "xl/worksheets/sheet2.xml");
  EXPECT_EQ(allMatches(sheet, "<c r=\"B[23]\"[^>]*><f>([^<]*)</f>"), (std::vector<std::string>{"#NUM!", "#NUM!"}));
  EXPECT_EQ(sheet.find("nan"), std::string::npos);
  EXPECT_EQ(sheet.find("inf"), std::string::npos);
  const std::string comments = xlsxPart(path, "xl/comments1.xml");
  EXPECT_NE(comments.find("c\u2026"), std::string::npos);

  // The Resumo says how many texts were cut and where PROBLEMA went.
  const SheetTable summary = readSheetTable(path, QStringLiteral("Resumo"));
  double cuts = -1;
  bool movedSaid = false;
  for (const SheetRow& row : summary.rows) {
    if (row.cells.size() >= 2 && row.cells[0].text.startsWith(QStringLiteral("Textos cortados"))) {
      cuts = row.cells[1].number;
    }
    movedSaid = movedSaid || (!row.cells.empty() && row.cells[0].text.contains(QStringLiteral("na coluna D")));
  }
  EXPECT_EQ(cuts, 3);  // the cell, the comment and the row's problem
  EXPECT_TRUE(movedSaid);
}

// A sheet whose every column is used has no place for PROBLEMA: the rows' problems are listed
// in the Resumo instead. A cell libxlsxwriter refuses stops the whole file.
TEST(AnnotatedWorkbook, NoPlaceForProblemaOrACellRefusedIsSaid) {
  QTemporaryDir dir;
  SheetTable full;
  full.rows.push_back({0, std::vector<SheetCell>(kSheetColumns, SheetCell::ofText(QStringLiteral("N")))});
  full.rows.front().cells[0] = SheetCell::ofText(QStringLiteral("PRODUTO"));
  full.rows.push_back({1, {SheetCell::ofText(QStringLiteral("X1001234"))}});
  const QString path = dir.filePath(QStringLiteral("cheia.xlsx"));
  writeAnnotatedWorkbook(path, full, {{2, QString(), QStringLiteral("Linha sem preço.")}}, {});
  EXPECT_EQ(readSheetTable(path).columnOf(QStringLiteral("PROBLEMA")), -1);
  bool listed = false;
  for (const SheetRow& row : readSheetTable(path, QStringLiteral("Resumo")).rows) {
    listed = listed || (!row.cells.empty() && row.cells[0].text == u"Linha 2: Linha sem preço.");
  }
  EXPECT_TRUE(listed);

  SheetTable tooLow;
  tooLow.rows.push_back({0, {SheetCell::ofText(QStringLiteral("PRODUTO"))}});
  tooLow.rows.push_back({kSheetRows, {SheetCell::ofText(QStringLiteral("X1"))}});  // past the last row
  const QString refused = dir.filePath(QStringLiteral("fora.xlsx"));
  try {
    writeAnnotatedWorkbook(refused, tooLow, {}, {});
    FAIL() << "a cell past the sheet's last row was taken";
  } catch (const sup::EInOutError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("fora dos limites"))) << e.what();
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("cheia.xlsx")});
}

TEST(AnnotatedWorkbook, WhereTheCopyGoes) {
  const struct {
    const char *workbook, *folder, *copy;
  } cases[] = {
      {"/dados/a.xlsx", "correcoes", "/dados/correcoes/a.xlsx"},
      {"/dados/b.xls", "correcoes", "/dados/correcoes/b.xls.xlsx"},
      {"/dados/B.XLS", "correcoes", "/dados/correcoes/B.XLS.xlsx"},
      {"/dados/C.XLSX", "correcoes", "/dados/correcoes/C.xlsx"},
      {"/dados/d.e.xlsx", "revisar", "/dados/revisar/d.e.xlsx"},
      {"/dados/f.xlsx", "para/fornecedor", "/dados/para/fornecedor/f.xlsx"},
      {"/dados/g.ods", "correcoes", "/dados/correcoes/g.ods.xlsx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(annotatedPath(QLatin1String(c.workbook), QLatin1String(c.folder)), QLatin1String(c.copy)) << c.workbook;
  }
}

TEST(AnnotatedWorkbook, AFolderThatCannotBeMadeIsAClearFailure) {
  QTemporaryDir dir;
  QFile blocker(dir.filePath(QStringLiteral("correcoes")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder would go
  // The empty file stays on disk after closing and holds the name the folder needs. The table made
  // next goes to pedido.xlsx, so it does not touch the blocker.
  blocker.close();
  const SheetTable sent = filledIn(dir.path());
  EXPECT_THROW(writeAnnotatedWorkbook(dir.filePath(QStringLiteral("correcoes/x.xlsx")), sent, {}, {}),
               sup::EInOutError);
}

}  // namespace
