#include "platform/workbook/ods/OdsErrors.h"

#include <string>

#include "platform/workbook/package/PackageErrors.h"

namespace workbook::ods::errors {
namespace {

// "A1", "AB12": the cell as the buyer's spreadsheet program names it.
std::string cellName(std::uint32_t row, std::uint64_t column) {
  std::string letters;
  for (std::uint64_t c = column + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
  return letters + std::to_string(row + 1ULL);
}

Error refused(std::string_view what) { return Error("Arquivo .ods recusado: " + std::string(what) + "."); }

}  // namespace

Error notSpreadsheet() {
  return Error("Arquivo não é uma pasta de trabalho .ods válida (é outro tipo de documento OpenDocument).");
}
Error partMissing(std::string_view part) { return package::errors::partMissing(kKind, part); }
Error tooManyRows(std::uint64_t limit) {
  return refused("a planilha tem mais de " + std::to_string(limit) + " linhas");
}
Error tooManyCells(std::uint64_t limit) {
  return refused("a planilha tem mais de " + std::to_string(limit) + " células");
}
Error tooManyElements(std::uint64_t limit) {
  return refused("a planilha tem mais de " + std::to_string(limit) + " linhas e células escritas");
}
Error rowTextTooLarge(std::uint32_t row) {
  return refused("a linha " + std::to_string(row + 1ULL) + " tem texto além do tamanho permitido");
}
Error cellPastLimits(std::uint32_t row, std::uint64_t column) {
  return Error("Arquivo .ods danificado: a célula " + cellName(row, column) + " está fora dos limites da planilha.");
}
Error badNumber(std::uint32_t row, std::uint64_t column) {
  return Error("Arquivo .ods danificado: a célula " + cellName(row, column) + " tem um número inválido.");
}
Error badRepeat(std::string_view count) {
  return Error("Arquivo .ods danificado: a repetição " + package::errors::quoted(count) + " é inválida.");
}

}  // namespace workbook::ods::errors
