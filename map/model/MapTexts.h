#pragma once
// Every text of the quotation map that a buyer reads outside the screen's message
// catalogue: captions of the map and of its exports, the marks, the descriptions of
// payment conditions, and how numbers are written. Their words are in the table of user
// texts (platform/text/usertexts).

#include <QString>
#include <QTime>

#include "map/model/QuotationMap.h"
#include "platform/text/RegionalSettings.h"

namespace quotationmap::texts {

QString missingField();    // "%1" the field's name
QString best();            // the mark of the best price
QString tie();             // the mark of a tied best price
QString freightByBuyer();  // the flag of freight "F"
QString freightName(const QString& freight);
QString everyBuyer();
QString rate(double monthlyRatePercent, const sup::FormatSettings& settings);  // "1,00% a.m."

/// The payment conditions in words: "30/60 dias (50% + 50%)", "À vista", ...
QString conditions(const QuotationColumn& column, const sup::FormatSettings& settings);
/// Where a quotation's terms came from: "condição da resposta" / "condição do cadastro", and
/// "frete da resposta" / "frete do cadastro".
QString conditionSource(const QuotationColumn& column);
QString freightSource(const QuotationColumn& column);
/// What the equivalent price assumed, when it assumed anything ("prazo não informado: ...").
QString scheduleRemark(const QuotationColumn& column, const sup::FormatSettings& settings);

/// A column's caption, unique within the map: the supplier's name, with buyer and validity
/// when the supplier has more than one quotation on the map.
QString columnCaption(const QuotationMap& map, size_t column, const sup::FormatSettings& settings);

/// A quoted price with 2 to 5 decimals, as many as it has; without grouping when `grouped` is false.
QString price(double value, const sup::FormatSettings& settings, bool grouped = true);
/// An equivalent price with its 4 decimals.
QString equivalent(double value, const sup::FormatSettings& settings, bool grouped = true);
QString quantity(double value, const sup::FormatSettings& settings);
QString date(QDate value, const sup::FormatSettings& settings);
/// A time of day on the workstation's clock, "10:42".
QString clockTime(QTime value);
/// "2024-03-15T10:20:30Z" as the workstation's date and its local time: "15/03/2024 07:20:30"
/// three hours west of Greenwich.
QString importTime(const QString& utc, const sup::FormatSettings& settings);

}  // namespace quotationmap::texts

namespace quotationmap::texts {
/// An amount in cents as money: "R$ 1.234,56".
QString money(long long cents, const sup::FormatSettings& settings);
}  // namespace quotationmap::texts
