/*
 * Parses the built-in "key|text" source once, on first use, into a Table that does not change
 * afterwards. find() searches its sorted texts and text() fills the result through fill(). For a
 * missing key, reportMissing() either stops the program or notes the key, and text() then answers
 * with the key and its arguments. What can still change while running is the missing-key
 * behaviour, an atomic, and the set of noted keys, guarded by a mutex.
 */
#include "platform/text/UserTextTable.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>

namespace usertexts {

// The text of usertexts/userTexts.txt, generated into the build by platform/text/CMakeLists.txt.
std::string_view tableSource();

namespace {

struct Table {
  std::vector<std::pair<std::string, std::string>> texts;  // sorted by key, each key once
  std::vector<std::string> keys;                           // in table order, as written
};

std::string_view trimmed(std::string_view line) {
  constexpr std::string_view blanks = " \t\r\n\v\f";
  const std::size_t first = line.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

// Works line by line: "a|x", "|y", "b|z" give the text "x", a line break and "y" for a, and "z"
// for b. Only the first bar of a line separates, so a text may contain further bars.
Table parse(std::string_view source) {
  Table table;
  std::vector<std::pair<std::string, std::string>> inOrder;
  // The views point into source, not into the strings of inOrder, so they stay valid when that
  // vector grows.
  std::set<std::string_view> seen;
  std::size_t continued = 0;  // 1 + the entry whose text a line starting with "|" goes on with; 0 for none
  std::size_t start = 0;
  // The last line need not end in a line break: end is then source.size(), start moves one past it
  // and the loop stops.
  while (start <= source.size()) {
    std::size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    const std::string_view line = trimmed(source.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == '#') {
      // A blank or comment line ends a text of several lines; a "|" line after it is dropped.
      continued = 0;
      continue;
    }
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos) continue;
    if (bar == 0) {
      // A text of several lines (a command's help): each further line after its own "|".
      if (continued) inOrder[continued - 1].second.append("\n").append(line.substr(1));
      continue;
    }
    const std::string_view key = line.substr(0, bar);
    // A key written twice is kept twice in the list, so that the table's check sees it;
    // the first text stands.
    table.keys.emplace_back(key);
    // Stays 0 for a repeated key, so that its further lines are dropped with it instead of being
    // added to the first text.
    continued = 0;
    if (seen.insert(key).second) {
      inOrder.emplace_back(std::string(key), std::string(line.substr(bar + 1)));
      continued = inOrder.size();
    }
  }
  table.texts = std::move(inOrder);
  // find() does a binary search and depends on this order. Keys are unique here, so the unstable
  // sort cannot change which text a key gets.
  std::sort(table.texts.begin(), table.texts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return table;
}

const Table& table() {
  static const Table parsed = parse(tableSource());
  return parsed;
}

MissingKey behaviourFromEnvironment() {
  const char* strict = std::getenv("SUP_STRICT_USER_TEXTS");
  return strict && std::string_view(strict) == "1" ? MissingKey::Stops : MissingKey::ShownAsKey;
}

// The environment is read once, at the first call. setOnMissingKey() passes through here too, so a
// value it stores is not overwritten by the environment later.
std::atomic<MissingKey>& missingKeyBehaviour() {
  static std::atomic<MissingKey> behaviour{behaviourFromEnvironment()};
  return behaviour;
}

void reportMissing(std::string_view key) {
  const std::string name(key);
  if (onMissingKey() == MissingKey::Stops) {
    std::fprintf(stderr, "user text \"%s\" is not in platform/text/usertexts/userTexts.txt\n", name.c_str());
    std::fflush(stderr);
    std::abort();
  }
  // The lock covers both the set and the printing, so threads that miss the same key at once give
  // one warning.
  static std::mutex noted;
  static std::set<std::string> keysNoted;
  const std::lock_guard<std::mutex> lock(noted);
  if (keysNoted.insert(name).second)
    std::fprintf(stderr, "warning: user text \"%s\" is not in the table of user texts\n", name.c_str());
}

}  // namespace

// The view returned points into the static table and stays valid while the program runs normally.
std::optional<std::string_view> find(std::string_view key) {
  const auto& texts = table().texts;
  const auto found = std::lower_bound(texts.begin(), texts.end(), key,
                                      [](const auto& entry, std::string_view k) { return entry.first < k; });
  if (found == texts.end() || found->first != key) return std::nullopt;
  return std::string_view(found->second);
}

std::string fill(std::string_view text, std::span<const std::string_view> args) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Only one digit is read: "%10" is argument 1 followed by "0". With the arguments "a" and "b",
    // "%2-%1-%3" becomes "b-a-%3", since a marker without an argument is copied like ordinary
    // text.
    if (c == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const auto n = static_cast<std::size_t>(text[i + 1] - '1');
      if (n < args.size()) {
        out += args[n];
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::string text(std::string_view key, std::span<const std::string_view> args) {
  if (const auto found = find(key)) return fill(*found, args);
  reportMissing(key);
  std::string shown(key);
  for (const std::string_view arg : args) shown.append(" ").append(arg);
  return shown;
}

std::string text(std::string_view key, std::initializer_list<std::string_view> args) {
  return text(key, std::span<const std::string_view>(args.begin(), args.size()));
}

const std::vector<std::string>& keys() { return table().keys; }

MissingKey onMissingKey() { return missingKeyBehaviour().load(); }

void setOnMissingKey(MissingKey behaviour) { missingKeyBehaviour().store(behaviour); }

}  // namespace usertexts
