#pragma once
// Bounds that keep a hostile .xlsx from taking unbounded time or memory. Nothing is ever
// sized from what a file declares about itself (dimension, counts, sizes in the zip
// directory); these limits are checked against what is actually read.

#include <cstddef>
#include <cstdint>

namespace workbook::xlsx {

struct Limits {
  /// Entries in the zip container.
  std::uint64_t maxEntries = 1000;
  /// A part held in memory (workbook, relationships, styles): once it has inflated past
  /// inflateRatioGrace bytes, its compressed bytes must stay at least minInflateRatio of
  /// its inflated bytes. Real settings parts stay far above it, zip bombs far below.
  std::uint64_t inflateRatioGrace = 100 * 1024;
  double minInflateRatio = 0.01;
  /// Inflated size of a part read for its settings (workbook, relationships, styles).
  std::uint64_t maxSmallPartBytes = 64ULL << 20;
  /// A streamed part (a sheet, the shared strings) is held one row or one string at a
  /// time, so its compression ratio says nothing about memory: a sheet of repeated text
  /// may well deflate to less than 1 %. Its work is bounded by what is actually inflated
  /// and read instead: its inflated size, the inflated bytes that may pass without giving
  /// one cell, row or string (markup that holds no data is what a zip bomb inflates to),
  /// and the cells of one pass over a sheet (the rows are bounded by the sheet's own limit).
  std::uint64_t maxStreamedPartBytes = 2ULL << 30;
  std::uint64_t maxBytesWithoutData = 32ULL << 20;
  std::uint64_t maxCellsPerPass = 1ULL << 25;
  /// The decoded shared-string table held in memory: characters and entries.
  std::uint64_t maxSharedStringBytes = 256ULL << 20;
  std::uint64_t maxSharedStrings = 1ULL << 24;
  /// Decoded text of the cells of one row that are not shared strings.
  std::uint64_t maxRowTextBytes = 64ULL << 20;
  /// One tag, text run or comment of an XML part.
  std::size_t maxXmlToken = 8U << 20;
};

namespace limits {
/// The sheet's own limits, which no file may pass.
inline constexpr std::uint32_t kMaxRows = 1'048'576;
inline constexpr std::uint32_t kMaxColumns = 16'384;
}  // namespace limits

}  // namespace workbook::xlsx
