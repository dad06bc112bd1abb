/*
 * Builds the annotated copy in three stages: open the corrections folder one part at a time, pick
 * a file name nobody holds yet, then fill a two-sheet workbook. Inside the fill, place() first
 * indexes the problems by row and by cell. writeSheet() then writes the data and returns
 * SheetNotes with what it could not show, and writeSummary() needs those notes, so it runs last
 * although its sheet comes first. Both public writers end in writeInto(), which works through an
 * open folder handle. Failures along the way are thrown, so commit() is reached only after a
 * complete fill.
 */
#include "roundtrip/AnnotatedWorkbook.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <limits>
#include <map>
#include <set>

#include "platform/core/Exceptions.h"
#include "platform/files/NativeNames.h"
#include "platform/files/SafeFiles.h"
#include "platform/files/XlsxOutput.h"
#include "platform/text/FileErrorText.h"
#include "roundtrip/CellWriting.h"
#include "roundtrip/RoundTripTexts.h"

namespace roundtrip {
namespace {

constexpr lxw_color_t kMarkFill = 0xFFEB3B;  // a clear yellow that prints as grey too

// Indexes over the caller's problem list. The pointers lead into that vector, so it must outlive
// this struct and must not grow meanwhile. A problem of a cell stands in both maps: byRow feeds
// the PROBLEMA column, byCell the fill and the comment.
struct Placed {
  // sheet row (from 1) -> the row's problems, in the order found
  std::map<int, std::vector<const CellProblem*>> byRow;
  // (sheet row, column) -> the cell's problems
  std::map<std::pair<int, int>, std::vector<const CellProblem*>> byCell;
  // Also takes problems whose row number the sheet does not hold, since no line of the data sheet
  // could show them.
  std::vector<const CellProblem*> wholeWorkbook;
};

Placed place(const SheetRows& rows, const SheetRow& names, const std::vector<CellProblem>& problems) {
  Placed placed;
  for (const CellProblem& p : problems) {
    if (p.sheetRow <= 0 || !rows.holds(p.sheetRow)) {
      placed.wholeWorkbook.push_back(&p);
      continue;
    }
    placed.byRow[p.sheetRow].push_back(&p);
    // A name that matches no column leaves the problem in byRow alone: it is told in the PROBLEMA
    // column, but no cell is marked for it.
    const int column = p.column.isEmpty() ? -1 : columnNamed(names, p.column);
    if (column >= 0) placed.byCell[{p.sheetRow, column}].push_back(&p);
  }
  return placed;
}

// Joins the messages in the order found, each distinct text once: a row with the same message on
// two columns tells it a single time.
QString joined(const std::vector<const CellProblem*>& problems, const QString& separator) {
  QStringList texts;
  for (const CellProblem* p : problems) {
    if (!texts.contains(p->message)) texts << p->message;
  }
  return texts.join(separator);
}

// Where the PROBLEMA column goes: after the last column that holds a cell; when that is the
// last column a sheet can have (XFD), in the first column that no row uses; -1 when there is
// none.
int problemColumnOf(const SheetRows& rows) {
  // columnCount() is one past the last column counted from 0, so it is itself the index of the
  // next column. A sheet of 4 columns gives 4, which is column E.
  const int after = rows.columnCount();
  if (after < static_cast<int>(LXW_COL_MAX)) return after;
  std::vector<bool> used(LXW_COL_MAX, false);
  // The names row is scanned as well, so a column with a heading but no values counts as used.
  // This pass over every row happens only for a sheet that already reaches the last possible
  // column.
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const SheetRow row = rows.at(r);
    for (size_t c = 0; c < row.cells.size() && c < used.size(); ++c) {
      if (!row.cells[c].empty()) used[c] = true;
    }
  }
  const auto free = std::find(used.begin(), used.end(), false);
  return free == used.end() ? -1 : static_cast<int>(free - used.begin());
}

// "A", "B", ... "XFD" for a column counted from 0.
QString columnLetters(int column) {
  QString letters;
  // Base 26 without a zero digit, hence the n - 1 in both places. Column 27 starts as n = 28: 27 %
  // 26 = 1 gives B, then n = 27 / 26 = 1 gives A, and the result is "AB". Column 25 gives Z and
  // stops, as 25 / 26 is 0.
  for (int n = column + 1; n > 0; n = (n - 1) / 26) letters.prepend(QChar(u'A' + (n - 1) % 26));
  return letters;
}

// What the data sheet could not hold as it was, for the Resumo.
struct SheetNotes {
  // Counted from 0; -1 means that no column was free, and the row problems then go into
  // rowProblemsWithoutColumn.
  int problemColumn = -1;
  // True when PROBLEMA stands in a gap among the supplier's own columns instead of after them,
  // which the Resumo then points out.
  bool problemColumnMoved = false;
  // Counts cell texts, cell comments and PROBLEMA texts together, each cut one adding 1.
  int cutTexts = 0;
  std::vector<std::pair<int, QString>> rowProblemsWithoutColumn;  ///< when no column was free
};

// Writes names and data in one pass from the top down, because the output takes rows in order
// only. Everything that depends on all rows, such as the column widths, is gathered on the way and
// set after the loop.
SheetNotes writeSheet(lxw_workbook* book, lxw_worksheet* sheet, const SheetRows& rows, const Placed& placed) {
  using sup::checked;
  const CellFormats plain = addCellFormats(book);
  const CellFormats marked = addCellFormats(book, kMarkFill);
  CellFormats header;
  // Both looks share one format, so a names cell that carries a date format still gets the heading
  // look.
  header.plain = header.date = checked(workbook_add_format(book));
  format_set_bold(header.plain);
  format_set_bg_color(header.plain, 0xD9D9D9);
  lxw_format* problemText = checked(workbook_add_format(book));
  format_set_font_color(problemText, 0xC00000);

  SheetNotes notes;
  const int cellColumns = rows.columnCount();
  notes.problemColumn = problemColumnOf(rows);
  notes.problemColumnMoved = notes.problemColumn >= 0 && notes.problemColumn < cellColumns;
  const int problemColumn = notes.problemColumn;
  // Covers the sheet's columns and PROBLEMA, whichever reaches further. With 4 columns and
  // PROBLEMA at 4 this is 5; with no free column, -1 + 1 is 0 and the sheet's own count wins. The
  // indexing of longest below relies on it, and on columnCount() covering the longest row.
  const size_t widthColumns =
      std::max<size_t>(static_cast<size_t>(cellColumns), static_cast<size_t>(problemColumn) + 1);
  std::vector<qsizetype> longest(widthColumns, 8);
  // Blank marked cells are written up to the PROBLEMA column, not past the sheet's cells.
  const size_t rowEnd = std::min<size_t>(widthColumns, static_cast<size_t>(cellColumns));
  // The comment options take a char* that is not const, so the name needs a writable buffer that
  // lives through the loop.
  QByteArray author("Compras");
  std::uint32_t firstRow = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    const SheetRow row = rows.at(r);
    if (r == 0) firstRow = row.index;
    // Problems count sheet rows from 1, row.index counts from 0.
    const int sheetRow = static_cast<int>(row.index) + 1;
    // Data rows run on past their own last cell to the sheet's last column, so that a value
    // missing at the end of a row can still be filled and commented. The names row stops at its
    // own cells.
    for (size_t c = 0; c < row.cells.size() || (r > 0 && c < rowEnd); ++c) {
      const SheetCell cell = c < row.cells.size() ? row.cells[c] : SheetCell();
      const auto problems = placed.byCell.find({sheetRow, static_cast<int>(c)});
      const bool isMarked = problems != placed.byCell.end();
      // The names row keeps its heading look even for a marked cell; the comment below is still
      // added to it.
      notes.cutTexts += writeCell(sheet, row.index, static_cast<lxw_col_t>(c), cell,
                                  r == 0     ? header
                                  : isMarked ? marked
                                             : plain,
                                  rows.date1904(), isMarked);
      if (isMarked) {
        bool cut = false;
        // A comment is held to the same length limit as a cell text, and a cut here counts like
        // one in a cell.
        const QByteArray comment = cellText(joined(problems->second, QStringLiteral("\n")), &cut).toUtf8();
        notes.cutTexts += cut;
        lxw_comment_options options{};
        options.author = author.data();
        options.width = 300;
        options.height = 80;
        checked(
            worksheet_write_comment_opt(sheet, row.index, static_cast<lxw_col_t>(c), comment.constData(), &options));
      }
      // The length is capped at the limit because a longer text is written cut. Plain numbers do
      // not widen a column; a date cell counts as ten characters.
      if (cell.kind == workbook::Cell::Kind::Text) {
        longest[c] = std::max(longest[c], std::min(cell.text.size(), kCellTextLimit));
      }
      if (cell.dateFormat) longest[c] = std::max<qsizetype>(longest[c], 10);
    }
    const auto rowProblems = placed.byRow.find(sheetRow);
    // Without a PROBLEMA column the row's problems are kept for the Resumo. Otherwise the names
    // row receives the heading and later rows their problems in one line, separated by spaces.
    if (problemColumn < 0) {
      if (r > 0 && rowProblems != placed.byRow.end()) {
        notes.rowProblemsWithoutColumn.emplace_back(sheetRow, joined(rowProblems->second, QStringLiteral(" ")));
      }
    } else if (r == 0) {
      writeText(sheet, row.index, static_cast<lxw_col_t>(problemColumn), texts::kProblemColumn(), header.plain);
    } else if (rowProblems != placed.byRow.end()) {
      const QString text = joined(rowProblems->second, QStringLiteral(" "));
      notes.cutTexts += writeText(sheet, row.index, static_cast<lxw_col_t>(problemColumn), text, problemText);
      longest[static_cast<size_t>(problemColumn)] =
          std::max(longest[static_cast<size_t>(problemColumn)], std::min(text.size(), kCellTextLimit));
    }
  }
  for (size_t c = 0; c < widthColumns; ++c) {
    checked(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 columnWidthFor(longest[c]), nullptr));
  }
  // Keeps the names row and whatever stands above it in view. Names at index 2 (sheet row 3)
  // freeze three rows; a sheet without rows freezes none.
  worksheet_freeze_panes(sheet, rows.size() == 0 ? 0 : firstRow + 1, 0);
  worksheet_set_landscape(sheet);
  // One page wide, with 0 for as many pages tall as the rows need.
  worksheet_fit_to_pages(sheet, 1, 0);
  return notes;
}

// Lays out the Resumo from the finished notes, so writeSheet() must have returned before. The
// order of blocks is fixed: title and advice, totals, counts by column, then the problems that the
// data sheet could not show.
void writeSummary(lxw_workbook* book, lxw_worksheet* sheet, const SheetRows& rows, const SheetRow& names,
                  const std::vector<CellProblem>& problems, const Placed& placed, const AnnotationSummary& summary,
                  SheetNotes notes) {
  using sup::checked;
  lxw_format* title = checked(workbook_add_format(book));
  format_set_bold(title);
  format_set_font_size(title, 14);
  lxw_format* bold = checked(workbook_add_format(book));
  format_set_bold(bold);
  lxw_format* advice = checked(workbook_add_format(book));
  format_set_text_wrap(advice);
  format_set_align(advice, LXW_ALIGN_VERTICAL_TOP);
  lxw_format* left = checked(workbook_add_format(book));
  format_set_align(left, LXW_ALIGN_LEFT);
  checked(worksheet_set_column(sheet, 0, 0, 40, nullptr));
  checked(worksheet_set_column(sheet, 1, 1, 50, nullptr));
  worksheet_fit_to_pages(sheet, 1, 0);

  // The sheet is written top to bottom, and the count of cut texts stands above texts that may
  // be cut: the Resumo is laid out once to count them, then once to write it.
  const int sheetCuts = notes.cutTexts;
  // Still 0 during the counting pass; the writing pass sees the result through the capture by
  // reference. With 2 cuts in the data sheet and 1 long message here, the first pass returns 1 and
  // the second writes 3.
  int summaryCuts = 0;
  // Both passes run the same code so that they meet the same texts. With write false nothing
  // reaches the sheet. The value returned by the writing pass is not used, which is why text()
  // counts only in the other branch.
  auto layOut = [&](bool write) {
    int cuts = 0;
    auto text = [&](lxw_row_t at, lxw_col_t column, const QString& value, lxw_format* format) {
      if (write) {
        writeText(sheet, at, column, value, format);
      } else {
        bool cut = false;
        cellText(value, &cut);
        cuts += cut;
      }
    };
    // A text across both columns, wrapped.
    auto paragraph = [&](lxw_row_t at, const QString& value) {
      bool cut = false;
      const QString held = cellText(value, &cut);
      cuts += cut;
      if (write) checked(worksheet_merge_range(sheet, at, 0, at, 1, held.toUtf8().constData(), advice));
    };
    auto number = [&](lxw_row_t at, double value) {
      if (write) checked(worksheet_write_number(sheet, at, 1, value, left));
    };
    text(0, 0, texts::kSummaryTitle(), title);
    paragraph(1, texts::kSummaryAdvice());
    // The height is set by hand because a spreadsheet program does not grow a row to fit wrapped
    // text in merged cells. It belongs here, before later rows are begun.
    if (write) checked(worksheet_set_row(sheet, 1, 64, nullptr));

    lxw_row_t row = 3;
    auto line = [&](const QString& label, const QString& value) {
      text(row, 0, label, bold);
      text(row, 1, value, left);
      ++row;
    };
    auto count = [&](const QString& label, qsizetype value) {
      text(row, 0, label, bold);
      number(row, static_cast<double>(value));
      ++row;
    };
    line(texts::kSummaryWorkbook(), summary.workbookName);
    line(texts::kSummaryCheckedAt(), summary.checkedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    count(texts::kSummaryRows(), summary.productRows);
    // Counts only rows that the sheet holds, while the next line counts every problem, those of
    // the whole workbook included. The two need not agree.
    count(texts::kSummaryRowsWithProblems(), static_cast<qsizetype>(placed.byRow.size()));
    count(texts::kSummaryProblems(), static_cast<qsizetype>(problems.size()));
    if (sheetCuts + summaryCuts > 0) {
      text(row, 0, texts::kSummaryCutTexts(), bold);
      number(row, sheetCuts + summaryCuts);
    }
    ++row;

    // Counts by column, in the sheet's column order; a problem of a whole row counts under
    // the PROBLEMA column.
    constexpr int kRowAsAWhole = std::numeric_limits<int>::max();
    std::map<int, qsizetype> byColumn;
    for (const CellProblem& p : problems) {
      // The same test as in place(): the problems left out here are listed in full at the end of
      // the sheet.
      if (p.sheetRow <= 0 || !rows.holds(p.sheetRow)) continue;
      const int column = p.column.isEmpty() ? -1 : columnNamed(names, p.column);
      ++byColumn[column < 0 ? kRowAsAWhole : column];
    }
    if (!byColumn.empty()) {
      ++row;
      text(row++, 0, texts::kSummaryByKind(), bold);
      for (const auto& [column, n] : byColumn) {
        const bool named = column < static_cast<int>(names.cells.size());
        const QString name = named ? names.cells[static_cast<size_t>(column)].text : texts::kProblemColumn();
        text(row, 0, name, nullptr);
        number(row, static_cast<double>(n));
        ++row;
      }
    }
    if (notes.problemColumnMoved) {
      ++row;
      paragraph(row++, texts::kSummaryProblemColumnMoved().arg(columnLetters(notes.problemColumn)));
    }
    if (notes.problemColumn < 0) {
      ++row;
      paragraph(row++, texts::kSummaryProblemColumnMissing());
      for (const auto& [sheetRow, problem] : notes.rowProblemsWithoutColumn) {
        // The problem text goes in with the last arg(), so a percent sign and digit inside it is
        // not taken for a place to fill.
        paragraph(row++, texts::kSummaryRowProblem().arg(sheetRow).arg(problem));
      }
    }
    if (!placed.wholeWorkbook.empty()) {
      ++row;
      text(row++, 0, texts::kSummaryWholeWorkbook(), bold);
      for (const CellProblem* p : placed.wholeWorkbook) paragraph(row++, p->message);
    }
    return cuts;
  };
  summaryCuts = layOut(false);
  layOut(true);
}

}  // namespace

QString annotatedName(const QString& workbookName) {
  const QFileInfo workbook(workbookName);
  // A .xlsx keeps its name; any other workbook keeps its whole name before ".xlsx", so that
  // "forn.xls" and "forn.xlsx" checked together get a copy each.
  if (workbook.suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0) {
    // Only the last suffix is replaced: "forn.v2.XLSX" becomes "forn.v2.xlsx", with the suffix in
    // small letters.
    return workbook.completeBaseName() + QStringLiteral(".xlsx");
  }
  return workbook.fileName() + QStringLiteral(".xlsx");
}

// Works on the path text alone and does not look whether the name is taken, so
// writeAnnotatedCopy() may end up at a numbered name instead.
QString annotatedPath(const QString& workbookPath, const QString& correctionsFolder) {
  const QFileInfo workbook(workbookPath);
  const QDir folder(workbook.absoluteDir().filePath(correctionsFolder));
  return folder.filePath(annotatedName(workbook.fileName()));
}

namespace {

// The folder path inside from, each part made when missing and none of them a link.
sup::files::Folder openFolderInside(sup::files::Folder from, const QString& fromPath, const QString& path,
                                    const QString& copyPath) {
  // Kept beside the handle only to name the failing part in the message. The handle moves down one
  // part at a time, and an empty path gives back the starting folder.
  QString reached = fromPath;
  for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
    reached = QDir(reached).filePath(part);
    from = from.child(sup::files::nativeName(part));
    if (from.ok()) continue;
    const QString shown = QDir::toNativeSeparators(reached);
    // ELOOP is the error for a symbolic link where a real folder is required, and it gets a text
    // of its own. The exception names the copy as what failed and the folder part as the reason.
    const QString why = from.error() == ELOOP
                            ? texts::kCorrectionsFolderIsLink().arg(shown)
                            : sup::systemErrorReason(sup::FileAction::CreateFolder, shown, from.error());
    throw sup::EInOutError(texts::kWriteFailed().arg(QDir::toNativeSeparators(copyPath), why));
  }
  return from;
}

// Takes over the folder handle. Existing::Keep guards the name at writing time too, in case a file
// took it after the caller looked.
void writeInto(sup::files::Folder folder, const QString& path, const SheetRows& rows,
               const std::vector<CellProblem>& problems, const AnnotationSummary& summary) {
  // Every sheet is written top to bottom: a copy of a large workbook then takes little memory.
  sup::XlsxOutput output(std::move(folder), path, texts::kWriteFailed(), sup::files::Existing::Keep,
                         sup::XlsxRows::InOrder);
  output.fill([&](lxw_workbook* book) {
    // A sheet without rows gives an empty names row: no problem then finds a column, and both
    // sheets are still written.
    const SheetRow names = rows.size() == 0 ? SheetRow() : rows.at(0);
    const Placed placed = place(rows, names, problems);
    const QByteArray summaryName = texts::kSummarySheet().toUtf8();
    // Tabs stand in the order they are added, so the Resumo is added first although it is filled
    // second.
    lxw_worksheet* summarySheet = sup::checked(workbook_add_worksheet(book, summaryName.constData()));
    lxw_worksheet* sheet = sup::checked(workbook_add_worksheet(book, "Sheet1"));
    // The data sheet first: the Resumo tells what it could not hold as it was.
    const SheetNotes notes = writeSheet(book, sheet, rows, placed);
    writeSummary(book, summarySheet, rows, names, problems, placed, summary, notes);
  });
  output.commit();
}

// The name after the first one for the copy: "forn (2).xlsx", "forn (3).xlsx"...
QString numberedName(const QString& name, int number) {
  const qsizetype dot = name.lastIndexOf(u'.');
  return name.left(dot) + QStringLiteral(" (%1)").arg(number) + name.mid(dot);
}

constexpr int kMostNumberedNames = 999;

}  // namespace

// Opens the folder before choosing the name, then asks and writes through that same handle, so the
// free name and the new file belong to one folder even if the path is changed meanwhile.
QString writeAnnotatedCopy(const QString& workbookPath, const QString& correctionsFolder, const SheetRows& rows,
                           const std::vector<CellProblem>& problems, const AnnotationSummary& summary) {
  const QFileInfo workbook(workbookPath);
  const QString answers = workbook.absolutePath();
  const QString first = annotatedName(workbook.fileName());
  const QString copyFolder = QDir(answers).filePath(correctionsFolder);
  sup::files::Folder folder =
      openFolderInside(sup::files::Folder(answers), answers, correctionsFolder, QDir(copyFolder).filePath(first));
  // A copy made before (by an earlier check, or for a workbook of the same name) stays.
  QString name = first;
  // Tries the plain name, then numbers 2 to 999. When "(999)" is taken as well, number reaches
  // 1000 and the failure is reported as an existing file, under the first name.
  for (int number = 2; folder.holds(sup::files::nativeName(name)); ++number) {
    if (number > kMostNumberedNames) {
      const QString shown = QDir::toNativeSeparators(QDir(copyFolder).filePath(first));
      throw sup::EInOutError(
          texts::kWriteFailed().arg(shown, sup::systemErrorReason(sup::FileAction::Create, shown, EEXIST)));
    }
    name = numberedName(first, number);
  }
  const QString path = QDir(copyFolder).filePath(name);
  writeInto(std::move(folder), path, rows, problems, summary);
  return path;
}

void writeAnnotatedWorkbook(const QString& path, const SheetTable& table, const std::vector<CellProblem>& problems,
                            const AnnotationSummary& summary) {
  const QFileInfo copy(path);
  const QFileInfo folder(copy.absolutePath());
  // Opens the parent of the copy's folder and makes only the last part: for "/a/b/c.xlsx" it
  // starts at "/a" and makes "b". Folders further up must exist already.
  sup::files::Folder opened =
      openFolderInside(sup::files::Folder(folder.absolutePath()), folder.absolutePath(), folder.fileName(), path);
  writeInto(std::move(opened), path, TableRows(table), problems, summary);
}

}  // namespace roundtrip
