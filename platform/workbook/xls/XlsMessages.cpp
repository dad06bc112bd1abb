#include "platform/workbook/xls/XlsMessages.h"

#include <string>

#include "platform/workbook/WorkbookReader.h"

namespace workbook::xls {

namespace {

std::string_view damageText(Damage why) {
  switch (why) {
    case Damage::SectorChain:
      return "cadeia de setores em laço ou fora do arquivo";
    case Damage::Directory:
      return "diretório interno inválido";
    case Damage::Truncated:
      return "arquivo truncado";
    case Damage::RecordPastEnd:
      return "registro ultrapassa o fim do fluxo";
    case Damage::MissingSheetStart:
      return "início de planilha não encontrado";
    case Damage::MissingWorkbookStart:
      return "início da pasta de trabalho não encontrado";
    case Damage::CellOutOfRange:
      return "célula fora dos limites da planilha";
    case Damage::SharedStringIndex:
      return "referência a texto compartilhado inexistente";
    case Damage::TextTooLarge:
      return "texto maior que o limite aceito";
    case Damage::SharedStringsTooLarge:
      return "textos compartilhados maiores que o limite aceito";
    case Damage::BadRecord:
      return "registro inválido";
  }
  return "registro inválido";
}

}  // namespace

void throwNotXls() { throw Error("Arquivo não é uma pasta de trabalho .xls válida."); }

void throwPasswordProtected() { throw Error("A pasta de trabalho está protegida por senha."); }

void throwUnsupportedVersion() {
  throw Error("Versão de pasta de trabalho .xls não suportada (somente Excel 5.0 ou posterior).");
}

void throwCannotOpenFile() { throw Error("Não foi possível abrir o arquivo da pasta de trabalho."); }

void throwDamaged(Damage why) {
  std::string text = "Pasta de trabalho danificada: ";
  text += damageText(why);
  text += '.';
  throw Error(text);
}

}  // namespace workbook::xls
