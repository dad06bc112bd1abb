/*
 * Presents one worksheet as a forward-moving table with named columns. Open() clears the old
 * state, lets openSheet() settle the path and the reader, has readHeader() build the column names,
 * and steps to the first data row with advance(), which First() and Next() use too. A field holds
 * just the query and a column number and reads through cellAt(), so it follows the query as it
 * moves and must not outlive it. The conversions in workbookcell serve fields and detached cells
 * alike. Reader errors leave Open(), First() and Next() as EInOutError.
 */
#include "platform/workbook/WorkbookQuery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRegularExpression>

#include "platform/core/Exceptions.h"
#include "platform/files/FileTexts.h"
#include "platform/files/NativeNames.h"
#include "platform/text/FileErrorText.h"
#include "platform/text/RegionalSettings.h"
#include "platform/text/UserTexts.h"
#include "platform/workbook/WorkbookFormats.h"
#include "platform/workbook/common/DateSerial.h"
#include "platform/workbook/common/NumberText.h"

namespace sup {
namespace {

constexpr auto kAceProvider = QLatin1String("Microsoft.ACE.OLEDB.12.0");
constexpr auto kJetProvider = QLatin1String("Microsoft.Jet.OLEDB.4.0");

// The length is passed along because a string_view need not end in a null character.
QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The key of a "Key=value" pair that starts at position i of text (after blanks), or an
// empty text when none starts there.
QString keyAt(const QString& text, qsizetype i, qsizetype& valueStart) {
  while (i < text.size() && text.at(i).isSpace()) ++i;
  const qsizetype start = i;
  if (i >= text.size() || !text.at(i).isLetter()) return {};
  // Blanks are allowed inside a key, as in "Data Source". The scan stops at the first other
  // character, and only a "=" there makes it a key: "b.xls;Provider=X" gives none, since ";" comes
  // first.
  while (i < text.size() && (text.at(i).isLetterOrNumber() || text.at(i) == u' ' || text.at(i) == u'_' ||
                             text.at(i) == u':' || text.at(i) == u'.')) {
    ++i;
  }
  if (i >= text.size() || text.at(i) != u'=') return {};
  // Set only when a key is found; the caller must not use it after an empty result.
  valueStart = i + 1;
  return text.mid(start, i - start).trimmed();
}

// The text of a cell, as TWorkbookField::AsString describes it.
QString cellText(const workbook::Cell& c, bool date1904) {
  switch (c.kind) {
    case workbook::Cell::Kind::Empty:
      return QString();
    case workbook::Cell::Kind::Text:
    case workbook::Cell::Kind::Error:
      return fromUtf8(c.text);
    case workbook::Cell::Kind::Boolean:
      return c.number != 0 ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO");
    case workbook::Cell::Kind::Number:
      break;
  }
  const FormatSettings settings = formatSettings();
  // A date format whose serial gives no valid date falls through to the plain number below, so the
  // user still sees what the cell holds.
  if (c.dateFormat) {
    if (const auto dt = workbook::dateTimeFromSerial(c.number, date1904)) {
      const QDate date(dt->date.year, dt->date.month, dt->date.day);
      // Day 60 of the 1900 system (29 February 1900) is no date of the calendar: it is
      // shown as its number, as is any serial outside the dates.
      if (date.isValid()) {
        QString text = FormatDate(settings.shortDateFormat, date, settings);
        // Milliseconds are not looked at: a time less than one second past midnight shows the date
        // alone.
        if (dt->hour != 0 || dt->minute != 0 || dt->second != 0) {
          text += QStringLiteral(" %1:%2:%3")
                      .arg(dt->hour, 2, 10, QChar(u'0'))
                      .arg(dt->minute, 2, 10, QChar(u'0'))
                      .arg(dt->second, 2, 10, QChar(u'0'));
        }
        return text;
      }
    }
  }
  QString text = QString::fromStdString(workbook::numberText(c.number));
  text.replace(u'.', settings.decimalSeparator);
  return text;
}

}  // namespace

// ---- connection text and statement ----

WorkbookConnection parseWorkbookConnection(const QString& text) {
  WorkbookConnection connection;
  qsizetype i = 0;
  while (i < text.size()) {
    qsizetype valueStart = 0;
    const QString key = keyAt(text, i, valueStart);
    if (key.isEmpty()) {
      // Not a pair: skip to the next separator.
      const qsizetype semicolon = text.indexOf(u';', i);
      // No separator is left, so the rest holds no pair and what was read so far stands.
      if (semicolon < 0) break;
      i = semicolon + 1;
      continue;
    }
    qsizetype v = valueStart;
    while (v < text.size() && text.at(v) == u' ') ++v;
    QString value;
    if (v < text.size() && (text.at(v) == u'"' || text.at(v) == u'\'')) {
      const QChar quote = text.at(v);
      const qsizetype close = text.indexOf(quote, v + 1);
      // A quote that is never closed takes the rest of the text as the value.
      const qsizetype end = close < 0 ? text.size() : close;
      value = text.mid(v + 1, end - v - 1);
      // The search starts at the closing quote, so a ";" inside the quotes does not end the pair,
      // and whatever stands between the closing quote and the next ";" is dropped.
      const qsizetype semicolon = text.indexOf(u';', end);
      i = semicolon < 0 ? text.size() : semicolon + 1;
    } else {
      // Runs to the next ";" that starts another pair.
      qsizetype end = v;
      for (;;) {
        const qsizetype semicolon = text.indexOf(u';', end);
        if (semicolon < 0) {
          end = text.size();
          break;
        }
        qsizetype ignored = 0;
        // With "Data Source=C:\a;b.xls;Provider=X" the first ";" is followed by "b.xls;", which is
        // no key, so the value goes on; the second is followed by "Provider=" and ends it, giving
        // "C:\a;b.xls". A ";" that closes the whole text ends the value too.
        if (!keyAt(text, semicolon + 1, ignored).isEmpty() || semicolon + 1 >= text.size()) {
          end = semicolon;
          break;
        }
        end = semicolon + 1;
      }
      value = text.mid(v, end - v).trimmed();
      i = end + 1;
    }
    // A key given twice keeps its last value. Keys other than these two are read past, so that
    // their values are not mistaken for pairs.
    if (key.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0) {
      connection.provider = value;
    } else if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0) {
      connection.dataSource = value;
    }
  }
  return connection;
}

QString sheetOfStatement(const QString& statement) {
  // The "$" before the closing bracket is required and is not part of the name: "[Sheet1$]" gives
  // "Sheet1", and "[A$B$]" gives "A$B".
  static const QRegularExpression pattern(QStringLiteral(R"(^\s*SELECT\s+\*\s+FROM\s+\[([^\]]+)\$\]\s*;?\s*$)"),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = pattern.match(statement);
  if (!match.hasMatch()) {
    throw EDatabaseError(sup::userText("planilha.consultaPlanilhaNaoSuportada").arg(statement));
  }
  return match.captured(1);
}

// ---- TWorkbookField ----

QString TWorkbookField::FieldName() const { return query_->columns_.value(column_); }

const workbook::Cell& TWorkbookField::cell() const {
  // Tested before Eof(), which is also true for a closed query and would give the message about a
  // missing data row instead.
  if (!query_->Active()) throw EDatabaseError(sup::userText("planilha.planilhaNaoAberta"));
  if (query_->Eof()) throw EDatabaseError(workbookcell::noDataRowText(FieldName()));
  return query_->cellAt(column_);
}

void TWorkbookField::failConvert(workbookcell::Expected expected) const {
  throw EConvertError(
      workbookcell::notConvertedText(cell(), query_->date1904(), FieldName(), query_->SheetRow(), expected));
}

bool TWorkbookField::IsNull() const { return cell().kind == workbook::Cell::Kind::Empty; }

QString TWorkbookField::AsString() const { return cellText(cell(), query_->date1904()); }

std::optional<QDateTime> TWorkbookField::ToDateTime() const {
  return workbookcell::dateTime(cell(), query_->date1904());
}

QDateTime TWorkbookField::AsDateTime() const {
  if (const std::optional<QDateTime> value = ToDateTime()) return *value;
  // failConvert() does not return, so no value is needed after it. It reads the cell again to
  // quote it in the message.
  failConvert(workbookcell::Expected::Date);
}

std::optional<double> TWorkbookField::ToFloat() const { return workbookcell::number(cell()); }

double TWorkbookField::AsFloat() const {
  if (const std::optional<double> value = ToFloat()) return *value;
  failConvert(workbookcell::Expected::Number);
}

// ---- a cell held apart ----

namespace workbookcell {

QString text(const workbook::Cell& cell, bool date1904) { return cellText(cell, date1904); }

std::optional<QDateTime> dateTime(const workbook::Cell& c, bool date1904) {
  switch (c.kind) {
    // The cell's date format is not asked for: a plain number converts as a serial day as well.
    case workbook::Cell::Kind::Number: {
      const auto dt = workbook::dateTimeFromSerial(c.number, date1904);
      if (!dt) return std::nullopt;
      const QDate date(dt->date.year, dt->date.month, dt->date.day);
      if (!date.isValid()) return std::nullopt;
      return QDateTime(date, QTime(dt->hour, dt->minute, dt->second, dt->millisecond), Qt::UTC);
    }
    case workbook::Cell::Kind::Text:
      try {
        return QDateTime(StrToDate(fromUtf8(c.text)), QTime(0, 0), Qt::UTC);
      } catch (const EConvertError&) {
        // Only a failed conversion becomes "no value"; other exceptions pass through to the
        // caller.
        return std::nullopt;
      }
    case workbook::Cell::Kind::Empty:
    case workbook::Cell::Kind::Boolean:
    case workbook::Cell::Kind::Error:
      break;
  }
  return std::nullopt;
}

std::optional<double> number(const workbook::Cell& c) {
  switch (c.kind) {
    case workbook::Cell::Kind::Number:
      return c.number;
    case workbook::Cell::Kind::Text:
      try {
        return StrToFloatStrict(fromUtf8(c.text));
      } catch (const EConvertError&) {
        return std::nullopt;
      }
    case workbook::Cell::Kind::Empty:
    case workbook::Cell::Kind::Boolean:
    case workbook::Cell::Kind::Error:
      break;
  }
  return std::nullopt;
}

QString notConvertedText(const workbook::Cell& c, bool date1904, const QString& fieldName, int sheetRow,
                         Expected expected) {
  // An empty cell has no value to quote, so it gets a text of its own with the column and row.
  if (c.kind == workbook::Cell::Kind::Empty) {
    return sup::userText("planilha.colunaVaziaLinhaPlanilha").arg(fieldName).arg(sheetRow);
  }
  return sup::userText("planilha.valorColunaLinhaPlanilha")
      .arg(cellText(c, date1904), fieldName)
      .arg(sheetRow)
      .arg(sup::userText(expected == Expected::Date ? "planilha.esperadaData" : "planilha.esperadoNumero"));
}

QString missingColumnText(const QString& name) {
  return sup::userText("planilha.colunaNaoEncontradaPlanilha").arg(name);
}

QString noDataRowText(const QString& fieldName) { return sup::userText("planilha.naoHaLinhaDados").arg(fieldName); }

}  // namespace workbookcell

// ---- TWorkbookQuery ----

TWorkbookQuery::TWorkbookQuery(QObject* owner, const QString& name) : QObject(owner) { setObjectName(name); }

TWorkbookQuery::~TWorkbookQuery() = default;

// Back to the closed state: dropping sheet_ is what makes Active() false. The sheet reader goes
// before the workbook that handed it out, the same order in which the destructor destroys the two
// members.
void TWorkbookQuery::reset() {
  sheet_.reset();
  workbook_.reset();
  columns_.clear();
  columnByName_.clear();
  current_.cells.clear();
  ahead_.cells.clear();
  eof_ = true;
  empty_ = true;
  gap_ = false;
  haveAhead_ = false;
  currentRow_ = 0;
}

void TWorkbookQuery::Close() { reset(); }

void TWorkbookQuery::Open() {
  reset();
  try {
    openSheet();
    if (readHeader()) advance();
    // Taken once, right after the first step: reaching the end later with Next() sets eof_ but
    // does not make the table empty. Without a header row, eof_ is still true from reset().
    empty_ = eof_;
  } catch (const workbook::Error& e) {
    reset();
    throw EInOutError(QString::fromUtf8(e.what()));
  } catch (...) {
    reset();
    throw;
  }
}

void TWorkbookQuery::openSheet() {
  const QString sheetName = sheetOfStatement(SQL);
  WorkbookConnection connection;
  if (FileName.isEmpty()) {
    connection = parseWorkbookConnection(ConnectionString);
  } else {
    QString rest = ConnectionString;
    // Only the provider is read from what remains; the path comes from FileName itself.
    rest.remove(FileName);
    connection.provider = parseWorkbookConnection(rest).provider;
    connection.dataSource = FileName;
  }
  const bool ace = connection.provider.compare(kAceProvider, Qt::CaseInsensitive) == 0;
  const bool jet = connection.provider.compare(kJetProvider, Qt::CaseInsensitive) == 0;
  // A connection text without a provider is refused here too, as its empty name matches neither.
  if (!ace && !jet) {
    throw EDatabaseError(sup::userText("planilha.provedorPlanilhaNaoReconhecido").arg(connection.provider));
  }
  if (connection.dataSource.isEmpty()) {
    throw EDatabaseError(sup::userText("planilha.conexaoPlanilhaNaoInforma"));
  }
  const std::string path = files::nativeName(connection.dataSource).toStdString();
  // A pipe or a device would be read without end, or wait for a writer.
  struct stat st {};
  // When stat() itself fails, the path goes on to the opening below, and the failure is reported
  // from there.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    throw EInOutError(fileFailureText(FileAction::Read, connection.dataSource, filetexts::notARegularFile(st.st_mode)));
  }
  // The file's first bytes choose the reader; a file they say nothing of goes to the reader
  // of its name's kind, or, for Excel's names, of the provider's kind.
  const workbook::WorkbookFormat* format = workbook::formatOfName(connection.dataSource.toUtf8().toStdString());
  // "a.ods" falls back to the .ods reader whatever the provider; "a.xls", or a name of no known
  // kind, falls back to .xlsx with ACE and to .xls with Jet.
  const workbook::ReaderKind otherwise = format && format->ownReader ? *format->ownReader
                                         : ace                       ? workbook::ReaderKind::Xlsx
                                                                     : workbook::ReaderKind::Xls;
  workbook_ = workbook::openWorkbookFile(path, otherwise);
  sheet_ = workbook_->openSheet(sheetName.toStdString());
}

bool TWorkbookQuery::readHeader() {
  workbook::Row names;
  if (!sheet_->next(names)) return false;  // a sheet without any value: no column, no row
  // advance() counts on from here, so the first data row is the sheet row right below the names,
  // even when it is blank.
  currentRow_ = names.index;
  // A cell beyond the row of names belongs to no column: it is never read.
  sheet_->limitColumns(static_cast<std::uint32_t>(names.cells.size()));
  for (std::size_t i = 0; i < names.cells.size(); ++i) {
    QString name = cellText(names.cells[i], date1904());
    // The third column with an empty name cell (i = 2) is called "F3".
    if (name.isEmpty()) name = QStringLiteral("F%1").arg(i + 1);
    columns_.append(name);
    const QString key = name.toUpper();
    // A later column of the same name keeps its place in columns_, but a lookup by name does not
    // reach it.
    if (!columnByName_.contains(key)) columnByName_.insert(key, static_cast<int>(i));
  }
  return true;
}

// Moves to the sheet row after the current one: the next stored row when it is that row,
// else a row that holds nothing.
void TWorkbookQuery::advance() {
  if (!haveAhead_) {
    haveAhead_ = sheet_->next(ahead_);  // invalidates the texts of current_, which is left now
    if (!haveAhead_) {
      eof_ = true;
      gap_ = false;
      current_.cells.clear();
      return;
    }
  }
  // With names at index 0 and stored rows at 1 and 4, the steps give row 1, blank rows 2 and 3
  // while ahead_ waits, then row 4. After the last stored row comes the end, so no blank rows
  // trail it.
  const std::uint32_t wanted = currentRow_ + 1;
  eof_ = false;
  if (ahead_.index <= wanted) {
    std::swap(current_, ahead_);
    haveAhead_ = false;
    gap_ = false;
    currentRow_ = current_.index;
  } else {
    // current_ still holds the row left behind; gap_ keeps cellAt() from reading it.
    gap_ = true;
    currentRow_ = wanted;
  }
}

bool TWorkbookQuery::IsEmpty() const { return !Active() || empty_; }

void TWorkbookQuery::First() {
  if (!Active()) throw EDatabaseError(sup::userText("planilha.planilhaNaoAberta"));
  try {
    sheet_->rewind();
    current_.cells.clear();
    haveAhead_ = false;
    gap_ = false;
    // Set before reading, so that an early return or a reader error leaves the query at its end
    // and not on an old row.
    eof_ = true;
    workbook::Row names;
    if (!sheet_->next(names)) return;  // the names' row is read again, and passed over
    currentRow_ = names.index;
    advance();
  } catch (const workbook::Error& e) {
    throw EInOutError(QString::fromUtf8(e.what()));
  }
}

void TWorkbookQuery::Next() {
  if (!Active()) throw EDatabaseError(sup::userText("planilha.planilhaNaoAberta"));
  // At the end a further call does nothing, so advance() is not asked to read on.
  if (eof_) return;
  try {
    advance();
  } catch (const workbook::Error& e) {
    throw EInOutError(QString::fromUtf8(e.what()));
  }
}

TWorkbookField TWorkbookQuery::FieldByName(const QString& name) const {
  if (!Active()) throw EDatabaseError(sup::userText("planilha.planilhaNaoAberta"));
  // The keys were upper-cased in readHeader(), so the name must be as well. A column can be found
  // even at the end; reading its value is what raises there.
  const auto found = columnByName_.constFind(name.toUpper());
  if (found == columnByName_.cend()) {
    throw EDatabaseError(workbookcell::missingColumnText(name));
  }
  return TWorkbookField(this, found.value());
}

std::optional<TWorkbookField> TWorkbookQuery::FindField(const QString& name) const {
  if (!Active()) return std::nullopt;
  const auto found = columnByName_.constFind(name.toUpper());
  if (found == columnByName_.cend()) return std::nullopt;
  return TWorkbookField(this, found.value());
}

int TWorkbookQuery::SheetRow() const { return Eof() ? 0 : static_cast<int>(currentRow_) + 1; }

const workbook::Cell& TWorkbookQuery::cellAt(int column) const {
  // Static, because a reference to it is returned and must stay valid after the call.
  static const workbook::Cell empty;
  // A stored row may hold fewer cells than there are names: column 5 of a row with 3 cells reads
  // as empty.
  if (gap_ || column < 0 || static_cast<std::size_t>(column) >= current_.cells.size()) return empty;
  return current_.cells[static_cast<std::size_t>(column)];
}

bool TWorkbookQuery::date1904() const { return workbook_ && workbook_->date1904(); }

}  // namespace sup
