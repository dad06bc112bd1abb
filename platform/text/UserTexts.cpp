/*
 * Converts between Qt's UTF-16 strings and the UTF-8 of the usertexts table, which does the
 * look-up and the filling.
 */
#include "platform/text/UserTexts.h"

#include <QByteArray>
#include <vector>

#include "platform/text/UserTextTable.h"

namespace sup {

QString userText(std::string_view key, const QStringList& args) {
  // Owns the UTF-8 bytes that views points into, so it has to live until usertexts::text() has
  // returned.
  std::vector<QByteArray> utf8;
  utf8.reserve(static_cast<std::size_t>(args.size()));
  for (const QString& arg : args) utf8.push_back(arg.toUtf8());
  std::vector<std::string_view> views;
  views.reserve(utf8.size());
  for (const QByteArray& arg : utf8) views.emplace_back(arg.constData(), static_cast<std::size_t>(arg.size()));
  const std::string text = usertexts::text(key, views);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Only exactly 1 takes the singular; 0 and negative counts take `many`.
QString countText(long long count, std::string_view one, std::string_view many) {
  return userText(count == 1 ? one : many, {QString::number(count)});
}

QStringList userTextKeys() {
  QStringList keys;
  for (const std::string& key : usertexts::keys())
    keys.append(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
  return keys;
}

}  // namespace sup
