// sup-demo FOLDER [DATABASE]: writes the demo folder of suppliers' answers (see DemoFolder.h)
// and, when given, creates the demo SQLite database that they are written against.
#include "platform/data/TdtmDBGeral.h"
#include "platform/text/RegionalSettings.h"
#include "tools/demo/DemoFolder.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 2 && args.size() != 3) {
    std::fputs("usage: sup-demo FOLDER [DATABASE]\n", stderr);
    return 64;
  }
  // The answers are written as a Brazilian workstation writes them.
  sup::setFormatSettings(sup::FormatSettings::ptBR());
  try {
    if (args.size() == 3) sup::ensureDemoDatabase(args[2]);
    for (const QString& name : demo::writeDemoFolder(args[1])) std::printf("%s\n", name.toUtf8().constData());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
  return 0;
}
