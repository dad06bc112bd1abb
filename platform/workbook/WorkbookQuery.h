#pragma once
// The spreadsheet query of the screens: one sheet of a workbook read as a table, the way
// a dataset reads a table of a database.
//
//   adq.Close();
//   adq.ConnectionString = FormatMsg(kAceConnectionText, {path});
//   adq.Open();                                   // stands on the first data row
//   for (adq.First(); !adq.Eof(); adq.Next())
//     QString product = adq.FieldByName("PRODUTO").AsString();
//
// Connection text. Pairs "Key=value" separated by ";" (a value may be quoted with " or ').
// "Data Source" is the workbook's path. "Provider" names the kind of workbook expected:
// Microsoft.ACE.OLEDB.12.0 the .xlsx kind, Microsoft.Jet.OLEDB.4.0 the .xls kind; any
// other provider is refused. The file itself decides which reader opens it
// (WorkbookFormats.h): an OpenDocument spreadsheet is read as .ods, any other zip container
// as .xlsx and a compound file as .xls, whatever the provider, so that a .xlsm (a zip) given
// with the Jet text, or a .xls saved under a .xlsx name, opens as what it is. A file that is
// none of them is refused by the reader of its name's kind (.ods), or, for Excel's names, by
// the reader of the provider's kind.
// Other keys ("Extended Properties", "Persist Security Info") are accepted and ignored.
//
// Statement. Only "SELECT * FROM [<sheet>$]" is understood; it names the sheet, found
// ignoring letter case.
//
// Table. The first row of the sheet that holds a value names the columns (a column whose
// name cell is empty is called F1, F2, ... by its position, counted from 1). Every sheet
// row below it is a data row, up to the last row that holds a value: a row between them
// that holds nothing reads as a row of empty cells. Columns are found by name ignoring
// letter case; of two columns of one name the first counts.
//
// Values. Each cell is read by the type it is stored with; no type is guessed for a
// column. A field reads as text, as a date and time, or as a number (TWorkbookField).
//
// A cell to the right of the row of names belongs to no column and is read past, not kept:
// a row that holds nothing else reads as a row that holds nothing.
//
// Streaming. One row is held at a time; First() reads the sheet again from its start,
// so memory does not grow with the number of rows.
//
// Errors. A workbook that cannot be opened or read raises EInOutError with the reader's
// message; a missing column, a closed query or a read without a current row raise
// EDatabaseError; a value that does not convert raises EConvertError. Messages are the
// user's texts (Portuguese).

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/workbook/WorkbookReader.h"

namespace sup {

class TWorkbookQuery;

namespace workbookcell {
/// What a cell that does not convert should have held.
enum class Expected { Date, Number };
}  // namespace workbookcell

/// A column of the sheet, read at the query's current row whenever it is asked.
class TWorkbookField {
 public:
  /// The column's name as its name cell gives it.
  QString FieldName() const;

  /// True for an empty cell (a cell without a value, or no cell at all).
  bool IsNull() const;

  /// The cell as text:
  /// - text: as it stands;
  /// - number: its own digits, up to 15 significant, with the regional decimal separator
  ///   (7891234567890 gives "7891234567890", 12.5 gives "12,5" in Brazilian Portuguese;
  ///   workbook::numberText), never the 11 characters of the General display;
  /// - number with a date or time format: the regional short date, followed by the time
  ///   ("hh:mm:ss") when it is not midnight;
  /// - boolean: "VERDADEIRO" or "FALSO"; error: as the sheet shows it ("#N/A");
  /// - empty: the empty text.
  QString AsString() const;

  /// The cell as a date and time (UTC, so that no local clock change moves it):
  /// - number, with or without a date format: a serial day of the workbook's date system;
  /// - text: a date in the regional short date format (at midnight).
  /// Raises EConvertError for an empty cell, a text that is not such a date, a number
  /// outside the dates of the workbook's date system, a boolean or an error.
  QDateTime AsDateTime() const;
  /// The same, or nothing where AsDateTime raises: for a caller that checks the value.
  std::optional<QDateTime> ToDateTime() const;

  /// The cell as a number:
  /// - number (a date's serial day included): the number;
  /// - text: parsed with the regional separators where it cannot be misread
  ///   (StrToFloatStrict: "1.234,56" and "12,5", not "12.500", "0.350" or "1e3").
  /// Raises EConvertError for an empty cell (a missing number is not taken as zero), a
  /// text that is not a number, a boolean or an error.
  double AsFloat() const;
  /// The same, or nothing where AsFloat raises: for a caller that checks the value.
  std::optional<double> ToFloat() const;

  /// The cell as the workbook stores it, valid until the query moves; raises as AsString.
  const workbook::Cell& StoredCell() const { return cell(); }

 private:
  friend class TWorkbookQuery;
  TWorkbookField(const TWorkbookQuery* query, int column) : query_(query), column_(column) {}
  const workbook::Cell& cell() const;
  [[noreturn]] void failConvert(workbookcell::Expected expected) const;

  const TWorkbookQuery* query_;
  int column_;
};

class TWorkbookQuery : public QObject {
  Q_OBJECT

 public:
  /// owner: the component that owns the query (its QObject parent); name: the
  /// component's name (objectName).
  explicit TWorkbookQuery(QObject* owner = nullptr, const QString& name = QString());
  ~TWorkbookQuery() override;
  TWorkbookQuery(const TWorkbookQuery&) = delete;
  TWorkbookQuery& operator=(const TWorkbookQuery&) = delete;

  /// The statement (see the notes at the top).
  QString SQL = QStringLiteral("SELECT * FROM [Sheet1$]");
  /// The connection text (see the notes at the top).
  QString ConnectionString;
  /// The workbook's file, when the caller knows it: then it is the file opened, whatever
  /// the connection text holds, and the provider is read from the connection text with
  /// this path taken out, so that no ";" or "Key=" in a folder or file name can change
  /// which file is opened or which provider is named. Empty: "Data Source" names the file.
  QString FileName;

  /// Opens the workbook and its sheet and stands on the first data row (Eof when there
  /// is none). An open query is closed first. Raises as the notes at the top say; the
  /// query is closed then.
  void Open();
  /// Releases the workbook (its file is no longer held); the connection text stays.
  void Close();
  bool Active() const { return sheet_ != nullptr; }

  /// True when the sheet has no data row (or the query is closed).
  bool IsEmpty() const;
  /// Goes back to the first data row, reading the sheet again from its start.
  void First();
  /// Goes to the next data row; at the last one, to the end (Eof).
  void Next();
  bool Eof() const { return !Active() || eof_; }
  bool GetEOF() const { return Eof(); }

  /// The column of that name, ignoring letter case. Raises EDatabaseError when the query
  /// is closed or the sheet has no such column ("Coluna VRUN não encontrada na planilha.").
  TWorkbookField FieldByName(const QString& name) const;
  /// The same, or nothing where FieldByName raises (the query closed, no such column).
  std::optional<TWorkbookField> FindField(const QString& name) const;

  /// The names of the columns, in sheet order.
  QStringList FieldNames() const { return columns_; }

  /// The sheet row number (counted from 1) of the current row; 0 at the end or when closed.
  int SheetRow() const;

  /// True when the workbook counts its date serials from 1904.
  bool Date1904() const { return date1904(); }

 private:
  friend class TWorkbookField;

  void openSheet();
  bool readHeader();
  void advance();
  void reset();
  const workbook::Cell& cellAt(int column) const;
  bool date1904() const;

  std::unique_ptr<workbook::Workbook> workbook_;
  std::unique_ptr<workbook::SheetReader> sheet_;
  QStringList columns_;
  QHash<QString, int> columnByName_;  // upper-cased name -> first column of that name

  std::uint32_t currentRow_ = 0;  // sheet row index (from 0) of the current row
  bool eof_ = true;
  bool empty_ = true;
  // The current row is a stored row (current_) or a row between stored rows that holds
  // nothing (gap_). ahead_ is the next stored row when the current one is a gap: it was
  // read to learn that the gap lies before it.
  workbook::Row current_;
  workbook::Row ahead_;
  bool gap_ = false;
  bool haveAhead_ = false;
};

// A cell held apart from the query reads as a field does (TWorkbookField), with the same
// texts when it does not convert.
namespace workbookcell {
QString text(const workbook::Cell& cell, bool date1904);
std::optional<QDateTime> dateTime(const workbook::Cell& cell, bool date1904);
std::optional<double> number(const workbook::Cell& cell);
/// The failure of AsDateTime (Expected::Date) or AsFloat (Expected::Number).
QString notConvertedText(const workbook::Cell& cell, bool date1904, const QString& fieldName, int sheetRow,
                         Expected expected);
/// A column that the sheet does not have.
QString missingColumnText(const QString& name);
/// A column read where the sheet has no data row.
QString noDataRowText(const QString& fieldName);
}  // namespace workbookcell

/// The two parts of a connection text the query uses.
struct WorkbookConnection {
  QString provider;
  QString dataSource;
};

/// Reads a connection text: "Key=value" pairs separated by ";", keys compared ignoring
/// letter case and surrounding blanks, a value quoted with " or ' taken as it stands
/// inside its quotes. An unquoted value runs to the next ";" that is followed by another
/// "Key=", so a path that holds a ";" is read whole.
WorkbookConnection parseWorkbookConnection(const QString& text);

/// The sheet that "SELECT * FROM [<sheet>$]" names. Raises EDatabaseError for any other
/// statement.
QString sheetOfStatement(const QString& statement);

}  // namespace sup
