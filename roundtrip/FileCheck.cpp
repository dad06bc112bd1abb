/*
 * Checks one supplier file and reports its problems as data and as text lines. checkFile() picks
 * the path by file name: a workbook goes through the conversion's rules and then, as converted
 * text, to the service, while any other file goes to the service directly. ServiceRowsPlacing
 * turns the service's answers into problems in the same list that the rules filled. A workbook
 * with problems also gets an annotated copy, fed row by row through HeldSheetRows. Exceptions end
 * in checkFile(), which drops partial results, so callers see either a whole check or a reason why
 * there was none.
 */
#include "roundtrip/FileCheck.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <new>

#include "conversion/spreadsheet/QuotationSheet.h"
#include "conversion/spreadsheet/SpreadsheetConversion.h"
#include "import/ErrorLines.h"
#include "platform/core/Exceptions.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/NativeNames.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FileErrorText.h"
#include "platform/text/UserTexts.h"
#include "platform/ui/Messages.h"
#include "roundtrip/RoundTripTexts.h"
#include "rules/QuotationNames.h"

namespace roundtrip {
namespace {

QString decodedText(const QByteArray& bytes) {
  return QString::fromStdString(cp1252::decode(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
}

// A quotation file read as the import reads it to send: a regular file within the limit.
QString readQuotationText(const QString& path, std::uint64_t maxBytes) {
  const sup::files::BoundedRead read = sup::files::readRegularFile(path, maxBytes);
  // A refused read becomes an exception, which checkFile() reports as a file that was not checked.
  if (read.refused()) {
    throw sup::EInOutError(sup::fileFailureText(sup::FileAction::Read, sup::files::readableName(path), read.refusal));
  }
  return decodedText(read.bytes);
}

// The rows as read, with the columns the conversion reads, for the annotated copy: the
// names first, then each row at its own sheet row. Each row is made when the copy asks for it,
// from the rows the conversion holds.
class HeldSheetRows final : public SheetRows {
 public:
  explicit HeldSheetRows(const sup03300::QuotationSheet& sheet) : sheet_(sheet) {
    // Columns follow the conversion's own order, not their order in the file, and those the sheet
    // lacks are skipped. kept_ and names_.cells grow together, so position c means the same column
    // in the names and in every row.
    for (std::size_t c = 0; c < sup03300::kColumnCount; ++c) {
      const auto column = static_cast<sup03300::Column>(c);
      if (!sheet.has(column)) continue;
      kept_.push_back(column);
      names_.cells.push_back(SheetCell::ofText(sheet.fieldName(column)));
    }
    // The names stand right above the first data row: sheetRow counts from 1 and index from 0,
    // hence the 2. A first data row 2 gives index 0. max() keeps a first row 1 from turning into a
    // huge unsigned index.
    const int namesRow = sheet.rows().empty() ? 0 : sheet.rows().front().sheetRow - 2;
    names_.index = static_cast<std::uint32_t>(std::max(namesRow, 0));
  }

  bool date1904() const override { return sheet_.date1904(); }
  // One more than the data rows, for the names at position 0; at(1) is therefore rows()[0].
  std::size_t size() const override { return sheet_.rows().size() + 1; }
  SheetRow at(std::size_t i) const override {
    if (i == 0) return names_;
    const sup03300::HeldRow& held = sheet_.rows()[i - 1];
    SheetRow row;
    row.index = static_cast<std::uint32_t>(held.sheetRow - 1);
    row.cells.reserve(kept_.size());
    for (const sup03300::Column column : kept_) {
      const workbook::Cell cell = sheet_.cell(held, column);
      SheetCell c;
      c.kind = cell.kind;
      c.number = cell.number;
      c.text = QString::fromUtf8(cell.text.data(), static_cast<qsizetype>(cell.text.size()));
      c.dateFormat = cell.dateFormat;
      row.cells.push_back(std::move(c));
    }
    return row;
  }
  // The binary search needs the held rows in ascending sheetRow order. Rows missing from the
  // conversion's list are not held, and their problems then move to the Resumo.
  bool holds(int sheetRowNumber) const override {
    if (sheetRowNumber == static_cast<int>(names_.index) + 1) return true;
    const auto& rows = sheet_.rows();
    const auto found = std::lower_bound(rows.begin(), rows.end(), sheetRowNumber,
                                        [](const sup03300::HeldRow& row, int wanted) { return row.sheetRow < wanted; });
    return found != rows.end() && found->sheetRow == sheetRowNumber;
  }
  int columnCount() const override { return static_cast<int>(kept_.size()); }

 private:
  // Only referred to, so the sheet must outlive this object.
  const sup03300::QuotationSheet& sheet_;
  std::vector<sup03300::Column> kept_;
  SheetRow names_;
};

// Positions count from 1: in "0100" position 2 is set. Marks too short to reach the position count
// as not set.
bool markSet(const QString& marks, int position) { return marks.size() >= position && marks[position - 1] == u'1'; }

// The service's rows placed on the rows of the items they name, each problem once.
class ServiceRowsPlacing {
 public:
  // rules is null for a quotation file, which has no sheet rows to point at; every item problem is
  // then told for the file as a whole. The catalogue and the problem list are held by reference
  // and must outlive this object.
  ServiceRowsPlacing(const sup03300::RulesOutcome* rules, int firstDataRow, const sup::TMessages& catalogue,
                     std::vector<CellProblem>& problems)
      : firstDataRow_(firstDataRow), catalogue_(catalogue), problems_(problems) {
    if (rules) {
      for (const sup03300::ItemRow& item : rules->items)
        rowsOfItem_[itemKey(item.productCode, item.brandCode)] << item.sheetRow;
    }
  }

  // The two cases that return early give one problem for the whole file. Otherwise each mark is
  // tested on its own, so "01010" adds one problem for VRUN and another for PRODUTO.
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
    // The message is about supplier and region, not an item, so it goes on the first data row
    // once, however many rows repeat it. In a quotation file that row is 0, the file as a whole.
    if (markSet(r.marks, 3)) add({firstDataRow_, QStringLiteral("REGIAO"), msg("3", {r.supplierId, r.region})});
    if (markSet(r.marks, 4)) onItemRows(r, "PRODUTO", msg("4", {r.product, r.supplierId}));
    if (markSet(r.marks, 5)) onItemRows(r, "MARCA", msg("5", {r.product, r.brand}));
  }

 private:
  // The separator keeps pairs apart that would join to the same text, such as "12" with "3" and
  // "1" with "23".
  static QString itemKey(const QString& product, const QString& brand) { return product + u'\x1f' + brand; }
  QString msg(const char* key, const QStringList& values) const {
    return sup::FormatMsg(catalogue_.Msg(QLatin1String(key)), values);
  }
  void add(CellProblem p) {
    // Row, column and message together make a problem the same. Only problems added through this
    // object are compared, not those the rules put in the list before.
    const QString key = QString::number(p.sheetRow) + u'\x1f' + p.column + u'\x1f' + p.message;
    if (seen_.contains(key)) return;
    seen_.insert(key);
    problems_.push_back(std::move(p));
  }
  void onItemRows(const ServiceRow& r, const char* column, const QString& text) {
    const auto rows = rowsOfItem_.constFind(itemKey(r.product, r.brand));
    // An item that matches no row is still reported, without a row, so that the service's answer
    // is not lost.
    if (rows == rowsOfItem_.constEnd()) {
      add({0, QString(), text});
      return;
    }
    for (const int row : *rows) add({row, QLatin1String(column), text});
  }

  int firstDataRow_;
  const sup::TMessages& catalogue_;
  std::vector<CellProblem>& problems_;
  QHash<QString, QList<int>> rowsOfItem_;
  QSet<QString> seen_;
};

// Runs the rules first, then the service, then writes the copy, because the copy must show the
// problems of both.
void checkWorkbook(FileCheckResult& result, const FileCheckParts& parts) {
  const sup03300::WorkbookCheck check =
      sup03300::checkWorkbookRules({*parts.lookUps, *parts.catalogue, parts.regional}, result.file);
  result.productRows = check.rules.productRows;
  for (const sup03300::ConversionProblem& p : check.problems)
    result.problems.push_back({p.sheetRow, p.column, p.message});

  // The service judges the rows the rules let through, unless every product row failed
  // (the import would send none of them).
  const bool someItems = !check.rules.items.empty() || check.rules.productRows == 0;
  if (!check.quotationText.isEmpty() && someItems) {
    const int firstDataRow = check.sheet->rows().empty() ? 0 : check.sheet->rows().front().sheetRow;
    ServiceRowsPlacing placing(&check.rules, firstDataRow, *parts.catalogue, result.problems);
    for (const ServiceRow& r : parts.service(decodedText(check.quotationText))) placing.place(r);
  }

  // In sheet order, a problem of the whole workbook first.
  std::stable_sort(result.problems.begin(), result.problems.end(),
                   [](const CellProblem& a, const CellProblem& b) { return a.sheetRow < b.sheetRow; });
  // Set before the copy is tried: a copy that fails leaves the outcome as it is and only fills
  // copyFailure.
  result.outcome = result.problems.empty() ? FileCheckResult::Outcome::Clean : FileCheckResult::Outcome::Problems;
  if (!result.problems.empty() && check.sheet) {
    // The file was checked: a copy that cannot be written (a link where its folder goes, a
    // full disk) is a line of its own, the problems stay.
    try {
      result.annotatedCopy = writeAnnotatedCopy(
          result.file, parts.correctionsFolder, HeldSheetRows(*check.sheet), result.problems,
          {QFileInfo(result.file).fileName(), QDateTime::currentDateTime(), check.rules.productRows});
    } catch (const sup::EInOutError& e) {
      result.copyFailure = e.message();
    }
  }
}

// All problems land on row 0 here, as there is no sheet, so they need no sorting and no copy is
// written.
void checkQuotationFile(FileCheckResult& result, const FileCheckParts& parts) {
  ServiceRowsPlacing placing(nullptr, 0, *parts.catalogue, result.problems);
  for (const ServiceRow& r : parts.service(readQuotationText(result.file, parts.maxQuotationBytes))) placing.place(r);
  result.outcome = result.problems.empty() ? FileCheckResult::Outcome::Clean : FileCheckResult::Outcome::Problems;
}

}  // namespace

FileCheckResult checkFile(const QString& path, const FileCheckParts& parts) {
  FileCheckResult result;
  result.file = path;
  try {
    // The import's own name test, on the name as the buyer reads it.
    if (sup03300::isWorkbookName(sup::files::readableName(QFileInfo(path).fileName()))) {
      checkWorkbook(result, parts);
    } else {
      checkQuotationFile(result, parts);
    }
  } catch (const std::bad_alloc&) {
    result.outcome = FileCheckResult::Outcome::NotChecked;
    result.failure = sup03300::outOfMemoryText();
  } catch (const std::exception& e) {
    result.outcome = FileCheckResult::Outcome::NotChecked;
    result.failure = sup::exceptionMessage(e);
  }
  // A failure can come late, for example from the service after the rules have already added
  // problems. Clearing them keeps half a check from looking like a whole one.
  if (result.outcome == FileCheckResult::Outcome::NotChecked) {
    result.problems.clear();
    result.annotatedCopy.clear();
  }
  return result;
}

QStringList problemLines(const FileCheckResult& result) {
  const QString file = sup::files::readableName(QDir::toNativeSeparators(result.file));

  QStringList lines;
  if (result.outcome == FileCheckResult::Outcome::NotChecked) {
    // Passing all values to one arg() call fills them in a single step, so a "%1" inside a file
    // name or message stays as it is.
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
  // Comes last and adds to the problem lines above, since a failed copy does not undo the check.
  if (!result.copyFailure.isEmpty()) lines << texts::kCopyNotWritten().arg(file, result.copyFailure);
  return lines;
}

QString correctionsFolderOf(const QString& setting) {
  // Cleaning first resolves inner dots, so the tests below see where the path really leads:
  // "a/../b" becomes "b" and is kept, "a/../../b" becomes "../b" and falls back to the default. A
  // blank setting, ".", an absolute path and any name starting with two dots fall back as well.
  const QString cleaned = QDir::cleanPath(setting.trimmed());
  if (cleaned.isEmpty() || cleaned == u"." || QDir::isAbsolutePath(cleaned) ||
      cleaned.startsWith(QLatin1String(".."))) {
    return QStringLiteral("correcoes");
  }
  return cleaned;
}

}  // namespace roundtrip
