// The headless front end (sup-headless): the screens run without a display, for unattended
// imports, checks, requests, maps, awards and orders, and for tests.
//
// This program links Qt Core and the base of the shared client library only. The plain
// conversion ("convert WORKBOOK", with at most "--settings FILE") it runs itself, without the
// screens: a conversion needs the workbook, the database and the screen's catalogue, not the
// widgets and the hundred libraries under them, whose loading would be most of the time of a
// small workbook. Every other call goes to the screens' part, a library loaded here and handed
// the arguments (ScreensMain.cpp), which reads them as it always has.

#include <dlfcn.h>

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/text/UserTexts.h"
#include "tools/headless/CommandLine.h"
#include "tools/headless/ConvertWithoutScreens.h"

namespace {

constexpr const char* kScreensLibrary = "libsupheadlessscreens.so";

// The screens' part sits in ../lib beside the shared client library, in the build tree as in
// the package; the folder is the program's own, through any link to it.
std::string screensLibraryPath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return kScreensLibrary;
  return (program.parent_path().parent_path() / "lib" / kScreensLibrary).string();
}

int runScreens(int argc, char* argv[]) {
  using Entry = int (*)(int, char**);
  void* library = dlopen(screensLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  auto* entry = library ? reinterpret_cast<Entry>(dlsym(library, "supHeadlessScreens")) : nullptr;
  if (!entry) {
    const char* reason = dlerror();
    headless::printLine(stderr, QStringLiteral("error: ") +
                                    sup::userText("headless.parteDasTelasNaoCarregou",
                                                  {QString::fromLocal8Bit(reason ? reason : kScreensLibrary)}));
    return headless::kBrokenOff;
  }
  return entry(argc, argv);
}

}  // namespace

int main(int argc, char* argv[]) {
  const QStringList arguments = headless::programArguments(argc, argv);
  const std::optional<QString> workbook = headless::plainConversion(arguments);
  if (!workbook) return runScreens(argc, argv);
  QCoreApplication app(argc, argv);
  headless::setUpFrontEnd();
  return headless::convertWithoutScreens(headless::readCommandLine(arguments).settingsFile(), *workbook);
}
