#pragma once
// The error list's context menu: copy all its lines, save them as a table (CSV) or as text.

#include <QString>
#include <QStringList>
#include <functional>

class QListWidget;

namespace sup03300 {

/// The lines of the list, top to bottom.
QStringList listLines(const QListWidget& list);

/// Gives the list its actions; folder() names the folder that the save dialogs start in.
void installErrorListActions(QListWidget* list, std::function<QString()> folder);

}  // namespace sup03300
