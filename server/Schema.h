#pragma once
// The purchasing database's schema as the server needs it. The scripts of db/ are built
// into the server; a database of an older version is upgraded in place, one script per
// version, each in its own transaction.

#include <string>
#include <vector>

#include "server/Database.h"

namespace appserver::schema {

/// The version the import service needs.
int requiredVersion();

/// The highest version recorded in SCHEMAVERSION; 0 when the database has no schema.
int currentVersion(db::Connection& connection);

/// Applies every upgrade above the database's version, in order, up to `upTo` (0: the
/// newest). Throws db::Error when the database has no schema at all, an upgrade fails or
/// its check (db/check/) finds rows it cannot keep, which the message lists; that upgrade is
/// rolled back. Two servers starting together on one PostgreSQL database upgrade it once.
void upgrade(db::Connection& connection, int upTo = 0);

/// Creates the schema on an empty database, at the newest version.
void create(db::Connection& connection);

}  // namespace appserver::schema
