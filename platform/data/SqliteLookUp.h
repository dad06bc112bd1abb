#pragma once
// A look-up run many times in a row (a product per row of a workbook), straight on SQLite's own
// statement: the query component's text, prepared once, its one parameter bound and its first
// column read as UTF-8, without the component's layers (named parameters, the result copied
// into variants, the record). The rows are the ones the component would give: the same text
// runs on the same connection, inside whatever transaction the connection is in.
//
// Only on SQLite, and only for a text with exactly one parameter; elsewhere usable() is false
// and the caller runs the component itself. The statement is reset after every look-up, so
// that it holds no lock between look-ups, and finalized by release() or the destructor, before
// the connection can close.

#include <QString>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace sup {

class TADOIBQuery;

class SqliteLookUp {
 public:
  /// On the query's connection as it is now, in the query's text (prepared here, to learn
  /// whether it fits).
  explicit SqliteLookUp(const TADOIBQuery& query);
  ~SqliteLookUp() { release(); }
  SqliteLookUp(const SqliteLookUp&) = delete;
  SqliteLookUp& operator=(const SqliteLookUp&) = delete;

  /// The connection is SQLite's and the text has exactly one parameter.
  bool usable() const { return connection_ != nullptr; }

  /// The first column of the first row for that parameter's value; nothing when there is no
  /// row; the empty text for NULL. Raises EDatabaseError as the component does.
  std::optional<QString> firstColumn(const QString& value);

  /// Finalizes the statement; the next look-up prepares it again.
  void release();

 private:
  [[noreturn]] void fail(const QString& what) const;

  QString name_;
  QByteArray text_;
  sqlite3* connection_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace sup
