#pragma once
// A screen's keyed message catalogue: every text a screen shows comes from here by key.

#include <QHash>
#include <QObject>
#include <QStringList>

#include "platform/ui/MessageSink.h"

namespace sup {

class TMessages : public QObject {
  Q_OBJECT
 public:
  explicit TMessages(QObject* owner = nullptr);

  /// The catalogue, one entry per line: the key, a vertical bar, the text.
  void setMessages(const QStringList& lines);
  const QStringList& Messages() const { return lines_; }

  /// The text of a key. A key that the catalogue does not hold gives the key itself, so
  /// that a missing entry shows up as its name instead of as an empty box.
  QString Msg(const QString& key) const;
  bool contains(const QString& key) const { return texts_.contains(key); }

  /// Shows the text of a key in a message box.
  TMsgDlgBtn ShowMsg(const QString& key, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) const;

 private:
  QStringList lines_;
  QHash<QString, QString> texts_;
};

/// Shows text as an error message; with abort true it then raises EAbort carrying the text,
/// so that no statement after the call runs.
void MensErro(const QString& text, bool abort);

/// Fills the "%s" placeholders of a catalogue text in order with the arguments.
QString FormatMsg(const QString& text, const QStringList& args);

}  // namespace sup
