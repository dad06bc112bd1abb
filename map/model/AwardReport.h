#pragma once
// The award of a map in words: a line per product (what it goes to, at what price and why),
// then what the award costs (per supplier, overall, the savings, the freight still to add).
// The headless front end prints it; the printed approval and the screen show the same texts.

#include <QStringList>

#include "map/model/Award.h"
#include "platform/text/RegionalSettings.h"

namespace quotationmap {

/// Why a line of the award is as it is: "melhor preço", "escolhido: <reason>", "em aberto: empate".
QString awardLineRemark(const QuotationMap& map, const AwardLine& line);

/// What a refusal of `choose` says to the buyer.
QString awardRefusalText(AwardRefusal refusal);

/// A line per product, then the totals.
QStringList awardReport(const QuotationMap& map, const Award& award, const AwardTotals& totals,
                        const sup::FormatSettings& settings);

/// The totals alone, a line each.
QStringList awardTotalsReport(const QuotationMap& map, const AwardTotals& totals, const sup::FormatSettings& settings);

}  // namespace quotationmap
