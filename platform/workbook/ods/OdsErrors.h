#pragma once
// Every message that the .ods reader gives a buyer, in one place: those of the zip package
// and its XML come from package/PackageErrors.h with the kind ".ods". The texts are in the
// table of user texts (platform/text/usertexts/userTexts.txt, keys "leituraOds.").

#include <cstdint>
#include <string_view>

#include "platform/workbook/WorkbookReader.h"

namespace workbook::ods::errors {

/// The kind of workbook the shared messages name.
inline constexpr std::string_view kKind = ".ods";

Error notSpreadsheet();  // another OpenDocument document (a text, a drawing)
Error partMissing(std::string_view part);
Error tooManyRows(std::uint64_t limit);
Error tooManyCells(std::uint64_t limit);
Error tooManyElements(std::uint64_t limit);
Error rowTextTooLarge(std::uint32_t row);
Error cellPastLimits(std::uint32_t row, std::uint64_t column);
Error badNumber(std::uint32_t row, std::uint64_t column);
Error badRepeat(std::string_view count);

}  // namespace workbook::ods::errors
