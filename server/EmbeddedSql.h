#pragma once
// The SQL scripts of db/, built into the server (generated from the files at build time).

#include <string_view>
#include <vector>

namespace appserver {

struct EmbeddedSql {
  std::string_view name;  // path below db/, e.g. "upgrade/002-cotacoes.sql"
  std::string_view text;
};

const std::vector<EmbeddedSql>& embeddedSql();

}  // namespace appserver
