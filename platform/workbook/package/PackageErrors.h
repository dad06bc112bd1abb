#pragma once
// The messages a buyer reads about the zip package of a workbook and the XML of its parts.
// Each names the workbook's kind as the buyer knows it (".xlsx", ".ods"); each function
// builds the workbook::Error to throw; texts are short Portuguese sentences, kept in the
// table of user texts (platform/text/usertexts/userTexts.txt, keys "pacote." and, for what is
// wrong with the XML, "leituraXml.").

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/workbook/WorkbookReader.h"

namespace workbook::package::errors {

/// Text taken from the file, in quotes and cut short, so that a hostile file cannot make a
/// message of any length.
std::string quoted(std::string_view text);

Error fileNotFound();
Error fileNotReadable();
Error passwordProtected();
Error notZip(std::string_view kind);
Error oldBinaryFormat(std::string_view kind);  // a compound file that holds no encrypted package
Error truncated(std::string_view kind);
Error damaged(std::string_view kind);  // the container cannot be read, no better detail
Error tooManyParts(std::string_view kind, std::uint64_t limit);
Error unsupportedCompression(std::string_view kind, std::string_view part);
Error partMissing(std::string_view kind, std::string_view part);
Error partDamaged(std::string_view kind, std::string_view part);
Error partTooLarge(std::string_view kind, std::string_view part);
Error zipBomb(std::string_view kind, std::string_view part);
Error noDataInPart(std::string_view kind, std::string_view part);
Error doctype(std::string_view kind, std::string_view part);
Error badXml(std::string_view kind, std::string_view part, std::string_view what);
Error unsupportedEncoding(std::string_view kind, std::string_view part);
Error tokenTooLong(std::string_view kind, std::string_view part);

}  // namespace workbook::package::errors
