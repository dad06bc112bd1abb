#pragma once
// Bounds of a zip package and of the XML in its parts, which every reader of a zip-based
// workbook (.xlsx, .ods) keeps. Nothing is ever sized from what a file declares about itself
// (sizes in the zip directory, counts, dimensions); these limits are checked against what is
// actually read. Each reader adds the bounds of its own cells and texts.

#include <cstddef>
#include <cstdint>

namespace workbook::package {

struct PackageLimits {
  /// Entries in the zip container.
  std::uint64_t maxEntries = 1000;
  /// A part held in memory (settings, relationships, styles, the manifest): once it has
  /// inflated past inflateRatioGrace bytes, its compressed bytes must stay at least
  /// minInflateRatio of its inflated bytes. Real settings parts stay far above it, zip bombs
  /// far below.
  std::uint64_t inflateRatioGrace = 100 * 1024;
  double minInflateRatio = 0.01;
  /// Inflated size of a part read for its settings.
  std::uint64_t maxSmallPartBytes = 64ULL << 20;
  /// A streamed part (a sheet, the shared strings, the content of an .ods) is held one row
  /// or one string at a time, so its compression ratio says nothing about memory: a sheet of
  /// repeated text may well deflate to less than 1 %. Its work is bounded by what is actually
  /// inflated and read instead: its inflated size, and the inflated bytes that may pass
  /// without giving one cell, row or string (markup that holds no data is what a zip bomb
  /// inflates to).
  std::uint64_t maxStreamedPartBytes = 2ULL << 30;
  std::uint64_t maxBytesWithoutData = 32ULL << 20;
  /// One tag, text run or comment of an XML part.
  std::size_t maxXmlToken = 8U << 20;
};

}  // namespace workbook::package
