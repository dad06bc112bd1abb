// The headless front end's screens' part: runs the screens without a display, for unattended
// imports, checks, requests, maps, awards and orders, and for tests. `sup-headless --help`
// lists the commands; `sup-headless COMMAND --help` describes one (each command's source file
// registers it). sup-headless (main.cpp) executes this program in its place, with the same
// arguments, for every call but the plain conversion.

#include <QApplication>
#include <QDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "platform/text/UserTexts.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageSink.h"
#include "tools/headless/HeadlessSession.h"

namespace headless {
namespace {

struct Registered {
  const char* usage;
  const char* help;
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
  const QByteArray helpLine = (sup::userText("headless.ajudaDeUmComando") + u'\n').toUtf8();
  std::fputs(helpLine.constData(), stream);
}

void printCommandHelp(const std::string& name) {
  const Registered& entry = commands().at(name);
  const QByteArray help = (sup::userText(entry.help) + u'\n').toUtf8();
  std::fprintf(stdout, "usage: sup-headless %s %s\n\n%s", name.c_str(), entry.usage, help.constData());
  std::fflush(stdout);
}

bool isHelp(const QString& a) { return a == QLatin1String("--help") || a == QLatin1String("-h"); }

// Whether an option before the operands' "--" asks for help.
bool asksForHelp(const QStringList& arguments) {
  for (const QString& a : arguments) {
    if (a == QLatin1String("--")) return false;
    if (isHelp(a)) return true;
  }
  return false;
}

}  // namespace

int usageError(const char* name, const QString& reason) {
  if (!reason.isEmpty()) printLine(stderr, QStringLiteral("error: ") + reason);
  std::fprintf(stderr, "usage: sup-headless %s %s\n", name, commands().at(name).usage);
  const QByteArray helpHint = (sup::userText("headless.ajudaDoComando", {QString::fromLatin1(name)}) + u'\n').toUtf8();
  std::fputs(helpHint.constData(), stderr);
  return kUsage;
}

QStringList operands(const QStringList& arguments, QString& unknown) {
  unknown.clear();
  QStringList found;
  bool afterSeparator = false;
  for (const QString& a : arguments) {
    if (!afterSeparator && a == QLatin1String("--")) {
      afterSeparator = true;
    } else if (!afterSeparator && a.size() > 1 && a.startsWith(u'-')) {
      if (unknown.isEmpty()) unknown = a;
    } else {
      found << a;
    }
  }
  return found;
}

int unknownOption(const char* name, const QString& option) {
  return usageError(name, sup::userText("headless.opcaoDesconhecida", {option}));
}

void printReplaceHint(const QString& path) {
  printLine(stderr, QStringLiteral("information: ") +
                        sup::userText("headless.mantidoUseReplace", {QDir::toNativeSeparators(path)}));
}

CommandRegistration::CommandRegistration(const char* name, const char* usage, const char* help, Command command,
                                         const char* module) {
  commands()[name] = {usage, help, command, module};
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
  headless::setUpFrontEnd();

  // The arguments the application has not taken as its own; the command is the first
  // argument that is not --settings FILE.
  const headless::CommandLine line = headless::readCommandLine(headless::programArguments(argc, argv));
  if (line.settingsMisused) {
    headless::printLine(stderr, QStringLiteral("error: ") + sup::userText("headless.settingsUmaVez"));
    headless::printUsage(stderr);
    return headless::kUsage;
  }
  QStringList arguments = line.arguments;
  const QString settingsPath = line.settingsFile();
  if (!arguments.isEmpty() && headless::isHelp(arguments.first())) {
    headless::printUsage(stdout);
    return 0;
  }
  const std::string name = arguments.isEmpty() ? std::string() : arguments.first().toStdString();
  if (!headless::commands().contains(name)) {
    if (!name.empty())
      headless::printLine(
          stderr, QStringLiteral("error: ") + sup::userText("headless.comandoDesconhecido", {arguments.first()}));
    headless::printUsage(stderr);
    return headless::kUsage;
  }
  arguments.removeFirst();
  if (headless::asksForHelp(arguments)) {
    headless::printCommandHelp(name);
    return 0;
  }
  const auto& entry = headless::commands().at(name);

  sup::setMessageSink(std::make_unique<sup::HeadlessMessageSink>(true));
  sup::TApplication application;
  headless::HeadlessSession session;
  if (!session.open(settingsPath, QString::fromLatin1(entry.module))) {
    headless::printLine(stderr, QStringLiteral("error: ") + session.errorText());
    return headless::kBrokenOff;
  }
  return entry.command(session, arguments, settingsPath);
}
