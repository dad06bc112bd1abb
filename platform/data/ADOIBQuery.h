#pragma once
// The query component of the screens: a statement with named parameters, run on the
// data module's connection in the connection's SQL dialect.
//
//   qry.Close();
//   qry.ParamByName("P_CDFILIAL").setAsString(branch);
//   qry.Open();
//   QString central = qry.FieldByName("CDFILIAL").AsString();
//
// Text. SQL is the default text; SQL_ORACLE, SQL_MSSQL and SQL_IB are the texts for
// those dialects, each used when it is not empty (StatementFor). The lines of a text are
// joined with line breaks.
//
// Parameters. ":NAME" in the text (outside quotes) is a parameter; names compare
// ignoring letter case and one name may occur several times. Every value reaches the
// database as a bound value, never as part of the text. A parameter that was never set
// is NULL.
//
// Preparation. The statement is prepared on the first Open and reused by every later
// Open with the parameters' new values, until the text (or the connection) changes.
//
// Rows. Open fetches the whole result into memory and releases the database cursor at
// once (the results of the screens are small; nothing stays locked between look-ups).
// The query then stands on its first row. Open on an open query runs it again.
//
// Fields. FieldByName finds a column of the result ignoring letter case (PostgreSQL
// reports unquoted names in lower case). A field read where there is no current row
// (empty result, past the last row) is NULL: empty text, 0 as a number.
//
// Declared string fields (AddStringField) read their values as text whatever type the
// database gives; the declared size documents the width and does not cut longer values.
// Open raises when a declared field is missing from the result.
//
// Errors raise EDatabaseError with the query's name and the database's message.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/data/DBGeral.h"
#include "platform/data/SqlDialect.h"

class QSqlQuery;

namespace sup {

class TADOIBQuery;

/// A parameter of a query, set by name before Open.
class TADOIBParam {
 public:
  explicit TADOIBParam(QString name) : name_(std::move(name)) {}

  const QString& Name() const { return name_; }

  /// The value as a text; a null QString is bound as the empty text, not as NULL.
  void setAsString(const QString& value);
  QString AsString() const { return value_.toString(); }

  /// Any value; an invalid or null QVariant is bound as NULL.
  void setValue(const QVariant& value) { value_ = value; }
  const QVariant& Value() const { return value_; }

  void Clear() { value_ = QVariant(); }
  bool IsNull() const { return value_.isNull(); }

 private:
  QString name_;
  QVariant value_;
};

/// A declared text field: its values read as text. Size is the declared width in
/// characters; a longer value is read whole.
struct TADOIBStringField {
  QString FieldName;
  int Size = 0;
};

/// A column of the result, read at the query's current row whenever it is asked.
class TADOIBField {
 public:
  /// The name as the result gives it.
  QString FieldName() const;
  /// The declared width of a declared string field, 0 for other fields.
  int Size() const { return declaredSize_ < 0 ? 0 : declaredSize_; }

  bool IsNull() const;
  /// The value; an invalid QVariant for NULL; a QString for a declared string field.
  QVariant AsVariant() const;
  /// The value as text; empty for NULL.
  QString AsString() const;
  /// The value as a number; 0 for NULL. Raises EConvertError for a text that is not
  /// a number.
  double AsFloat() const;
  /// The value as an integer (a fraction is rounded); 0 for NULL. Raises EConvertError
  /// for a text that is not an integer.
  qint64 AsInteger() const;

 private:
  friend class TADOIBQuery;
  TADOIBField(const TADOIBQuery* query, int column, int declaredSize)
      : query_(query), column_(column), declaredSize_(declaredSize) {}
  const QVariant* current() const;

  const TADOIBQuery* query_;
  int column_;
  int declaredSize_;
};

class TADOIBQuery : public QObject {
  Q_OBJECT

 public:
  /// owner: the component that owns the query (its QObject parent); name: the
  /// component's name (objectName), used in messages.
  explicit TADOIBQuery(QObject* owner = nullptr, const QString& name = QString());
  ~TADOIBQuery() override;
  TADOIBQuery(const TADOIBQuery&) = delete;
  TADOIBQuery& operator=(const TADOIBQuery&) = delete;

  QStringList SQL;
  QStringList SQL_ORACLE;
  QStringList SQL_MSSQL;
  QStringList SQL_IB;

  /// The data module whose connection the query runs on; null (the default) means the
  /// process-wide dtmDBGeral at the time of Open.
  void setDataModule(TdtmDBGeral* module) { module_ = module; }
  TdtmDBGeral* dataModule() const;

  /// The text that runs in a dialect: its variant when that is not empty, else SQL.
  QString StatementFor(SqlDialect dialect) const;

  /// The parameter of that name in the text that runs. Raises EDatabaseError when the
  /// text has no such parameter.
  TADOIBParam& ParamByName(const QString& name);

  /// Declares a string field of the result (see the notes at the top).
  const TADOIBStringField& AddStringField(const QString& fieldName, int size);

  void Open();
  void Close();
  bool Active() const { return active_; }

  bool IsEmpty() const { return !active_ || rowCount_ == 0; }
  int RecordCount() const { return active_ ? rowCount_ : 0; }
  void First();
  void Next();
  bool Eof() const { return !active_ || row_ >= rowCount_; }
  bool GetEOF() const { return Eof(); }

  /// The field of that name. Raises EDatabaseError when the query is closed or its
  /// result has no such column.
  TADOIBField FieldByName(const QString& name) const;

  /// The column names of the open result, as the database gives them.
  QStringList FieldNames() const;

 private:
  friend class TADOIBField;
  struct Placeholder {
    QString spelling;  // as written, with its colon: ":P_CDFILIAL"
    QString key;       // upper-cased name, without the colon
  };

  QString name() const;
  TdtmDBGeral* requireOpenModule() const;
  void parseText(const QString& text);
  void prepare(TdtmDBGeral* module, const QString& text);
  void fetchRows();
  void releaseStatement();
  void moduleClosing();
  int columnIndex(const QString& name) const;
  const QVariant* valueAt(int column) const;
  [[noreturn]] void fail(const QString& what) const;

  QPointer<TdtmDBGeral> module_;
  std::deque<TADOIBStringField> declared_;
  std::map<QString, TADOIBParam> params_;  // by upper-cased name

  QString parsedText_;
  std::vector<Placeholder> placeholders_;

  std::unique_ptr<QSqlQuery> statement_;
  QString preparedText_;
  TdtmDBGeral* preparedOn_ = nullptr;
  QStringList columns_;

  bool active_ = false;
  int rowCount_ = 0;
  int row_ = 0;
  std::vector<QVariant> values_;  // rowCount_ rows of columns_.size() values
};

}  // namespace sup
