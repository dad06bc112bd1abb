#pragma once
// Bounds that keep a hostile .xlsx from taking unbounded time or memory. Nothing is ever
// sized from what a file declares about itself (dimension, counts, sizes in the zip
// directory); these limits are checked against what is actually read.

#include <cstddef>
#include <cstdint>

#include "platform/workbook/package/PackageLimits.h"

namespace workbook::xlsx {

/// The package's bounds (PackageLimits.h), and those of the cells and texts of a sheet.
struct Limits : package::PackageLimits {
  /// The cells of one pass over a sheet (the rows are bounded by the sheet's own limit).
  std::uint64_t maxCellsPerPass = 1ULL << 25;
  /// The decoded shared-string table held in memory: characters and entries.
  std::uint64_t maxSharedStringBytes = 256ULL << 20;
  std::uint64_t maxSharedStrings = 1ULL << 24;
  /// Decoded text of the cells of one row that are not shared strings.
  std::uint64_t maxRowTextBytes = 64ULL << 20;
};

namespace limits {
/// The sheet's own limits, which no file may pass.
inline constexpr std::uint32_t kMaxRows = 1'048'576;
inline constexpr std::uint32_t kMaxColumns = 16'384;
}  // namespace limits

}  // namespace workbook::xlsx
