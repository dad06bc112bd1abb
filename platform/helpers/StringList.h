#pragma once
// A list of text lines, as screens keep the lines of a file they are about to send.

#include <QString>
#include <QStringList>

namespace sup {

class TStringList {
 public:
  void Clear() { lines_.clear(); }
  void Add(const QString& line) { lines_.append(line); }
  int Count() const { return static_cast<int>(lines_.size()); }
  const QString& Strings(int index) const { return lines_.at(index); }
  const QStringList& lines() const { return lines_; }

  /// Replaces the lines with those of a text file of single-byte Windows-1252 text (every
  /// byte value kept). CR LF, LF alone and CR alone each end a line; a last line without an
  /// ending counts. Throws EInOutError when the file cannot be read.
  void LoadFromFile(const QString& path);
  /// Splits text into lines by the same rule.
  void SetText(const QString& text);
  /// All lines, each followed by CR LF.
  QString Text() const;

 private:
  QStringList lines_;
};

}  // namespace sup
