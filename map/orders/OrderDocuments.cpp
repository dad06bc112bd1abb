#include "map/orders/OrderDocuments.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextDocument>

#include "map/model/AwardReport.h"
#include "map/model/MapTexts.h"
#include "platform/core/Exceptions.h"
#include "platform/files/NewFile.h"
#include "platform/files/XlsxOutput.h"
#include "platform/text/UserTexts.h"

namespace purchaseorders {
namespace {

using quotationmap::texts::money;

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

QString cell(const QString& text, bool right = false) {
  return (right ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) + escaped(text) +
         QStringLiteral("</td>");
}

QString head(const QStringList& captions) {
  QString html = QStringLiteral("<thead><tr>");
  for (const QString& caption : captions)
    html += QStringLiteral("<th bgcolor=\"#dddddd\">") + escaped(caption) + QStringLiteral("</th>");
  return html + QStringLiteral("</tr></thead>");
}

const char* const kStyle =
    "<style>body { font-family: 'DejaVu Sans'; font-size: 9pt; } h1 { font-size: 14pt; } "
    "td, th { padding: 2px 4px; }</style>";

QString signatures() {
  return QStringLiteral(
      "<p>&nbsp;</p><table width=\"100%\" cellspacing=\"24\"><tr>"
      "<td width=\"33%\">____________________<br>Comprador</td>"
      "<td width=\"33%\">____________________<br>Aprovação</td>"
      "<td width=\"33%\">____________________<br>Diretoria</td></tr></table>");
}

QString conditionsOf(const PurchaseOrder& order) {
  if (order.paymentKind == QLatin1String("A")) return QStringLiteral("À vista");
  if (order.paymentKind == QLatin1String("F") && order.fixedDay)
    return QStringLiteral("Dia fixo %1, %2 parcela(s)").arg(*order.fixedDay).arg(order.instalments.value_or(1));
  if (order.paymentKind == QLatin1String("V") && !order.terms.empty()) {
    QStringList days, shares;
    for (const OrderTerm& term : order.terms) {
      days << QString::number(term.days);
      shares << term.percentage + u'%';
    }
    return days.join(u'/') + QStringLiteral(" dias (") + shares.join(QStringLiteral(" + ")) + u')';
  }
  return QStringLiteral("não informada");
}

}  // namespace

QString approvalHtml(const quotationmap::QuotationMap& map, const quotationmap::Award& award,
                     const quotationmap::AwardTotals& totals, const sup::FormatSettings& s) {
  namespace texts = quotationmap::texts;
  QString html = QStringLiteral("<html><head>") + QLatin1String(kStyle) + QStringLiteral("</head><body>");
  html += QStringLiteral("<h1>Mapa de cotação: adjudicação para aprovação</h1><p>");
  html += escaped(
      QStringLiteral("Região %1 - %2 · %3 · mapa de %4 · pedido em %5 · taxa de %6")
          .arg(map.region, map.regionName,
               map.buyer.isEmpty() ? texts::everyBuyer()
                                   : QStringLiteral("comprador ") + map.buyer + QStringLiteral(" - ") + map.buyerName,
               texts::date(map.date, s), texts::date(award.orderDate, s), texts::rate(map.monthlyRatePercent, s)));
  html += QStringLiteral("</p><table border=\"1\" cellspacing=\"0\" width=\"100%\">");
  html += head({QStringLiteral("Produto"), QStringLiteral("Descrição"), QStringLiteral("Fornecedor"),
                QStringLiteral("Quantidade"), QStringLiteral("Preço"), QStringLiteral("À vista"),
                QStringLiteral("Valor"), QStringLiteral("Frete"), QStringLiteral("Observação")});
  for (const quotationmap::AwardLine& line : award.lines) {
    const quotationmap::MapRow& first = map.rows[line.firstRow];
    html += QStringLiteral("<tr>") + cell(line.product) + cell(first.productName);
    if (line.chosen) {
      const quotationmap::QuotationColumn& column = map.columns[line.chosen->column];
      const quotationmap::Offer& offer = *map.rows[line.chosen->row].offers[line.chosen->column];
      html += cell(column.displayName()) + cell(texts::quantity(line.quantity, s), true) +
              cell(texts::price(offer.price, s), true) + cell(texts::equivalent(offer.equivalent, s), true) +
              cell(money(quotationmap::lineValue(line.quantity, offer.price), s), true) +
              cell(column.freightPaidByBuyer() ? QStringLiteral("F") : column.freight);
    } else {
      html += cell(QString()) + cell(QString()) + cell(QString()) + cell(QString()) + cell(QString()) + cell(QString());
    }
    html += cell(quotationmap::awardLineRemark(map, line)) + QStringLiteral("</tr>");
  }
  html += QStringLiteral("</table><p>");
  for (const QString& line : quotationmap::awardTotalsReport(map, totals, s))
    html += escaped(line) + QStringLiteral("<br>");
  return html + QStringLiteral("</p>") + signatures() + QStringLiteral("</body></html>");
}

QString orderHtml(const PurchaseOrder& order, const QString& branchName, const sup::FormatSettings& s) {
  namespace texts = quotationmap::texts;
  QString html = QStringLiteral("<html><head>") + QLatin1String(kStyle) + QStringLiteral("</head><body>");
  html += QStringLiteral("<h1>Pedido de compra nº %1</h1>").arg(order.number);
  html += QStringLiteral("<p>") +
          escaped(QStringLiteral("Data: %1 · Filial: %2%3 · Comprador: %4")
                      .arg(texts::date(order.date, s), order.branch,
                           branchName.isEmpty() ? QString() : QStringLiteral(" - ") + branchName, order.buyer)) +
          QStringLiteral("<br>") +
          escaped(QStringLiteral("Fornecedor: %1 (%2) · CNPJ %3")
                      .arg(order.companyName.isEmpty() ? order.displayName() : order.companyName, order.supplier,
                           order.registration)) +
          QStringLiteral("<br>") +
          escaped(QStringLiteral("Cotação nº %1 · Condição de pagamento: %2%3 · Frete: %4")
                      .arg(QString::number(order.quotation), conditionsOf(order),
                           order.paymentFormName.isEmpty() ? QString()
                                                           : QStringLiteral(" (") + order.paymentFormName + u')',
                           texts::freightName(order.freight))) +
          QStringLiteral("</p>");
  if (order.state == QLatin1String("C"))
    html += QStringLiteral("<p><b>") + escaped(QStringLiteral("PEDIDO CANCELADO: %1").arg(order.cancelReason)) +
            QStringLiteral("</b></p>");
  html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" width=\"100%\">");
  html += head({QStringLiteral("Item"), QStringLiteral("Produto"), QStringLiteral("Descrição"), QStringLiteral("Marca"),
                QStringLiteral("Quantidade"), QStringLiteral("Preço unitário"), QStringLiteral("Valor")});
  for (const OrderLine& line : order.lines) {
    html += QStringLiteral("<tr>") + cell(QString::number(line.item), true) + cell(line.product) +
            cell(line.productName) + cell(line.brandName.isEmpty() ? line.brand : line.brandName) +
            cell(texts::quantity(line.quantity.toDouble(), s), true) +
            cell(texts::price(line.price.toDouble(), s), true) + cell(money(centsOf(line.total), s), true) +
            QStringLiteral("</tr>");
  }
  html += QStringLiteral("</table><p><b>") +
          escaped(QStringLiteral("Total do pedido: %1").arg(money(centsOf(order.total), s))) + QStringLiteral("</b>");
  if (order.freight == QLatin1String("F"))
    html += QStringLiteral("<br>") + escaped(QStringLiteral("O frete é por conta do comprador e não está no total."));
  return html + QStringLiteral("</p>") + signatures() + QStringLiteral("</body></html>");
}

void printHtml(const QString& html, QPagedPaintDevice& device, bool landscape) {
  device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                   QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
  QTextDocument document;
  document.setHtml(html);
  document.print(&device);
}

QByteArray pdfBytes(const QString& html, bool landscape, const QString& title) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Compras"));
    printHtml(html, writer, landscape);
  }
  return bytes;
}

QString writePdf(const QString& html, const QString& path, bool landscape, const QString& title) {
  const QByteArray bytes = pdfBytes(html, landscape, title);
  try {
    sup::files::NewFile file(path);
    file.write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    file.commit();
  } catch (const sup::Exception& failure) {
    return sup::exceptionMessage(failure);
  }
  return {};
}

QString writeOrderXlsx(const PurchaseOrder& order, const QString& path, const sup::FormatSettings& s) {
  namespace texts = quotationmap::texts;
  try {
    sup::XlsxOutput output(path, sup::userText("arquivo.naoGravado"));
    output.fill([&](lxw_workbook* book) {
      lxw_format* bold = sup::checked(workbook_add_format(book));
      format_set_bold(bold);
      lxw_format* money = sup::checked(workbook_add_format(book));
      format_set_num_format(money, "#,##0.00");
      lxw_format* price = sup::checked(workbook_add_format(book));
      format_set_num_format(price, "#,##0.00000");
      lxw_format* quantity = sup::checked(workbook_add_format(book));
      format_set_num_format(quantity, "#,##0.000");
      lxw_worksheet* sheet = sup::checked(workbook_add_worksheet(book, "Pedido"));
      auto text = [&](lxw_row_t row, lxw_col_t column, const QString& value, lxw_format* format = nullptr) {
        sup::checked(worksheet_write_string(sheet, row, column, sup::cellText(value).toUtf8().constData(), format));
      };
      auto number = [&](lxw_row_t row, lxw_col_t column, double value, lxw_format* format) {
        sup::checked(worksheet_write_number(sheet, row, column, value, format));
      };
      text(0, 0, QStringLiteral("Pedido de compra nº %1").arg(order.number), bold);
      const QStringList particulars{
          QStringLiteral("Data: ") + texts::date(order.date, s),
          QStringLiteral("Filial: ") + order.branch + QStringLiteral(" · Comprador: ") + order.buyer,
          QStringLiteral("Fornecedor: %1 (%2) · CNPJ %3")
              .arg(order.companyName.isEmpty() ? order.displayName() : order.companyName, order.supplier,
                   order.registration),
          QStringLiteral("Cotação nº %1 · Condição de pagamento: %2 · Frete: %3")
              .arg(QString::number(order.quotation), conditionsOf(order), texts::freightName(order.freight)),
      };
      lxw_row_t row = 1;
      for (const QString& line : particulars) text(row++, 0, line);
      ++row;
      const QStringList captions{QStringLiteral("Item"),       QStringLiteral("Produto"),
                                 QStringLiteral("Descrição"),  QStringLiteral("Marca"),
                                 QStringLiteral("Quantidade"), QStringLiteral("Preço unitário"),
                                 QStringLiteral("Valor")};
      for (int c = 0; c < captions.size(); ++c) text(row, static_cast<lxw_col_t>(c), captions[c], bold);
      ++row;
      for (const OrderLine& line : order.lines) {
        number(row, 0, line.item, nullptr);
        text(row, 1, line.product);
        text(row, 2, line.productName);
        text(row, 3, line.brandName.isEmpty() ? line.brand : line.brandName);
        number(row, 4, line.quantity.toDouble(), quantity);
        number(row, 5, line.price.toDouble(), price);
        number(row, 6, static_cast<double>(centsOf(line.total)) / 100, money);
        ++row;
      }
      text(row, 5, QStringLiteral("Total"), bold);
      number(row, 6, static_cast<double>(centsOf(order.total)) / 100, money);
      sup::checked(worksheet_set_column(sheet, 0, 0, 6, nullptr));
      sup::checked(worksheet_set_column(sheet, 1, 1, 12, nullptr));
      sup::checked(worksheet_set_column(sheet, 2, 2, 40, nullptr));
      sup::checked(worksheet_set_column(sheet, 3, 6, 15, nullptr));
    });
    output.commit();
  } catch (const sup::Exception& failure) {
    return sup::exceptionMessage(failure);
  }
  return {};
}

}  // namespace purchaseorders
