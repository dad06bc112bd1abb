/*
 * Turns the service's error rows into the lines the user reads. Each row's DSERRO is either a
 * whole-value code or a string of marks by position; a set mark picks a catalogue message, which
 * is filled from the row's fields and added to a bounded list.
 */
#include "import/ErrorLines.h"

#include <array>

#include "platform/dataset/ClientDataSet.h"
#include "platform/text/UserTexts.h"
#include "platform/ui/Messages.h"
#include "rules/Characters.h"

namespace sup03300 {

QStringList splitErrorText(const QString& text) {
  QStringList lines;
  QStringView remainder(text);
  while (charCount(remainder) > kErrorLineWidth) {
    lines.append(firstChars(remainder, kErrorLineWidth).toString());
    remainder = firstChars(afterChars(remainder, kErrorLineWidth), kErrorRemainderLimit);
  }
  // An empty text skips the loop and gives one empty line.
  lines.append(remainder.toString());
  return lines;
}

bool errorMarkSet(const QString& dserro, qsizetype position) {
  return charAt(dserro, position) == QLatin1StringView("1");
}

bool rowTellsItsProblem(const QString& dserro) {
  if (dserro.compare(QLatin1StringView("E"), Qt::CaseInsensitive) == 0) return true;
  // Position 1 is not looked at: "10000" tells no problem, while "01000" sets position 2.
  for (qsizetype position = 2; position <= 5; ++position) {
    if (errorMarkSet(dserro, position)) return true;
  }
  return false;
}

QStringList errorReportLines(sup::TClientDataSet& rows, const sup::TMessages& catalogue, const QString& path) {
  struct Mark {
    qsizetype position;
    const char* key;
    std::array<const char*, 2> fields;  // the values of the message's placeholders, in order
  };
  // The order of the fields must follow the placeholders of the catalogue's message; nullptr marks
  // an unused place. A DSERRO of "01010" matches the entries for 2 and 4 and gives two lines.
  static constexpr std::array<Mark, 4> kMarks{{
      {2, "2", {"CDARVPROD", nullptr}},
      {3, "3", {"NRINSJURFORN", "CDREGIAO"}},
      {4, "4", {"CDARVPROD", "NRINSJURFORN"}},
      {5, "5", {"CDARVPROD", "CDMARCA"}},
  }};

  FileLines lines;
  rows.First();
  // One line however many rows hold "E"; the loop below adds none for them.
  if (rows.Locate(QStringLiteral("DSERRO"), QStringLiteral("E"), sup::loCaseInsensitive)) {
    lines.add(errorLine(catalogue, path, catalogue.Msg(QStringLiteral("1"))));
  }
  bool untoldListed = false;
  // Locate may have moved the cursor, so the walk starts over from the first row.
  rows.First();
  while (!rows.Eof()) {
    const QString dserro = rows.FieldByName(QStringLiteral("DSERRO")).AsString();
    for (const Mark& mark : kMarks) {
      if (!errorMarkSet(dserro, mark.position)) continue;
      if (lines.full()) {
        // Past the bound a line is only counted: its texts are not built.
        lines.leaveOut(1);
        continue;
      }
      QStringList values;
      for (const char* field : mark.fields) {
        // A field's value is cut before it is used: a hostile value does not grow every line.
        if (field) values.append(cutText(rows.FieldByName(QLatin1StringView(field)).AsString(), kMaxLineChars));
      }
      const QString message = sup::FormatMsg(catalogue.Msg(QLatin1StringView(mark.key)), values);
      lines.add(errorLine(catalogue, path, message));
    }
    // Only the first such row gives a line, in its place among the others.
    if (!untoldListed && !rowTellsItsProblem(dserro)) {
      untoldListed = true;
      lines.add(errorLine(catalogue, path, sup::userText("importacao.semDizerOProblema")));
    }
    rows.Next();
  }
  return lines.take();
}

}  // namespace sup03300
