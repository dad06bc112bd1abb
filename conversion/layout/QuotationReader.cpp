#include "conversion/layout/QuotationReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>

#include "conversion/layout/QuotationLayout.h"
#include "platform/text/Cp1252.h"
#include "platform/text/UserTextTable.h"

namespace quotation {
namespace {

std::string composeMessage(std::size_t line, const std::string& problem) {
  if (line == 0) return problem + ".";
  return usertexts::text("leituraCotacao.linhaInvalida", {std::to_string(line), problem});
}

/// What the reader expected where a line is missing or wrong, as the key of its text in the
/// table of user texts and the line's tag it names: the text is only looked up for a message.
struct Expected {
  std::string_view key;
  std::string_view tag = {};
  std::string text() const { return usertexts::text(key, {tag}); }
};

/// A line as the message shows it: in double quotes, UTF-8, shortened when long.
std::string quoted(std::string_view line) {
  constexpr std::size_t kShown = 40;
  // The cut is made on the Windows-1252 bytes, one per character; cutting after decoding could
  // split a UTF-8 sequence.
  std::string out = "\"" + cp1252::decode(line.substr(0, kShown));
  if (line.size() > kShown) out += "...";
  return out + "\"";
}

// A plain range test does not depend on the locale and accepts bytes above 127, which may be
// negative as char.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimBlanksRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string_view trimBlanks(std::string_view s) {
  s = trimBlanksRight(s);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

bool allBlanks(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

/// Columns [from, from + count) of a line (counted from 0), as far as the line reaches.
std::string_view columns(std::string_view line, std::size_t from, std::size_t count = std::string_view::npos) {
  // substr throws when the start lies beyond the end, so a line too short for a field gives an
  // empty field here instead.
  if (from >= line.size()) return {};
  return line.substr(from, count);
}

/// The known tag a line starts with, or an empty view.
std::string_view tagOf(std::string_view line) {
  static constexpr std::array kTags = {kConfirmTag,     kDpeTag,         kFreightTag, kSupplierPaymentFormTag,
                                       kPaymentKindTag, kFixedDayTag,    kTermTag,    kNoteTag,
                                       kEndTag,         kPaymentFormTag, kItemTag};
  // The first match wins, so a tag that begins with the text of another must stand before it in
  // the array.
  for (std::string_view tag : kTags) {
    if (line.starts_with(tag)) return tag;
  }
  return {};
}

/// Two dates "dd?mm?yyyy" back to back at pos, the same separator in all four places.
bool datesAt(std::string_view line, std::size_t pos) {
  // Makes the test false for a window that passes the end, so readItem can also probe lines
  // shorter than 20 bytes.
  if (pos + 20 > line.size()) return false;
  const std::string_view w = line.substr(pos, 20);
  const char sep = w[2];
  // Without this, twenty equal digits would pass as two dates with a digit for separator.
  if (isDigit(sep)) return false;
  for (std::size_t i = 0; i < 20; ++i) {
    // Positions 0-9 and 10-19 fold onto the same date pattern, with separators at 2 and 5 of each
    // half.
    const std::size_t inDate = i % 10;
    const bool separator = inDate == 2 || inDate == 5;
    if (separator ? w[i] != sep : !isDigit(w[i])) return false;
  }
  return true;
}

/// The lines of a text, read one at a time (CR LF, LF alone and CR alone each end a line;
/// the last line may lack its end), without a list of them all.
class Lines {
 public:
  explicit Lines(std::string_view bytes) : bytes_(bytes) { advance(); }

  bool atEnd() const { return !hasNext_; }
  /// The number of the next line, counted from 1.
  std::size_t number() const { return taken_ + 1; }
  std::string_view peek() const { return next_; }

  /// The next line, which must exist and not be empty; `what` names it for the message.
  std::string_view take(const Expected& what) {
    if (atEnd()) throw Error(number(), usertexts::text("leituraCotacao.falta", {what.text()}));
    const std::string_view line = skip();
    if (line.empty())
      throw Error(number() - 1, usertexts::text("leituraCotacao.linhaVaziaOndeSeEsperava", {what.text()}));
    return line;
  }

  /// The next line, which must carry `tag`; gives what follows the tag.
  std::string_view takeTagged(std::string_view tag) {
    const Expected what{"leituraCotacao.aLinha", tag};
    const std::string_view line = take(what);
    if (!line.starts_with(tag)) throw misplaced(number() - 1, line, what);
    return line.substr(tag.size());
  }

  /// The next line, which must be the tag alone (blanks after it allowed).
  void takeBare(std::string_view tag) {
    if (!trimBlanksRight(takeTagged(tag)).empty()) {
      throw Error(number() - 1, usertexts::text("leituraCotacao.soOIdentificador", {tag, quoted(previous_)}));
    }
  }

  /// What is wrong with a line that is not the one expected.
  static Error misplaced(std::size_t number, std::string_view line, const Expected& expected) {
    const std::string_view tag = tagOf(line);
    if (tag.empty()) {
      return Error(number,
                   usertexts::text("leituraCotacao.identificadorDesconhecido", {quoted(line), expected.text()}));
    }
    return Error(number, usertexts::text("leituraCotacao.foraDeOrdem", {tag, expected.text()}));
  }

  /// After the last line: only empty lines may follow.
  void expectOnlyEmptyLines() {
    for (; !atEnd(); skip()) {
      if (!next_.empty()) throw Error(number(), usertexts::text("leituraCotacao.textoDepoisDoFim", {quoted(next_)}));
    }
  }

 private:
  std::string_view skip() {
    previous_ = next_;
    ++taken_;
    advance();
    return previous_;
  }

  void advance() {
    hasNext_ = at_ < bytes_.size();
    if (!hasNext_) {
      next_ = {};
      return;
    }
    std::size_t end = at_;
    while (end < bytes_.size() && bytes_[end] != '\r' && bytes_[end] != '\n') ++end;
    next_ = bytes_.substr(at_, end - at_);
    if (end < bytes_.size() && bytes_[end] == '\r' && end + 1 < bytes_.size() && bytes_[end + 1] == '\n') ++end;
    at_ = end + 1;
  }

  std::string_view bytes_;
  std::size_t at_ = 0;  // where the line after next_ starts
  std::string_view next_, previous_;
  bool hasNext_ = false;
  std::size_t taken_ = 0;
};

/// A code of `width` columns filled with blanks after it, then a text to the end.
template <typename Text>
void codeAndName(std::string_view line, std::size_t width, Text& code, Text& name) {
  code = trimBlanksRight(columns(line, 0, width));
  name = columns(line, width);
}

template <typename Text>
BasicTerm<Text> readTerm(std::string_view afterTag) {
  if (allBlanks(afterTag)) return {};
  return {Text(trimBlanksRight(columns(afterTag, 0, 3))), Text(trimBlanksRight(columns(afterTag, 3)))};
}

template <typename Text>
BasicItem<Text> readItem(std::string_view line, std::size_t number) {
  // Columns counted from 0. Before the dates: ten blanks, brand code 5, brand name 20,
  // quantity 13, in all 48 columns; before those the tag, the code and the name: 72.
  constexpr std::size_t kTail = 10 + 5 + 20 + 13;
  constexpr std::size_t kDatesColumn = 2 + 20 + 50 + kTail;  // 120: column 121
  std::size_t pos = line.size() >= 20 ? line.size() - 20 : 0;
  while (pos >= kDatesColumn && !datesAt(line, pos)) --pos;
  if (pos < kDatesColumn || !datesAt(line, pos)) {
    std::size_t anywhere = line.size() >= 20 ? line.size() - 20 : 0;
    while (anywhere > 0 && !datesAt(line, anywhere)) --anywhere;
    if (datesAt(line, anywhere)) {
      throw Error(number, usertexts::text("leituraCotacao.itemCurto", {std::to_string(anywhere + 1)}));
    }
    throw Error(number, usertexts::text("leituraCotacao.itemSemDatas"));
  }
  const std::size_t blanksAt = pos - kTail;
  if (!allBlanks(line.substr(blanksAt, 10))) {
    throw Error(number, usertexts::text("leituraCotacao.itemSemBrancos",
                                        {std::to_string(blanksAt + 1), std::to_string(blanksAt + 10)}));
  }
  BasicItem<Text> item;
  item.productCode = trimBlanksRight(line.substr(2, 20));
  item.productName = trimBlanksRight(line.substr(22, blanksAt - 22));
  item.brandCode = trimBlanksRight(line.substr(pos - 38, 5));
  item.brandName = trimBlanksRight(line.substr(pos - 33, 20));
  item.quantity = trimBlanksRight(line.substr(pos - 13, 13));
  item.validityStart = line.substr(pos, 10);
  item.validityEnd = line.substr(pos + 10, 10);
  item.unitPrice = trimBlanksRight(line.substr(pos + 20));
  return item;
}

template <typename Text>
void readHeader(Lines& lines, BasicQuotation<Text>& q) {
  codeAndName(lines.take({"leituraCotacao.aLinhaDaRegiao"}), 3, q.regionCode, q.regionName);

  const std::string_view validity = lines.take({"leituraCotacao.aLinhaDeValidade"});
  bool digits = validity.size() == 16;
  for (char c : validity) digits = digits && isDigit(c);
  if (!digits) {
    throw Error(lines.number() - 1, usertexts::text("leituraCotacao.validadeEsperada", {quoted(validity)}));
  }
  q.validityStart = validity.substr(0, 8);
  q.validityEnd = validity.substr(8, 8);

  codeAndName(lines.take({"leituraCotacao.aLinhaDoComprador"}), 12, q.buyerCode, q.buyerName);
  codeAndName(lines.take({"leituraCotacao.aLinhaDoFornecedor"}), 21, q.supplierCode, q.supplierName);

  const std::string_view separator = lines.take({"leituraCotacao.aLinhaSeparadora"});
  if (!allBlanks(separator)) {
    throw Error(lines.number() - 1, usertexts::text("leituraCotacao.separadoraEsperada", {quoted(separator)}));
  }
}

template <typename Text>
void readSupplierTerms(Lines& lines, BasicQuotation<Text>& q) {
  while (!lines.atEnd() && lines.peek().starts_with(kPaymentFormTag)) {
    BasicPaymentForm<Text> form;
    codeAndName(lines.take({"leituraCotacao.umaLinhaFp"}).substr(kPaymentFormTag.size()), 2, form.code, form.name);
    q.paymentForms.push_back(std::move(form));
  }
  lines.takeBare(kDpeTag);
  q.freightType = lines.takeTagged(kFreightTag);
  codeAndName(lines.takeTagged(kSupplierPaymentFormTag), 2, q.paymentFormCode, q.paymentFormName);
  q.paymentKind = lines.takeTagged(kPaymentKindTag);

  switch (termsBlockFor(q.paymentKind)) {
    case TermsBlock::FixedDay: {
      const std::size_t number = lines.number();
      const std::string_view rest = lines.takeTagged(kFixedDayTag);
      if (allBlanks(rest)) throw Error(number, usertexts::text("leituraCotacao.diaFixoFaltando"));
      q.fixedDay = BasicFixedDay<Text>{Text(trimBlanks(columns(rest, 0, 3))),
                                       Text(trimBlanksRight(columns(rest, 3, 3))), Text(columns(rest, 6))};
      break;
    }
    case TermsBlock::Variable:
      lines.takeBare(kFixedDayTag);
      break;
    case TermsBlock::None:
      if (!lines.atEnd() && (lines.peek().starts_with(kFixedDayTag) || lines.peek().starts_with(kTermTag))) {
        throw Error(lines.number(), usertexts::text("leituraCotacao.semLinhasDePrazo", {quoted(q.paymentKind)}));
      }
      return;
  }
  q.terms.push_back(readTerm<Text>(lines.takeTagged(kTermTag)));
  while (!lines.atEnd() && lines.peek().starts_with(kTermTag))
    q.terms.push_back(readTerm<Text>(lines.takeTagged(kTermTag)));
}

template <typename Text>
void readBody(Lines& lines, BasicQuotation<Text>& q) {
  while (!lines.atEnd()) {
    const std::size_t number = lines.number();
    const std::string_view line = lines.peek();
    if (line.empty()) throw Error(number, usertexts::text("leituraCotacao.linhaVazia"));
    const std::string_view tag = tagOf(line);
    if (tag == kConfirmTag) break;
    if (tag == kItemTag) {
      if (!q.notes.empty()) throw Error(number, usertexts::text("leituraCotacao.prDepoisDeObs"));
      q.items.push_back(readItem<Text>(lines.take({"leituraCotacao.umaLinhaPr"}), number));
    } else if (tag == kNoteTag) {
      q.notes.emplace_back(lines.take({"leituraCotacao.umaLinhaObs"}).substr(kNoteTag.size()));
    } else {
      throw Lines::misplaced(number, line, {"leituraCotacao.umaLinhaPrObsOuCnf1"});
    }
  }
  if (lines.atEnd()) throw Error(lines.number(), usertexts::text("leituraCotacao.faltaOFim"));
  lines.takeBare(kConfirmTag);
  lines.takeBare(kEndTag);
  lines.expectOnlyEmptyLines();
  q.trailer = true;
}

template <typename Text>
BasicQuotation<Text> read(std::string_view bytes) {
  if (bytes.empty()) throw Error(1, usertexts::text("leituraCotacao.vazio"));
  Lines lines(bytes);
  BasicQuotation<Text> q;
  readHeader(lines, q);
  readSupplierTerms(lines, q);
  readBody(lines, q);
  return q;
}

}  // namespace

Error::Error(std::size_t line, const std::string& problem)
    : std::runtime_error(composeMessage(line, problem)), line_(line) {}

Quotation parse(std::string_view bytes) { return read<std::string>(bytes); }

QuotationView parseView(std::string_view bytes) { return read<std::string_view>(bytes); }

double parseNumber(std::string_view text, int decimals) {
  const auto fail = [text]() { return Error(0, usertexts::text("leituraCotacao.naoNumero", {quoted(text)})); };
  std::string_view s = trimBlanks(text);
  std::string ascii;
  if (!s.empty() && s.front() == '-') {
    ascii.push_back('-');
    s.remove_prefix(1);
  }
  const std::size_t point = [&] {
    for (std::size_t i = s.size(); i-- > 0;) {
      if (!isDigit(s[i])) return i;
    }
    return std::string_view::npos;
  }();
  if (point == std::string_view::npos) throw fail();
  const std::size_t decimalCount = s.size() - point - 1;
  const bool patternDecimals = decimals == 0 ? (decimalCount == 2 || decimalCount == 3 || decimalCount == 5)
                                             : decimalCount == static_cast<std::size_t>(decimals);
  if (!patternDecimals) throw fail();

  // Integer digits: a first group of one to three, then groups of three after one and the
  // same thousands separator; or one group of any length.
  const std::string_view integer = s.substr(0, point);
  char thousands = 0;
  std::size_t group = 0;
  bool grouped = false;
  for (char c : integer) {
    if (isDigit(c)) {
      ascii.push_back(c);
      ++group;
      continue;
    }
    if (c == s[point] || (thousands != 0 && c != thousands)) throw fail();
    if (group == 0 || (grouped ? group != 3 : group > 3)) throw fail();
    thousands = c;
    grouped = true;
    group = 0;
  }
  if (group == 0 || (grouped && group != 3)) throw fail();
  ascii.push_back('.');
  ascii.append(s.substr(point + 1));

  double value = 0;
  const auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (r.ec != std::errc() || r.ptr != ascii.data() + ascii.size()) throw fail();
  return value;
}

Date parseDate(std::string_view text) {
  const auto fail = [text]() { return Error(0, usertexts::text("leituraCotacao.naoData", {quoted(text)})); };
  // ddmmyyyy, the separators of dd?mm?yyyy left out: in place, since every item has two dates.
  std::array<char, 8> digits{};
  if (text.size() == 8) {
    std::copy(text.begin(), text.end(), digits.begin());
  } else if (text.size() == 10 && !isDigit(text[2]) && text[2] == text[5]) {
    std::copy_n(text.begin(), 2, digits.begin());
    std::copy_n(text.begin() + 3, 2, digits.begin() + 2);
    std::copy_n(text.begin() + 6, 4, digits.begin() + 4);
  } else {
    throw fail();
  }
  for (char c : digits) {
    if (!isDigit(c)) throw fail();
  }
  const auto number = [&digits](std::size_t from, std::size_t count) {
    int v = 0;
    for (std::size_t i = from; i < from + count; ++i) v = v * 10 + (digits[i] - '0');
    return v;
  };
  const Date d{number(4, 4), number(2, 2), number(0, 2)};
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1) throw fail();
  const int last = kDays[static_cast<std::size_t>(d.month - 1)] + (d.month == 2 && leap ? 1 : 0);
  if (d.day > last) throw fail();
  return d;
}

}  // namespace quotation
