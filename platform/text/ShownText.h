#pragma once
// Texts from outside (file and sheet names, the service's messages, a supplier's cells) as a
// terminal or a list shows them: a control character or a character that turns the direction
// of the text around would move the cursor, end a line, colour the terminal or make one name
// read as another. Each of them is shown as its escape ("\n", "\x1b", "\u202e"), everything
// else as it is. Only what is shown is escaped: files keep the text's own characters.

#include <QString>

namespace sup {

/// Whether c is shown escaped: the C0 and C1 controls, DEL, and the characters that set the
/// direction of text or separate lines and paragraphs.
bool isShownEscaped(char32_t c);

/// What shownText() does with a line break ("\n").
enum class LineBreaks { Escaped, Kept };

/// text with every such character as its escape; with LineBreaks::Kept a line break stays (a
/// message box's own lines), every other one is escaped still.
QString shownText(const QString& text, LineBreaks lineBreaks = LineBreaks::Escaped);

}  // namespace sup
