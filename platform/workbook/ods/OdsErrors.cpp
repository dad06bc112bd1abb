/*
 * Turns each failure of the .ods reader into an Error whose text comes from the user text table by
 * key, or from the package's shared messages. Rows and columns arrive counted from 0 and are shown
 * as the spreadsheet shows them, from 1 or as letters.
 */
#include "platform/workbook/ods/OdsErrors.h"

#include <string>

#include "platform/text/UserTextTable.h"
#include "platform/workbook/package/PackageErrors.h"

namespace workbook::ods::errors {
namespace {

// "A1", "AB12": the cell as the buyer's spreadsheet program names it.
std::string cellName(std::uint32_t row, std::uint64_t column) {
  std::string letters;
  // Letters have no zero digit, hence the minus 1 at each step: column 27 starts with c = 28,
  // gives B, then c = 1 gives A, so "AB".
  for (std::uint64_t c = column + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
  // The 64-bit 1 keeps the largest row number from wrapping to 0.
  return letters + std::to_string(row + 1ULL);
}

Error userError(std::string_view key, std::initializer_list<std::string_view> args = {}) {
  return Error(usertexts::text(key, args));
}

}  // namespace

Error notSpreadsheet() { return userError("leituraOds.naoPlanilha"); }
Error partMissing(std::string_view part) { return package::errors::partMissing(kKind, part); }
Error tooManyRows(std::uint64_t limit) { return userError("leituraOds.linhasDemais", {std::to_string(limit)}); }
Error tooManyCells(std::uint64_t limit) { return userError("leituraOds.celulasDemais", {std::to_string(limit)}); }
Error tooManyElements(std::uint64_t limit) { return userError("leituraOds.elementosDemais", {std::to_string(limit)}); }
Error rowTextTooLarge(std::uint32_t row) {
  return userError("leituraOds.textoDaLinhaGrande", {std::to_string(row + 1ULL)});
}
Error cellPastLimits(std::uint32_t row, std::uint64_t column) {
  return userError("leituraOds.celulaForaDosLimites", {cellName(row, column)});
}
Error badNumber(std::uint32_t row, std::uint64_t column) {
  return userError("leituraOds.numeroInvalido", {cellName(row, column)});
}
Error badRepeat(std::string_view count) {
  return userError("leituraOds.repeticaoInvalida", {package::errors::quoted(count)});
}

}  // namespace workbook::ods::errors
