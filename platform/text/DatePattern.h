#pragma once
// The date pattern notation of RegionalSettings.h, split into its parts (internal to the
// text piece).

#include <QChar>
#include <QStringView>
#include <vector>

namespace sup::detail {

struct DateToken {
  enum class Kind { Day, Month, Year, Separator, Literal };
  Kind kind;
  /// Day and month: 1 or 2 digits at least; year: 2 or 4 digits.
  int width = 0;
  QChar literal;
};

/// Throws std::invalid_argument for a run of d, m or y of a length the notation lacks.
std::vector<DateToken> parseDatePattern(QStringView pattern);

}  // namespace sup::detail
