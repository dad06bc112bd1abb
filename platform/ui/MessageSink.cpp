#include "platform/ui/MessageSink.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "platform/settings/ClientContext.h"
#include "platform/text/ShownText.h"

namespace sup {
namespace {

std::shared_ptr<MessageSink>& installed() { return clientContext().messages; }

bool hasDisplay() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return false;
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

TMsgDlgBtn firstButton(TMsgDlgButtons buttons) {
  for (TMsgDlgBtn b : {mbOK, mbYes, mbNo, mbCancel, mbAbort, mbRetry, mbIgnore}) {
    if (buttons.testFlag(b)) return b;
  }
  return mbOK;
}

}  // namespace

QString messageKindName(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return QStringLiteral("warning");
    case TMsgDlgType::mtError:
      return QStringLiteral("error");
    case TMsgDlgType::mtInformation:
      return QStringLiteral("information");
    case TMsgDlgType::mtConfirmation:
      return QStringLiteral("confirmation");
    case TMsgDlgType::mtCustom:
      break;
  }
  return QStringLiteral("message");
}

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

TMsgDlgBtn HeadlessMessageSink::show(TMsgDlgType type, const QString& text, TMsgDlgButtons buttons) {
  record(type, text);
  if (print_) {
    // One line for each message: what it carries from outside is shown escaped.
    const QByteArray line = (messageKindName(type) + QStringLiteral(": ") + shownText(text) + u'\n').toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
  }
  return firstButton(buttons);
}

MessageSink& messageSink() {
  auto& sink = installed();
  if (!sink) {
    if (hasDisplay()) {
      sink = std::make_unique<DialogMessageSink>();
    } else {
      sink = std::make_unique<HeadlessMessageSink>();
    }
  }
  return *sink;
}

void setMessageSink(std::unique_ptr<MessageSink> sink) { installed() = std::move(sink); }

}  // namespace sup
