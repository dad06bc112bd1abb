#pragma once
// Every message that the .xlsx reader gives a buyer, in one place. Each function builds
// the workbook::Error to throw; texts are short Portuguese sentences.

#include <cstdint>
#include <string_view>

#include "platform/workbook/WorkbookReader.h"

namespace workbook::xlsx::errors {

Error fileNotFound();
Error fileNotReadable();
Error notZip();
Error oldBinaryFormat();  // a compound file that holds no encrypted package
Error passwordProtected();
Error truncated();
Error damaged();         // the container cannot be read, no better detail
Error binaryWorkbook();  // .xlsb
Error tooManyParts(std::uint64_t limit);
Error unsupportedCompression(std::string_view part);
Error partMissing(std::string_view part);
Error partDamaged(std::string_view part);
Error partTooLarge(std::string_view part);
Error zipBomb(std::string_view part);
Error noDataInPart(std::string_view part);
Error tooManyRows(std::uint64_t limit);
Error tooManyCells(std::uint64_t limit);
Error doctype(std::string_view part);
Error badXml(std::string_view part, std::string_view what);
Error unsupportedEncoding(std::string_view part);
Error tokenTooLong(std::string_view part);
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
