#include "roundtrip/FileCheck.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

#include "import/ErrorLines.h"
#include "platform/core/Exceptions.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FileErrorText.h"
#include "platform/text/UserTexts.h"
#include "platform/ui/Messages.h"
#include "roundtrip/RoundTripTexts.h"
#include "rules/ErrorText.h"

namespace roundtrip {
namespace {

// The columns whose values the conversion reads from the first data row only.
const char* const kHeaderColumns[] = {"REGIAO",    "NOME_REGIAO",    "VALIDADE_INI", "VALIDADE_FIN",
                                      "COMPRADOR", "NOME_COMPRADOR", "FORNECEDOR"};

bool isWorkbook(const QString& path) {
  // The import's workbook test: the last five characters hold ".XLS".
  return path.right(5).toUpper().contains(QLatin1String(".XLS"));
}

QString readQuotationText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw sup::EInOutError(sup::fileFailureText(sup::FileAction::Read, QDir::toNativeSeparators(path), file));
  }
  const QByteArray bytes = file.readAll();
  return QString::fromStdString(cp1252::decode(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
}

// The message inside a conversion's error text: what follows ', com erro: "' up to the
// closing quote.
QString conversionMessage(const QString& errorText, const QString& workbook) {
  const QString lead = workbook + QStringLiteral(", com erro: \"");
  QString message = errorText.startsWith(lead) ? errorText.mid(lead.size()) : errorText;
  if (message.endsWith(QLatin1String("\"."))) message.chop(2);
  return message;
}

// The rows without a problem of their own, the names first and with no gap between them (a
// gap would be read as a data row), the first carrying the first data row's header values.
SheetTable convertibleRows(const SheetTable& table, const RowsCheck& rows) {
  SheetTable copy;
  copy.date1904 = table.date1904;
  if (table.rows.empty()) return copy;
  copy.rows.push_back(table.rows.front());
  copy.rows.front().index = 0;
  const SheetRow* first = table.rowAt(rows.firstDataRow);
  for (const SheetRow& row : table.rows) {
    const int number = static_cast<int>(row.index) + 1;
    if (!rows.itemOfRow.count(number)) continue;
    SheetRow kept = row;
    kept.index = static_cast<std::uint32_t>(copy.rows.size());
    if (copy.rows.size() == 1 && first && first != &row) {
      for (const char* name : kHeaderColumns) {
        const int c = table.columnOf(QLatin1String(name));
        if (c < 0) continue;
        if (kept.cells.size() <= static_cast<size_t>(c)) kept.cells.resize(static_cast<size_t>(c) + 1);
        kept.cells[static_cast<size_t>(c)] =
            static_cast<size_t>(c) < first->cells.size() ? first->cells[static_cast<size_t>(c)] : SheetCell();
      }
    }
    copy.rows.push_back(std::move(kept));
  }
  return copy;
}

bool markSet(const QString& marks, int position) { return marks.size() >= position && marks[position - 1] == u'1'; }

class ServiceRowsPlacing {
 public:
  ServiceRowsPlacing(const RowsCheck& rows, const MessageText& message, std::vector<CellProblem>& problems)
      : rows_(rows), message_(message), problems_(problems) {}

  void place(const ServiceRow& r) {
    if (r.marks.compare(QLatin1String("E"), Qt::CaseInsensitive) == 0) {
      add({0, QString(), msg("1", {})});
      return;
    }
    if (!sup03300::rowTellsItsProblem(r.marks)) {
      // A row the client cannot read is a problem all the same, as the import has it.
      add({0, QString(), sup::userText("importacao.semDizerOProblema")});
      return;
    }
    if (markSet(r.marks, 2)) onItemRows(r, "VRUN", msg("2", {r.product}));
    if (markSet(r.marks, 3)) add({rows_.firstDataRow, QStringLiteral("REGIAO"), msg("3", {r.supplierId, r.region})});
    if (markSet(r.marks, 4)) onItemRows(r, "PRODUTO", msg("4", {r.product, r.supplierId}));
    if (markSet(r.marks, 5)) onItemRows(r, "MARCA", msg("5", {r.product, r.brand}));
  }

 private:
  QString msg(const char* key, const QStringList& values) const {
    return sup::FormatMsg(message_(QLatin1String(key)), values);
  }
  void add(CellProblem p) {
    if (std::find(problems_.begin(), problems_.end(), p) == problems_.end()) problems_.push_back(std::move(p));
  }
  void onItemRows(const ServiceRow& r, const char* column, const QString& text) {
    bool placed = false;
    for (const auto& [row, item] : rows_.itemOfRow) {
      if (item.first == r.product && item.second == r.brand) {
        add({row, QLatin1String(column), text});
        placed = true;
      }
    }
    if (!placed) add({0, QString(), text});
  }

  const RowsCheck& rows_;
  const MessageText& message_;
  std::vector<CellProblem>& problems_;
};

std::vector<CellProblem> serviceProblems(const QString& quotationText, const RowsCheck& rows,
                                         const FileCheckParts& parts) {
  std::vector<CellProblem> problems;
  ServiceRowsPlacing placing(rows, parts.message, problems);
  for (const ServiceRow& r : parts.service(quotationText)) placing.place(r);
  return problems;
}

void checkWorkbook(FileCheckResult& result, const FileCheckParts& parts) {
  const QString& path = result.file;
  const RowsCheck rows = checkWorkbookRows(path, *parts.lookUps, parts.message);
  result.productRows = rows.productRows;
  result.problems = rows.problems;

  std::optional<SheetTable> table;
  try {
    table = readSheetTable(path);
  } catch (const sup::EInOutError&) {
    // The rows check has said why already.
  }
  if (table && rows.headerGood && !rows.itemOfRow.empty()) {
    QTemporaryDir scratch;
    if (!scratch.isValid()) throw sup::EInOutError(texts::kNoScratchFolder());
    const QString copy = scratch.filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".xlsx"));
    writeSheetTable(copy, convertibleRows(*table, rows));
    const QString converted = parts.convert(copy);
    if (converted.isEmpty() || sup03300::isErrorText(converted, copy)) {
      // A rule the rows check does not know: the conversion's own message, for the whole file.
      result.problems.push_back({0, QString(), conversionMessage(converted, copy)});
    } else {
      const QString text = readQuotationText(converted);
      for (CellProblem& p : serviceProblems(text, rows, parts)) result.problems.push_back(std::move(p));
    }
  }

  // In sheet order, a problem of the whole workbook first.
  std::stable_sort(result.problems.begin(), result.problems.end(),
                   [](const CellProblem& a, const CellProblem& b) { return a.sheetRow < b.sheetRow; });
  result.outcome = result.problems.empty() ? FileCheckResult::Outcome::Clean : FileCheckResult::Outcome::Problems;
  if (!result.problems.empty() && table) {
    result.annotatedCopy = annotatedPath(path, parts.correctionsFolder);
    writeAnnotatedWorkbook(result.annotatedCopy, *table, result.problems,
                           {QFileInfo(path).fileName(), QDateTime::currentDateTime(), rows.productRows});
  }
}

void checkQuotationFile(FileCheckResult& result, const FileCheckParts& parts) {
  RowsCheck none;
  ServiceRowsPlacing placing(none, parts.message, result.problems);
  for (ServiceRow r : parts.service(readQuotationText(result.file))) placing.place(r);
  result.outcome = result.problems.empty() ? FileCheckResult::Outcome::Clean : FileCheckResult::Outcome::Problems;
}

}  // namespace

FileCheckResult checkFile(const QString& path, const FileCheckParts& parts) {
  FileCheckResult result;
  result.file = path;
  try {
    if (isWorkbook(path)) {
      checkWorkbook(result, parts);
    } else {
      checkQuotationFile(result, parts);
    }
  } catch (const std::exception& e) {
    result.outcome = FileCheckResult::Outcome::NotChecked;
    result.failure = sup::exceptionMessage(e);
  }
  return result;
}

QStringList problemLines(const FileCheckResult& result) {
  const QString file = QDir::toNativeSeparators(result.file);
  QStringList lines;
  if (result.outcome == FileCheckResult::Outcome::NotChecked) {
    lines << texts::kNotChecked().arg(file, result.failure);
  }
  for (const CellProblem& p : result.problems) {
    if (p.sheetRow <= 0) {
      lines << texts::kLineWhole().arg(file, p.message);
    } else if (p.column.isEmpty()) {
      lines << texts::kLineRow().arg(file, QString::number(p.sheetRow), p.message);
    } else {
      lines << texts::kLineCell().arg(file, QString::number(p.sheetRow), p.column, p.message);
    }
  }
  return lines;
}

QString correctionsFolderOf(const QString& setting) {
  const QString cleaned = QDir::cleanPath(setting.trimmed());
  if (cleaned.isEmpty() || cleaned == u"." || QDir::isAbsolutePath(cleaned) ||
      cleaned.startsWith(QLatin1String(".."))) {
    return QStringLiteral("correcoes");
  }
  return cleaned;
}

}  // namespace roundtrip
