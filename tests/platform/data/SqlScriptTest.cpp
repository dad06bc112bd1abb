// Splitting SQL scripts into statements.

#include <gtest/gtest.h>

#include "platform/data/SqlScript.h"

namespace sup {
namespace {

// The statements come back trimmed, without their closing semicolon and without comments outside
// them. Inside a trigger's body semicolons do not split, so the text up to END stays one
// statement; the END used as a column name shows that the word has no such effect elsewhere.
TEST(SqlScript, SplitsAtSemicolonsOutsideQuotesAndComments) {
  struct Case {
    const char* what;
    const char* script;
    QStringList statements;
  };
  const Case cases[] = {
      {"two statements", "SELECT 1; SELECT 2;", {"SELECT 1", "SELECT 2"}},
      {"last without semicolon", "SELECT 1;\nSELECT 2", {"SELECT 1", "SELECT 2"}},
      {"semicolon in a text", "INSERT INTO T VALUES ('a;b');", {"INSERT INTO T VALUES ('a;b')"}},
      {"doubled quote in a text", "INSERT INTO T VALUES ('d''avila; x');", {"INSERT INTO T VALUES ('d''avila; x')"}},
      {"semicolon in a quoted name", "SELECT 1 AS \"a;b\";", {"SELECT 1 AS \"a;b\""}},
      {"line comment", "-- a; b\nSELECT 1; -- c;\n", {"SELECT 1"}},
      {"block comment", "/* a; b */ SELECT 1 /* ; */;", {"SELECT 1"}},
      {"dashes in a text", "SELECT '--;';", {"SELECT '--;'"}},
      {"a trigger's body",
       "CREATE TRIGGER T BEFORE DELETE ON A BEGIN SELECT RAISE(ABORT, 'x;y'); DELETE FROM B; END; SELECT 1;",
       {"CREATE TRIGGER T BEFORE DELETE ON A BEGIN SELECT RAISE(ABORT, 'x;y'); DELETE FROM B; END", "SELECT 1"}},
      {"a column named end is no trigger's end", "SELECT 1 AS END; SELECT 2;", {"SELECT 1 AS END", "SELECT 2"}},
      {"blank statements", " ;;\n ; ", {}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    // Compares whole lists, so an extra blank statement fails as well: " ;;\n ; " has to give an
    // empty list, not four empty texts.
    EXPECT_EQ(splitSqlScript(QString::fromUtf8(c.script)), c.statements) << c.what;
  }
}

}  // namespace
}  // namespace sup
