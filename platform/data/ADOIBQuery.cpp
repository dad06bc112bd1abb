/*
 * Runs a named-parameter statement and serves its result from memory. Open picks the dialect's
 * text, prepares it when the text or the module differs from last time, binds the stored
 * parameters and copies the rows into values_, one flat array that row_ walks. A TADOIBField holds
 * only a pointer to its query and a column index, so each read goes through valueAt to whichever
 * row is current. Close drops the rows but keeps the prepared statement and the parameters; only
 * releaseStatement, called on a new prepare or when the module closes, gives up the statement.
 * Parameters must be set before Open, fields read after it.
 */
#include "platform/data/ADOIBQuery.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/data/SqlScript.h"
#include "platform/text/UserTexts.h"

namespace sup {
namespace {

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Bool counts as a number here, so a true column reads as 1 through AsFloat and AsInteger instead
// of going through its text.
bool isNumber(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
      return true;
    default:
      return false;
  }
}

bool isIntegral(const QVariant& v) {
  return isNumber(v) && v.metaType().id() != QMetaType::Double && v.metaType().id() != QMetaType::Float;
}

}  // namespace

// ---- TADOIBParam ----

void TADOIBParam::setAsString(const QString& value) {
  // A null QString would reach the database as NULL; a text parameter is always a text.
  value_ = value.isNull() ? QString(0, QChar()) : value;
}

// ---- TADOIBField ----

const QVariant* TADOIBField::current() const { return query_->valueAt(column_); }

// Yields a null text once the query has no such column, since QStringList::value tolerates an
// index out of range.
QString TADOIBField::FieldName() const { return query_->columns_.value(column_); }

bool TADOIBField::IsNull() const {
  const QVariant* v = current();
  return v == nullptr || v->isNull();
}

// The declared size acts only as a flag: -1 means undeclared, while 0 or more turns the value into
// text.
QVariant TADOIBField::AsVariant() const {
  const QVariant* v = current();
  if (v == nullptr || v->isNull()) return QVariant();
  if (declaredSize_ >= 0) return QVariant(v->toString());
  return *v;
}

QString TADOIBField::AsString() const {
  const QVariant* v = current();
  if (v == nullptr || v->isNull()) return QString();
  return v->toString();
}

double TADOIBField::AsFloat() const {
  const QVariant* v = current();
  if (v == nullptr || v->isNull()) return 0.0;
  if (isNumber(*v)) return v->toDouble();
  bool ok = false;
  const double number = v->toString().trimmed().toDouble(&ok);
  if (!ok) {
    throw EConvertError(sup::userText("banco.valorCampoNaoNumero").arg(v->toString(), FieldName()));
  }
  return number;
}

qint64 TADOIBField::AsInteger() const {
  const QVariant* v = current();
  if (v == nullptr || v->isNull()) return 0;
  if (isIntegral(*v)) return v->toLongLong();
  auto rounded = [&](double d) -> qint64 {
    // The bound lies just under 2^63 (about 9.223e18), so llround never gets a value that qint64
    // cannot hold; NaN and infinities raise too.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) {
      throw EConvertError(sup::userText("banco.valorCampoNaoNumeroInteiro").arg(v->toString(), FieldName()));
    }
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::llround(d);
  };
  if (isNumber(*v)) return rounded(v->toDouble());
  bool ok = false;
  // Text is not rounded as a Double is: "3" reads as 3, while "3.0" raises.
  const qint64 number = v->toString().trimmed().toLongLong(&ok);
  if (!ok) {
    throw EConvertError(sup::userText("banco.valorCampoNaoNumeroInteiro").arg(v->toString(), FieldName()));
  }
  return number;
}

// ---- TADOIBQuery ----

TADOIBQuery::TADOIBQuery(QObject* owner, const QString& name) : QObject(owner) { setObjectName(name); }

TADOIBQuery::~TADOIBQuery() = default;

QString TADOIBQuery::name() const { return objectName().isEmpty() ? QStringLiteral("TADOIBQuery") : objectName(); }

void TADOIBQuery::fail(const QString& what) const {
  throw EDatabaseError(sup::userText("banco.erroConsulta").arg(name(), what));
}

// module_ is a QPointer, so it turns null when its module is destroyed, and the query then falls
// back to dtmDBGeral.
TdtmDBGeral* TADOIBQuery::dataModule() const { return module_ ? module_.data() : dtmDBGeral; }

TdtmDBGeral* TADOIBQuery::requireOpenModule() const {
  TdtmDBGeral* module = dataModule();
  if (module == nullptr || !module->isOpen()) fail(sup::userText("banco.naoHaConexaoBanco"));
  return module;
}

QString TADOIBQuery::StatementFor(SqlDialect dialect) const {
  const QStringList* text = &SQL;
  switch (dialect) {
    case SqlDialect::Oracle:
      text = &SQL_ORACLE;
      break;
    case SqlDialect::MSSQL:
      text = &SQL_MSSQL;
      break;
    case SqlDialect::InterBase:
      text = &SQL_IB;
      break;
    case SqlDialect::Default:
      break;
  }
  // Emptiness is that of the list: a variant holding a single blank line still replaces SQL, and
  // Open then refuses it as having no text.
  if (text->isEmpty()) text = &SQL;
  return text->join(u'\n');
}

// Finds the ":NAME" placeholders by the rules Qt SQL binds them with: outside quotes,
// not after another colon (a PostgreSQL "::" cast), made of letters, digits and "_".
void TADOIBQuery::parseText(const QString& text) {
  // An empty text equals a null QString, so the second test keeps the initial null parsedText_
  // from passing for a text already scanned.
  if (text == parsedText_ && !parsedText_.isNull()) return;
  placeholders_.clear();
  QChar quote;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (!quote.isNull()) {
      // A doubled quote inside a literal needs no case of its own: in 'a''b' the second quote
      // closes the literal and the third reopens it at once.
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == u'\'' || c == u'"' || c == u'`') {
      quote = c;
    } else if (c == u':' && (i == 0 || text.at(i - 1) != u':') && i + 1 < n && isNameChar(text.at(i + 1))) {
      qsizetype end = i + 1;
      while (end < n && isNameChar(text.at(end))) ++end;
      const QString spelling = text.mid(i, end - i);
      // Spellings are compared exactly because each must be bound as written: ":p_x" and ":P_X"
      // make two placeholders that share the key P_X and so the same parameter.
      const bool known = std::any_of(placeholders_.begin(), placeholders_.end(),
                                     [&](const Placeholder& p) { return p.spelling == spelling; });
      if (!known) placeholders_.push_back({spelling, spelling.mid(1).toUpper()});
      // Leaves i on the name's last character, as the loop adds one: in "A=:P1 " the colon is at
      // 2, end is 5, i becomes 4 and the scan resumes at 5.
      i = end - 1;
    }
  }
  parsedText_ = text;
}

TADOIBParam& TADOIBQuery::ParamByName(const QString& name) {
  const TdtmDBGeral* module = dataModule();
  // Without an open module the default text is searched, so a parameter that occurs only in a
  // dialect's variant is found only once the connection is open.
  const SqlDialect dialect = module != nullptr && module->isOpen() ? module->dialect() : SqlDialect::Default;
  parseText(StatementFor(dialect));
  const QString key = name.toUpper();
  const bool inText =
      std::any_of(placeholders_.begin(), placeholders_.end(), [&](const Placeholder& p) { return p.key == key; });
  if (!inText) fail(sup::userText("banco.parametroNaoExiste").arg(name));
  // An existing parameter keeps its value, and std::map nodes do not move, so the reference
  // returned stays good while others are added.
  return params_.try_emplace(key, name).first->second;
}

const TADOIBStringField& TADOIBQuery::AddStringField(const QString& fieldName, int size) {
  // A deque keeps references to its elements valid when it grows at the end, which the returned
  // reference relies on; a vector would not.
  declared_.push_back({fieldName, size});
  return declared_.back();
}

void TADOIBQuery::releaseStatement() {
  Close();
  statement_.reset();
  preparedText_.clear();
  preparedOn_ = nullptr;
  columns_.clear();
}

// A query moved to another module stays connected to the earlier one, hence the sender test. The
// statement has to go before the module calls removeDatabase, which expects no query left on the
// connection.
void TADOIBQuery::moduleClosing() {
  if (sender() == preparedOn_) releaseStatement();
}

void TADOIBQuery::prepare(TdtmDBGeral* module, const QString& text) {
  releaseStatement();
  auto statement = std::make_unique<QSqlQuery>(module->adcGeral());
  // The rows are read once, front to back, so the driver need not cache them for moving backwards.
  statement->setForwardOnly(true);
  if (!statement->prepare(text)) fail(sqlErrorText(statement->lastError()));
  // Stored only after prepare succeeds; a failure leaves statement_ null, and the next Open
  // prepares afresh.
  statement_ = std::move(statement);
  preparedText_ = text;
  preparedOn_ = module;
  connect(module, &TdtmDBGeral::aboutToClose, this, &TADOIBQuery::moduleClosing, Qt::UniqueConnection);
}

void TADOIBQuery::Open() {
  // Closing first means that an Open that raises leaves the query closed, not standing on old
  // rows.
  Close();
  TdtmDBGeral* module = requireOpenModule();
  const QString text = StatementFor(module->dialect());
  if (text.trimmed().isEmpty()) fail(sup::userText("banco.consultaNaoTemTexto"));
  if (!statement_ || preparedOn_ != module || preparedText_ != text) prepare(module, text);
  parseText(text);

  for (const Placeholder& placeholder : placeholders_) {
    const auto param = params_.find(placeholder.key);
    statement_->bindValue(placeholder.spelling, param != params_.end() ? param->second.Value() : QVariant());
  }
  if (!statement_->exec()) {
    // Copied before finish, which can reset the statement's error.
    const QString message = sqlErrorText(statement_->lastError());
    statement_->finish();
    fail(message);
  }
  fetchRows();
  statement_->finish();  // frees the cursor; the statement stays prepared

  // Column names are known even for a result of no rows, so a missing declared field is reported
  // then as well.
  for (const TADOIBStringField& field : declared_) {
    if (columnIndex(field.FieldName) < 0) {
      Close();
      fail(sup::userText("banco.campoNaoFazParte").arg(field.FieldName));
    }
  }
  active_ = true;
  row_ = 0;
}

void TADOIBQuery::fetchRows() {
  // The names are read once per prepared statement and kept through Close; releaseStatement
  // empties them so that a new text gets its own.
  if (columns_.isEmpty()) {
    const QSqlRecord record = statement_->record();
    for (int i = 0; i < record.count(); ++i) columns_.append(record.fieldName(i));
  }
  const int columnCount = static_cast<int>(columns_.size());
  values_.clear();
  rowCount_ = 0;
  while (statement_->next()) {
    for (int i = 0; i < columnCount; ++i) values_.push_back(statement_->value(i));
    ++rowCount_;
  }
  // next() returns false both at the end and on a failure; the error tells them apart, and a
  // partial result is dropped instead of passing for a whole one.
  if (statement_->lastError().isValid()) {
    const QString message = sqlErrorText(statement_->lastError());
    values_.clear();
    rowCount_ = 0;
    fail(message);
  }
}

void TADOIBQuery::Close() {
  active_ = false;
  rowCount_ = 0;
  row_ = 0;
  values_.clear();
}

void TADOIBQuery::First() {
  if (!active_) fail(sup::userText("banco.consultaNaoAberta"));
  row_ = 0;
}

void TADOIBQuery::Next() {
  if (!active_) fail(sup::userText("banco.consultaNaoAberta"));
  // Stops at rowCount_, one past the last row, which is the position Eof reports.
  if (row_ < rowCount_) ++row_;
}

TADOIBField TADOIBQuery::FieldByName(const QString& name) const {
  if (!active_) fail(sup::userText("banco.consultaNaoAbertaCampo").arg(name));
  const int column = columnIndex(name);
  if (column < 0) fail(sup::userText("banco.campoNaoFazParte").arg(name));
  int declaredSize = -1;
  for (const TADOIBStringField& field : declared_) {
    if (field.FieldName.compare(name, Qt::CaseInsensitive) == 0) declaredSize = field.Size;
  }
  // The field keeps the column's index, not its value: it follows Next, but after an Open with
  // another text the same index may mean another column.
  return TADOIBField(this, column, declaredSize);
}

// When two columns share a name, the first is found.
int TADOIBQuery::columnIndex(const QString& name) const {
  for (qsizetype i = 0; i < columns_.size(); ++i) {
    if (columns_.at(i).compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  }
  return -1;
}

QStringList TADOIBQuery::FieldNames() const { return active_ ? columns_ : QStringList(); }

const QVariant* TADOIBQuery::valueAt(int column) const {
  // Null stands for "no current row", which the field readers treat as NULL.
  if (!active_ || row_ >= rowCount_ || column < 0 || column >= columns_.size()) return nullptr;
  // Row by row layout: with 3 columns, row 2 and column 1 give 2 * 3 + 1 = 7. The pointer is good
  // only until the next Open or Close.
  return &values_[static_cast<std::size_t>(row_) * static_cast<std::size_t>(columns_.size()) +
                  static_cast<std::size_t>(column)];
}

}  // namespace sup
