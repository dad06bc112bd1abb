#pragma once
// The bounds of what one file puts before the buyer: the error list, the run's result, the
// journal and the report. A hostile or broken answer of millions of rows, or a text of
// millions of characters, stays a few screens long.

#include <QString>
#include <QStringList>

namespace sup03300 {

/// Characters per error-list line when a text is split.
inline constexpr qsizetype kErrorLineWidth = 155;
/// Most characters kept after each cut of a split.
inline constexpr qsizetype kErrorRemainderLimit = 10000;

/// Most lines one file puts into the error list, the run's result, the journal and the report;
/// the lines past them are told by one more line, "… e mais N linhas".
inline constexpr qsizetype kMaxLinesPerFile = 100;
/// Most characters of one such line (the most the error list keeps of a split text); a longer
/// line is cut and ends in "…".
inline constexpr qsizetype kMaxLineChars = kErrorLineWidth + kErrorRemainderLimit;

/// Gathers the lines of one file within the bounds above: each line cut to kMaxLineChars, the
/// lines past kMaxLinesPerFile only counted.
class FileLines {
 public:
  /// Whether a further line would be kept (not only counted).
  bool full() const { return lines_.size() >= kMaxLinesPerFile; }
  void add(const QString& line);
  /// Counts lines that are left out without being built.
  void leaveOut(qsizetype count) { leftOut_ += count; }
  /// The lines kept, and "… e mais N linhas" when some were left out.
  QStringList take();

 private:
  QStringList lines_;
  qsizetype leftOut_ = 0;
};

/// The lines of a file within the bounds of FileLines: each cut to kMaxLineChars, and of more
/// than kMaxLinesPerFile + 1 lines the first kMaxLinesPerFile and the line that counts the
/// others. A list that FileLines gave stays as it is.
QStringList boundedLines(const QStringList& lines);

/// A text cut to at most maxChars characters, ending in "…" when it was cut.
QString cutText(const QString& text, qsizetype maxChars);

}  // namespace sup03300
