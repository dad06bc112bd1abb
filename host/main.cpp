// The desktop host: loads the workstation's settings, opens the database, finds the screen
// modules and shows the main window with a menu entry for each.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "host/MainWindow.h"
#include "platform/data/DBGeral.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/UserTexts.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/QtTranslations.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  sup::usePortugueseQtTexts();
  QApplication::setOrganizationName(QStringLiteral("sup"));
  QApplication::setApplicationName(QStringLiteral("compras"));
  QApplication::setApplicationDisplayName(sup::userText("tela.compras"));
  QApplication::setApplicationVersion(QStringLiteral(SUP_VERSION));

  QCommandLineParser parser;
  parser.setApplicationDescription(sup::userText("tela.clienteDeCompras"));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption settingsOption(QStringLiteral("settings"), sup::userText("tela.arquivoConfiguracaoIni"),
                                          sup::userText("tela.arquivo"), sup::defaultSettingsPath());
  const QCommandLineOption openOption(QStringLiteral("open"), sup::userText("tela.abreTelaDesteCodigo"),
                                      sup::userText("tela.codigo"));
  const QCommandLineOption screenshotOption(QStringLiteral("screenshot"), sup::userText("tela.gravaImagem"),
                                            sup::userText("tela.arquivo"));
  const QCommandLineOption screenshotDelayOption(QStringLiteral("screenshot-delay"),
                                                 sup::userText("tela.milissegundosEsperaAntesImagem"),
                                                 QStringLiteral("ms"), QStringLiteral("1500"));
  const QCommandLineOption maximizedOption(QStringLiteral("maximized"), sup::userText("tela.abreMaximizada"));
  parser.addOptions({settingsOption, openOption, screenshotOption, screenshotDelayOption, maximizedOption});
  parser.process(app);

  sup::ClientSettings settings = sup::loadClientSettings(parser.value(settingsOption));
  if (settings.modulesFolder.isEmpty()) {
    settings.modulesFolder = QDir(QApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../modules"));
  }
  QString settingsProblem;
  try {
    sup::applyClientSettings(settings);
  } catch (const std::exception& e) {
    settingsProblem = QString::fromUtf8(e.what());
  }

  sup::TApplication application;
  host::MainWindow window;
  application.setMainForm(&window, window.mdiArea());

  // The data module: the one database connection that every screen's queries use.
  sup::TdtmDBGeral dataModule;
  sup::dtmDBGeral = &dataModule;
  QString databaseProblem;
  try {
    dataModule.open(settings.database);
  } catch (const std::exception& e) {
    databaseProblem = QString::fromUtf8(e.what());
  }

  QList<sup::LoadedModule> modules;
  for (const sup::ModuleDescription& d : sup::findModules(settings.modulesFolder)) modules.append(sup::loadModule(d));
  window.addModules(modules);
  window.setStatus(
      settings.branch,
      dataModule.isOpen() ? sup::describeDatabase(dataModule.settings()) : sup::userText("tela.naoConectado"),
      QStringLiteral("%1:%2").arg(settings.serverHost).arg(settings.serverPort));
  // Its usual size where the desk has room for it, the whole desk otherwise.
  const QRect desk = window.screen()->availableGeometry();
  if (parser.isSet(maximizedOption) || desk.width() < 1280 || desk.height() < 720) {
    // Also without a window manager to do it.
    window.setGeometry(desk);
    window.showMaximized();
  } else {
    window.resize(1280, 720);
    window.show();
  }

  if (!databaseProblem.isEmpty()) {
    sup::messageSink().show(sup::TMsgDlgType::mtError, databaseProblem, sup::mbOK);
  }
  if (!settingsProblem.isEmpty()) {
    sup::messageSink().show(sup::TMsgDlgType::mtWarning, settingsProblem, sup::mbOK);
  }
  // Each --open in the order given; the last one ends up in front.
  for (const QString& code : parser.values(openOption)) {
    if (!window.openModule(code)) {
      sup::messageSink().show(sup::TMsgDlgType::mtError, sup::userText("tela.telaNaoEncontrada").arg(code), sup::mbOK);
    }
  }
  if (parser.isSet(screenshotOption)) {
    // Taken from the display server, as the user sees the window once it has settled: the
    // main window's area of the display, so that a dialog over it is in the picture and
    // nothing outside the window is.
    const QString target = parser.value(screenshotOption);
    const int delay = std::max(0, parser.value(screenshotDelayOption).toInt());
    QTimer::singleShot(delay, &window, [&window, target] {
      const QRect area = window.frameGeometry();
      const QPixmap shot = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
      QApplication::exit(shot.save(target, "PNG") ? 0 : 1);
    });
  }
  const int code = QApplication::exec();
  sup::dtmDBGeral = nullptr;
  return code;
}
