// The central purchasing branch sent with each file, on every database engine the client runs on.
#include "ImportScreen.h"
#include "platform/data/ADOIBQuery.h"

namespace importtest {
namespace {

using sup::test::Engine;

class CentralBranch : public ImportScreen, public ::testing::WithParamInterface<Engine> {
 protected:
  Engine engine() const override { return GetParam(); }
};

TEST_P(CentralBranch, OfTheUsersBranchOrEmptyWhenItIsNotThere) {
  const struct {
    QString branch;
    std::string central;
  } cases[] = {
      {"0001", "0001"},                                  // no central branch of its own: itself
      {"0002", "0001"}, {"0005", "0005"}, {"0004", ""},  // its central branch 0009 is not in FILIAL
      {"9999", ""},                                      // not in FILIAL
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    useBranch(c.branch);
    write("a.cot");
    select();
    press();
    QFile::remove(pathOf("a.cok"));  // the next a.cot takes that name again
    expected.push_back(c.central);
  }
  EXPECT_EQ(sent(0), expected);
  EXPECT_TRUE(errorLines().isEmpty());
  EXPECT_TRUE(handled.empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, CentralBranch, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         sup::test::engineTestName);

// The texts of the other engines are not run here; they are kept line by line, blanks included.
class CentralBranchText : public ImportScreen {};

TEST_F(CentralBranchText, EveryEngineHasItsText) {
  const auto lines = [](const QString& line2, const QString& line9) {
    return QStringList{"SELECT",   line2,   "  FIL.NMFILIAL        AS NMFILIAL_CENTRAL", "FROM", "  FILIAL FIL,",
                       "  FILIAL", "WHERE", "  FILIAL.CDFILIAL = :P_CDFILIAL      AND",  line9};
  };
  const QString castLine = "  CAST(NVLSTR(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) AS VARCHAR(4)) AS CDFILIAL,";
  auto* query = module.screen()->qryCentralCmp;
  ASSERT_NE(query, nullptr);
  const struct {
    const char* name;
    QStringList actual;
    QStringList expected;
  } cases[] = {
      {"SQL", query->SQL, lines(castLine, "  NVLSTR(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) = FIL.CDFILIAL ")},
      {"SQL_ORACLE", query->SQL_ORACLE,
       lines("  NVL(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) AS CDFILIAL,",
             "  NVL(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) = FIL.CDFILIAL")},
      {"SQL_MSSQL", query->SQL_MSSQL,
       lines("  ISNULL(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) AS CDFILIAL,",
             "  ISNULL(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) = FIL.CDFILIAL")},
      {"SQL_IB", query->SQL_IB, lines(castLine, "  NVLSTR(FILIAL.CDFILCENTCMP, FILIAL.CDFILIAL) = FIL.CDFILIAL")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

}  // namespace
}  // namespace importtest
