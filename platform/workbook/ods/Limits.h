#pragma once
// Bounds that keep a hostile .ods from taking unbounded time or memory: the package's
// (PackageLimits.h) and those of its sheets. An OpenDocument sheet says how often a row or a
// cell repeats (table:number-rows-repeated, table:number-columns-repeated) instead of writing
// it again, so one small element may stand for a million rows: nothing is ever sized from
// those counts. A repeat that holds nothing only moves the position; a repeat that holds a
// value gives its rows and cells one by one, each counted against these limits.

#include <cstdint>

#include "platform/workbook/package/PackageLimits.h"

namespace workbook::ods {

struct Limits : package::PackageLimits {
  /// Cells given in one pass over a sheet, repeated ones included; and the row and cell
  /// elements read in one pass, whether they hold a value or not.
  std::uint64_t maxCellsPerPass = 1ULL << 25;
  std::uint64_t maxElementsPerPass = 1ULL << 25;
  /// Decoded text of the cells of one row.
  std::uint64_t maxRowTextBytes = 64ULL << 20;
};

namespace limits {
/// The sheet's own limits, which no value may pass (those of the other workbooks).
inline constexpr std::uint32_t kMaxRows = 1'048'576;
inline constexpr std::uint32_t kMaxColumns = 16'384;
}  // namespace limits

}  // namespace workbook::ods
