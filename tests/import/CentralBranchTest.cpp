// The central purchasing branch sent with each file, on every database engine the client runs on.
#include "ImportScreen.h"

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
      {"0001", "0001"},  // no central branch of its own: itself
      {"0002", "0001"},
      {"0005", "0005"},
      {"0004", ""},  // its central branch 0009 is not in FILIAL
      {"9999", ""},  // not in FILIAL
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    useBranch(c.branch);
    write("a.cot");
    select();
    press();
    expected.push_back(c.central);
  }
  EXPECT_EQ(sent(0), expected);
  EXPECT_TRUE(errorLines().isEmpty());
  EXPECT_TRUE(handled.empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, CentralBranch, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         sup::test::engineTestName);

}  // namespace
}  // namespace importtest
