/*
 * Turns the typed FRETE and CONDICAO_PGTO cells into terms, giving nullopt for whatever does not
 * fit, an empty cell included. Each function works on its cell's text alone and shares no state.
 */
#include "conversion/spreadsheet/OfferedTerms.h"

#include <QStringList>

namespace sup03300 {

std::optional<QString> offeredFreight(const QString& cell) {
  const QString typed = cell.trimmed().toUpper();
  if (typed == u"C" || typed == u"CIF") return QStringLiteral("C");
  if (typed == u"F" || typed == u"FOB") return QStringLiteral("F");
  return std::nullopt;
}

std::optional<OfferedPayment> offeredPayment(const QString& cell) {
  QString typed = cell.trimmed().toUpper();
  OfferedPayment payment;
  if (typed == u"A") {
    payment.cash = true;
    return payment;
  }
  // "30/60 dias" becomes "30/60"; "dias" after an earlier part stays there and fails the digit
  // test below.
  if (typed.endsWith(u"DIAS")) typed = typed.chopped(4).trimmed();
  if (typed.isEmpty()) return std::nullopt;
  const QStringList parts = typed.split(u'/');
  if (parts.size() > kMaxOfferedInstalments) return std::nullopt;
  std::vector<int> days;
  for (const QString& part : parts) {
    const QString digits = part.trimmed();
    // Refuses the gap in "30//60", and with three digits at most toInt cannot overflow.
    if (digits.isEmpty() || digits.size() > 3) return std::nullopt;
    for (const QChar c : digits) {
      if (c < u'0' || c > u'9') return std::nullopt;
    }
    const int day = digits.toInt();
    // Strictly ascending, so "30/30" is refused as well as "60/30".
    if (!days.empty() && day <= days.back()) return std::nullopt;
    days.push_back(day);
  }
  // Equal shares in hundredths of a percent; the last takes what rounding left over, so the
  // shares add up to exactly 100.
  const int count = static_cast<int>(days.size());
  // Never divides by zero, as split gives at least one part. Three instalments: 3333, 3333 and
  // 10000 - 6666 = 3334, so 33.33, 33.33 and 33.34.
  const int share = 10000 / count;
  for (int i = 0; i < count; ++i) {
    const int hundredths = i + 1 < count ? share : 10000 - share * (count - 1);
    payment.instalments.push_back({days[static_cast<std::size_t>(i)], hundredths / 100.0});
  }
  return payment;
}

}  // namespace sup03300
