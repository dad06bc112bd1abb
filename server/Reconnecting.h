#pragma once
// Work on a database connection that outlives a restart of the database server. A connection
// lost before the work's commit (a restart, a lost network), and a new one refused while the
// database server starts again, cost nothing that was stored: the transaction was rolled
// back, so the work starts over on a new connection after a pause that doubles, for as long
// as the request's deadline lets it. The work must be safe to run again: each service looks
// first for what an earlier run may have stored (a quotation by its text's hash, a request by
// its key) and answers that.
//
// A connection lost during COMMIT leaves the outcome unknown: the run after it finds what
// was stored, if anything. When no run gets that far before the deadline, the failure says
// that the outcome is unknown (Error::Kind::CommitUnknown) instead of that the database is
// out of service: the quotation may be stored.

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <type_traits>

#include "server/ConnectionPool.h"

namespace appserver::db {

/// How long work may keep trying: the pool's lease limit (the time a request may hold the
/// database), or `fallback` when the pool has none.
inline std::chrono::milliseconds retryBudget(const ConnectionPool& pool,
                                             std::chrono::milliseconds fallback = std::chrono::seconds(30)) {
  return pool.leaseLimit().count() > 0 ? pool.leaseLimit() : fallback;
}

inline bool lostTheConnection(const Error& error) {
  return error.kind() == Error::Kind::ConnectionLost || error.kind() == Error::Kind::CommitUnknown;
}

/// Runs `work(connection)` on a leased connection and gives what it returns; on a lost
/// connection runs it again on a new one, after 50 ms, 100 ms, ... up to 1 s between runs,
/// until `budget` from now has passed. Throws the last error; CommitUnknown when any run
/// lost its connection during COMMIT and no later run finished.
template <typename Work>
auto runReconnecting(ConnectionPool& pool, std::chrono::milliseconds budget, Work&& work)
    -> std::invoke_result_t<Work&, Connection&> {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + budget;
  auto pause = std::chrono::milliseconds(50);
  bool commitMayHaveLanded = false;
  for (;;) {
    std::optional<ConnectionPool::Lease> lease;
    try {
      lease.emplace(pool.acquire());
      return work(**lease);
    } catch (const Error& error) {
      if (!lostTheConnection(error)) throw;
      commitMayHaveLanded = commitMayHaveLanded || error.kind() == Error::Kind::CommitUnknown;
      if (lease) lease->discard();
      if (Clock::now() + pause >= deadline) {
        if (commitMayHaveLanded) throw Error(Error::Kind::CommitUnknown, error.what());
        throw;
      }
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(1000));
  }
}

}  // namespace appserver::db
