#pragma once
// The monthly rate as a buyer types it in "Taxa mensal": a number from 0 to 100 with at most
// two decimals, written with the workstation's decimal separator or with a point (a rate has
// no thousands, so a point is never a grouping mark), optionally followed by "%" or "% a.m.".

#include <QString>
#include <optional>

#include "platform/text/RegionalSettings.h"

namespace quotationmap {

constexpr int kRateDecimals = 2;
constexpr double kHighestRatePercent = 100;

/// The rate the text stands for, or nothing when it is not a rate.
std::optional<double> rateAsTyped(const QString& typed, const sup::FormatSettings& settings);

/// A rate written for the rate box: the workstation's decimal separator, two decimals, no grouping.
QString rateForTyping(double percent, const sup::FormatSettings& settings);

}  // namespace quotationmap
