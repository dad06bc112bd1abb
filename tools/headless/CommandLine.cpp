/*
 * Turns the raw program arguments into text, separates the settings option from them, recognises
 * the one call that needs no screens, and writes output lines. Both argument readers work on the
 * list programArguments makes, but independently: readCommandLine edits its own copy, while
 * plainConversion only inspects and declines whatever it does not fully recognise.
 */
#include "tools/headless/CommandLine.h"

#include <QCoreApplication>

#include "platform/files/NativeNames.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/ShownText.h"
#include "platform/ui/QtTranslations.h"

namespace headless {

QStringList programArguments(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << sup::files::programName(QByteArray(argv[i]));
  return arguments;
}

// The flag decides, not the path, so a FILE given as an empty text is not replaced by the default.
QString CommandLine::settingsFile() const { return settingsGiven ? settingsPath : sup::defaultSettingsPath(); }

CommandLine readCommandLine(QStringList arguments) {
  CommandLine line;
  for (qsizetype i = 0; i < arguments.size() && arguments[i] != QLatin1String("--"); ++i) {
    if (arguments[i] != QLatin1String("--settings")) continue;
    if (line.settingsGiven || i + 1 >= arguments.size() || arguments[i + 1] == QLatin1String("--")) {
      line.settingsMisused = true;
      break;
    }
    line.settingsPath = arguments[i + 1];
    line.settingsGiven = true;
    // With "convert --settings a.ini b.xls", the removal at index 1 leaves "convert b.xls";
    // stepping back makes the loop read index 1 again, now b.xls.
    arguments.remove(i, 2);
    --i;
  }
  line.arguments = std::move(arguments);
  return line;
}

std::optional<QString> plainConversion(const QStringList& arguments) {
  QStringList rest;
  bool settings = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == QLatin1String("--settings") && !settings && i + 1 < arguments.size() &&
        !arguments[i + 1].startsWith(u'-')) {
      settings = true;
      ++i;
      continue;
    }
    // A second "--settings" also ends here.
    if (a.startsWith(u'-')) return std::nullopt;
    rest << a;
  }
  if (rest.size() != 2 || rest.first() != QLatin1String("convert")) return std::nullopt;
  return rest.last();
}

void setUpFrontEnd() {
  sup::usePortugueseQtTexts();
  QCoreApplication::setOrganizationName(QStringLiteral("sup"));
  QCoreApplication::setApplicationName(QStringLiteral("compras"));
}

void printLine(FILE* stream, const QString& text) {
  const QByteArray bytes = (sup::shownText(text) + u'\n').toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
  std::fflush(stream);
}

}  // namespace headless
