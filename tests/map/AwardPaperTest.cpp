// The paper for approval of an award, laid out as a PDF and read back by poppler: a line per
// product whatever the number of suppliers, the table's header on every page, the totals and
// the signatures at the end.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "map/orders/OrderDocuments.h"

namespace quotationmap {
namespace {

// `suppliers` quotations paying cash, each quoting every one of `products` products; supplier
// s quotes product p at 10 + s + p / 100, so the first supplier is best everywhere.
QuotationMap generatedMap(int suppliers, int products) {
  QuotationMap map;
  map.date = QDate(2024, 3, 15);
  map.region = QStringLiteral("012");
  map.regionName = QStringLiteral("GRANDE SAO PAULO");
  for (int s = 0; s < suppliers; ++s) {
    QuotationColumn column;
    column.number = s + 1;
    column.supplier = QStringLiteral("F%1").arg(s, 3, 10, QLatin1Char('0'));
    column.tradeName = QStringLiteral("FORNECEDOR %1").arg(s + 1);
    column.conditions.kind = QStringLiteral("A");
    column.freight = s % 2 ? QStringLiteral("F") : QStringLiteral("C");
    map.columns.push_back(column);
  }
  for (int p = 0; p < products; ++p) {
    MapRow row;
    row.product = QStringLiteral("P%1").arg(p, 5, 10, QLatin1Char('0'));
    row.productName = QStringLiteral("PRODUTO DE TESTE NUMERO %1").arg(p);
    row.brand = QStringLiteral("00012");
    for (int s = 0; s < suppliers; ++s) {
      Offer offer;
      offer.item = p + 1;
      offer.price = 10 + s + p / 100.0;
      offer.quantity = 1;
      row.offers.push_back(offer);
    }
    map.rows.push_back(row);
  }
  reprice(map, 1.0);
  return map;
}

QString run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

int pagesOf(const QString& pdf) {
  const QRegularExpressionMatch pages =
      QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {pdf}));
  return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

TEST(AwardPaper, ALinePerProductWithItsHeaderOnEveryPageWhateverTheSuppliers) {
  QTemporaryDir folder;
  std::vector<int> pages;
  for (int suppliers : {3, 10, 30}) {
    SCOPED_TRACE(suppliers);
    const QuotationMap map = generatedMap(suppliers, 80);
    const Award award = proposeAward(map, map.date);
    const QString pdf = folder.filePath(QStringLiteral("aprovacao-%1.pdf").arg(suppliers));
    ASSERT_EQ(purchaseorders::writePdf(
                  purchaseorders::approvalHtml(map, award, awardTotals(map, award), sup::FormatSettings::ptBR()), pdf,
                  true, QStringLiteral("Adjudicação")),
              "");
    pages.push_back(pagesOf(pdf));
    EXPECT_GE(pages.back(), 2);
    for (int page = 1; page <= pages.back(); ++page) {
      const QString text =
          run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-f"), QString::number(page),
                                            QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
      EXPECT_TRUE(text.contains(QStringLiteral("Produto Descrição Fornecedor"))) << "page " << page;
      if (page == pages.back()) {
        EXPECT_TRUE(text.contains(QStringLiteral("Total adjudicado: 80 item(ns)"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Aprovação")));
      }
    }
  }
  EXPECT_EQ(pages[0], pages[1]) << "a supplier more is no column more";
  EXPECT_EQ(pages[1], pages[2]);
}

}  // namespace
}  // namespace quotationmap
