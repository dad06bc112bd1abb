#pragma once
// Caps on what a workbook may make the reader hold; a file beyond them is refused.

#include <cstddef>

namespace workbook::xls {

/// The shared-string table with its CONTINUE records, as stored.
inline constexpr std::size_t kMaxSharedStringsStored = 256u << 20;
/// The shared strings as UTF-8 text.
inline constexpr std::size_t kMaxSharedStringsText = 256u << 20;
inline constexpr std::size_t kMaxSharedStringsCount = 1u << 24;
/// One text record (a label or a formula's text result) with its CONTINUE records.
inline constexpr std::size_t kMaxTextRecordStored = 1u << 20;

/// The sheet's limits in BIFF5 and BIFF8: 256 columns; rows are 16-bit numbers and so
/// never past 65,536.
inline constexpr unsigned kMaxColumns = 256;

}  // namespace workbook::xls
