/*
 * Builds the errors that the .xlsx reader throws, without throwing them itself. Failures of the
 * container are passed to package::errors, in most cases with kKind so that the message names the
 * format; failures of the sheet contents take a key of the user text table through userError. Text
 * taken from the workbook goes through quoted before it enters a message.
 */
#include "platform/workbook/xlsx/XlsxErrors.h"

#include <string>

#include "platform/text/UserTextTable.h"
#include "platform/workbook/package/PackageErrors.h"

namespace workbook::xlsx::errors {
namespace {

using package::errors::quoted;

// The views in args may point into temporary strings of the calling return statement, such as
// those of std::to_string, so the text has to be built here and args must not be kept.
Error userError(std::string_view key, std::initializer_list<std::string_view> args = {}) {
  return Error(usertexts::text(key, args));
}

}  // namespace

// The qualification matters: the functions here share their names with those of package::errors,
// and an unqualified call would call itself.
Error fileNotFound() { return package::errors::fileNotFound(); }
Error fileNotReadable() { return package::errors::fileNotReadable(); }
Error notZip() { return package::errors::notZip(kKind); }
Error oldBinaryFormat() { return package::errors::oldBinaryFormat(kKind); }
Error passwordProtected() { return package::errors::passwordProtected(); }
Error truncated() { return package::errors::truncated(kKind); }
Error damaged() { return package::errors::damaged(kKind); }
Error binaryWorkbook() { return userError("leituraXlsx.binaria"); }
Error partMissing(std::string_view part) { return package::errors::partMissing(kKind, part); }
Error tooManyRows(std::uint64_t limit) { return userError("leituraXlsx.linhasDemais", {std::to_string(limit)}); }
Error tooManyCells(std::uint64_t limit) { return userError("leituraXlsx.celulasDemais", {std::to_string(limit)}); }
Error sharedStringsTooLarge() { return userError("leituraXlsx.textosCompartilhadosGrandes"); }
// row counts from zero and the message from one, so row 4 is reported as "5". Adding 1ULL makes
// the sum 64-bit, so the largest row value cannot wrap to 0.
Error rowTextTooLarge(std::uint32_t row) {
  return userError("leituraXlsx.textoDaLinhaGrande", {std::to_string(row + 1ULL)});
}
Error badCellReference(std::string_view reference) {
  return userError("leituraXlsx.referenciaInvalida", {quoted(reference)});
}
Error cellPastLimits(std::string_view reference) {
  return userError("leituraXlsx.celulaForaDosLimites", {quoted(reference)});
}
Error rowPastLimits(std::string_view row) { return userError("leituraXlsx.linhaForaDosLimites", {quoted(row)}); }
Error badRowNumber(std::string_view row) { return userError("leituraXlsx.numeroDeLinhaInvalido", {quoted(row)}); }
// Also used for a shared-string index that is not a whole number and for a boolean that is none of
// the accepted words.
Error badNumber(std::string_view reference) { return userError("leituraXlsx.numeroInvalido", {quoted(reference)}); }
Error badCellType(std::string_view reference) { return userError("leituraXlsx.tipoDesconhecido", {quoted(reference)}); }
Error sharedStringOutOfRange(std::string_view reference) {
  return userError("leituraXlsx.textoCompartilhadoInexistente", {quoted(reference)});
}

}  // namespace workbook::xlsx::errors
