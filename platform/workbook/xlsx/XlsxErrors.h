#pragma once
// Every message that the .xlsx reader gives a buyer, in one place: those of the zip package
// and its XML come from package/PackageErrors.h with the kind ".xlsx". Each function builds
// the workbook::Error to throw; texts are short Portuguese sentences, kept in the table of
// user texts (platform/text/usertexts/userTexts.txt, keys "leituraXlsx.").

#include <cstdint>
#include <string_view>

#include "platform/workbook/WorkbookReader.h"

namespace workbook::xlsx::errors {

/// The kind of workbook the shared messages name.
inline constexpr std::string_view kKind = ".xlsx";

Error fileNotFound();
Error fileNotReadable();
Error notZip();
Error oldBinaryFormat();  // a compound file that holds no encrypted package
Error passwordProtected();
Error truncated();
Error damaged();         // the container cannot be read, no better detail
Error binaryWorkbook();  // .xlsb
Error partMissing(std::string_view part);
Error tooManyRows(std::uint64_t limit);
Error tooManyCells(std::uint64_t limit);
Error sharedStringsTooLarge();
Error rowTextTooLarge(std::uint32_t row);
Error badCellReference(std::string_view reference);
Error cellPastLimits(std::string_view reference);
Error rowPastLimits(std::string_view row);
Error badRowNumber(std::string_view row);
Error badNumber(std::string_view reference);
Error badCellType(std::string_view reference);
Error sharedStringOutOfRange(std::string_view reference);

}  // namespace workbook::xlsx::errors
