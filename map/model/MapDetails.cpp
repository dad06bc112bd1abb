/*
 * Builds the HTML of the detail pane as a heading followed by a two-column table, either for one
 * offer with its quotation's terms or for one product's offers in price order. Text from the map
 * is escaped before it joins the markup, and the formatting of prices, dates and conditions is
 * left to the texts functions. The restore link that offerDetail embeds is written and read here,
 * so both directions share one format. Nothing is kept between calls.
 */
#include "map/model/MapDetails.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "map/model/MapColumns.h"
#include "map/model/MapTexts.h"
#include "platform/text/UserTexts.h"

namespace quotationmap {
namespace {

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// Only the name is escaped here. The value goes in as it stands because several callers pass
// markup, so a caller must escape map text itself. Both arguments are filled in one arg call, so a
// "%1" inside the name is not taken for a marker.
QString line(const QString& name, const QString& value) {
  return QStringLiteral("<tr><td style='color:#5b6b7f;padding-right:8px'>%1</td><td>%2</td></tr>")
      .arg(escaped(name), value);
}

}  // namespace

// Neither index is checked: rowIndex must be within map.rows and quotation within map.columns. A
// row's offers run parallel to the columns, so one index picks both the quotation and its offer.
QString offerDetail(const QuotationMap& map, size_t rowIndex, size_t quotation, const sup::FormatSettings& settings) {
  const QuotationColumn& q = map.columns[quotation];
  const MapRow& row = map.rows[rowIndex];
  const auto& offer = row.offers[quotation];
  QString html =
      QStringLiteral("<h3 style='color:#1f3a5f;margin:0'>%1</h3><p style='color:#5b6b7f;margin-top:2px'>%2 · %3</p>")
          .arg(escaped(texts::columnCaption(map, quotation, settings)), escaped(q.companyName),
               escaped(q.registration));
  html += QStringLiteral("<table cellspacing='0' cellpadding='2'>");
  html += line(sup::userText("detalhe.produto"), escaped(row.product + QStringLiteral(" ") + row.productName));
  html += line(sup::userText("detalhe.marca"), escaped(row.brand + QStringLiteral(" ") + row.brandName));
  if (offer) {
    QString mark;
    // The tie is tested first, so an offer flagged both tied and best shows the tie wording.
    if (offer->tie)
      mark = QStringLiteral(" <b style='color:#7f6000'>") + escaped(sup::userText("detalhe.empateNoMelhorPreco")) +
             QStringLiteral("</b>");
    else if (offer->best)
      mark = QStringLiteral(" <b style='color:#006100'>") + escaped(sup::userText("detalhe.melhorPreco")) +
             QStringLiteral("</b>");
    html += line(sup::userText("detalhe.precoCotado"), escaped(texts::price(offer->price, settings)));
    // The mark is appended after the escaping because it is markup already; inside escaped() its
    // tags would show as text.
    html +=
        line(sup::userText("detalhe.precoAVista"), escaped(sup::userText("detalhe.precoATaxa")
                                                               .arg(texts::equivalent(offer->equivalent, settings),
                                                                    texts::rate(map.monthlyRatePercent, settings))) +
                                                       mark);
    html += line(sup::userText("detalhe.quantidade"), escaped(texts::quantity(offer->quantity, settings)));
    html += line(sup::userText("detalhe.validadeDoItem"),
                 escaped(sup::userText("detalhe.periodo")
                             .arg(texts::date(offer->validFrom, settings), texts::date(offer->validTo, settings))));
  } else {
    // A row laid out from a request can carry its own wording for a missing offer; when that is
    // empty, the general "not quoted" text stands instead.
    const QString absent = absentText(map, row, static_cast<int>(quotation));
    html += line(sup::userText("detalhe.precoCotado"),
                 absent.isEmpty() ? sup::userText("detalhe.naoCotado") : escaped(absent));
  }
  // restrictToRequest fills this from the request's line; without a requested quantity the table
  // row is left out.
  if (!row.requested.isEmpty()) html += line(sup::userText("detalhe.quantidadePedida"), escaped(row.requested));
  const QString remark = texts::scheduleRemark(q, settings);
  html +=
      line(sup::userText("detalhe.condicao"),
           escaped(texts::conditions(q, settings)) + QStringLiteral(" <i style='color:#5b6b7f'>(") +
               escaped(texts::conditionSource(q)) + QStringLiteral(")</i>") +
               (remark.isEmpty() ? QString() : QStringLiteral("<br><i>") + escaped(remark) + QStringLiteral("</i>")));
  html +=
      line(sup::userText("detalhe.formaDePagamento"), escaped(q.paymentForm + QStringLiteral(" ") + q.paymentFormName));
  // Escaped once for both branches below; a second pass would turn "&amp;" into "&amp;amp;" and
  // show the entity.
  const QString freight = escaped(texts::freightName(q.freight));
  // Freight that the buyer pays is set in bold colour with a notice that the price leaves it out.
  html += line(
      sup::userText("detalhe.frete"),
      (q.freightPaidByBuyer()
           ? QStringLiteral("<b style='color:#b34a00'>") + freight +
                 escaped(QStringLiteral(" — ") + sup::userText("detalhe.naoEstaNoPreco")) + QStringLiteral("</b>")
           : freight) +
          QStringLiteral(" <i style='color:#5b6b7f'>(") + escaped(texts::freightSource(q)) + QStringLiteral(")</i>"));
  html += line(
      sup::userText("detalhe.validadeDaCotacao"),
      escaped(
          sup::userText("detalhe.periodo").arg(texts::date(q.validFrom, settings), texts::date(q.validTo, settings))));
  html += line(sup::userText("detalhe.comprador"), escaped(q.buyer));
  html += line(sup::userText("detalhe.filialCentral"), escaped(q.branch));
  QStringList notes;
  // Notes are escaped one by one before joining, so that the <br> between them stays markup.
  for (const QString& note : q.notes) notes << escaped(note);
  html += line(sup::userText("detalhe.observacoes"),
               notes.isEmpty() ? QStringLiteral("—") : notes.join(QStringLiteral("<br>")));
  // The digest is broken into rows of 16 characters so that it does not widen the pane: 64 hex
  // digits give four rows, from offsets 0, 16, 32 and 48. The last mid has no length, so nothing
  // is cut off.
  html += line(sup::userText("detalhe.sha256DoArquivo"),
               QStringLiteral("<span style='font-family:monospace;font-size:small'>%1</span>")
                   .arg(escaped(q.sha256.left(16)) + QStringLiteral("<br>") + escaped(q.sha256.mid(16, 16)) +
                        QStringLiteral("<br>") + escaped(q.sha256.mid(32, 16)) + QStringLiteral("<br>") +
                        escaped(q.sha256.mid(48))));
  html += line(sup::userText("detalhe.importadoEm"), escaped(texts::importTime(q.importedAt, settings)));
  html += line(sup::userText("detalhe.cotacaoN"), QString::number(q.number));
  // A re-import replaced an earlier text, which is kept: the buyer can take it back.
  if (q.replacedVersion > 0)
    html += line(
        sup::userText("detalhe.substituiu"),
        escaped(sup::userText("detalhe.cotacaoImportadaEm").arg(texts::importTime(q.replacedImportedAt, settings))) +
            QStringLiteral(" · <a href='%1'>%2</a>")
                .arg(restoreLink(q.number, q.replacedVersion), escaped(sup::userText("detalhe.restaurar"))));
  html += QStringLiteral("</table>");
  return html;
}

// Quotation 812 with version 3 gives "restaurar:812:3". readRestoreLink expects exactly this
// prefix and order, so the two must change together.
QString restoreLink(qint64 number, qint64 version) {
  return QStringLiteral("restaurar:%1:%2").arg(number).arg(version);
}

// Answers false for a link of another form. The outputs are left untouched when the prefix or the
// number of parts is wrong, but are overwritten when only a number fails to read, so use them only
// after true.
bool readRestoreLink(const QString& link, qint64& number, qint64& version) {
  // Empty parts are kept by split: "restaurar::3" still has three parts and is refused because its
  // number does not read.
  const QStringList parts = link.split(u':');
  if (parts.size() != 3 || parts[0] != QLatin1String("restaurar")) return false;
  bool numberRead = false, versionRead = false;
  number = parts[1].toLongLong(&numberRead);
  version = parts[2].toLongLong(&versionRead);
  return numberRead && versionRead && number > 0 && version > 0;
}

// rowIndex must be within map.rows. Quotations without an offer on the row take no place in the
// ranking.
QString productDetail(const QuotationMap& map, size_t rowIndex, const sup::FormatSettings& settings) {
  const MapRow& row = map.rows[rowIndex];
  QString html =
      QStringLiteral("<h3 style='color:#1f3a5f;margin:0'>%1 %2</h3><p style='color:#5b6b7f;margin-top:2px'>%3</p>")
          .arg(escaped(row.product), escaped(row.productName),
               escaped(sup::userText("detalhe.marcaDoProduto").arg(row.brand, row.brandName)));
  std::vector<std::pair<double, size_t>> ranked;
  for (size_t c = 0; c < row.offers.size(); ++c)
    if (row.offers[c]) ranked.emplace_back(row.offers[c]->equivalent, c);
  // Pairs compare by equivalent price, then by column index. Prices 10.5, 9.8 and 10.5 in columns
  // 0, 1 and 2 are listed as columns 1, 0, 2.
  std::stable_sort(ranked.begin(), ranked.end());
  html += QStringLiteral("<table cellspacing='0' cellpadding='2'>");
  if (!row.requested.isEmpty()) {
    html += line(sup::userText("detalhe.pedidoDeCotacao").arg(map.request), escaped(row.requested));
    // The warning has an empty name cell, so it reads as a continuation of the requested quantity
    // above it.
    if (!row.shortfall.isEmpty())
      html += line(QString(),
                   QStringLiteral("<b style='color:#b03a00'>") + escaped(row.shortfall) + QStringLiteral("</b>"));
  }
  int place = 1;
  for (const auto& [equivalent, c] : ranked) {
    // ranked holds only columns that have an offer, so this dereference finds one.
    const Offer& offer = *row.offers[c];
    QString value = escaped(sup::userText("detalhe.aVistaCotado")
                                .arg(texts::equivalent(equivalent, settings), texts::price(offer.price, settings)));
    if (map.columns[c].freightPaidByBuyer()) value += QStringLiteral(" <b style='color:#b34a00'>F</b>");
    if (offer.tie)
      value += QStringLiteral(" <b style='color:#7f6000'>") + escaped(sup::userText("detalhe.empate")) +
               QStringLiteral("</b>");
    else if (offer.best)
      value += QStringLiteral(" <b style='color:#006100'>") + escaped(sup::userText("detalhe.melhor")) +
               QStringLiteral("</b>");
    // The place rises with each offer, so two tied best offers read as places 1 and 2 and only the
    // mark shows the tie. The caption is filled in last, so a "%" sequence in a supplier's name is
    // not replaced.
    html += line(sup::userText("detalhe.lugar").arg(place++).arg(texts::columnCaption(map, c, settings)), value);
  }
  html += QStringLiteral("</table>");
  return html;
}

}  // namespace quotationmap
