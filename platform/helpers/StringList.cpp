/*
 * Splits file text into lines and joins them back; a load reads and decodes the whole file before
 * SetText clears anything, so a failed read leaves the earlier lines in place.
 */
#include "platform/helpers/StringList.h"

#include <QFile>

#include "platform/core/Exceptions.h"
#include "platform/text/FileErrorText.h"
#include "platform/text/TextCodec.h"

namespace sup {

void TStringList::LoadFromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw EInOutError(fileFailureText(FileAction::Read, path, file));
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    throw EInOutError(fileFailureText(FileAction::Read, path, file));
  }
  SetText(fromCp1252(bytes));
}

void TStringList::SetText(const QString& text) {
  lines_.clear();
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines_.append(text.mid(start, i - start));
    // In "a\r\nb" the CR at 1 ends "a"; stepping over the LF at 2 puts start at 3 and avoids an
    // empty line between.
    if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // After a final line break start equals n, so no empty line is added.
  if (start < n) lines_.append(text.mid(start));
}

QString TStringList::Text() const {
  QString out;
  qsizetype size = 0;
  for (const QString& line : lines_) size += line.size() + 2;
  out.reserve(size);
  for (const QString& line : lines_) {
    out += line;
    out += QLatin1String("\r\n");
  }
  return out;
}

}  // namespace sup
