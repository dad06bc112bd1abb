#include "platform/workbook/xlsx/XlsxErrors.h"

#include <string>

#include "platform/workbook/package/PackageErrors.h"

namespace workbook::xlsx::errors {
namespace {

using package::errors::quoted;

Error cellError(std::string_view reference, std::string_view what) {
  return Error("Arquivo .xlsx danificado: a célula " + quoted(reference) + " " + std::string(what) + ".");
}

}  // namespace

Error fileNotFound() { return package::errors::fileNotFound(); }
Error fileNotReadable() { return package::errors::fileNotReadable(); }
Error notZip() { return package::errors::notZip(kKind); }
Error oldBinaryFormat() { return package::errors::oldBinaryFormat(kKind); }
Error passwordProtected() { return package::errors::passwordProtected(); }
Error truncated() { return package::errors::truncated(kKind); }
Error damaged() { return package::errors::damaged(kKind); }
Error binaryWorkbook() { return Error("Pastas de trabalho binárias (.xlsb) não são suportadas."); }
Error partMissing(std::string_view part) { return package::errors::partMissing(kKind, part); }
Error tooManyRows(std::uint64_t limit) {
  return Error("Arquivo .xlsx recusado: a planilha tem mais de " + std::to_string(limit) + " linhas.");
}
Error tooManyCells(std::uint64_t limit) {
  return Error("Arquivo .xlsx recusado: a planilha tem mais de " + std::to_string(limit) + " células.");
}
Error sharedStringsTooLarge() {
  return Error("Arquivo .xlsx recusado: a tabela de textos compartilhados excede o tamanho permitido.");
}
Error rowTextTooLarge(std::uint32_t row) {
  return Error("Arquivo .xlsx recusado: a linha " + std::to_string(row + 1ULL) +
               " tem texto além do tamanho permitido.");
}
Error badCellReference(std::string_view reference) { return cellError(reference, "tem referência inválida"); }
Error cellPastLimits(std::string_view reference) { return cellError(reference, "está fora dos limites da planilha"); }
Error rowPastLimits(std::string_view row) {
  return Error("Arquivo .xlsx danificado: a linha " + quoted(row) + " está fora dos limites da planilha.");
}
Error badRowNumber(std::string_view row) {
  return Error("Arquivo .xlsx danificado: a linha " + quoted(row) + " tem número inválido.");
}
Error badNumber(std::string_view reference) { return cellError(reference, "tem um número inválido"); }
Error badCellType(std::string_view reference) { return cellError(reference, "tem um tipo desconhecido"); }
Error sharedStringOutOfRange(std::string_view reference) {
  return cellError(reference, "aponta para um texto compartilhado inexistente");
}

}  // namespace workbook::xlsx::errors
