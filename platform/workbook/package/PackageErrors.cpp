#include "platform/workbook/package/PackageErrors.h"

namespace workbook::package::errors {
namespace {

std::string kindText(std::string_view kind) { return std::string(kind); }

Error partError(std::string_view kind, std::string_view part, std::string_view what) {
  return Error("Arquivo " + kindText(kind) + " danificado: a parte " + quoted(part) + " " + std::string(what) + ".");
}

Error refused(std::string_view kind, std::string_view what) {
  return Error("Arquivo " + kindText(kind) + " recusado: " + std::string(what) + ".");
}

}  // namespace

std::string quoted(std::string_view text) {
  constexpr std::size_t kMax = 40;
  std::string out = "\"";
  out += text.substr(0, kMax);
  if (text.size() > kMax) out += "...";
  out += "\"";
  return out;
}

Error fileNotFound() { return Error("Arquivo não encontrado."); }
Error fileNotReadable() { return Error("Não foi possível ler o arquivo."); }
Error passwordProtected() { return Error("A pasta de trabalho está protegida por senha."); }
Error notZip(std::string_view kind) {
  return Error("Arquivo não é uma pasta de trabalho " + kindText(kind) + " válida (não é um arquivo zip).");
}
Error oldBinaryFormat(std::string_view kind) {
  return Error("Arquivo não é uma pasta de trabalho " + kindText(kind) +
               " válida (está no formato .xls do Excel 97-2003).");
}
Error truncated(std::string_view kind) { return Error("Arquivo " + kindText(kind) + " incompleto ou danificado."); }
Error damaged(std::string_view kind) { return Error("Arquivo " + kindText(kind) + " danificado."); }
Error tooManyParts(std::string_view kind, std::uint64_t limit) {
  return refused(kind, "contém mais de " + std::to_string(limit) + " partes");
}
Error unsupportedCompression(std::string_view kind, std::string_view part) {
  return partError(kind, part, "usa um método de compressão não suportado");
}
Error partMissing(std::string_view kind, std::string_view part) { return partError(kind, part, "não foi encontrada"); }
Error partDamaged(std::string_view kind, std::string_view part) { return partError(kind, part, "está corrompida"); }
Error partTooLarge(std::string_view kind, std::string_view part) {
  return refused(kind, "a parte " + quoted(part) + " excede o tamanho permitido");
}
Error noDataInPart(std::string_view kind, std::string_view part) {
  return refused(kind, "a parte " + quoted(part) + " se expande em marcação sem dados (possível bomba zip)");
}
Error zipBomb(std::string_view kind, std::string_view part) {
  return refused(kind, "a parte " + quoted(part) + " tem compressão suspeita (possível bomba zip)");
}
Error doctype(std::string_view kind, std::string_view part) {
  return refused(kind, "a parte " + quoted(part) + " contém uma declaração DOCTYPE");
}
Error badXml(std::string_view kind, std::string_view part, std::string_view what) {
  return partError(kind, part, "tem XML inválido (" + std::string(what) + ")");
}
Error unsupportedEncoding(std::string_view kind, std::string_view part) {
  return partError(kind, part, "usa uma codificação de caracteres não suportada");
}
Error tokenTooLong(std::string_view kind, std::string_view part) {
  return partError(kind, part, "tem um texto ou marca longo demais");
}

}  // namespace workbook::package::errors
