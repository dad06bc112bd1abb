/*
 * Turns plain text and service rows into error-list lines. errorReportLines goes over the rows
 * twice, once to find an "E" row and once to test each row's marks with errorMarkSet;
 * splitErrorText works on its own.
 */
#include "import/ErrorLines.h"

#include <array>

#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/Messages.h"
#include "rules/Characters.h"

namespace sup03300 {

QStringList splitErrorText(const QString& text) {
  QStringList lines;
  QStringView remainder(text);
  // 400 characters give lines of 155, 155 and 90; exactly 155 give one line, and an empty text
  // gives one empty line.
  while (charCount(remainder) > kErrorLineWidth) {
    lines.append(firstChars(remainder, kErrorLineWidth).toString());
    remainder = firstChars(afterChars(remainder, kErrorLineWidth), kErrorRemainderLimit);
  }
  lines.append(remainder.toString());
  return lines;
}

bool errorMarkSet(const QString& dserro, qsizetype position) {
  return charAt(dserro, position) == QLatin1StringView("1");
}

QStringList errorReportLines(sup::TClientDataSet& rows, const sup::TMessages& catalogue, const QString& path) {
  struct Mark {
    qsizetype position;
    const char* key;
    std::array<const char*, 2> fields;  // the values of the message's placeholders, in order
  };
  // A nullptr marks an unused second field, skipped when the values are collected.
  static constexpr std::array<Mark, 4> kMarks{{
      {2, "2", {"CDARVPROD", nullptr}},
      {3, "3", {"NRINSJURFORN", "CDREGIAO"}},
      {4, "4", {"CDARVPROD", "NRINSJURFORN"}},
      {5, "5", {"CDARVPROD", "CDMARCA"}},
  }};

  QStringList lines;
  rows.First();
  if (rows.Locate(QStringLiteral("DSERRO"), QStringLiteral("E"), sup::loCaseInsensitive)) {
    lines.append(errorLine(catalogue, path, catalogue.Msg(QStringLiteral("1"))));
  }
  // Locate may have left the cursor on the row it found, so the walk starts over.
  rows.First();
  while (!rows.Eof()) {
    const QString dserro = rows.FieldByName(QStringLiteral("DSERRO")).AsString();
    for (const Mark& mark : kMarks) {
      // A DSERRO of "01010" sets marks 2 and 4, so the row gives two lines, from keys "2" and "4".
      if (!errorMarkSet(dserro, mark.position)) continue;
      QStringList values;
      for (const char* field : mark.fields) {
        if (field) values.append(rows.FieldByName(QLatin1StringView(field)).AsString());
      }
      const QString message = sup::FormatMsg(catalogue.Msg(QLatin1StringView(mark.key)), values);
      lines.append(errorLine(catalogue, path, message));
    }
    rows.Next();
  }
  return lines;
}

}  // namespace sup03300
