#include "rules/FileLines.h"

#include "platform/text/UserTexts.h"
#include "rules/Characters.h"

namespace sup03300 {

QString cutText(const QString& text, qsizetype maxChars) {
  if (charCount(text) <= maxChars) return text;
  return firstChars(text, maxChars - 1).toString() + QStringLiteral("…");
}

namespace {

// "… e mais N linhas" after the lines kept, when some were left out.
void appendLeftOut(QStringList& lines, qsizetype leftOut) {
  if (leftOut == 1) lines.append(sup::userText("importacao.maisUmaLinha"));
  if (leftOut > 1) lines.append(sup::userText("importacao.maisLinhas", {QString::number(leftOut)}));
}

}  // namespace

void FileLines::add(const QString& line) {
  if (full()) {
    ++leftOut_;
    return;
  }
  lines_.append(cutText(line, kMaxLineChars));
}

QStringList FileLines::take() {
  QStringList lines = std::move(lines_);
  appendLeftOut(lines, leftOut_);
  lines_ = {};
  leftOut_ = 0;
  return lines;
}

QStringList boundedLines(const QStringList& lines) {
  // A list within the bounds already (the lines kept and the one that counts the others)
  // stays as it is: bounding twice changes nothing.
  const qsizetype keep = lines.size() <= kMaxLinesPerFile + 1 ? lines.size() : kMaxLinesPerFile;
  QStringList kept;
  kept.reserve(keep + 1);
  for (qsizetype i = 0; i < keep; ++i) kept.append(cutText(lines.at(i), kMaxLineChars));
  appendLeftOut(kept, lines.size() - keep);
  return kept;
}

}  // namespace sup03300
