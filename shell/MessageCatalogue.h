#pragma once
// The screen's message catalogue: the lines "key|text" of msgPadrao, kept as data in
// catalogue/msgPadrao.txt. "${xlsxDownloadUrl}" in a text stands for the download address
// of the workstation's settings.

#include <QStringList>

namespace sup03300 {

/// The catalogue's lines in order, with the settings filled in.
QStringList messageCatalogue();

}  // namespace sup03300
