#include "roundtrip/AnnotatedWorkbook.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <set>

#include "platform/core/Exceptions.h"
#include "platform/files/XlsxOutput.h"
#include "roundtrip/CellWriting.h"
#include "roundtrip/RoundTripTexts.h"

namespace roundtrip {
namespace {

constexpr lxw_color_t kMarkFill = 0xFFEB3B;  // a clear yellow that prints as grey too

struct Placed {
  // sheet row (from 1) -> the row's problems, in the order found
  std::map<int, std::vector<const CellProblem*>> byRow;
  // (sheet row, column) -> the cell's problems
  std::map<std::pair<int, int>, std::vector<const CellProblem*>> byCell;
  std::vector<const CellProblem*> wholeWorkbook;
};

Placed place(const SheetTable& table, const std::vector<CellProblem>& problems) {
  Placed placed;
  for (const CellProblem& p : problems) {
    if (p.sheetRow <= 0 || !table.rowAt(p.sheetRow)) {
      placed.wholeWorkbook.push_back(&p);
      continue;
    }
    placed.byRow[p.sheetRow].push_back(&p);
    const int column = p.column.isEmpty() ? -1 : table.columnOf(p.column);
    if (column >= 0) placed.byCell[{p.sheetRow, column}].push_back(&p);
  }
  return placed;
}

QString joined(const std::vector<const CellProblem*>& problems, const QString& separator) {
  QStringList texts;
  for (const CellProblem* p : problems) {
    if (!texts.contains(p->message)) texts << p->message;
  }
  return texts.join(separator);
}

void writeSheet(lxw_workbook* book, lxw_worksheet* sheet, const SheetTable& table, const Placed& placed) {
  const CellFormats plain = addCellFormats(book);
  const CellFormats marked = addCellFormats(book, kMarkFill);
  CellFormats header;
  header.plain = header.date = workbook_add_format(book);
  format_set_bold(header.plain);
  format_set_bg_color(header.plain, 0xD9D9D9);
  lxw_format* problemText = workbook_add_format(book);
  format_set_font_color(problemText, 0xC00000);

  const int problemColumn = table.columnCount();
  std::vector<qsizetype> longest(static_cast<size_t>(problemColumn) + 1, 8);
  QByteArray author("Compras");
  for (size_t r = 0; r < table.rows.size(); ++r) {
    const SheetRow& row = table.rows[r];
    const int sheetRow = static_cast<int>(row.index) + 1;
    for (size_t c = 0; c < row.cells.size() || (r > 0 && c < static_cast<size_t>(problemColumn)); ++c) {
      const SheetCell cell = c < row.cells.size() ? row.cells[c] : SheetCell();
      const auto problems = placed.byCell.find({sheetRow, static_cast<int>(c)});
      const bool isMarked = problems != placed.byCell.end();
      writeCell(sheet, row.index, static_cast<lxw_col_t>(c), cell,
                r == 0     ? header
                : isMarked ? marked
                           : plain,
                table.date1904, isMarked);
      if (isMarked) {
        const QByteArray comment = joined(problems->second, QStringLiteral("\n")).toUtf8();
        lxw_comment_options options{};
        options.author = author.data();
        options.width = 300;
        options.height = 80;
        worksheet_write_comment_opt(sheet, row.index, static_cast<lxw_col_t>(c), comment.constData(), &options);
      }
      if (cell.kind == workbook::Cell::Kind::Text) longest[c] = std::max(longest[c], cell.text.size());
      if (cell.dateFormat) longest[c] = std::max<qsizetype>(longest[c], 10);
    }
    const auto rowProblems = placed.byRow.find(sheetRow);
    if (r == 0) {
      writeText(sheet, row.index, static_cast<lxw_col_t>(problemColumn), texts::kProblemColumn(), header.plain);
    } else if (rowProblems != placed.byRow.end()) {
      const QString text = joined(rowProblems->second, QStringLiteral(" "));
      writeText(sheet, row.index, static_cast<lxw_col_t>(problemColumn), text, problemText);
      longest.back() = std::max(longest.back(), text.size());
    }
  }
  for (int c = 0; c <= problemColumn; ++c) {
    worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                         columnWidthFor(longest[static_cast<size_t>(c)]), nullptr);
  }
  worksheet_freeze_panes(sheet, table.rows.empty() ? 0 : table.rows.front().index + 1, 0);
  worksheet_set_landscape(sheet);
  worksheet_fit_to_pages(sheet, 1, 0);
}

void writeSummary(lxw_workbook* book, lxw_worksheet* sheet, const SheetTable& table,
                  const std::vector<CellProblem>& problems, const Placed& placed, const AnnotationSummary& summary) {
  lxw_format* title = workbook_add_format(book);
  format_set_bold(title);
  format_set_font_size(title, 14);
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  lxw_format* advice = workbook_add_format(book);
  format_set_text_wrap(advice);
  format_set_align(advice, LXW_ALIGN_VERTICAL_TOP);
  lxw_format* left = workbook_add_format(book);
  format_set_align(left, LXW_ALIGN_LEFT);
  worksheet_set_column(sheet, 0, 0, 40, nullptr);
  worksheet_set_column(sheet, 1, 1, 50, nullptr);
  worksheet_fit_to_pages(sheet, 1, 0);

  writeText(sheet, 0, 0, texts::kSummaryTitle(), title);
  const QByteArray adviceText = texts::kSummaryAdvice().toUtf8();
  worksheet_merge_range(sheet, 1, 0, 1, 1, adviceText.constData(), advice);
  worksheet_set_row(sheet, 1, 64, nullptr);

  lxw_row_t row = 3;
  auto line = [&](const QString& label, const QString& value) {
    writeText(sheet, row, 0, label, bold);
    writeText(sheet, row, 1, value, left);
    ++row;
  };
  auto count = [&](const QString& label, qsizetype value) {
    writeText(sheet, row, 0, label, bold);
    worksheet_write_number(sheet, row, 1, static_cast<double>(value), left);
    ++row;
  };
  line(texts::kSummaryWorkbook(), summary.workbookName);
  line(texts::kSummaryCheckedAt(), summary.checkedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
  count(texts::kSummaryRows(), summary.productRows);
  count(texts::kSummaryRowsWithProblems(), static_cast<qsizetype>(placed.byRow.size()));
  count(texts::kSummaryProblems(), static_cast<qsizetype>(problems.size()));

  // Counts by column, in the sheet's column order; a problem of a whole row counts under
  // the PROBLEMA column.
  std::map<int, qsizetype> byColumn;
  for (const CellProblem& p : problems) {
    if (p.sheetRow <= 0 || !table.rowAt(p.sheetRow)) continue;
    const int column = p.column.isEmpty() ? -1 : table.columnOf(p.column);
    ++byColumn[column < 0 ? table.columnCount() : column];
  }
  if (!byColumn.empty()) {
    ++row;
    writeText(sheet, row++, 0, texts::kSummaryByKind(), bold);
    for (const auto& [column, n] : byColumn) {
      const bool named = column < static_cast<int>(table.rows.front().cells.size());
      const QString name = named ? table.rows.front().cells[static_cast<size_t>(column)].text : texts::kProblemColumn();
      writeText(sheet, row, 0, name, nullptr);
      worksheet_write_number(sheet, row, 1, static_cast<double>(n), left);
      ++row;
    }
  }
  if (!placed.wholeWorkbook.empty()) {
    ++row;
    writeText(sheet, row++, 0, texts::kSummaryWholeWorkbook(), bold);
    for (const CellProblem* p : placed.wholeWorkbook) {
      const QByteArray text = p->message.toUtf8();
      worksheet_merge_range(sheet, row, 0, row, 1, text.constData(), advice);
      ++row;
    }
  }
}

}  // namespace

QString annotatedPath(const QString& workbookPath, const QString& correctionsFolder) {
  const QFileInfo workbook(workbookPath);
  const QDir folder(workbook.absoluteDir().filePath(correctionsFolder));
  return folder.filePath(workbook.completeBaseName() + QStringLiteral(".xlsx"));
}

void writeAnnotatedWorkbook(const QString& path, const SheetTable& table, const std::vector<CellProblem>& problems,
                            const AnnotationSummary& summary) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) throw sup::EInOutError(texts::kFolderFailed().arg(QDir::toNativeSeparators(folder)));
  sup::XlsxOutput output(path);
  lxw_workbook* book = output.workbook();
  const Placed placed = place(table, problems);
  const QByteArray summaryName = texts::kSummarySheet().toUtf8();
  lxw_worksheet* summarySheet = workbook_add_worksheet(book, summaryName.constData());
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
  writeSummary(book, summarySheet, table, problems, placed, summary);
  writeSheet(book, sheet, table, placed);
  output.commit();
}

}  // namespace roundtrip
