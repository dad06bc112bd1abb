#pragma once
// Cell references of the r attribute ("B7", "XFD1048576").

#include <cstdint>
#include <string>
#include <string_view>

namespace workbook::xlsx {

enum class ReferenceStatus { Ok, Invalid, PastLimits };

/// Column counted from 0, row from 1. Letters may be of either case.
ReferenceStatus parseCellReference(std::string_view text, std::uint32_t& column, std::uint32_t& row);

/// A row number as the r attribute of <row> gives it, counted from 1.
ReferenceStatus parseRowNumber(std::string_view text, std::uint32_t& row);

/// "A1"-style text of a 0-based column and a 1-based row, for messages.
std::string cellReferenceText(std::uint32_t column, std::uint64_t row);

}  // namespace workbook::xlsx
