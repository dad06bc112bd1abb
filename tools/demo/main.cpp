// sup-demo FOLDER [DATABASE]: writes the demo folder of suppliers' answers (see DemoFolder.h)
// and, when given, creates the demo SQLite database that they are written against.
#include <QCoreApplication>
#include <cstdio>

#include "platform/text/RegionalSettings.h"
#include "tools/demo/DemoDatabase.h"
#include "tools/demo/DemoFolder.h"

namespace {

constexpr const char* kUsage =
    "usage: sup-demo FOLDER [DATABASE]\n"
    "  Writes the demo suppliers' answers into FOLDER (created when missing) and, when\n"
    "  DATABASE is given, creates that SQLite file with the schema and the demo data\n"
    "  (an existing file is left alone).\n";

bool asksForHelp(const QStringList& args) {
  for (const QString& a : args.mid(1)) {
    if (a == QLatin1String("--help") || a == QLatin1String("-h") || a == QLatin1String("-?")) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (asksForHelp(args)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Anything else that looks like an option is a mistake, not a folder to make.
  bool optionLike = false;
  for (const QString& a : args.mid(1)) optionLike = optionLike || a.startsWith(QLatin1Char('-'));
  if ((args.size() != 2 && args.size() != 3) || optionLike) {
    std::fputs(kUsage, stderr);
    return 64;
  }
  // The answers are written as a Brazilian workstation writes them.
  sup::setFormatSettings(sup::FormatSettings::ptBR());
  try {
    if (args.size() == 3) demo::createDemoDatabase(args[2]);
    for (const QString& name : demo::writeDemoFolder(args[1])) std::printf("%s\n", name.toUtf8().constData());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
  return 0;
}
