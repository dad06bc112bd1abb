#pragma once
// A fixed number of database connections shared by the workers. A worker leases one for
// a request and gives it back when the lease ends; a connection that broke on the way, or
// that the database server closed while it was idle (a restart), is dropped and made anew,
// so a restarted database server is picked up without a failed request.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "server/Database.h"

namespace appserver::db {

class ConnectionPool {
 public:
  using Factory = std::function<std::unique_ptr<Connection>()>;

  ConnectionPool(Factory factory, size_t size);
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  class Lease {
   public:
    Lease(ConnectionPool& pool, std::unique_ptr<Connection> connection)
        : pool_(&pool), connection_(std::move(connection)) {}
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&& other) noexcept {
      if (pool_ && connection_) pool_->giveBack(std::move(connection_));
      pool_ = other.pool_;
      connection_ = std::move(other.connection_);
      return *this;
    }
    ~Lease() {
      if (pool_ && connection_) pool_->giveBack(std::move(connection_));
    }
    /// Drops the connection (it broke) and leases a new one in its place.
    void renew() {
      ConnectionPool* pool = pool_;
      connection_.reset();
      pool->dropped();
      *this = pool->acquire();
    }
    Connection& operator*() const { return *connection_; }
    Connection* operator->() const { return connection_.get(); }

   private:
    ConnectionPool* pool_;
    std::unique_ptr<Connection> connection_;
  };

  /// Waits for a free connection; makes one when a slot is free but empty. Throws the
  /// factory's error when the database cannot be reached.
  Lease acquire();
  size_t size() const { return size_; }

 private:
  void giveBack(std::unique_ptr<Connection> connection);
  void dropped();

  Factory factory_;
  size_t size_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Connection>> idle_;
  size_t slots_;  // connections that may still be made
};

}  // namespace appserver::db
