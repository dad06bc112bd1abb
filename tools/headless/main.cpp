// The headless front end: runs the import screen without a display, for unattended imports,
// for looking at what a workbook becomes, and for tests.
//
//   sup-headless import  [--settings FILE] FOLDER [FILE ...]
//   sup-headless convert [--settings FILE] WORKBOOK

#include <QApplication>
#include <QDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "platform/files/NativeNames.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/ShownText.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/QtTranslations.h"
#include "tools/headless/HeadlessSession.h"

namespace headless {
namespace {

struct Registered {
  const char* usage;
  Command command;
  const char* module;
};

std::map<std::string, Registered>& commands() {
  static std::map<std::string, Registered> registry;
  return registry;
}

void printUsage(FILE* stream) {
  std::fputs("usage:\n", stream);
  for (const auto& [name, entry] : commands())
    std::fprintf(stream, "  sup-headless %s %s\n", name.c_str(), entry.usage);
}

bool asksForHelp(const QStringList& arguments) {
  return std::any_of(arguments.begin(), arguments.end(),
                     [](const QString& a) { return a == QLatin1String("--help") || a == QLatin1String("-h"); });
}

}  // namespace

int usageError(const char* name) {
  std::fprintf(stderr, "usage: sup-headless %s %s\n", name, commands().at(name).usage);
  return kUsage;
}

void printLine(FILE* stream, const QString& text) {
  const QByteArray bytes = (sup::shownText(text) + u'\n').toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
  std::fflush(stream);
}

void printReplaceHint(const QString& path) {
  printLine(stderr, QStringLiteral("information: %1 ficou como estava; use --replace para substituí-lo.")
                        .arg(QDir::toNativeSeparators(path)));
}

CommandRegistration::CommandRegistration(const char* name, const char* usage, Command command, const char* module) {
  commands()[name] = {usage, command, module};
}

}  // namespace headless

namespace {
// The offscreen platform says, for every window, what it cannot do (raise, size hints), and
// Qt notes a missing runtime folder; none of it concerns the user of the front end.
QtMessageHandler standardHandler = nullptr;

void quietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && (message.startsWith(QLatin1String("This plugin does not support")) ||
                               message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))) {
    return;
  }
  if (standardHandler) standardHandler(type, context, message);
}
}  // namespace

int main(int argc, char* argv[]) {
  // No display: Qt's offscreen platform, and every message box printed instead of shown.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  standardHandler = qInstallMessageHandler(quietOffscreenNotes);
  QApplication app(argc, argv);
  sup::usePortugueseQtTexts();
  QApplication::setOrganizationName(QStringLiteral("sup"));
  QApplication::setApplicationName(QStringLiteral("compras"));

  // The arguments as the system gives them (the application has taken its own out): a file
  // name that is not UTF-8 keeps its bytes, as the file list keeps them.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << sup::files::programName(QByteArray(argv[i]));
  if (headless::asksForHelp(arguments)) {
    headless::printUsage(stdout);
    return 0;
  }
  QString settingsPath = sup::defaultSettingsPath();
  for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == QLatin1String("--settings")) {
      settingsPath = arguments[i + 1];
      arguments.remove(i, 2);
      break;
    }
  }
  if (arguments.isEmpty() || !headless::commands().contains(arguments.first().toStdString())) {
    headless::printUsage(stderr);
    return headless::kUsage;
  }
  const auto& entry = headless::commands().at(arguments.takeFirst().toStdString());

  sup::setMessageSink(std::make_unique<sup::HeadlessMessageSink>(true));
  sup::TApplication application;
  headless::HeadlessSession session;
  if (!session.open(settingsPath, QString::fromLatin1(entry.module))) {
    headless::printLine(stderr, QStringLiteral("error: ") + session.errorText());
    return headless::kBrokenOff;
  }
  return entry.command(session, arguments, settingsPath);
}
