// The query component on real SQLite and PostgreSQL databases with the demo data.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QSqlDriver>

#include "platform/core/Exceptions.h"
#include "platform/data/ADOIBQuery.h"
#include "platform/data/SqliteLookUp.h"
#include "tests/support/QtCoreTestApp.h"
#include "tests/support/data/TestDatabase.h"

namespace sup::test {
namespace {

// The central purchasing branch query as the submission screen declares it.
QStringList centralBranchDefaultText() {
  // withLines2And9 replaces entries by position: index 1 is the CDFILIAL expression and index 8,
  // the last one, is the join condition. A line inserted anywhere before the end shifts them, and
  // the dialect variants would then overwrite the wrong parts.
  return {
      QStringLiteral("SELECT"),
      QStringLiteral("  CAST(NVLSTR(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) AS VARCHAR(4)) AS CDFILIAL,"),
      QStringLiteral("  FIL.NMFILIAL        AS NMFILIAL_CENTRAL"),
      QStringLiteral("FROM"),
      QStringLiteral("  FILIAL FIL,"),
      QStringLiteral("  FILIAL"),
      QStringLiteral("WHERE"),
      QStringLiteral("  FILIAL.CDFILIAL = :P_CDFILIAL      AND"),
      QStringLiteral("  NVLSTR(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) = FIL.CDFILIAL "),
  };
}

QStringList withLines2And9(const QString& line2, const QString& line9) {
  QStringList text = centralBranchDefaultText();
  text[1] = line2;
  text[8] = line9;
  return text;
}

void declareCentralBranchQuery(TADOIBQuery& q) {
  q.SQL = centralBranchDefaultText();
  q.SQL_ORACLE = withLines2And9(QStringLiteral("  NVL(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) AS CDFILIAL,"),
                                QStringLiteral("  NVL(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) = FIL.CDFILIAL"));
  q.SQL_MSSQL = withLines2And9(QStringLiteral("  ISNULL(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) AS CDFILIAL,"),
                               QStringLiteral("  ISNULL(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) = FIL.CDFILIAL"));
  q.SQL_IB = withLines2And9(centralBranchDefaultText()[1],
                            QStringLiteral("  NVLSTR(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) = FIL.CDFILIAL"));
  // The declared size is far wider than the VARCHAR(4) of the statement. It is a property of the
  // field and does not cut values, as DeclaredStringFieldsReadAsTextAndWhole shows with a size of
  // 1 and the value "30".
  q.AddStringField(QStringLiteral("CDFILIAL"), 2000);
  q.AddStringField(QStringLiteral("NMFILIAL_CENTRAL"), 30);
}

// Runs each TEST_P once per engine, with a new database and a new query every time, so rows
// inserted by one test do not reach the next. Tests that need declared fields or dialect variants
// build their own local query on the same module.
class QueryTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(GetParam());
    q_.setDataModule(&db_->module());
  }

  // The text goes in before the parameters because ParamByName raises an error for a name that the
  // current text does not contain. Closing first lets one test call this repeatedly on the same
  // query.
  void openWith(const QString& sql, std::initializer_list<std::pair<QString, QString>> params = {}) {
    q_.Close();
    q_.SQL = QStringList{sql};
    for (const auto& [name, value] : params) q_.ParamByName(name).setAsString(value);
    q_.Open();
  }

  // Walks the whole result and leaves the cursor past the last row, where fields read as null. A
  // test that wants a row's values afterwards has to call First() again.
  QStringList column(const QString& field) {
    QStringList values;
    for (q_.First(); !q_.Eof(); q_.Next()) values << q_.FieldByName(field).AsString();
    return values;
  }

  // Declared before q_ on purpose of order: members are destroyed in reverse, so the query goes
  // away before the database whose module it points to.
  std::unique_ptr<TestDatabase> db_;
  TADOIBQuery q_{nullptr, QStringLiteral("qryTeste")};
};

// FILIAL is the branch asked for and FIL its central branch. For "0002" the central code is
// "0001", which joins to MATRIZ. For "0004" it is "0009", and since the join is an inner one, the
// lack of that row removes the whole result instead of giving a null name.
TEST_P(QueryTest, CentralBranchQueryGivesTheCentralBranchOrNoRow) {
  TADOIBQuery q(nullptr, QStringLiteral("qryCentralCmp"));
  q.setDataModule(&db_->module());
  declareCentralBranchQuery(q);
  struct Case {
    const char* branch;
    bool found;
    const char* central;
    const char* centralName;
  };
  const Case cases[] = {
      {"0002", true, "0001", "MATRIZ"},        // buys through the head office
      {"0001", true, "0001", "MATRIZ"},        // no central branch: itself
      {"0005", true, "0005", "CD GUARULHOS"},  // names itself as central branch
      {"0004", false, "", ""},                 // central branch 0009 is not registered
      {"9999", false, "", ""},                 // no such branch
      {"0003", true, "0001", "MATRIZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.branch);
    // One query object serves all the cases, so each round closes the previous result before it
    // sets the next value. A result left over from the round before would show up as a wrong
    // central branch.
    q.Close();
    q.ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(QString::fromLatin1(c.branch));
    q.Open();
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.IsEmpty(), !c.found);
    // With no row found, the query is still active and FieldByName still knows the column, so the
    // expected text is empty and no error is raised.
    EXPECT_EQ(q.FieldByName(QStringLiteral("CDFILIAL")).AsString(), QString::fromLatin1(c.central));
    EXPECT_EQ(q.FieldByName(QStringLiteral("NMFILIAL_CENTRAL")).AsString(), QString::fromLatin1(c.centralName));
    // AsString gives an empty text for a null, so IsNull is what tells a missing row from a row
    // holding an empty code.
    EXPECT_EQ(q.FieldByName(QStringLiteral("CDFILIAL")).IsNull(), !c.found);
  }
}

TEST_P(QueryTest, RunsTheDefaultTextWhateverDialectVariantsItHas) {
  // The variants use functions these databases lack: running one would fail.
  TADOIBQuery q(nullptr, QStringLiteral("qryCentralCmp"));
  q.setDataModule(&db_->module());
  declareCentralBranchQuery(q);
  // The InterBase variant of the shared declaration equals the default text but for a blank, so
  // running it by mistake would go unnoticed. RDB$DATABASE is a system table of InterBase that
  // neither engine here has, which turns such a mistake into an error.
  q.SQL_IB = QStringList{QStringLiteral("SELECT * FROM RDB$DATABASE")};
  EXPECT_EQ(db_->module().dialect(), SqlDialect::Default);
  q.ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(QStringLiteral("0002"));
  ASSERT_NO_THROW(q.Open());
  EXPECT_EQ(q.FieldByName(QStringLiteral("CDFILIAL")).AsString(), u"0001");
}

TEST_P(QueryTest, HostileValuesAreOnlyValues) {
  // A branch whose code and name carry quotes and semicolons.
  QSqlQuery insert(db_->connection());
  // The new row gives no CDFILCENTCMP, so the branch counts as its own central branch and the
  // query can find it further down by its own code.
  ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES (:C, :N)")));
  insert.bindValue(QStringLiteral(":C"), QStringLiteral("';--"));
  insert.bindValue(QStringLiteral(":N"), QStringLiteral("O'BRIEN; DROP TABLE FILIAL"));
  ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();

  TADOIBQuery q(nullptr, QStringLiteral("qryCentralCmp"));
  q.setDataModule(&db_->module());
  declareCentralBranchQuery(q);
  // Bound as a value, each text is compared whole with CDFILIAL and matches no branch. Pasted into
  // the statement, the first one would make the condition true for other rows, and others would
  // end the statement and start a new one.
  const char* const hostile[] = {
      "0001' OR '1'='1", "'; DROP TABLE FILIAL; --",           "0001;", "\"0001\"", "%", "0001\\",
      "0001' --",        "x'); DELETE FROM FILIAL; SELECT ('",
  };
  for (const char* value : hostile) {
    SCOPED_TRACE(value);
    q.Close();
    q.ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(QString::fromUtf8(value));
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
  }
  // Five demo branches plus the one inserted above make six. A DROP or DELETE that had run from
  // one of the values would change the count or make the query fail.
  EXPECT_EQ(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM FILIAL")), u"6");

  q.Close();
  // The opposite check: the odd code must also be found when it does exist. It has exactly four
  // characters, so the CAST to VARCHAR(4) returns it uncut.
  q.ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(QStringLiteral("';--"));
  q.Open();
  EXPECT_EQ(q.FieldByName(QStringLiteral("CDFILIAL")).AsString(), u"';--");
  EXPECT_EQ(q.FieldByName(QStringLiteral("NMFILIAL_CENTRAL")).AsString(), u"O'BRIEN; DROP TABLE FILIAL");
}

// The text names the parameter three times in two spellings and the test sets it once in a third.
// "0001" matches by its own code, "0002" and "0003" by their central branch. Were just the first
// occurrence bound, the list would be "0001" alone.
TEST_P(QueryTest, ParameterUsedSeveralTimesAndInAnyCase) {
  openWith(QStringLiteral("SELECT CDFILIAL FROM FILIAL WHERE CDFILIAL = :P_FIL OR CDFILCENTCMP = :P_FIL "
                          "OR CDFILIAL = :p_fil ORDER BY CDFILIAL"),
           {{QStringLiteral("p_Fil"), QStringLiteral("0001")}});
  EXPECT_EQ(column(QStringLiteral("CDFILIAL")), (QStringList{"0001", "0002", "0003"}));
}

// PostgreSQL folds an unquoted alias to lower case while SQLite keeps it as written, so the same
// column is reported as nomedafilial or NomeDaFilial. Callers can use one spelling for both
// because the look-up ignores case.
TEST_P(QueryTest, FieldNamesCompareIgnoringCase) {
  openWith(QStringLiteral("SELECT CDFILIAL, NMFILIAL AS NomeDaFilial FROM FILIAL WHERE CDFILIAL = :C"),
           {{QStringLiteral("C"), QStringLiteral("0002")}});
  for (const char* name : {"CDFILIAL", "cdfilial", "CdFilial"}) {
    EXPECT_EQ(q_.FieldByName(QString::fromLatin1(name)).AsString(), u"0002") << name;
  }
  for (const char* name : {"NOMEDAFILIAL", "nomedafilial", "NomeDaFilial"}) {
    EXPECT_EQ(q_.FieldByName(QString::fromLatin1(name)).AsString(), u"FILIAL CAMPINAS") << name;
  }
}

// How many statements the connection holds prepared.
int preparedStatements(TestDatabase& db) {
  if (db.engine() == Engine::PostgreSQL) {
    // The view lists the statements of the session that reads it, so the count is meaningful as
    // long as it runs on the connection the query uses.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")).toInt();
  }
  const QVariant handle = db.connection().driver()->handle();
  // The driver's handle is a QVariant that stores a sqlite3*. constData() points to that stored
  // pointer, hence the cast to a pointer to a pointer and the one dereference. The variant must
  // outlive this read.
  sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
  int count = 0;
  // Passing a null statement asks SQLite for the first one of the connection, and a null result
  // marks the end of its list.
  for (sqlite3_stmt* s = sqlite3_next_stmt(connection, nullptr); s != nullptr; s = sqlite3_next_stmt(connection, s)) {
    ++count;
  }
  return count;
}

TEST_P(QueryTest, OpenReusesThePreparedStatementUntilTheTextChanges) {
  TADOIBQuery q(nullptr, QStringLiteral("qryCentralCmp"));
  q.setDataModule(&db_->module());
  declareCentralBranchQuery(q);
  const QString branches[] = {"0001", "0002", "0003", "0004", "0005", "9999"};
  const QString centrals[] = {"0001", "0001", "0001", "", "0005", ""};
  q.ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(branches[0]);
  q.Open();
  // The count after the first open is the baseline, not zero or one, so statements that the test
  // database itself keeps prepared do not matter.
  const int preparedAfterFirstOpen = preparedStatements(*db_);
  // A hundred rounds through the six branches. At i = 3 the branch is "0004" and the expected
  // central is empty, so results with and without a row alternate on the same statement. One
  // statement leaked per open would add 600 to the count.
  for (int i = 0; i < 600; ++i) {
    q.Close();
    q.ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(branches[i % 6]);
    q.Open();
    ASSERT_EQ(q.FieldByName(QStringLiteral("CDFILIAL")).AsString(), centrals[i % 6]) << "open " << i;
  }
  EXPECT_EQ(preparedStatements(*db_), preparedAfterFirstOpen);

  // A new text is prepared in place of the old one, keeping the parameter's value.
  q.Close();
  q.ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(QStringLiteral("0001"));
  // The parameter was set under the old text, and the open below has to find MATRIZ with it. The
  // columns also come in the opposite order, so the declared fields must be matched by name and
  // not by position.
  q.SQL = QStringList{QStringLiteral("SELECT NMFILIAL AS NMFILIAL_CENTRAL, CDFILIAL FROM FILIAL"),
                      QStringLiteral("WHERE CDFILIAL = :P_CDFILIAL")};
  q.SQL_IB.clear();
  q.Open();
  EXPECT_EQ(q.FieldByName(QStringLiteral("NMFILIAL_CENTRAL")).AsString(), u"MATRIZ");
  q.Close();
  // A second value on the new text shows that the replaced statement takes new bindings as the
  // first one did.
  q.ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(QStringLiteral("0003"));
  q.Open();
  EXPECT_EQ(q.FieldByName(QStringLiteral("NMFILIAL_CENTRAL")).AsString(), u"FILIAL SANTOS");
  // Equal to the baseline again: had the old statement stayed prepared next to the new one, the
  // count would be one higher.
  EXPECT_EQ(preparedStatements(*db_), preparedAfterFirstOpen);
}

// Covers a missing table, a syntax error, a missing column and a blank text. All four must end in
// the same exception type and leave the query closed, whichever step of the open fails.
TEST_P(QueryTest, FailingStatementRaisesDatabaseErrorWithItsMessage) {
  const char* const statements[] = {
      "SELECT * FROM TABELA_QUE_NAO_EXISTE",
      "SELEC CDFILIAL FROM FILIAL",
      "SELECT CAMPO_QUE_NAO_EXISTE FROM FILIAL",
      "   ",
  };
  for (const char* sql : statements) {
    SCOPED_TRACE(sql);
    q_.Close();
    q_.SQL = QStringList{QString::fromLatin1(sql)};
    try {
      q_.Open();
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      const QString prefix = QStringLiteral("Erro na consulta qryTeste: ");
      EXPECT_TRUE(e.message().startsWith(prefix)) << e.what();
      // The prefix alone would pass the check above. Asking for more than five further characters
      // makes sure that a description of the error follows the query's name.
      EXPECT_GT(e.message().size(), prefix.size() + 5) << e.what();
    }
    EXPECT_FALSE(q_.Active());
  }
  // The same query runs a good text afterwards.
  openWith(QStringLiteral("SELECT COUNT(*) AS N FROM FILIAL"));
  EXPECT_EQ(q_.FieldByName(QStringLiteral("N")).AsInteger(), 5);
}

TEST_P(QueryTest, FieldsWithoutCurrentRowReadAsNull) {
  openWith(QStringLiteral("SELECT CDFILIAL, CDFILCENTCMP FROM FILIAL WHERE CDFILIAL IN (:A, :B) ORDER BY CDFILIAL"),
           {{QStringLiteral("A"), QStringLiteral("0001")}, {QStringLiteral("B"), QStringLiteral("0002")}});
  EXPECT_FALSE(q_.IsEmpty());
  EXPECT_EQ(q_.RecordCount(), 2);
  EXPECT_TRUE(q_.FieldByName(QStringLiteral("CDFILCENTCMP")).IsNull()) << "a NULL column of the first row";
  EXPECT_EQ(column(QStringLiteral("CDFILIAL")), (QStringList{"0001", "0002"}));
  EXPECT_TRUE(q_.Eof());
  EXPECT_TRUE(q_.GetEOF());
  q_.Next();  // past the end stays there
  q_.First();
  EXPECT_EQ(q_.FieldByName(QStringLiteral("CDFILIAL")).AsString(), u"0001");

  // Looks the field up again at each call, so it tests the state the query is in at that moment. A
  // null reads as empty text, an invalid variant and zero, without a conversion error.
  const auto expectNull = [&](const char* state) {
    const TADOIBField f = q_.FieldByName(QStringLiteral("CDFILIAL"));
    EXPECT_TRUE(f.IsNull()) << state;
    EXPECT_EQ(f.AsString(), QString()) << state;
    EXPECT_FALSE(f.AsVariant().isValid()) << state;
    EXPECT_EQ(f.AsFloat(), 0.0) << state;
    EXPECT_EQ(f.AsInteger(), 0) << state;
  };
  // The result has two rows: the first Next() moves to "0002", the second past the end, where no
  // row is current. TClientDataSet differs here, as it stays on its last row.
  q_.Next();
  q_.Next();
  expectNull("past the last row");

  openWith(QStringLiteral("SELECT CDFILIAL FROM FILIAL WHERE CDFILIAL = :A"),
           {{QStringLiteral("A"), QStringLiteral("x")}});
  EXPECT_TRUE(q_.IsEmpty());
  EXPECT_TRUE(q_.Eof());
  expectNull("empty result");
}

TEST_P(QueryTest, AFieldReadsTheCurrentRowWhenItIsAsked) {
  openWith(QStringLiteral("SELECT CDFILIAL FROM FILIAL ORDER BY CDFILIAL"));
  // The field is a handle on the column, not a copy of a value: the same object gives "0001" and,
  // after Next(), "0002". Code that needs the old value must store the text before it moves on.
  const TADOIBField code = q_.FieldByName(QStringLiteral("cdfilial"));
  // Compared in upper case because the engines may report the column's name in different letter
  // case.
  EXPECT_EQ(code.FieldName().toUpper(), u"CDFILIAL");
  EXPECT_EQ(code.AsString(), u"0001");
  q_.Next();
  EXPECT_EQ(code.AsString(), u"0002");
}

TEST_P(QueryTest, MisuseRaisesDatabaseError) {
  q_.SQL = QStringList{QStringLiteral("SELECT CDFILIAL FROM FILIAL WHERE CDFILIAL = :P_CDFILIAL")};
  // Parameters are known from the text as soon as it is assigned, so an unknown name fails here
  // although the query has not been opened yet.
  EXPECT_THROW(q_.ParamByName(QStringLiteral("P_OUTRO")), EDatabaseError);
  EXPECT_THROW(q_.FieldByName(QStringLiteral("CDFILIAL")), EDatabaseError) << "closed";
  EXPECT_THROW(q_.Next(), EDatabaseError) << "closed";
  // On a closed query the state questions answer "no rows", while reading a field or moving raises
  // an error. A loop on Eof() therefore ends at once instead of throwing.
  EXPECT_TRUE(q_.IsEmpty());
  EXPECT_TRUE(q_.Eof());
  // P_CDFILIAL was not set and is bound as NULL, so no row matches. The error below thus concerns
  // a column missing from the result, not a missing row.
  q_.Open();
  EXPECT_THROW(q_.FieldByName(QStringLiteral("NMFILIAL")), EDatabaseError) << "not in the result";
  q_.Close();
  EXPECT_FALSE(q_.Active());
  EXPECT_THROW(q_.FieldByName(QStringLiteral("CDFILIAL")), EDatabaseError);
}

TEST_P(QueryTest, ParametersBindTextEmptyTextAndNull) {
  // COALESCE makes the bound value visible: NULL comes back as "nulo", an empty text as an empty
  // text. The condition on '0001' keeps the result to one row.
  const QString sql = QStringLiteral("SELECT COALESCE(:P, 'nulo') AS V FROM FILIAL WHERE CDFILIAL = '0001'");
  struct Case {
    const char* what;
    std::function<void(TADOIBParam&)> set;
    const char* expected;
  };
  // A null QString set as text must arrive as empty text and not as NULL; going back to NULL takes
  // Clear(). That case follows others that set a value, so it also shows that the earlier value is
  // dropped.
  const Case cases[] = {
      {"text", [](TADOIBParam& p) { p.setAsString(QStringLiteral("abc")); }, "abc"},
      {"empty text", [](TADOIBParam& p) { p.setAsString(QStringLiteral("")); }, ""},
      {"null QString as text", [](TADOIBParam& p) { p.setAsString(QString()); }, ""},
      {"cleared", [](TADOIBParam& p) { p.Clear(); }, "nulo"},
      {"accented text", [](TADOIBParam& p) { p.setAsString(QStringLiteral("São João – ação")); }, "São João – ação"},
  };
  q_.SQL = QStringList{sql};
  q_.Open();
  EXPECT_EQ(q_.FieldByName(QStringLiteral("V")).AsString(), u"nulo") << "never set";
  for (const Case& c : cases) {
    q_.Close();
    c.set(q_.ParamByName(QStringLiteral("P")));
    q_.Open();
    EXPECT_EQ(q_.FieldByName(QStringLiteral("V")).AsString(), QString::fromUtf8(c.expected)) << c.what;
  }
}

TEST_P(QueryTest, ValuesReadAsTextNumberAndInteger) {
  openWith(QStringLiteral("SELECT F.CDFORNECED, F.NRDIAPGFIXFO, F.VRPEDESCFORN, F.NMRAZSOCFORN "
                          "FROM FORNECEDOR F WHERE F.CDFORNECED = :P_CDFORNECED"),
           {{QStringLiteral("P_CDFORNECED"), QStringLiteral("000124")}});
  EXPECT_EQ(q_.FieldByName(QStringLiteral("NRDIAPGFIXFO")).AsString(), u"5");
  EXPECT_EQ(q_.FieldByName(QStringLiteral("NRDIAPGFIXFO")).AsInteger(), 5);
  EXPECT_DOUBLE_EQ(q_.FieldByName(QStringLiteral("VRPEDESCFORN")).AsFloat(), 2.5);
  // 2.5 gives 3, so halves are rounded up here: cutting the fraction off, or rounding halves to
  // the even number, would give 2.
  EXPECT_EQ(q_.FieldByName(QStringLiteral("VRPEDESCFORN")).AsInteger(), 3) << "rounded";
  EXPECT_EQ(q_.FieldByName(QStringLiteral("CDFORNECED")).AsInteger(), 124) << "a text of digits";
  EXPECT_DOUBLE_EQ(q_.FieldByName(QStringLiteral("CDFORNECED")).AsFloat(), 124.0);
  // Text that is no number raises EConvertError instead of reading as 0, unlike a null, which does
  // read as 0.
  EXPECT_THROW(q_.FieldByName(QStringLiteral("NMRAZSOCFORN")).AsFloat(), EConvertError);
  EXPECT_THROW(q_.FieldByName(QStringLiteral("NMRAZSOCFORN")).AsInteger(), EConvertError);
}

TEST_P(QueryTest, DeclaredStringFieldsReadAsTextAndWhole) {
  q_.SQL =
      QStringList{QStringLiteral("SELECT CDFORNECED, NRDIASPGTOFO, VRPERCPGTOFO FROM PRAZOPGTFORN "
                                 "WHERE (CDFORNECED = :P_CDFORNECED) ORDER BY NRDIASPGTOFO")};
  q_.AddStringField(QStringLiteral("NRDIASPGTOFO"), 1);  // narrower than its values
  q_.ParamByName(QStringLiteral("P_CDFORNECED")).setAsString(QStringLiteral("000123"));
  q_.Open();
  const TADOIBField days = q_.FieldByName(QStringLiteral("NRDIASPGTOFO"));
  EXPECT_EQ(days.Size(), 1);
  // Declaring the column as a string field makes its variant a QString. VRPERCPGTOFO, left
  // undeclared, keeps a type of its own that is not text, and an undeclared field reports a size
  // of 0.
  EXPECT_EQ(days.AsVariant().metaType().id(), QMetaType::QString);
  EXPECT_EQ(days.AsVariant().toString(), u"30");
  EXPECT_EQ(days.AsInteger(), 30);
  EXPECT_EQ(q_.FieldByName(QStringLiteral("CDFORNECED")).Size(), 0);
  EXPECT_NE(q_.FieldByName(QStringLiteral("VRPERCPGTOFO")).AsVariant().metaType().id(), QMetaType::QString);

  q_.Close();
  // Declared fields are checked against the result on opening, so the statement that ran a moment
  // ago now fails, names the missing field and leaves the query closed.
  q_.AddStringField(QStringLiteral("NMFORMPGTO"), 30);
  try {
    q_.Open();
    ADD_FAILURE() << "a declared field that the result lacks";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.message().contains(u"NMFORMPGTO")) << e.what();
  }
  EXPECT_FALSE(q_.Active());
}

TEST_P(QueryTest, ConnectionComesFromTheProcessWideDataModule) {
  TADOIBQuery q(nullptr, QStringLiteral("qryGlobal"));
  q.SQL = QStringList{QStringLiteral("SELECT COUNT(*) AS N FROM REGIAO")};
  // The global pointer is shared by the whole process. A test that left it set would let the first
  // open succeed and spoil the check below.
  ASSERT_EQ(dtmDBGeral, nullptr);
  try {
    q.Open();
    ADD_FAILURE() << "no data module";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.message().contains(u"qryGlobal")) << e.what();
  }
  dtmDBGeral = &db_->module();
  // EXPECT rather than ASSERT, because an ASSERT that fails returns at once and would skip the
  // reset of the global, leaving it pointing to a module that dies with this fixture.
  EXPECT_NO_THROW(q.Open());
  dtmDBGeral = nullptr;
  // Read after the global is null again: an open query no longer needs it, since the module is
  // looked up when the query opens.
  EXPECT_EQ(q.FieldByName(QStringLiteral("N")).AsInteger(), 4);
}

TEST_P(QueryTest, ClosingTheConnectionClosesItsQueries) {
  openWith(QStringLiteral("SELECT CDREGIAO FROM REGIAO WHERE CDREGIAO = :R"),
           {{QStringLiteral("R"), QStringLiteral("012")}});
  // Closing the module also closes its open queries. Opening again fails until the module is
  // connected; after that the same query runs with its text and its parameter "012" unchanged.
  db_->module().close();
  EXPECT_FALSE(q_.Active());
  EXPECT_THROW(q_.Open(), EDatabaseError);
  db_->module().open(db_->settings());
  q_.Open();
  EXPECT_EQ(q_.FieldByName(QStringLiteral("CDREGIAO")).AsString(), u"012") << "the parameter kept its value";
}

// The look-up on SQLite's own statement gives what the component gives, and only runs where it
// can: SQLite, one parameter.
TEST_P(QueryTest, TheDirectLookUpGivesTheComponentsFirstColumn) {
  TADOIBQuery q(nullptr, QStringLiteral("qryRegiao"));
  q.setDataModule(&db_->module());
  q.SQL = QStringList{QStringLiteral("SELECT NMREGIAO"), QStringLiteral("FROM REGIAO WHERE CDREGIAO = :R")};
  SqliteLookUp direct(q);
  ASSERT_EQ(direct.usable(), GetParam() == Engine::SQLite);
  // The rest works with SQLite's own interface and a database file, so the run on PostgreSQL ends
  // here.
  if (!direct.usable()) return;
  for (const char* value : {"012", "999", "", "012' OR '1'='1", "012;"}) {
    SCOPED_TRACE(value);
    q.Close();
    q.ParamByName(QStringLiteral("R")).setAsString(QString::fromUtf8(value));
    q.Open();
    const std::optional<QString> found = direct.firstColumn(QString::fromUtf8(value));
    // No value means no row. This has to agree with the component for "999" and for the texts with
    // quotes or semicolons, which are compared whole as they are there.
    ASSERT_EQ(found.has_value(), !q.IsEmpty());
    if (found) {
      EXPECT_EQ(*found, q.FieldByName(QStringLiteral("NMREGIAO")).AsString());
    }
  }
  // Nothing stays locked between look-ups: a writer that does not wait gets in.
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(db_->settings().path.toUtf8().constData(), &writer), SQLITE_OK);
  // Sets the column to itself, so no data changes but a write lock is needed. A new connection has
  // no busy timeout, so a conflicting lock would give SQLITE_BUSY at once.
  EXPECT_EQ(sqlite3_exec(writer, "UPDATE REGIAO SET NMREGIAO = NMREGIAO", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(writer);
  direct.release();
  EXPECT_TRUE(direct.firstColumn(QStringLiteral("012")).has_value()) << "prepared again after its release";

  // A NULL column reads as the empty text; a text of two parameters stays with the component.
  q.SQL = QStringList{QStringLiteral("SELECT NULL FROM REGIAO WHERE CDREGIAO = :R")};
  // A row whose column is NULL gives an optional that holds an empty text, which callers can tell
  // from the empty optional of a missing row.
  EXPECT_EQ(SqliteLookUp(q).firstColumn(QStringLiteral("012")), std::optional(QString()));
  q.SQL = QStringList{QStringLiteral("SELECT NMREGIAO FROM REGIAO WHERE CDREGIAO = :R AND NMREGIAO = :N")};
  EXPECT_FALSE(SqliteLookUp(q).usable());
}

// Needs no database: StatementFor picks the variant of the dialect and falls back to SQL when that
// variant has no lines. The lines are joined with a newline, so "default" and "text" become one
// statement of two lines.
TEST(QueryText, DialectVariantRunsWhenItIsNotEmpty) {
  TADOIBQuery q;
  q.SQL = QStringList{QStringLiteral("default"), QStringLiteral("text")};
  q.SQL_ORACLE = QStringList{QStringLiteral("oracle")};
  q.SQL_IB = QStringList{QStringLiteral("interbase")};
  struct Case {
    SqlDialect dialect;
    const char* expected;
  };
  const Case cases[] = {
      {SqlDialect::Default, "default\ntext"},
      {SqlDialect::Oracle, "oracle"},
      {SqlDialect::MSSQL, "default\ntext"},  // no variant: the default text
      {SqlDialect::InterBase, "interbase"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(q.StatementFor(c.dialect), QString::fromLatin1(c.expected)) << static_cast<int>(c.dialect);
  }
}

// The dialect follows from the driver's name alone. Names without a mapping, such as QMYSQL or an
// empty one, give Default and so run the SQL text.
TEST(QueryText, DialectOfTheDriver) {
  const std::pair<const char*, SqlDialect> cases[] = {
      {"QSQLITE", SqlDialect::Default}, {"QPSQL", SqlDialect::Default}, {"QOCI", SqlDialect::Oracle},
      {"QODBC", SqlDialect::MSSQL},     {"QTDS", SqlDialect::MSSQL},    {"QIBASE", SqlDialect::InterBase},
      {"QMYSQL", SqlDialect::Default},  {"", SqlDialect::Default},
  };
  for (const auto& [driver, dialect] : cases) {
    EXPECT_EQ(sqlDialectForDriver(QString::fromLatin1(driver)), dialect) << driver;
  }
}

TEST(QueryText, ComponentNameAndOwner) {
  QObject screen;
  // The screen owns the query as its QObject parent and deletes it when it goes out of scope, so a
  // delete here would be wrong.
  auto* q = new TADOIBQuery(&screen, QStringLiteral("qryCentralCmp"));
  EXPECT_EQ(q->objectName(), u"qryCentralCmp");
  EXPECT_EQ(screen.findChild<TADOIBQuery*>(QStringLiteral("qryCentralCmp")), q);
}

// Without this line the TEST_P tests would have no engine to run on. engineTestName supplies the
// engine's part of the test names; the QueryText tests take no parameter and run once.
INSTANTIATE_TEST_SUITE_P(Engines, QueryTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineTestName);

}  // namespace
}  // namespace sup::test
