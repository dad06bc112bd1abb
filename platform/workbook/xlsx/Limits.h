#pragma once
// Bounds that keep a hostile .xlsx from taking unbounded time or memory. Nothing is ever
// sized from what a file declares about itself (dimension, counts, sizes in the zip
// directory); these limits are checked against what is actually read.

#include <cstddef>
#include <cstdint>

namespace workbook::xlsx::limits {

/// Entries in the zip container.
inline constexpr std::uint64_t kMaxEntries = 1000;
/// Once a part has inflated past this many bytes, its compressed bytes must stay at
/// least kMinInflateRatio of its inflated bytes; real parts stay far above it, zip
/// bombs far below.
inline constexpr std::uint64_t kInflateRatioGrace = 100 * 1024;
inline constexpr double kMinInflateRatio = 0.01;
/// Inflated size of a part read for its settings (workbook, relationships, styles).
inline constexpr std::uint64_t kMaxSmallPartBytes = 64ULL << 20;
/// Inflated size of a streamed part (a sheet, the shared strings).
inline constexpr std::uint64_t kMaxStreamedPartBytes = 2ULL << 30;
/// The decoded shared-string table held in memory: characters and entries.
inline constexpr std::uint64_t kMaxSharedStringBytes = 256ULL << 20;
inline constexpr std::uint64_t kMaxSharedStrings = 1ULL << 24;
/// Decoded text of the cells of one row that are not shared strings.
inline constexpr std::uint64_t kMaxRowTextBytes = 64ULL << 20;
/// One tag, text run or comment of an XML part.
inline constexpr std::size_t kMaxXmlToken = 8U << 20;
/// Sheet limits.
inline constexpr std::uint32_t kMaxRows = 1'048'576;
inline constexpr std::uint32_t kMaxColumns = 16'384;

}  // namespace workbook::xlsx::limits
