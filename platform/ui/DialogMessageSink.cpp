// The message boxes as dialogs, and the choice of them for a process that shows its windows
// on a display; the rest of where messages go needs no widget (MessageSink.cpp).
#include <QApplication>
#include <QMessageBox>

#include "platform/text/ShownText.h"
#include "platform/ui/MessageSink.h"

namespace sup {
namespace {

bool hasDisplay() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return false;
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

std::unique_ptr<MessageSink> dialogsOnADisplay() {
  if (!hasDisplay()) return nullptr;
  return std::make_unique<DialogMessageSink>();
}

// Set when this library loads, before any message can be shown.
struct ChooseDialogs {
  ChooseDialogs() { setDisplaySinkChooser(&dialogsOnADisplay); }
} const chooseDialogs;

}  // namespace

TMsgDlgBtn DialogMessageSink::show(TMsgDlgType type, const QString& text, TMsgDlgButtons buttons) {
  record(type, text);
  QMessageBox box;
  switch (type) {
    case TMsgDlgType::mtWarning:
      box.setIcon(QMessageBox::Warning);
      break;
    case TMsgDlgType::mtError:
      box.setIcon(QMessageBox::Critical);
      break;
    case TMsgDlgType::mtInformation:
      box.setIcon(QMessageBox::Information);
      break;
    case TMsgDlgType::mtConfirmation:
      box.setIcon(QMessageBox::Question);
      break;
    case TMsgDlgType::mtCustom:
      box.setIcon(QMessageBox::NoIcon);
      break;
  }
  box.setWindowTitle(QApplication::applicationDisplayName());
  // Messages carry file names and service texts: shown as they are, never read as markup, and
  // with what would hide or reorder their characters escaped (their own lines kept).
  box.setTextFormat(Qt::PlainText);
  box.setText(shownText(text, LineBreaks::Kept));
  const std::pair<TMsgDlgBtn, QMessageBox::StandardButton> map[] = {
      {mbYes, QMessageBox::Yes},       {mbNo, QMessageBox::No},       {mbOK, QMessageBox::Ok},
      {mbCancel, QMessageBox::Cancel}, {mbAbort, QMessageBox::Abort}, {mbRetry, QMessageBox::Retry},
      {mbIgnore, QMessageBox::Ignore}};
  QMessageBox::StandardButtons standard;
  for (const auto& [ours, qt] : map) {
    if (buttons.testFlag(ours)) standard |= qt;
  }
  box.setStandardButtons(standard ? standard : QMessageBox::Ok);
  const int answer = box.exec();
  for (const auto& [ours, qt] : map) {
    if (answer == qt) return ours;
  }
  return firstButton(buttons);
}

}  // namespace sup
