/*
 * Turns message keys into texts, hands them to the current message sink and fills placeholders in
 * such texts.
 */
#include "platform/ui/Messages.h"

#include "platform/core/Exceptions.h"

namespace sup {

TMessages::TMessages(QObject* owner) : QObject(owner) {}

void TMessages::setMessages(const QStringList& lines) {
  lines_ = lines;
  texts_.clear();
  for (const QString& line : lines) {
    // Only the first bar splits: "A|x|y" gives the key "A" and the text "x|y".
    const qsizetype bar = line.indexOf(u'|');
    if (bar < 0) continue;
    const QString key = line.left(bar);
    // Of several lines with the same key the first wins.
    if (!texts_.contains(key)) texts_.insert(key, line.mid(bar + 1));
  }
}

QString TMessages::Msg(const QString& key) const { return texts_.value(key, key); }

TMsgDlgBtn TMessages::ShowMsg(const QString& key, TMsgDlgType type, TMsgDlgButtons buttons, int) const {
  return messageSink().show(type, Msg(key), buttons);
}

void MensErro(const QString& text, bool abort) {
  messageSink().show(TMsgDlgType::mtError, text, mbOK);
  if (abort) throw EAbort(text);
}

// Works in one pass, so a "%s" inside an argument stays as it is. "%s de %s" with only "3" gives
// "3 de ", and surplus arguments are dropped.
QString FormatMsg(const QString& text, const QStringList& args) {
  QString out;
  out.reserve(text.size() + 64);
  qsizetype next = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] == u's') {
      if (next < args.size()) out += args[next];
      ++next;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace sup
