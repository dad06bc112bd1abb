#pragma once
// The detail pane of the quotation map, as HTML: what a buyer reads about one offer (the
// supplier, the prices, the terms in words and what the equivalent price assumed, the freight,
// the validities, the notes, the file's SHA-256, when it was imported) and the ranking of one
// product's offers.

#include <QString>

#include "map/model/QuotationMap.h"
#include "platform/text/RegionalSettings.h"

namespace quotationmap {

/// The offer of quotation `quotation` on row `row` (or its absence) with its quotation's terms.
QString offerDetail(const QuotationMap& map, size_t row, size_t quotation, const sup::FormatSettings& settings);
/// The link of the detail pane that restores the kept text `version` of quotation `number`, and
/// its reading (false for any other link).
QString restoreLink(qint64 number, qint64 version);
bool readRestoreLink(const QString& link, qint64& number, qint64& version);

/// The offers of row `row`, cheapest equivalent price first.
QString productDetail(const QuotationMap& map, size_t row, const sup::FormatSettings& settings);

}  // namespace quotationmap
