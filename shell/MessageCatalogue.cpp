/*
 * Loads the catalogue text from the compiled-in resource, fills in the download address and splits
 * it into lines.
 */
#include "shell/MessageCatalogue.h"

#include <QFile>

#include "platform/settings/ClientSettings.h"

// Kept outside the namespace because the macro declares a global function and cannot be expanded
// inside one.
static void initCatalogueResource() { Q_INIT_RESOURCE(catalogue); }

namespace sup03300 {

QStringList messageCatalogue() {
  initCatalogueResource();
  QFile file(QStringLiteral(":/sup03300/msgPadrao.txt"));
  // An unreadable resource gives an empty list, not an error.
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(file.readAll());
  text.replace(QLatin1String("${xlsxDownloadUrl}"), sup::clientSettings().xlsxDownloadUrl);
  return text.split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace sup03300
