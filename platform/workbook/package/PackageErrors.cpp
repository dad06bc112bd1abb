/*
 * Builds the user-facing messages for a workbook's package. A failure found in the container or
 * its XML becomes a key with arguments, userError has the text table fill them in, and the Error
 * goes back to the caller to throw. Arguments carry no names, just an order: the workbook's kind
 * first where a text takes one, then the part name, already passed through quoted.
 */
#include "platform/workbook/package/PackageErrors.h"

#include "platform/text/UserTextTable.h"

namespace workbook::package::errors {
namespace {

// The views in args may point at temporaries of the calling function (std::to_string, quoted),
// which die when its return expression ends, so they must not be kept past this call.
Error userError(std::string_view key, std::initializer_list<std::string_view> args = {}) {
  return Error(usertexts::text(key, args));
}

}  // namespace

std::string quoted(std::string_view text) {
  // Counted in bytes: 40 are shown whole, while 41 give the first 40 and "...", so the result is
  // at most 45 bytes long with its quotes.
  constexpr std::size_t kMax = 40;
  std::string out = "\"";
  out += text.substr(0, kMax);
  if (text.size() > kMax) out += "...";
  out += "\"";
  return out;
}

Error fileNotFound() { return userError("pacote.arquivoNaoEncontrado"); }
Error fileNotReadable() { return userError("pacote.arquivoNaoLido"); }
Error passwordProtected() { return userError("pacote.protegidaPorSenha"); }
Error notZip(std::string_view kind) { return userError("pacote.naoZip", {kind}); }
Error oldBinaryFormat(std::string_view kind) { return userError("pacote.formatoXlsAntigo", {kind}); }
Error truncated(std::string_view kind) { return userError("pacote.incompleto", {kind}); }
Error damaged(std::string_view kind) { return userError("pacote.danificado", {kind}); }
Error tooManyParts(std::string_view kind, std::uint64_t limit) {
  return userError("pacote.partesDemais", {kind, std::to_string(limit)});
}
Error unsupportedCompression(std::string_view kind, std::string_view part) {
  return userError("pacote.compressaoNaoSuportada", {kind, quoted(part)});
}
Error partMissing(std::string_view kind, std::string_view part) {
  return userError("pacote.parteNaoEncontrada", {kind, quoted(part)});
}
Error partDamaged(std::string_view kind, std::string_view part) {
  return userError("pacote.parteCorrompida", {kind, quoted(part)});
}
Error partTooLarge(std::string_view kind, std::string_view part) {
  return userError("pacote.parteGrandeDemais", {kind, quoted(part)});
}
Error noDataInPart(std::string_view kind, std::string_view part) {
  return userError("pacote.parteSemDados", {kind, quoted(part)});
}
Error zipBomb(std::string_view kind, std::string_view part) {
  return userError("pacote.bombaZip", {kind, quoted(part)});
}
Error doctype(std::string_view kind, std::string_view part) {
  return userError("pacote.doctype", {kind, quoted(part)});
}
// what goes in as it stands, neither quoted nor cut: the scanner passes its own texts from the
// table here, not text from the file.
Error badXml(std::string_view kind, std::string_view part, std::string_view what) {
  return userError("pacote.xmlInvalido", {kind, quoted(part), what});
}
Error unsupportedEncoding(std::string_view kind, std::string_view part) {
  return userError("pacote.codificacaoNaoSuportada", {kind, quoted(part)});
}
Error tokenTooLong(std::string_view kind, std::string_view part) {
  return userError("pacote.textoLongoDemais", {kind, quoted(part)});
}

}  // namespace workbook::package::errors
