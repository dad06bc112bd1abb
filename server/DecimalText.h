#pragma once
// Numbers of the purchasing database as the services answer them: a decimal text with a point
// and the column's decimals ("12.50000"), as PostgreSQL's NUMERIC gives them.

#include <string>
#include <string_view>

namespace appserver {

/// A number as SQLite writes an integer or a REAL ("-12.5", "1.0e-05", "100", "1.5e+14"; the
/// 15 significant digits a REAL keeps) or as NUMERIC writes it ("12.50000"), as a decimal text
/// with a point and exactly `decimals` decimals ("-12.50000"), digit by digit, never through a
/// binary number. Digits past `decimals` (none for a number the import stored) are dropped.
std::string fixedDecimal(std::string_view text, int decimals);

}  // namespace appserver
