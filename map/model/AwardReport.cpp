/*
 * Turns an award and its already computed totals into lines of text ready to show, with wording
 * looked up by key and figures formatted by the caller's settings. The full report writes one line
 * per product, closes it with the remark on why it stands so, and appends the totals report. Rows
 * and columns are used as direct indexes into the map, so award, totals and map must belong
 * together.
 */
#include "map/model/AwardReport.h"

#include "map/model/MapTexts.h"
#include "platform/text/UserTexts.h"

namespace quotationmap {
namespace {

// Whether the line's product has a tie for its best price among the offers that can be ordered.
bool tiedBest(const QuotationMap& map, const AwardLine& line) {
  // One flagged offer anywhere in the product's rows is enough. An empty entry is an offer not
  // made, so it is tested before its flag is read.
  for (size_t r = line.firstRow; r < line.endRow; ++r)
    for (const auto& offer : map.rows[r].offers)
      if (offer && offer->tie) return true;
  return false;
}

}  // namespace

QString awardLineRemark(const QuotationMap& map, const AwardLine& line) {
  if (!line.chosen) {
    // Without a proposal the line is open because of a tie or for want of an offer, and the tie is
    // looked for first. A line left open despite a proposal gets the plain text.
    if (!line.proposed && tiedBest(map, line)) return sup::userText("adjudicacao.abertoEmpateEscolhaFornecedor");
    if (!line.proposed) return sup::userText("adjudicacao.abertoNenhumaOfertaValida");
    return sup::userText("adjudicacao.aberto");
  }
  // An offer chosen where nothing was proposed, as in a tie, also counts as overridden, because a
  // filled optional differs from an empty one.
  if (line.overridden()) return sup::userText("adjudicacao.escolhido").arg(line.reason);
  return sup::userText("adjudicacao.melhorPreco");
}

QString awardRefusalText(AwardRefusal refusal) {
  switch (refusal) {
    case AwardRefusal::NoOffer:
      return sup::userText("adjudicacao.fornecedorNaoCotouEste");
    case AwardRefusal::OtherProduct:
      return sup::userText("adjudicacao.ofertaOutroProduto");
    case AwardRefusal::QuotationExpired:
      return sup::userText("adjudicacao.cotacaoJaVenceuData");
    case AwardRefusal::ItemExpired:
      return sup::userText("adjudicacao.precoItemJaVenceu");
    case AwardRefusal::NotYetValid:
      return sup::userText("adjudicacao.cotacaoAindaNaoVale");
    case AwardRefusal::ReasonMissing:
      return sup::userText("adjudicacao.informeMotivoEscolhaOutra");
  }
  return {};
}

QStringList awardTotalsReport(const QuotationMap& map, const AwardTotals& totals, const sup::FormatSettings& s) {
  QStringList lines;
  for (const SupplierTotal& supplier : totals.suppliers) {
    // Each arg call fills the lowest-numbered placeholders left, so this order must match the
    // numbering in the text.
    lines << sup::userText("adjudicacao.itemNsCotadoVista")
                 .arg(map.columns[supplier.column].displayName())
                 .arg(supplier.lines)
                 .arg(texts::money(supplier.quoted, s), texts::money(supplier.equivalent, s),
                      supplier.freightPaidByBuyer ? u' ' + sup::userText("adjudicacao.freteF") : QString());
  }
  lines << sup::userText("adjudicacao.totalAdjudicadoItemNs")
               .arg(totals.awardedLines)
               .arg(texts::money(totals.quoted, s), texts::money(totals.equivalent, s))
               .arg(totals.openLines);
  if (totals.awardedLines > 0) {
    lines << sup::userText("adjudicacao.economiaSobreMediaOfertas")
                 .arg(texts::money(totals.savingAgainstAverage(), s), texts::money(totals.average, s));
    lines << sup::userText("adjudicacao.economiaSobreOfertaMais")
                 .arg(texts::money(totals.savingAgainstHighest(), s), texts::money(totals.highest, s));
    if (totals.single) {
      const Cents saving = *totals.savingAgainstSingle();
      // The sign picks the wording, and a loss is negated so that the text shows a positive
      // amount. If one supplier would cost 1050.00 and the award costs 1000.00, the saving is 5000
      // cents; at 980.00 it is -2000, shown as 20.00.
      const QString split = saving > 0   ? sup::userText("adjudicacao.divisaoEconomiza").arg(texts::money(saving, s))
                            : saving < 0 ? sup::userText("adjudicacao.divisaoCustaMais").arg(texts::money(-saving, s))
                                         : sup::userText("adjudicacao.divisaoNaoEconomiza");
      lines << sup::userText("adjudicacao.tudoSoFornecedorMais")
                   .arg(map.columns[totals.single->column].displayName(), texts::money(totals.single->equivalent, s),
                        split);
    } else
      lines << sup::userText("adjudicacao.nenhumFornecedorCotouSozinho");
  }
  if (totals.freightByBuyerQuoted > 0)
    lines << sup::userText("adjudicacao.freteASomar").arg(texts::money(totals.freightByBuyerQuoted, s));
  return lines;
}

QStringList awardReport(const QuotationMap& map, const Award& award, const AwardTotals& totals,
                        const sup::FormatSettings& s) {
  QStringList lines;
  for (const AwardLine& line : award.lines) {
    const MapRow& first = map.rows[line.firstRow];
    QString text = line.product + QStringLiteral("  ") + first.productName + QStringLiteral("  ");
    if (line.chosen) {
      // The chosen place must hold an offer, as it is dereferenced without a test.
      const Offer& offer = *map.rows[line.chosen->row].offers[line.chosen->column];
      text += sup::userText("adjudicacao.linhaEscolhida")
                  .arg(map.columns[line.chosen->column].displayName(), texts::quantity(line.quantity, s),
                       texts::price(offer.price, s), texts::money(lineValue(line.quantity, offer.price), s),
                       texts::money(lineValue(line.quantity, offer.equivalent), s)) +
              QStringLiteral("  ");
    }
    lines << text + awardLineRemark(map, line);
  }
  return lines + awardTotalsReport(map, totals, s);
}

}  // namespace quotationmap
