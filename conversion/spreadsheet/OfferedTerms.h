#pragma once
// The supplier's own freight and payment condition, as typed in the optional columns FRETE and
// CONDICAO_PGTO of a workbook: what they may hold and the terms block lines they give.
//
// FRETE: "C" (CIF: the supplier pays the freight) or "F" (FOB: the buyer pays it); "CIF" and
// "FOB" read the same. CONDICAO_PGTO: "A" for cash, or the days of each instalment from the
// delivery, separated by "/", in ascending order, 0 to 999 ("28", "30/60/90"), optionally
// followed by "dias"; the instalments share the price equally. Letter case and blanks around
// the parts aside.

#include <QString>
#include <optional>
#include <vector>

namespace sup03300 {

/// The freight type a FRETE cell gives ("C" or "F"); nullopt when it is no freight type.
std::optional<QString> offeredFreight(const QString& cell);

/// One instalment of an offered condition.
struct OfferedInstalment {
  int days = 0;
  double percentage = 0;  ///< two decimals; the shares of a condition add up to 100
  friend bool operator==(const OfferedInstalment&, const OfferedInstalment&) = default;
};

/// A payment condition as offered: cash (no instalment) or instalments on days.
struct OfferedPayment {
  bool cash = false;
  std::vector<OfferedInstalment> instalments;
  friend bool operator==(const OfferedPayment&, const OfferedPayment&) = default;
};

/// The most instalments a condition may have.
inline constexpr int kMaxOfferedInstalments = 24;

/// The condition a CONDICAO_PGTO cell gives; nullopt when it is no condition.
std::optional<OfferedPayment> offeredPayment(const QString& cell);

}  // namespace sup03300
