// main() for tests of widgets and screens: a QApplication on the platform the environment
// names (offscreen in CTest), every message box recorded instead of shown, and an
// application object with a main window, as the desktop host has.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QStandardPaths>

#include "platform/ui/Application.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/QtTranslations.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  sup::usePortugueseQtTexts();
  ::testing::InitGoogleTest(&argc, argv);
  sup::setMessageSink(std::make_unique<sup::HeadlessMessageSink>(false));
  sup::TApplication application;
  QMainWindow window;
  auto* area = new QMdiArea(&window);
  window.setCentralWidget(area);
  window.resize(1280, 720);
  window.show();
  application.setMainForm(&window, area);
  return RUN_ALL_TESTS();
}
