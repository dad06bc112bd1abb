#pragma once
// Every text of the .xls reader that a buyer can read, and the throws that carry them.
// The texts are in the table of user texts (platform/text/usertexts/userTexts.txt, keys
// "leituraXls."); XlsMessages.cpp alone names their keys.

#include <string_view>

namespace workbook::xls {

/// Why a workbook counts as damaged; each reason has its own short text.
enum class Damage {
  SectorChain,            // a sector chain of the container loops or leaves the file
  Directory,              // the container's directory is not a tree, or too deep
  Truncated,              // the data ends before a structure that it announced
  RecordPastEnd,          // a record's length runs past the end of its stream
  MissingSheetStart,      // a sheet's offset does not lead to the start of a sheet
  MissingWorkbookStart,   // the workbook stream does not begin with a workbook
  CellOutOfRange,         // a cell lies outside the sheet's 65,536 rows or 256 columns
  SharedStringIndex,      // a cell refers to a shared string that does not exist
  TextTooLarge,           // a text is longer than the reader accepts
  SharedStringsTooLarge,  // the shared strings exceed the reader's cap
  BadRecord,              // a record is too short for what it must hold
};

[[noreturn]] void throwNotXls();
[[noreturn]] void throwPasswordProtected();
[[noreturn]] void throwUnsupportedVersion();
[[noreturn]] void throwCannotOpenFile();
[[noreturn]] void throwDamaged(Damage why);

}  // namespace workbook::xls
