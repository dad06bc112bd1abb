#pragma once
// Qt's own texts (the file dialogs' "Examinar", "Nome do arquivo", "Salvar", "Cancelar", the
// command line's "Uso:", the standard buttons) in Brazilian Portuguese, from the translations
// the system's Qt ships, and Brazilian Portuguese as the locale Qt's widgets format with.

#include <QString>

namespace sup {

/// Installs Qt's Brazilian Portuguese translations in the running application and makes
/// Brazilian Portuguese the default locale. Call once, right after the application object
/// is made and before any widget or command-line parser. Returns false when the system's
/// Qt has no such translations (its texts then stay English).
bool usePortugueseQtTexts();

/// Where Qt's translations are looked for.
QString qtTranslationsFolder();

}  // namespace sup
