/*
 * Both functions rest on the path being the first argument of the catalogue text: errorLine puts
 * it there, isErrorText looks for it.
 */
#include "rules/ErrorText.h"

#include "platform/ui/Messages.h"
#include "rules/Characters.h"

namespace sup03300 {

QString errorLine(const sup::TMessages& catalogue, const QString& path, const QString& message) {
  return sup::FormatMsg(catalogue.Msg(QStringLiteral("Erro_Arquivo")), {path, u'"' + message + u'"'});
}

bool isErrorText(const QString& conversionResult, const QString& workbookPath) {
  return firstChars(conversionResult, charCount(workbookPath)) == workbookPath;
}

}  // namespace sup03300
