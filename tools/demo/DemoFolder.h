#pragma once
// The demo folder of the main job: suppliers' answers as a buyer finds them, some clean and
// some with each kind of problem that the import screen reports, written against the demo
// data of the purchasing database.

#include <QString>
#include <QStringList>

namespace demo {

/// Writes the answers into folder (created when missing; files of the same names are
/// replaced). Returns the names written. Throws on failure.
QStringList writeDemoFolder(const QString& folder);

}  // namespace demo
