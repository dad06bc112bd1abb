#pragma once
// File names between the system and the program's text. A name on disk is a string of bytes;
// most are UTF-8, but archives made on other systems leave names in other code pages, which
// UTF-8 cannot read. Such a byte is kept in the text as the unpaired surrogate U+DC80..U+DCFF
// (byte 0x80..0xFF), so that a name read from a folder gives back its very bytes and the file
// can be opened, renamed and named in the texts of its run. Shown to the buyer, each kept byte
// reads as its Windows-1252 character.

#include <QByteArray>
#include <QString>

namespace sup::files {

/// The program's text of a name or path from the system.
QString programName(const QByteArray& native);

/// The system's bytes of a name or path of the program's text.
QByteArray nativeName(const QString& text);

/// The text a buyer reads: every kept byte as its Windows-1252 character.
QString readableName(const QString& text);

}  // namespace sup::files
