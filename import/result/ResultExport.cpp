#include "import/result/ResultExport.h"

#include "import/result/ResultTexts.h"
#include "platform/core/Exceptions.h"
#include "platform/files/NewFile.h"
#include "platform/text/Csv.h"

namespace sup03300 {
namespace {

// File names and messages come from suppliers: a cell a spreadsheet would run as a formula is
// kept as text.
void appendRow(QString& out, const QStringList& fields) {
  sup::appendCsvRow(out, fields, sup::CsvFormulas::KeptAsText);
}

}  // namespace

QString resultText(const RunResult& result) {
  QString out = texts::countsText(result.counts()) + u'\n';
  if (result.brokenOff) out += texts::brokenOffText(result.breakMessage) + u'\n';
  for (const FileResult& file : result.files) {
    out += u'\n' + file.name + QStringLiteral(": ") + texts::outcomeDetail(file) + u'\n';
    for (const QString& line : file.lines) out += QStringLiteral("    ") + line + u'\n';
  }
  return out;
}

QString linesText(const QStringList& lines) {
  QString out;
  for (const QString& line : lines) out += line + u'\n';
  return out;
}

QByteArray resultCsv(const RunResult& result) {
  QString out;
  appendRow(out, texts::csvHeader());
  for (const FileResult& file : result.files) {
    const QStringList first = {file.name, texts::kindText(file.kind), texts::outcomeText(file.outcome, file.kind),
                               file.newName, file.reason};
    if (file.lines.isEmpty()) {
      appendRow(out, first + QStringList{QString()});
      continue;
    }
    for (const QString& line : file.lines) appendRow(out, first + QStringList{line});
  }
  return sup::csvBytes(out);
}

QByteArray linesCsv(const QStringList& lines) {
  QString out;
  appendRow(out, {texts::csvHeader().last()});
  for (const QString& line : lines) appendRow(out, {line});
  return sup::csvBytes(out);
}

bool saveWhole(const QString& path, const QByteArray& bytes, QString* error) {
  try {
    // The buyer named the file (the save dialog asked first, or --report): it is replaced, a
    // link there included, but never written through.
    sup::files::NewFile file(path, sup::files::Existing::Replace);
    file.write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    file.commit();
    return true;
  } catch (const sup::EInOutError& e) {
    if (error) *error = e.message();
    return false;
  }
}

}  // namespace sup03300
