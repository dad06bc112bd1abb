#pragma once
// The table of the texts that reach the buyer from code, Qt-free, so that the client and the
// application server look up one table: usertexts/userTexts.txt, compiled into the program
// when it is built. The file holds "key|text" lines; a text of several lines goes on in the
// lines below it that start with "|"; "#" starts a comment line; a line is read without the
// blanks around it. A key written twice keeps its first text.

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace usertexts {

/// The table's text of key as written ("%1".."%9" not filled in), or nothing when the table
/// has no such key.
std::optional<std::string_view> find(std::string_view key);

/// text with "%1".."%9" replaced by args in order, in one pass, so that an argument holding
/// "%2" is never filled in again; a "%n" past the arguments stays as it is.
std::string fill(std::string_view text, std::span<const std::string_view> args);

/// The table's text of key filled with args (UTF-8). A key the table lacks is a fault of the
/// code: see onMissingKey().
std::string text(std::string_view key, std::span<const std::string_view> args);
std::string text(std::string_view key, std::initializer_list<std::string_view> args = {});

/// Every key of the table in table order, a key written twice listed twice (for the checks
/// of the table itself).
const std::vector<std::string>& keys();

/// What a look-up of a key the table lacks does. In use the buyer gets the key followed by
/// its arguments (never an empty text) and the key is noted once on the standard error;
/// where SUP_STRICT_USER_TEXTS=1 is set in the environment (every test run sets it) the
/// program stops at once with the key on the standard error, so that a test that reaches
/// such a look-up fails.
enum class MissingKey { ShownAsKey, Stops };
MissingKey onMissingKey();
void setOnMissingKey(MissingKey behaviour);

}  // namespace usertexts
