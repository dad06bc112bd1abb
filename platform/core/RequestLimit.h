#pragma once
// The largest request body the application server accepts by default, and so the largest
// quotation file the client reads to send: one figure for both sides, each of which reads it
// from its settings as [server] max_request_bytes. Header-only and Qt-free, so that the client
// library and the server both take it from here.

#include <cstdint>

namespace sup {

inline constexpr std::uint64_t kDefaultMaxRequestBytes = std::uint64_t{16} << 20;

}  // namespace sup
