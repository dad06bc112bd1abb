#include "platform/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace sup {

QString qtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool usePortugueseQtTexts() {
  const QLocale portuguese(QLocale::Portuguese, QLocale::Brazil);
  QLocale::setDefault(portuguese);
  // Owned by the application object, so it lives as long as the texts it translates.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(portuguese, QStringLiteral("qtbase"), QStringLiteral("_"), qtTranslationsFolder())) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace sup
