/*
 * Lends out connections under one mutex. Each unit of the pool's size is an idle connection, a
 * leased one or a free slot, and every path that loses a connection must return its slot.
 */
#include "server/ConnectionPool.h"

namespace appserver::db {

ConnectionPool::ConnectionPool(Factory factory, size_t size)
    : factory_(std::move(factory)), size_(size == 0 ? 1 : size), slots_(size_) {}

ConnectionPool::Lease ConnectionPool::acquire() {
  std::unique_lock lock(mutex_);
  for (;;) {
    freed_.wait(lock, [this] { return !idle_.empty() || slots_ > 0; });
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      // The check and the connecting run unlocked, so a slow database does not block workers
      // giving connections back.
      lock.unlock();
      if (connection->stillConnected()) return Lease(*this, std::move(connection));
      connection.reset();  // closed by the server while idle: its slot makes a new one
      lock.lock();
      ++slots_;
      continue;
    }
    --slots_;
    lock.unlock();
    try {
      return Lease(*this, factory_());
    } catch (...) {
      // Without returning the slot, each failed attempt would shrink the pool for good.
      lock.lock();
      ++slots_;
      freed_.notify_one();
      throw;
    }
  }
}

void ConnectionPool::dropped() {
  std::lock_guard lock(mutex_);
  ++slots_;
  freed_.notify_one();
}

void ConnectionPool::giveBack(std::unique_ptr<Connection> connection) {
  std::lock_guard lock(mutex_);
  if (connection->healthy())
    idle_.push_back(std::move(connection));
  else
    ++slots_;
  freed_.notify_one();
}

}  // namespace appserver::db
