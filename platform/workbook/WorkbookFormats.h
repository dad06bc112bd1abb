#pragma once
// The kinds of workbook the import reads, one row each: everything that makes a file a
// workbook of that kind. The file list and the type box take their patterns from here, the
// name test and the rename rule (rules/QuotationNames.h) their marks, and whoever opens a
// workbook (the spreadsheet query, the check's table, the benchmark) the reader its first
// bytes call for. A new kind of workbook is one folder beside xlsx/ and ods/ with its reader,
// its entry points in WorkbookReader.h, and here one ReaderKind with one row of each table in
// WorkbookFormats.cpp.
//
// Qt-free, so that the readers' own tools can open a workbook as the import does.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/workbook/WorkbookReader.h"

namespace workbook {

/// The readers, one per kind of container.
enum class ReaderKind : std::uint8_t { Xlsx, Xls, Ods };

struct ContainerReader {
  ReaderKind kind;
  /// The first bytes of a file (at most kHeadBytes) are this reader's container.
  bool (*holds)(std::string_view head);
  std::unique_ptr<Workbook> (*openFile)(const std::string& path);
  std::unique_ptr<Workbook> (*openMemory)(std::string bytes);
};

/// The bytes the content tests look at.
inline constexpr std::size_t kHeadBytes = 128;

struct WorkbookFormat {
  /// What the buyer calls it.
  std::string_view name;
  /// The file list's pattern for it, which the type box shows too.
  std::string_view listPattern;
  /// The name test: the last nameWindow characters of a name (the whole name when it is
  /// shorter), upper-cased (ASCII letters), contain nameMark.
  int nameWindow;
  std::string_view nameMark;
  /// The rename rule, by which the quotation file ("Cot") and the imported workbook ("txk")
  /// are named: a name whose last characters, upper-cased, are longExtension loses all of it
  /// but the dot; any other loses its last three characters.
  std::string_view longExtension;
  /// The reader of a file of this name whose content no reader knows, which says what the
  /// file is not; none when the caller's choice stands (Excel's two kinds: the spreadsheet
  /// query's provider names one).
  std::optional<ReaderKind> ownReader;
};

/// Every kind, in the order the file list and the type box give them.
std::span<const WorkbookFormat> workbookFormats();

/// The kind of workbook a name is (UTF-8; characters counted as Unicode characters), or
/// nullptr for a name that is no workbook's.
const WorkbookFormat* formatOfName(std::string_view name);

/// The characters the rename rule takes off a workbook's name before its new extension.
std::size_t renamedCharacters(std::string_view name);

/// The reader of that kind. Its limits are the reader's own (xlsx/Limits.h, ods/Limits.h,
/// xls/ReaderLimits.h).
const ContainerReader& readerOf(ReaderKind kind);

/// The reader whose container the first bytes are, or nothing: a zip that says it is an
/// OpenDocument spreadsheet is an .ods, any other zip an .xlsx, a compound file a .xls.
std::optional<ReaderKind> readerOfContent(std::string_view head);

/// The first bytes of a file (kHeadBytes at most), read without waiting on a pipe or a
/// device; empty when it cannot be read (the reader then says why).
std::string headOfFile(const std::string& path);

/// Opens a workbook with the reader its first bytes call for, or `otherwise` when they call
/// for none. Throws Error, also for a file that is not a regular file (a pipe, a device).
std::unique_ptr<Workbook> openWorkbookFile(const std::string& path, ReaderKind otherwise);
std::unique_ptr<Workbook> openWorkbookMemory(std::string bytes, ReaderKind otherwise);

}  // namespace workbook
