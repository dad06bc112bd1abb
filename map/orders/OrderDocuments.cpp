/*
 * Lays out an award's approval sheet and a purchase order as HTML, turns such HTML into PDF, and
 * writes an order as a workbook. The two HTML functions only build text; printHtml puts it on a
 * paged device, pdfBytes does so into memory, and writePdf saves the result. The workbook is built
 * directly from the order, without the HTML. Both file writers return an empty string on success
 * and the message of a sup::Exception on failure, so callers must look at the result.
 */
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

// Escapes the text itself, so callers pass it raw; text escaped beforehand would show "&amp;" on
// paper.
QString cell(const QString& text, bool right = false) {
  return (right ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) + escaped(text) +
         QStringLiteral("</td>");
}

// The captions stand in a thead so that QTextDocument can repeat them when the table runs over
// several pages.
QString head(const QStringList& captions) {
  QString html = QStringLiteral("<thead><tr>");
  for (const QString& caption : captions)
    html += QStringLiteral("<th bgcolor=\"#dddddd\">") + escaped(caption) + QStringLiteral("</th>");
  return html + QStringLiteral("</tr></thead>");
}

// Appended as Latin-1, so the text must stay within that character set.
const char* const kStyle =
    "<style>body { font-family: 'DejaVu Sans'; font-size: 9pt; } h1 { font-size: 14pt; } "
    "td, th { padding: 2px 4px; }</style>";

// The blank paragraph leaves room to sign, and the three equal cells keep the signature lines side
// by side.
QString signatures() {
  QString html = QStringLiteral("<p>&nbsp;</p><table width=\"100%\" cellspacing=\"24\"><tr>");
  for (const char* key :
       {"pedidoCompra.assinaturaComprador", "pedidoCompra.assinaturaAprovacao", "pedidoCompra.assinaturaDiretoria"})
    html += QStringLiteral("<td width=\"33%\">____________________<br>") + escaped(sup::userText(key)) +
            QStringLiteral("</td>");
  return html + QStringLiteral("</tr></table>");
}

// Puts the payment condition into words by its kind. A kind whose own data is absent, "F" without
// a fixed day or "V" without terms, falls through to the last text, as an unknown kind does.
QString conditionsOf(const PurchaseOrder& order) {
  if (order.paymentKind == QLatin1String("A")) return sup::userText("pedidoCompra.vista");
  // Without a number of instalments, one is assumed.
  if (order.paymentKind == QLatin1String("F") && order.fixedDay)
    return sup::userText("pedidoCompra.diaFixoParcelaS").arg(*order.fixedDay).arg(order.instalments.value_or(1));
  if (order.paymentKind == QLatin1String("V") && !order.terms.empty()) {
    // Terms of 30 and 60 days at "50" each give "30/60" and "50% + 50%". The percentage is already
    // text and is printed as it stands.
    QStringList days, shares;
    for (const OrderTerm& term : order.terms) {
      days << QString::number(term.days);
      shares << term.percentage + u'%';
    }
    // Both values go in through a single arg call, so percent signs within the shares are not
    // searched for placeholders.
    return sup::userText("pedidoCompra.diasParcelas").arg(days.join(u'/'), shares.join(QStringLiteral(" + ")));
  }
  return sup::userText("pedidoCompra.naoInformada");
}

}  // namespace

// The award refers to rows and columns by index, so it must have been made on this map in its
// present order. Reordering the suppliers in between would make the same index name another
// quotation.
QString approvalHtml(const quotationmap::QuotationMap& map, const quotationmap::Award& award,
                     const quotationmap::AwardTotals& totals, const sup::FormatSettings& s) {
  namespace texts = quotationmap::texts;
  QString html = QStringLiteral("<html><head>") + QLatin1String(kStyle) + QStringLiteral("</head><body>");
  html += QStringLiteral("<h1>") + escaped(sup::userText("pedidoCompra.tituloAprovacao")) + QStringLiteral("</h1><p>");
  // One arg call fills all the places, so a "%1" inside a name is not replaced in turn. Escaping
  // comes after the filling and covers names and wording alike.
  html += escaped(sup::userText("pedidoCompra.regiaoMapaPedidoTaxa")
                      .arg(map.region, map.regionName,
                           map.buyer.isEmpty() ? texts::everyBuyer()
                                               : sup::userText("pedidoCompra.comprador").arg(map.buyer, map.buyerName),
                           texts::date(map.date, s), texts::date(award.orderDate, s),
                           texts::rate(map.monthlyRatePercent, s)));
  html += QStringLiteral("</p><table border=\"1\" cellspacing=\"0\" width=\"100%\">");
  html += head({sup::userText("pedidoCompra.produto"), sup::userText("pedidoCompra.descricao"),
                sup::userText("pedidoCompra.fornecedor"), sup::userText("pedidoCompra.quantidade"),
                sup::userText("pedidoCompra.preco"), sup::userText("pedidoCompra.vista"),
                sup::userText("pedidoCompra.valor"), sup::userText("pedidoCompra.frete"),
                sup::userText("pedidoCompra.observacao")});
  for (const quotationmap::AwardLine& line : award.lines) {
    // The product's name comes from its first row; the chosen offer may stand in another row,
    // under another brand.
    const quotationmap::MapRow& first = map.rows[line.firstRow];
    html += QStringLiteral("<tr>") + cell(line.product) + cell(first.productName);
    if (line.chosen) {
      const quotationmap::QuotationColumn& column = map.columns[line.chosen->column];
      // Dereferenced without a test: a chosen row and column must point at a cell that holds an
      // offer.
      const quotationmap::Offer& offer = *map.rows[line.chosen->row].offers[line.chosen->column];
      // The quantity is the one awarded, not the one in the offer, and the value is that quantity
      // times the quoted price. The equivalent price is shown for comparison only.
      html += cell(column.displayName()) + cell(texts::quantity(line.quantity, s), true) +
              cell(texts::price(offer.price, s), true) + cell(texts::equivalent(offer.equivalent, s), true) +
              cell(money(quotationmap::lineValue(line.quantity, offer.price), s), true) +
              cell(column.freightPaidByBuyer() ? QStringLiteral("F") : column.freight);
    } else {
      // Six blanks stand for supplier to freight, so that the remark still falls under the ninth
      // caption: 2 + 6 + 1.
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
  html += QStringLiteral("<h1>") + escaped(sup::userText("pedidoCompra.pedidoCompraN").arg(order.number)) +
          QStringLiteral("</h1>");
  // The branch's name and the payment form's name bring their own separator or brackets, so an
  // empty name leaves no stray " - " or "()" behind.
  html += QStringLiteral("<p>") +
          escaped(sup::userText("pedidoCompra.dataFilialComprador")
                      .arg(texts::date(order.date, s), order.branch,
                           branchName.isEmpty() ? QString() : QStringLiteral(" - ") + branchName, order.buyer)) +
          QStringLiteral("<br>") +
          escaped(sup::userText("pedidoCompra.fornecedorCnpj")
                      .arg(order.companyName.isEmpty() ? order.displayName() : order.companyName, order.supplier,
                           order.registration)) +
          QStringLiteral("<br>") +
          escaped(sup::userText("pedidoCompra.cotacaoNCondicaoPagamento")
                      .arg(QString::number(order.quotation), conditionsOf(order),
                           order.paymentFormName.isEmpty() ? QString()
                                                           : QStringLiteral(" (") + order.paymentFormName + u')',
                           texts::freightName(order.freight))) +
          QStringLiteral("</p>");
  // A cancelled order still prints in full, with the reason in bold above its items.
  if (order.state == QLatin1String("C"))
    html += QStringLiteral("<p><b>") + escaped(sup::userText("pedidoCompra.cancelado").arg(order.cancelReason)) +
            QStringLiteral("</b></p>");
  html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" width=\"100%\">");
  html += head({sup::userText("pedidoCompra.item"), sup::userText("pedidoCompra.produto"),
                sup::userText("pedidoCompra.descricao"), sup::userText("pedidoCompra.marca"),
                sup::userText("pedidoCompra.quantidade"), sup::userText("pedidoCompra.precoUnitario"),
                sup::userText("pedidoCompra.valor")});
  // Quantity and price become doubles only to be formatted. The value comes from the line's stored
  // total and is not multiplied again, so rounding cannot make the paper differ from the order.
  for (const OrderLine& line : order.lines) {
    html += QStringLiteral("<tr>") + cell(QString::number(line.item), true) + cell(line.product) +
            cell(line.productName) + cell(line.brandName.isEmpty() ? line.brand : line.brandName) +
            cell(texts::quantity(line.quantity.toDouble(), s), true) +
            cell(texts::price(line.price.toDouble(), s), true) + cell(money(centsOf(line.total), s), true) +
            QStringLiteral("</tr>");
  }
  html += QStringLiteral("</table><p><b>") +
          escaped(sup::userText("pedidoCompra.totalDoPedido").arg(money(centsOf(order.total), s))) +
          QStringLiteral("</b>");
  // Stays in the paragraph opened for the total, which the return statement closes.
  if (order.freight == QLatin1String("F"))
    html += QStringLiteral("<br>") + escaped(sup::userText("pedidoCompra.freteContaCompradorNao"));
  return html + QStringLiteral("</p>") + signatures() + QStringLiteral("</body></html>");
}

// The page layout has to be set before printing, because the document is broken into pages to fit
// the device's page.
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
    // The writer has a block of its own so that it is destroyed, with its output complete, before
    // the bytes are returned and while the buffer still exists.
    QPdfWriter writer(&buffer);
    writer.setTitle(title);
    writer.setCreator(sup::userText("pedidoCompra.compras"));
    printHtml(html, writer, landscape);
  }
  return bytes;
}

QString writePdf(const QString& html, const QString& path, bool landscape, const QString& title) {
  // The PDF is finished in memory before the file is opened, so nothing is written to the path
  // while the document is being laid out.
  const QByteArray bytes = pdfBytes(html, landscape, title);
  try {
    sup::files::NewFile file(path);
    file.write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // Reached only when the whole write went through; an exception from it skips the commit.
    file.commit();
  } catch (const sup::Exception& failure) {
    // Only sup::Exception becomes a message; any other exception passes on to the caller.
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
      // Inside this lambda the name hides the money function: amounts go in as numbers with a cell
      // format, not as finished text, so the sheet can calculate with them.
      lxw_format* money = sup::checked(workbook_add_format(book));
      format_set_num_format(money, "#,##0.00");
      lxw_format* price = sup::checked(workbook_add_format(book));
      // Five decimals, the most that a quoted price is shown with.
      format_set_num_format(price, "#,##0.00000");
      lxw_format* quantity = sup::checked(workbook_add_format(book));
      format_set_num_format(quantity, "#,##0.000");
      lxw_worksheet* sheet = sup::checked(workbook_add_worksheet(book, "Pedido"));
      auto text = [&](lxw_row_t row, lxw_col_t column, const QString& value, lxw_format* format = nullptr) {
        // The UTF-8 bytes are a temporary that lasts until the end of the statement, which is
        // enough because the library copies the string.
        sup::checked(worksheet_write_string(sheet, row, column, sup::cellText(value).toUtf8().constData(), format));
      };
      auto number = [&](lxw_row_t row, lxw_col_t column, double value, lxw_format* format) {
        sup::checked(worksheet_write_number(sheet, row, column, value, format));
      };
      text(0, 0, sup::userText("pedidoCompra.pedidoCompraN").arg(order.number), bold);
      const QStringList particulars{
          sup::userText("pedidoCompra.data").arg(texts::date(order.date, s)),
          sup::userText("pedidoCompra.filialComprador").arg(order.branch, order.buyer),
          sup::userText("pedidoCompra.fornecedorCnpj")
              .arg(order.companyName.isEmpty() ? order.displayName() : order.companyName, order.supplier,
                   order.registration),
          sup::userText("pedidoCompra.cotacaoNCondicaoPagamentoFrete")
              .arg(QString::number(order.quotation), conditionsOf(order), texts::freightName(order.freight)),
      };
      // Row 0 holds the title, rows 1 to 4 the particulars, row 5 stays blank, row 6 takes the
      // captions and the items begin at row 7.
      lxw_row_t row = 1;
      for (const QString& line : particulars) text(row++, 0, line);
      ++row;
      const QStringList captions{sup::userText("pedidoCompra.item"),       sup::userText("pedidoCompra.produto"),
                                 sup::userText("pedidoCompra.descricao"),  sup::userText("pedidoCompra.marca"),
                                 sup::userText("pedidoCompra.quantidade"), sup::userText("pedidoCompra.precoUnitario"),
                                 sup::userText("pedidoCompra.valor")};
      for (int c = 0; c < captions.size(); ++c) text(row, static_cast<lxw_col_t>(c), captions[c], bold);
      ++row;
      for (const OrderLine& line : order.lines) {
        number(row, 0, line.item, nullptr);
        text(row, 1, line.product);
        text(row, 2, line.productName);
        text(row, 3, line.brandName.isEmpty() ? line.brand : line.brandName);
        number(row, 4, line.quantity.toDouble(), quantity);
        number(row, 5, line.price.toDouble(), price);
        // Cents are whole numbers, so 123456 is written as 1234.56. As on the printed order, the
        // amount is the stored total, not a product of the cells beside it.
        number(row, 6, static_cast<double>(centsOf(line.total)) / 100, money);
        ++row;
      }
      // After the loop, row is the first free one, so the total stands right below the last item,
      // or right below the captions when there is none. It is a plain value, not a formula, and
      // does not follow later edits to the sheet.
      text(row, 5, sup::userText("pedidoCompra.total"), bold);
      number(row, 6, static_cast<double>(centsOf(order.total)) / 100, money);
      sup::checked(worksheet_set_column(sheet, 0, 0, 6, nullptr));
      sup::checked(worksheet_set_column(sheet, 1, 1, 12, nullptr));
      sup::checked(worksheet_set_column(sheet, 2, 2, 40, nullptr));
      // One width serves the last four columns, brand to value.
      sup::checked(worksheet_set_column(sheet, 3, 6, 15, nullptr));
    });
    // Comes after fill has returned, so an exception while the sheet is being built leaves the
    // output uncommitted.
    output.commit();
  } catch (const sup::Exception& failure) {
    return sup::exceptionMessage(failure);
  }
  return {};
}

}  // namespace purchaseorders
