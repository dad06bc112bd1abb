/*
 * Leases connections from an idle list, or makes one while slots remain, under mutex_; a watchdog
 * thread, with a lock of its own, interrupts leases held past their deadline. A Lease calls
 * watch() when made, and unwatch() then giveBack() when it ends. Slots, idle connections and
 * leased ones together make up size_.
 */
#include "server/ConnectionPool.h"

#include <algorithm>

namespace appserver::db {

// A size of 0 becomes 1, since acquire() would otherwise wait for ever.
ConnectionPool::ConnectionPool(Factory factory, size_t size, std::chrono::milliseconds leaseLimit)
    : factory_(std::move(factory)), size_(size == 0 ? 1 : size), slots_(size_), leaseLimit_(leaseLimit) {
  if (leaseLimit_.count() > 0) watchdog_ = std::thread([this] { watchdog(); });
}

ConnectionPool::~ConnectionPool() {
  {
    // Set under the lock, so that the watchdog cannot miss it between testing the flag and going
    // to sleep.
    std::lock_guard lock(watchMutex_);
    stopWatching_ = true;
  }
  watchChanged_.notify_all();
  if (watchdog_.joinable()) watchdog_.join();
}

ConnectionPool::Lease ConnectionPool::acquire() {
  std::unique_lock lock(mutex_);
  ++waiting_;
  for (;;) {
    freed_.wait(lock, [this] { return !idle_.empty() || slots_ > 0; });
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      lock.unlock();
      // Checked without the lock, so that others can lease meanwhile; until it is leased or its
      // slot returns, state() counts this connection as leased.
      if (connection->stillConnected()) {
        lock.lock();
        --waiting_;
        lock.unlock();
        return Lease(*this, std::move(connection));
      }
      connection.reset();  // closed by the server while idle: its slot makes a new one
      lock.lock();
      ++slots_;
      ++lost_;
      continue;
    }
    --slots_;
    --waiting_;
    lock.unlock();
    try {
      return Lease(*this, factory_());
    } catch (...) {
      // The slot was taken before connecting; without giving it back, each failure would shrink
      // the pool for good.
      lock.lock();
      ++slots_;
      ++connectFailures_;
      freed_.notify_one();
      throw;
    }
  }
}

ConnectionPool::State ConnectionPool::state() {
  State state;
  {
    std::lock_guard lock(mutex_);
    state.idle = idle_.size();
    state.leased = size_ - slots_ - idle_.size();
    state.waiting = waiting_;
    state.connectFailures = connectFailures_;
    state.lost = lost_;
  }
  state.interrupted = interrupted_;
  return state;
}

void ConnectionPool::dropped() {
  std::lock_guard lock(mutex_);
  ++slots_;
  ++lost_;
  freed_.notify_one();
}

void ConnectionPool::giveBack(std::unique_ptr<Connection> connection) {
  std::lock_guard lock(mutex_);
  if (connection->healthy()) {
    idle_.push_back(std::move(connection));
  } else {
    ++slots_;
    ++lost_;
  }
  // Either branch lets one waiter go on: with an idle connection, or with a slot to make one.
  freed_.notify_one();
}

void ConnectionPool::watch(Connection* connection) {
  if (leaseLimit_.count() <= 0 || !connection) return;
  std::lock_guard lock(watchMutex_);
  const auto deadline = Clock::now() + leaseLimit_;
  deadlines_[connection] = deadline;
  // Every lease has the same limit, so a new deadline comes after those the watchdog waits
  // for: it is woken only when it waits for none (not once a request).
  if (deadline < watchdogWakes_) watchChanged_.notify_all();
}

void ConnectionPool::unwatch(Connection* connection) {
  if (leaseLimit_.count() <= 0 || !connection) return;
  std::lock_guard lock(watchMutex_);
  deadlines_.erase(connection);
}

void ConnectionPool::watchdog() {
  std::unique_lock lock(watchMutex_);
  while (!stopWatching_) {
    auto earliest = Clock::time_point::max();
    const auto now = Clock::now();
    for (auto held = deadlines_.begin(); held != deadlines_.end();) {
      if (held->second <= now) {
        held->first->interrupt();
        ++interrupted_;
        held = deadlines_.erase(held);  // once: the statement fails, the lease ends soon
      } else {
        earliest = std::min(earliest, held->second);
        ++held;
      }
    }
    // Tells watch() when this thread will wake: max while nothing is watched, so the first new
    // deadline wakes it and the ones after that do not.
    watchdogWakes_ = earliest;
    if (earliest == Clock::time_point::max())
      watchChanged_.wait(lock);
    else
      watchChanged_.wait_until(lock, earliest);
    watchdogWakes_ = Clock::time_point::min();  // awake: it looks at every deadline anyway
  }
}

}  // namespace appserver::db
