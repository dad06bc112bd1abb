#pragma once
// A scripted HTTP server that writes whatever bytes the test gives, for the answers a real
// HTTP server never sends: a Content-Length shorter than the body, bytes after an answer, a
// second answer behind the first. It listens on 127.0.0.1 on a free port, reads each request
// whole (its headers and a body of its Content-Length) and writes the script's pieces for it,
// each in a write of its own, on the connection it came on. answersWritten tells a test when
// every piece of an answer is on its way (on 127.0.0.1: in the client's receive queue).
//
//   sup::test::RawHttpServer server([](const sup::test::RawRequest& r) {
//     return sup::test::httpAnswer(R"({"jsonrpc":"2.0","id":)" + r.id.dump() + ...);
//   });

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sup::test {

/// One request as the server read it.
struct RawRequest {
  int connection = 0;  ///< counted from 1, in the order connections were accepted
  int index = 0;       ///< counted from 0 over all requests, in order of arrival
  std::string body;
  std::string method;  ///< the JSON-RPC method; empty when the body does not read
  nlohmann::json id;   ///< the JSON-RPC id; null when the body does not read
};

/// An HTTP/1.1 200 answer with this body, declaring declaredLength bytes (the body's own
/// length when negative).
std::string httpAnswer(const std::string& body, long declaredLength = -1);

class RawHttpServer {
 public:
  /// The pieces of the answer to a request.
  using Script = std::function<std::vector<std::string>(const RawRequest&)>;

  explicit RawHttpServer(Script script);
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  int port() const;
  int connectionsOpened() const;
  std::vector<RawRequest> requests() const;
  /// Waits until the answers of count requests are written whole (or the server stops).
  void waitForAnswers(int count) const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace sup::test
