/*
 * Serves scripted bytes over plain loopback sockets, with one thread accepting connections and one
 * more thread for each connection. A connection thread collects a request, records it, calls the
 * script and sends the pieces it returns, then counts the answer and wakes waitForAnswers. The
 * threads and the public methods share one State under its mutex. The destructor shuts the sockets
 * down to wake blocked threads, joins them, and only then closes the descriptors.
 */
#include "tests/support/rpcserver/RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace sup::test {

std::string httpAnswer(const std::string& body, long declaredLength) {
  // A body of 10 bytes declared as 4 leaves 6 bytes behind the answer the client expects.
  const std::size_t length = declaredLength < 0 ? body.size() : static_cast<std::size_t>(declaredLength);
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
         std::to_string(length) + "\r\n\r\n" + body;
}

// The script, listener and port are set before the acceptor thread starts and are then read
// without the mutex; the mutex guards the lists, the counters and stopping.
struct RawHttpServer::State {
  Script script;
  int listener = -1;
  int port = 0;
  mutable std::mutex mutex;
  bool stopping = false;
  std::vector<int> sockets;
  std::vector<std::thread> threads;
  std::vector<RawRequest> received;
  int connections = 0;
  int answered = 0;
  mutable std::condition_variable written;
  std::thread acceptor;

  void accept() {
    for (;;) {
      const int fd = ::accept(listener, nullptr, nullptr);
      // Checking stopping and registering the socket happen under one lock, so the destructor
      // either finds the new socket in its list or this thread sees the flag and closes it.
      std::lock_guard lock(mutex);
      if (fd < 0 || stopping) {
        if (fd >= 0) ::close(fd);
        return;
      }
      // Each piece leaves at once (no waiting for the client's acknowledgement of the one
      // before), so that an answer written whole is in the client's queue.
      const int noDelay = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
      const int number = ++connections;
      sockets.push_back(fd);
      threads.emplace_back([this, fd, number] { serve(fd, number); });
    }
  }

  // Reads requests from one connection until the client closes it.
  void serve(int fd, int number) {
    // Keeps bytes that arrive beyond the current request, which then begin the next one.
    std::string pending;
    char buffer[65536];
    for (;;) {
      std::size_t headerEnd;
      while ((headerEnd = pending.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // The descriptor stays open here; the destructor closes it after the join, so its number
        // cannot be reused while it is still listed.
        if (n <= 0) return;
        pending.append(buffer, static_cast<std::size_t>(n));
      }
      std::string headers = pending.substr(0, headerEnd);
      std::transform(headers.begin(), headers.end(), headers.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      std::size_t length = 0;
      if (const std::size_t at = headers.find("content-length:"); at != std::string::npos) {
        // 15 is the length of "content-length:"; stoul skips the blank after it and stops at the
        // line end.
        length = std::stoul(headers.substr(at + 15));
      }
      // With the blank line found at 100 and a length of 20, the request is whole at 124 bytes.
      while (pending.size() < headerEnd + 4 + length) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        pending.append(buffer, static_cast<std::size_t>(n));
      }
      RawRequest request;
      request.connection = number;
      request.body = pending.substr(headerEnd + 4, length);
      pending.erase(0, headerEnd + 4 + length);
      const nlohmann::json message = nlohmann::json::parse(request.body, nullptr, false);
      if (message.is_object()) {
        if (auto m = message.find("method"); m != message.end() && m->is_string()) request.method = *m;
        if (auto i = message.find("id"); i != message.end()) request.id = *i;
      }
      {
        std::lock_guard lock(mutex);
        request.index = static_cast<int>(received.size());
        received.push_back(request);
      }
      // The script runs without the mutex, so it may call requests(), and scripts for two
      // connections may run at once.
      for (const std::string& piece : script(request)) {
        std::size_t sent = 0;
        while (sent < piece.size()) {
          // MSG_NOSIGNAL turns a closed client into an error return instead of a SIGPIPE that
          // would end the test process. A short send is continued from sent.
          const ssize_t n = ::send(fd, piece.data() + sent, piece.size() - sent, MSG_NOSIGNAL);
          if (n <= 0) return;
          sent += static_cast<std::size_t>(n);
        }
      }
      {
        std::lock_guard lock(mutex);
        // Counted after the last piece; an answer broken off by a failed send is not counted.
        ++answered;
      }
      written.notify_all();
    }
  }
};

RawHttpServer::RawHttpServer(Script script) : state_(std::make_unique<State>()) {
  state_->script = std::move(script);
  state_->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port in address is 0, so the system picks a free one and getsockname reads it back.
  if (state_->listener < 0 || ::bind(state_->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(state_->listener, 16) != 0 ||
      ::getsockname(state_->listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (state_->listener >= 0) ::close(state_->listener);
    throw std::runtime_error("the raw HTTP server could not start");
  }
  state_->port = ntohs(address.sin_port);
  state_->acceptor = std::thread([state = state_.get()] { state->accept(); });
}

RawHttpServer::~RawHttpServer() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->written.notify_all();
    for (const int fd : state_->sockets) ::shutdown(fd, SHUT_RDWR);
  }
  ::shutdown(state_->listener, SHUT_RDWR);
  // The acceptor is joined first because it alone adds to threads and sockets; after that both
  // lists can be walked without the lock.
  state_->acceptor.join();
  for (std::thread& t : state_->threads) t.join();
  for (const int fd : state_->sockets) ::close(fd);
  ::close(state_->listener);
}

int RawHttpServer::port() const { return state_->port; }

int RawHttpServer::connectionsOpened() const {
  std::lock_guard lock(state_->mutex);
  return state_->connections;
}

std::vector<RawRequest> RawHttpServer::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->received;
}

}  // namespace sup::test

namespace sup::test {

// The count runs from the server's start, not from this call, so it returns at once when enough
// answers are already out.
void RawHttpServer::waitForAnswers(int count) const {
  std::unique_lock lock(state_->mutex);
  state_->written.wait(lock, [&] { return state_->stopping || state_->answered >= count; });
}

}  // namespace sup::test
