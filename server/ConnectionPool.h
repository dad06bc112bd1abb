#pragma once
// A fixed number of database connections shared by the workers. A worker leases one for
// a request and gives it back when the lease ends; a connection that broke on the way, or
// that the database server closed while it was idle (a restart), is dropped and made anew,
// so a restarted database server is picked up without a failed request.
//
// A lease may be given a limit: a watchdog interrupts the connection of a lease held past it
// (its statement fails as a lost connection), so that a database that stopped answering
// holds no worker for ever.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/Database.h"

namespace appserver::db {

class ConnectionPool {
 public:
  using Factory = std::function<std::unique_ptr<Connection>()>;

  /// `leaseLimit` zero: a lease may last as long as it likes.
  ConnectionPool(Factory factory, size_t size, std::chrono::milliseconds leaseLimit = {});
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;
  ~ConnectionPool();

  class Lease {
   public:
    Lease(ConnectionPool& pool, std::unique_ptr<Connection> connection)
        : pool_(&pool), connection_(std::move(connection)) {
      pool_->watch(connection_.get());
    }
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&& other) noexcept {
      end();
      pool_ = other.pool_;
      connection_ = std::move(other.connection_);
      return *this;
    }
    ~Lease() { end(); }
    /// Drops the connection (it broke) and leases a new one in its place.
    void renew() {
      ConnectionPool* pool = pool_;
      pool->unwatch(connection_.get());
      connection_.reset();
      pool->dropped();
      *this = pool->acquire();
    }
    /// Drops the connection (it broke) without leasing another.
    void discard() {
      if (!pool_ || !connection_) return;
      pool_->unwatch(connection_.get());
      connection_.reset();
      pool_->dropped();
    }
    Connection& operator*() const { return *connection_; }
    Connection* operator->() const { return connection_.get(); }

   private:
    void end() {
      if (!pool_ || !connection_) return;
      pool_->unwatch(connection_.get());
      pool_->giveBack(std::move(connection_));
    }
    ConnectionPool* pool_;
    std::unique_ptr<Connection> connection_;
  };

  /// Waits for a free connection; makes one when a slot is free but empty. Throws the
  /// factory's error when the database cannot be reached.
  Lease acquire();
  size_t size() const { return size_; }
  /// How long a lease may last before its connection is cut (zero: no limit).
  std::chrono::milliseconds leaseLimit() const { return leaseLimit_; }

  /// What the metrics and the readiness check tell of the pool.
  struct State {
    size_t idle = 0;                    // made and free
    size_t leased = 0;                  // held by a request
    size_t waiting = 0;                 // requests waiting for a connection
    unsigned long interrupted = 0;      // leases cut by the watchdog since the start
    unsigned long connectFailures = 0;  // connections that could not be made
    unsigned long lost = 0;             // connections found broken, in a lease or while idle
  };
  State state();

 private:
  using Clock = std::chrono::steady_clock;
  void giveBack(std::unique_ptr<Connection> connection);
  void dropped();
  void watch(Connection* connection);
  void unwatch(Connection* connection);
  void watchdog();

  Factory factory_;
  size_t size_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Connection>> idle_;
  size_t slots_;  // connections that may still be made
  size_t waiting_ = 0;
  unsigned long connectFailures_ = 0;
  unsigned long lost_ = 0;

  // The leases' deadlines, for the watchdog. A connection is interrupted only while it is
  // still watched, under this lock: it cannot end meanwhile.
  std::chrono::milliseconds leaseLimit_;
  std::mutex watchMutex_;
  std::condition_variable watchChanged_;
  std::map<Connection*, Clock::time_point> deadlines_;
  Clock::time_point watchdogWakes_ = Clock::time_point::min();  // when the waiting watchdog wakes
  std::atomic<unsigned long> interrupted_{0};                   // read without the watchdog's lock
  bool stopWatching_ = false;
  std::thread watchdog_;
};

}  // namespace appserver::db
