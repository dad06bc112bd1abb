/*
 * Builds the reader's error objects from fixed Portuguese sentences and a few values. The
 * functions return the error and leave the throw to the caller. Text that names a part, cell or
 * row passes through one quoting helper that limits its length, and two small frames supply the
 * shared opening and the final period for part and cell messages.
 */
#include "platform/workbook/xlsx/XlsxErrors.h"

#include <string>

namespace workbook::xlsx::errors {
namespace {

// Text taken from the file goes into a message cut short, so that a hostile file
// cannot make a message of any length.
std::string quoted(std::string_view text) {
  // Counted in bytes, not in characters as a reader sees them.
  constexpr std::size_t kMax = 40;
  std::string out = "\"";
  out += text.substr(0, kMax);
  // The dots appear only when something was cut: 40 bytes are shown whole, while 45 are shown as
  // the first 40 and "...".
  if (text.size() > kMax) out += "...";
  out += "\"";
  return out;
}

// The text in what completes a sentence whose subject is the part, so it starts with a verb in the
// third person and has no final period. "está corrompida" gives: a parte "xl/styles.xml" está
// corrompida.
Error partError(std::string_view part, std::string_view what) {
  return Error("Arquivo .xlsx danificado: a parte " + quoted(part) + " " + std::string(what) + ".");
}

// Works like partError with the cell as subject; reference is the text to show, such as "B7".
Error cellError(std::string_view reference, std::string_view what) {
  return Error("Arquivo .xlsx danificado: a célula " + quoted(reference) + " " + std::string(what) + ".");
}

}  // namespace

Error fileNotFound() { return Error("Arquivo não encontrado."); }
Error fileNotReadable() { return Error("Não foi possível ler o arquivo."); }
Error notZip() { return Error("Arquivo não é uma pasta de trabalho .xlsx válida (não é um arquivo zip)."); }
Error oldBinaryFormat() {
  return Error("Arquivo não é uma pasta de trabalho .xlsx válida (está no formato .xls do Excel 97-2003).");
}
Error passwordProtected() { return Error("A pasta de trabalho está protegida por senha."); }
Error truncated() { return Error("Arquivo .xlsx incompleto ou danificado."); }
Error damaged() { return Error("Arquivo .xlsx danificado."); }
Error binaryWorkbook() { return Error("Pastas de trabalho binárias (.xlsb) não são suportadas."); }
// The message says "mais de", so limit must be the highest count still accepted and not the count
// that was found.
Error tooManyParts(std::uint64_t limit) {
  return Error("Arquivo .xlsx recusado: contém mais de " + std::to_string(limit) + " partes.");
}
Error unsupportedCompression(std::string_view part) {
  return partError(part, "usa um método de compressão não suportado");
}
Error partMissing(std::string_view part) {
  return Error("Arquivo .xlsx danificado: a parte " + quoted(part) + " não foi encontrada.");
}
Error partDamaged(std::string_view part) { return partError(part, "está corrompida"); }
// "Recusado" is the wording for a file turned down by a limit or a rule of the reader, where
// "danificado" speaks of broken content.
Error partTooLarge(std::string_view part) {
  return Error("Arquivo .xlsx recusado: a parte " + quoted(part) + " excede o tamanho permitido.");
}
// Concerns a part whose markup runs on without giving data, whereas zipBomb speaks of the
// compression itself.
Error noDataInPart(std::string_view part) {
  return Error("Arquivo .xlsx recusado: a parte " + quoted(part) +
               " se expande em marcação sem dados (possível bomba zip).");
}
Error tooManyRows(std::uint64_t limit) {
  return Error("Arquivo .xlsx recusado: a planilha tem mais de " + std::to_string(limit) + " linhas.");
}
Error tooManyCells(std::uint64_t limit) {
  return Error("Arquivo .xlsx recusado: a planilha tem mais de " + std::to_string(limit) + " células.");
}
Error zipBomb(std::string_view part) {
  return Error("Arquivo .xlsx recusado: a parte " + quoted(part) + " tem compressão suspeita (possível bomba zip).");
}
Error doctype(std::string_view part) {
  return Error("Arquivo .xlsx recusado: a parte " + quoted(part) + " contém uma declaração DOCTYPE.");
}
// Here what is a short phrase shown in parentheses, such as "fim inesperado". It is not shortened,
// so it should be the program's own wording and not text from the file.
Error badXml(std::string_view part, std::string_view what) {
  return partError(part, "tem XML inválido (" + std::string(what) + ")");
}
Error unsupportedEncoding(std::string_view part) {
  return partError(part, "usa uma codificação de caracteres não suportada");
}
Error tokenTooLong(std::string_view part) { return partError(part, "tem um texto ou marca longo demais"); }
Error sharedStringsTooLarge() {
  return Error("Arquivo .xlsx recusado: a tabela de textos compartilhados excede o tamanho permitido.");
}
// Takes the 0-based row and shows it 1-based, so row 4 is reported as 5. Adding 1ULL makes the sum
// 64-bit, so it cannot wrap.
Error rowTextTooLarge(std::uint32_t row) {
  return Error("Arquivo .xlsx recusado: a linha " + std::to_string(row + 1ULL) +
               " tem texto além do tamanho permitido.");
}
Error badCellReference(std::string_view reference) { return cellError(reference, "tem referência inválida"); }
Error cellPastLimits(std::string_view reference) { return cellError(reference, "está fora dos limites da planilha"); }
// Takes the row as text, since a number past the limits has no usable numeric value.
Error rowPastLimits(std::string_view row) {
  return Error("Arquivo .xlsx danificado: a linha " + quoted(row) + " está fora dos limites da planilha.");
}
Error badRowNumber(std::string_view row) {
  return Error("Arquivo .xlsx danificado: a linha " + quoted(row) + " tem número inválido.");
}
// Also used for boolean values and shared-string indexes that cannot be read, so it is not limited
// to numeric cells.
Error badNumber(std::string_view reference) { return cellError(reference, "tem um número inválido"); }
Error badCellType(std::string_view reference) { return cellError(reference, "tem um tipo desconhecido"); }
Error sharedStringOutOfRange(std::string_view reference) {
  return cellError(reference, "aponta para um texto compartilhado inexistente");
}

}  // namespace workbook::xlsx::errors
