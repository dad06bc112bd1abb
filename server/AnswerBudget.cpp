/*
 * Shares one byte budget among answers built at the same time. Each hold draws a ticket from open,
 * grows or shrinks through resize, gives up its precedence in finished and returns its bytes when
 * destroyed; giving back bytes or leaving the order wakes all waiters to test again.
 */
#include "server/AnswerBudget.h"

#include <string>

namespace appserver {

std::shared_ptr<AnswerBudget::Hold> AnswerBudget::open() {
  std::lock_guard lock(mutex_);
  const std::uint64_t ticket = nextTicket_++;
  making_.insert(ticket);
  return std::make_shared<Hold>(*this, ticket);
}

size_t AnswerBudget::held() {
  std::lock_guard lock(mutex_);
  return held_;
}

AnswerBudget::Hold::~Hold() {
  {
    std::lock_guard lock(budget_.mutex_);
    budget_.held_ -= held_;
    budget_.making_.erase(ticket_);
  }
  budget_.changed_.notify_all();
}

void AnswerBudget::Hold::resize(size_t total) {
  std::unique_lock lock(budget_.mutex_);
  if (total <= held_) {
    budget_.held_ -= held_ - total;
    held_ = total;
    lock.unlock();
    budget_.changed_.notify_all();
    return;
  }
  if (total > budget_.bytes_)
    throw TooLarge("an answer of more than " + std::to_string(budget_.bytes_) + " bytes, the answer budget");
  const size_t more = total - held_;
  const auto roomFor = [&] {
    // Tickets rise and the set is sorted, so its first is the oldest. With a budget of 100 and 90
    // held, 30 more must wait, unless the oldest asks: it goes on to 120.
    const bool oldest = making_ && !budget_.making_.empty() && *budget_.making_.begin() == ticket_;
    return oldest || budget_.held_ + more <= budget_.bytes_;
  };
  if (!budget_.changed_.wait_for(lock, budget_.patience_, roomFor))
    throw Busy("no room in the answer budget within " + std::to_string(budget_.patience_.count()) + " ms");
  budget_.held_ += more;
  held_ = total;
}

void AnswerBudget::Hold::finished() {
  {
    std::lock_guard lock(budget_.mutex_);
    making_ = false;
    budget_.making_.erase(ticket_);
  }
  budget_.changed_.notify_all();
}

}  // namespace appserver
