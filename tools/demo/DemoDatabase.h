#pragma once
// The demo purchasing database: the schema and db/demo.sql in one SQLite file. Only the demo
// tool, the main job's script, the tests and the benchmarks make one; the client never creates
// or seeds a database of its own.

#include <QString>

class QSqlDatabase;

namespace demo {

/// Loads db/demo.sql into db, in one transaction. The database must be at the latest version.
void loadDemoData(QSqlDatabase& db);

/// Creates the SQLite database at path with the schema and the demo data when no file is
/// there (creating its folder as needed); leaves an existing file alone. The file appears
/// whole or not at all. Raises sup::EDatabaseError.
void createDemoDatabase(const QString& path);

/// Creates the SQLite database at path with the schema only (no file may be there yet).
/// Raises sup::EDatabaseError.
void createEmptyDatabase(const QString& path);

}  // namespace demo
