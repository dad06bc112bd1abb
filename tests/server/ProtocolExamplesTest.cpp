// The example messages of docs/protocol.md (tests/platform/net/protocol/, which the client's
// test replays against the client) sent as they stand to the real server: each answer carries
// the request's id and has the documented form.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/server/support/TestServer.h"

namespace appserver::test {
namespace {

using nlohmann::json;

json example(const std::string& name) {
  std::ifstream in(std::string(SUP_SOURCE_DIR) + "/tests/platform/net/protocol/" + name, std::ios::binary);
  if (!in) ADD_FAILURE() << "missing example " << name;
  std::ostringstream text;
  text << in.rdbuf();
  return json::parse(text.str());
}

class ProtocolExamples : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    database_ = new TestDatabase(Engine::Sqlite);
    server_ = new InProcessServer(testSettings(database_->location()));
  }
  static void TearDownTestSuite() {
    delete server_;
    delete database_;
  }
  static json replay(const json& request) { return RpcClient(server_->url()).post(request.dump()).json(); }
  static TestDatabase* database_;
  static InProcessServer* server_;
};
TestDatabase* ProtocolExamples::database_ = nullptr;
InProcessServer* ProtocolExamples::server_ = nullptr;

TEST_F(ProtocolExamples, EveryRequestExampleIsAnExampleFile) {
  std::vector<std::string> requests;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(SUP_SOURCE_DIR) + "/tests/platform/net/protocol")) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".request.json")) requests.push_back(name);
  }
  std::sort(requests.begin(), requests.end());
  EXPECT_EQ(requests, (std::vector<std::string>{"importar-flag.request.json", "importar-rows.request.json",
                                                "system-objects.request.json"}))
      << "a new example needs its replay here";
}

TEST_F(ProtocolExamples, TheObjectListNamesTheImportService) {
  const json request = example("system-objects.request.json");
  const json documented = example("system-objects.answer.json");
  const json answer = replay(request);
  EXPECT_EQ(answer.at("jsonrpc"), "2.0");
  EXPECT_EQ(answer.at("id"), request.at("id"));
  ASSERT_TRUE(answer.contains("result")) << answer.dump();
  EXPECT_EQ(answer["result"]["params"], documented["result"]["params"]);
  // Later services may follow; the documented one is there.
  for (const json& object : documented["result"]["value"]) {
    EXPECT_NE(std::find(answer["result"]["value"].begin(), answer["result"]["value"].end(), object),
              answer["result"]["value"].end())
        << object.dump();
  }
}

TEST_F(ProtocolExamples, TheImportRequestsAreAnsweredInTheDocumentedForm) {
  // The examples leave the middle of the quotation file out ("..."): the server reads what
  // is there and answers either with the documented rows packet or with the documented
  // failure; either way with the request's id and in the documented form.
  const json rows = example("importar-rows.answer.json");
  const json failure = example("importar-failure.answer.json");
  for (const char* name : {"importar-rows.request.json", "importar-flag.request.json"}) {
    const json request = example(name);
    const json answer = replay(request);
    EXPECT_EQ(answer.at("jsonrpc"), "2.0") << name;
    EXPECT_EQ(answer.at("id"), request.at("id")) << name;
    if (answer.contains("result")) {
      EXPECT_EQ(answer["result"]["value"]["dataset"]["fields"], rows["result"]["value"]["dataset"]["fields"]) << name;
      ASSERT_EQ(answer["result"]["params"].size(), 3u) << name;
      EXPECT_TRUE(answer["result"]["params"][0].is_null()) << name;
      EXPECT_TRUE(answer["result"]["params"][1].is_null()) << name;
      EXPECT_TRUE(answer["result"]["params"][2].is_string()) << name;
    } else {
      ASSERT_TRUE(answer.contains("error")) << name << ": " << answer.dump();
      EXPECT_EQ(answer["error"]["code"], failure["error"]["code"]) << name << ": " << answer.dump();
      EXPECT_TRUE(answer["error"]["message"].is_string()) << name;
      EXPECT_FALSE(answer["error"]["message"].get<std::string>().empty()) << name;
    }
  }
}

}  // namespace
}  // namespace appserver::test
