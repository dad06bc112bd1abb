#pragma once
// Small text helpers that screens call by these names.

#include <QString>

namespace sup {

/// True when the text is empty or holds only blanks (spaces, tabs, line breaks): a cell or
/// an edit that a user left blank counts as empty.
bool EmptyString(const QString& text);

/// Fits a code typed by a user to a database key of `width` characters: surrounding blanks
/// are removed, and a code made of digits alone is left-padded with zeros to the width
/// ("12" gives "012" for width 3 and "00012" for width 5). Any other code, and a code of
/// digits already as long as the width or longer, is returned unchanged apart from the
/// blanks.
QString Ajusta(const QString& text, int width);

/// Upper-cases the ASCII letters a to z only, as the name tests of file names do.
QString UpperAscii(const QString& text);

}  // namespace sup
