#pragma once
// The bytes of large answers held at once (the quotation map's packets), as the body budget
// bounds the bodies: an answer is written in memory as its rows come from the database, and it
// holds its bytes from the first row until it has been sent. An answer that grows waits for
// room while other answers are in the making or on their way to their clients; the oldest
// answer in the making never waits, so that answers can never wait for each other for ever:
// what the answers hold at once stays below twice the budget. An answer larger than the budget
// itself is refused (a text that grows is moved, so the answer's own text may take half of it),
// and so is one that found no room within the patience (the server is busy: the client may
// ask again).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>

namespace appserver {

class AnswerBudget {
 public:
  explicit AnswerBudget(size_t bytes, std::chrono::milliseconds patience = std::chrono::seconds(20))
      : bytes_(bytes), patience_(patience) {}
  AnswerBudget(const AnswerBudget&) = delete;
  AnswerBudget& operator=(const AnswerBudget&) = delete;

  /// An answer larger than the whole budget.
  struct TooLarge : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  /// No room came within the patience.
  struct Busy : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  /// What one answer holds, from its first row until it has been sent (the hold's end gives it
  /// back). Used from one thread at a time.
  class Hold {
   public:
    Hold(AnswerBudget& budget, std::uint64_t ticket) : budget_(budget), ticket_(ticket) {}
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold();
    /// Makes the answer hold `total` bytes: gives back at once what it holds past them, and
    /// waits for room for more unless it is the oldest answer in the making. Throws TooLarge or
    /// Busy, holding what it held before.
    void resize(size_t total);
    /// The answer is whole: it only waits to be sent, and no longer takes precedence.
    void finished();
    size_t held() const { return held_; }
    /// The whole budget.
    size_t budget() const { return budget_.bytes_; }

   private:
    AnswerBudget& budget_;
    std::uint64_t ticket_;
    size_t held_ = 0;
    bool making_ = true;
  };

  /// A hold for a new answer, in the making, holding nothing yet.
  std::shared_ptr<Hold> open();

  size_t bytes() const { return bytes_; }
  /// Bytes held by every answer now.
  size_t held();

 private:
  size_t bytes_;
  std::chrono::milliseconds patience_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t held_ = 0;
  std::uint64_t nextTicket_ = 0;
  std::set<std::uint64_t> making_;  // tickets of the answers in the making, the oldest first
};

}  // namespace appserver
