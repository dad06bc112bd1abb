/*
 * Raises the reader's failures as Error exceptions whose messages come from the table of user
 * texts. throwDamaged turns its reason into a key through damageKey, while the other throws look
 * up one fixed text. None of them returns, so a caller needs no result or branch after the call.
 */
#include "platform/workbook/xls/XlsMessages.h"

#include <string>

#include "platform/text/UserTextTable.h"
#include "platform/workbook/WorkbookReader.h"

namespace workbook::xls {

namespace {

// The key of the reason, in the table of user texts.
std::string_view damageKey(Damage why) {
  switch (why) {
    case Damage::SectorChain:
      return "leituraXls.cadeiaDeSetores";
    case Damage::Directory:
      return "leituraXls.diretorioInvalido";
    case Damage::Truncated:
      return "leituraXls.truncado";
    case Damage::RecordPastEnd:
      return "leituraXls.registroAlemDoFim";
    case Damage::MissingSheetStart:
      return "leituraXls.inicioDePlanilha";
    case Damage::MissingWorkbookStart:
      return "leituraXls.inicioDaPasta";
    case Damage::CellOutOfRange:
      return "leituraXls.celulaForaDosLimites";
    case Damage::SharedStringIndex:
      return "leituraXls.textoCompartilhadoInexistente";
    case Damage::TextTooLarge:
      return "leituraXls.textoGrande";
    case Damage::SharedStringsTooLarge:
      return "leituraXls.textosCompartilhadosGrandes";
    case Damage::BadRecord:
      return "leituraXls.registroInvalido";
  }
  // Reached only by a value that is no enumerator. The switch has no default, so compilers can
  // warn when a new reason lacks a key.
  return "leituraXls.registroInvalido";
}

}  // namespace

void throwNotXls() { throw Error(usertexts::text("leituraXls.naoXls")); }

void throwPasswordProtected() { throw Error(usertexts::text("pacote.protegidaPorSenha")); }

void throwUnsupportedVersion() { throw Error(usertexts::text("leituraXls.versaoNaoSuportada")); }

void throwCannotOpenFile() { throw Error(usertexts::text("leituraXls.naoAberto")); }

void throwDamaged(Damage why) {
  // The reason's own text is looked up first and passed as the argument of the general message.
  throw Error(usertexts::text("leituraXls.danificada", {usertexts::text(damageKey(why))}));
}

}  // namespace workbook::xls
