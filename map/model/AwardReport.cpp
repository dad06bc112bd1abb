#include "map/model/AwardReport.h"

#include "map/model/MapTexts.h"

namespace quotationmap {
namespace {

// Whether the line's product has a tie for its best price among the offers that can be ordered.
bool tiedBest(const QuotationMap& map, const AwardLine& line) {
  for (size_t r = line.firstRow; r < line.endRow; ++r)
    for (const auto& offer : map.rows[r].offers)
      if (offer && offer->tie) return true;
  return false;
}

}  // namespace

QString awardLineRemark(const QuotationMap& map, const AwardLine& line) {
  if (!line.chosen) {
    if (!line.proposed && tiedBest(map, line)) return QStringLiteral("em aberto: empate, escolha o fornecedor");
    if (!line.proposed) return QStringLiteral("em aberto: nenhuma oferta válida na data do pedido");
    return QStringLiteral("em aberto");
  }
  if (line.overridden()) return QStringLiteral("escolhido: ") + line.reason;
  return QStringLiteral("melhor preço");
}

QString awardRefusalText(AwardRefusal refusal) {
  switch (refusal) {
    case AwardRefusal::NoOffer:
      return QStringLiteral("O fornecedor não cotou este produto.");
    case AwardRefusal::OtherProduct:
      return QStringLiteral("A oferta é de outro produto.");
    case AwardRefusal::QuotationExpired:
      return QStringLiteral("A cotação já venceu na data do pedido.");
    case AwardRefusal::ItemExpired:
      return QStringLiteral("O preço do item já venceu na data do pedido.");
    case AwardRefusal::NotYetValid:
      return QStringLiteral("A cotação ainda não vale na data do pedido.");
    case AwardRefusal::ReasonMissing:
      return QStringLiteral("Informe o motivo da escolha de outra oferta que não a de melhor preço.");
  }
  return {};
}

QStringList awardTotalsReport(const QuotationMap& map, const AwardTotals& totals, const sup::FormatSettings& s) {
  QStringList lines;
  for (const SupplierTotal& supplier : totals.suppliers) {
    lines << QStringLiteral("%1: %2 item(ns), %3 cotado, %4 à vista%5")
                 .arg(map.columns[supplier.column].displayName())
                 .arg(supplier.lines)
                 .arg(texts::money(supplier.quoted, s), texts::money(supplier.equivalent, s),
                      supplier.freightPaidByBuyer ? QStringLiteral(" (frete F: por conta do comprador)") : QString());
  }
  lines << QStringLiteral("Total adjudicado: %1 item(ns), %2 cotado, %3 à vista; %4 em aberto")
               .arg(totals.awardedLines)
               .arg(texts::money(totals.quoted, s), texts::money(totals.equivalent, s))
               .arg(totals.openLines);
  if (totals.awardedLines > 0) {
    lines << QStringLiteral("Economia sobre a média das ofertas: %1 (média %2)")
                 .arg(texts::money(totals.savingAgainstAverage(), s), texts::money(totals.average, s));
    lines << QStringLiteral("Economia sobre a oferta mais alta: %1 (mais alta %2)")
                 .arg(texts::money(totals.savingAgainstHighest(), s), texts::money(totals.highest, s));
    if (totals.single) {
      const Cents saving = *totals.savingAgainstSingle();
      const QString split = saving > 0   ? QStringLiteral("a divisão economiza ") + texts::money(saving, s)
                            : saving < 0 ? QStringLiteral("a divisão custa %1 a mais").arg(texts::money(-saving, s))
                                         : QStringLiteral("a divisão não economiza");
      lines << QStringLiteral("Tudo de um só fornecedor, o mais barato (%1): %2; %3")
                   .arg(map.columns[totals.single->column].displayName(), texts::money(totals.single->equivalent, s),
                        split);
    } else
      lines << QStringLiteral("Nenhum fornecedor cotou sozinho todos os itens adjudicados.");
  }
  if (totals.freightByBuyerQuoted > 0)
    lines << QStringLiteral(
                 "Frete por conta do comprador (F) a somar, fora de todos os valores acima, sobre %1 cotados")
                 .arg(texts::money(totals.freightByBuyerQuoted, s));
  return lines;
}

QStringList awardReport(const QuotationMap& map, const Award& award, const AwardTotals& totals,
                        const sup::FormatSettings& s) {
  QStringList lines;
  for (const AwardLine& line : award.lines) {
    const MapRow& first = map.rows[line.firstRow];
    QString text = line.product + QStringLiteral("  ") + first.productName + QStringLiteral("  ");
    if (line.chosen) {
      const Offer& offer = *map.rows[line.chosen->row].offers[line.chosen->column];
      text += QStringLiteral("%1  %2 x %3 = %4 (à vista %5)  ")
                  .arg(map.columns[line.chosen->column].displayName(), texts::quantity(line.quantity, s),
                       texts::price(offer.price, s), texts::money(lineValue(line.quantity, offer.price), s),
                       texts::money(lineValue(line.quantity, offer.equivalent), s));
    }
    lines << text + awardLineRemark(map, line);
  }
  return lines + awardTotalsReport(map, totals, s);
}

}  // namespace quotationmap
