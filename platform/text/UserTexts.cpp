#include "platform/text/UserTexts.h"

#include <QFile>
#include <QHash>

// Outside any namespace: the resource's initialiser is a global function.
static void initUserTextsResource() { Q_INIT_RESOURCE(userTexts); }

namespace sup {
namespace {

struct UserTextTable {
  QHash<QString, QString> texts;
  QStringList keys;
};

UserTextTable loadTable() {
  initUserTextsResource();
  UserTextTable table;
  QFile file(QStringLiteral(":/sup/userTexts.txt"));
  if (!file.open(QIODevice::ReadOnly)) return table;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
  QString continued;  // the key whose text a line starting with "|" goes on with
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) {
      continued.clear();
      continue;
    }
    const qsizetype bar = line.indexOf(u'|');
    if (bar < 0) continue;
    if (bar == 0) {
      // A text of several lines (a command's help): each further line after its own "|".
      if (!continued.isEmpty()) table.texts[continued] += u'\n' + line.mid(1);
      continue;
    }
    const QString key = line.left(bar);
    // A key written twice is kept twice in the list, so that the table's check sees it;
    // the first text stands.
    table.keys.append(key);
    continued.clear();
    if (!table.texts.contains(key)) {
      table.texts.insert(key, line.mid(bar + 1));
      continued = key;
    }
  }
  return table;
}

const UserTextTable& table() {
  static const UserTextTable loaded = loadTable();
  return loaded;
}

// "%1".."%9" in one pass, so that an argument holding "%2" is never filled in again.
QString fill(const QString& text, const QStringList& args) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
      const qsizetype n = text[i + 1].unicode() - u'1';
      if (n < args.size()) {
        out += args[n];
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace

QString userText(std::string_view key, const QStringList& args) {
  const QString name = QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
  const auto found = table().texts.constFind(name);
  if (found == table().texts.constEnd()) return args.isEmpty() ? name : name + u' ' + args.join(u' ');
  return fill(*found, args);
}

QString countText(long long count, std::string_view one, std::string_view many) {
  return userText(count == 1 ? one : many, {QString::number(count)});
}

QStringList userTextKeys() { return table().keys; }

}  // namespace sup
