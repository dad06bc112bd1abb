#pragma once
// The texts that reach the buyer from code rather than from a screen's message catalogue:
// failures of files, of the quotation writer, of the readers, of the application server's
// services. One table, kept as data in usertexts/userTexts.txt ("key|text" lines, a text of
// several lines going on in lines that start with "|", "%1".."%9" filled in order), so that
// every such text is Portuguese, written once and says what to do. The table itself is the
// Qt-free UserTextTable.h, which the application server looks up directly; these are its Qt
// face for the client. Keys are "part.name" ("arquivo.discoCheio"), unlike the catalogue's
// keys, so that the two never mix. The Qt-free file readers (the workbook readers and the
// quotation file reader) look it up directly, each through one module of messages beside it.
// Outside it stay the screens' own catalogues and the captions of the import screen's fixed
// form.

#include <QString>
#include <QStringList>
#include <string_view>

namespace sup {

/// The table's text of key with "%1", "%2"... replaced by args in order. A key missing
/// from the table is a fault of the code (usertexts::onMissingKey(): in use the key itself
/// followed by the arguments, never an empty text; in a test run the program stops).
QString userText(std::string_view key, const QStringList& args = {});

/// A count with its noun, singular for one and plural otherwise ("1 arquivo", "0 arquivos"):
/// the table's text of `one` when count is 1, else that of `many`, "%1" filled with the count.
QString countText(long long count, std::string_view one, std::string_view many);

/// Every key of the table, in table order, a key written twice listed twice (for the checks
/// of the table itself).
QStringList userTextKeys();

}  // namespace sup
