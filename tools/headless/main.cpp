// The headless front end (sup-headless): the screens run without a display, for unattended
// imports, checks, requests, maps, awards and orders, and for tests.
//
// This program links Qt Core and the base of the shared client library only. The plain
// conversion ("convert WORKBOOK", with at most "--settings FILE") it runs itself, without the
// screens: a conversion needs the workbook, the database and the screen's catalogue, not the
// widgets and the libraries under them, whose loading would be most of the time of a small
// workbook. For every other call it executes the screens' part, sup-headless-screens beside
// it, in its place with the same arguments (ScreensMain.cpp), which reads them as it always
// has.

#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/text/FileErrorText.h"
#include "platform/text/UserTexts.h"
#include "tools/headless/CommandLine.h"
#include "tools/headless/ConvertWithoutScreens.h"

namespace {

// The program's own folder, through any link to it.
std::filesystem::path screensProgram() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return (error ? std::filesystem::path() : program.parent_path()) / "sup-headless-screens";
}

int runScreens(char* argv[]) {
  const std::string program = screensProgram().string();
  execv(program.c_str(), argv);
  // Only a failed start comes back.
  const int error = errno;
  const QString path = QString::fromLocal8Bit(program.c_str());
  headless::printLine(stderr, QStringLiteral("error: ") +
                                  sup::userText("headless.parteDasTelasNaoIniciou",
                                                {path, sup::systemErrorReason(sup::FileAction::Read, path, error)}));
  return headless::kBrokenOff;
}

}  // namespace

int main(int argc, char* argv[]) {
  const QStringList arguments = headless::programArguments(argc, argv);
  const std::optional<QString> workbook = headless::plainConversion(arguments);
  if (!workbook) return runScreens(argv);
  QCoreApplication app(argc, argv);
  headless::setUpFrontEnd();
  return headless::convertWithoutScreens(headless::readCommandLine(arguments).settingsFile(), *workbook);
}
