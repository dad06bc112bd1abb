#pragma once
// The quotation map's own setting: the monthly rate at which payment terms are discounted,
// key "monthlyRatePercent" of the section [quotationMap] of the workstation's settings file
// (docs/settings.md).

#include <QString>

namespace quotationmap {

struct RateSetting {
  double percent;
  QString problem;  // the text found when it was not a rate; empty otherwise
};

/// The rate of the settings file in force, or the default when the file gives none or a
/// value that is not a number from 0 to 100 (then `problem` holds the value).
RateSetting configuredMonthlyRate();

}  // namespace quotationmap
