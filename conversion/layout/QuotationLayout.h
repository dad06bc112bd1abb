#pragma once
// The quotation file layout: the one place that knows its lines, their fields, widths and
// fills. The client's writer builds lines with it and the application server's reader takes
// them apart with it, so the two cannot disagree. Qt-free.
//
// Everything here is single-byte text: std::string of Windows-1252 bytes, where a width or a
// fill counts bytes, that is characters. docs/quotation-format.md describes the layout.

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quotation {

/// Every line ends with CR LF, the last one included.
inline constexpr std::string_view kLineEnd = "\r\n";

// Line tags.
inline constexpr std::string_view kPaymentFormTag = "FP";
inline constexpr std::string_view kDpeTag = "DPE";
inline constexpr std::string_view kFreightTag = "DFR";
inline constexpr std::string_view kSupplierPaymentFormTag = "DFP";
inline constexpr std::string_view kPaymentKindTag = "DFX";
inline constexpr std::string_view kFixedDayTag = "DFF";
inline constexpr std::string_view kTermTag = "DFV";
inline constexpr std::string_view kItemTag = "PR";
inline constexpr std::string_view kNoteTag = "OBS";
inline constexpr std::string_view kConfirmTag = "CNF1";
inline constexpr std::string_view kEndTag = "DSE";

// Number and date patterns (the notation of platform/text/RegionalSettings.h).
inline constexpr std::string_view kPercentagePattern = "#,##0.00";
inline constexpr std::string_view kQuantityPattern = "#,##0.000";
inline constexpr std::string_view kPricePattern = "#,##0.00000";
inline constexpr std::string_view kValidityDatePattern = "ddmmyyyy";  // validity line
inline constexpr std::string_view kItemDatePattern = "dd/mm/yyyy";    // item lines

/// Written on the fixed-day line when the supplier's day indicator is empty.
inline constexpr std::string_view kDefaultDayIndicator = "I";

/// Where a field shorter than its width gets its blanks.
enum class Fill {
  None,   ///< no width: the field runs to the end of the line, or has a fixed length
  After,  ///< left-aligned: blanks after the value
  Before  ///< right-aligned: blanks before the value
};

/// One field of a line. A width is a minimum: a value as long as its field or longer is
/// written whole and pushes the rest of the line to the right.
struct Field {
  std::string_view name;
  std::size_t width = 0;
  Fill fill = Fill::None;
  /// False where an empty value adds nothing instead of a field of blanks.
  bool fillsEmpty = true;
};

/// One kind of line: its tag (empty for the header lines, which have none), the fields
/// after the tag, and a minimum length of the whole line (blanks after it).
struct LineLayout {
  std::string_view tag;
  std::span<const Field> fields;
  std::size_t minLength = 0;
};

namespace fields {
inline constexpr Field region[] = {{"region code", 3, Fill::After}, {"region name"}};
inline constexpr Field validity[] = {{"validity start"}, {"validity end"}};
inline constexpr Field buyer[] = {{"buyer code", 12, Fill::After}, {"buyer name"}};
inline constexpr Field supplier[] = {{"supplier code", 21, Fill::After}, {"company name"}};
inline constexpr Field paymentForm[] = {{"payment form code", 2, Fill::After}, {"payment form name"}};
inline constexpr Field text[] = {{"text"}};
inline constexpr Field supplierPaymentForm[] = {{"payment form code", 2, Fill::After, false}, {"payment form name"}};
inline constexpr Field fixedDay[] = {
    {"fixed payment day", 3, Fill::Before, false}, {"number of instalments", 3, Fill::After, false}, {"day indicator"}};
inline constexpr Field term[] = {{"days", 3, Fill::After, false}, {"percentage"}};
inline constexpr Field item[] = {
    {"product code", 20, Fill::After},
    {"product name", 50, Fill::After},
    {"ten blanks", 10, Fill::After},
    {"brand code", 5, Fill::After},
    {"brand name", 20, Fill::After},
    {"quantity", 13, Fill::After},
    {"validity start"},
    {"validity end"},
    {"unit price", 16, Fill::After},
};
}  // namespace fields

/// The kinds of line in file order.
namespace lines {
inline constexpr LineLayout region{{}, fields::region};
inline constexpr LineLayout validity{{}, fields::validity};
inline constexpr LineLayout buyer{{}, fields::buyer};
inline constexpr LineLayout supplier{{}, fields::supplier};
inline constexpr LineLayout separator{{}, {}, 10};
inline constexpr LineLayout paymentForm{kPaymentFormTag, fields::paymentForm};
inline constexpr LineLayout dpe{kDpeTag, {}};
inline constexpr LineLayout freight{kFreightTag, fields::text};
inline constexpr LineLayout supplierPaymentForm{kSupplierPaymentFormTag, fields::supplierPaymentForm};
inline constexpr LineLayout paymentKind{kPaymentKindTag, fields::text};
inline constexpr LineLayout bareFixedDay{kFixedDayTag, {}};  // kind "V": "DFF" alone
inline constexpr LineLayout fixedDay{kFixedDayTag, fields::fixedDay};
inline constexpr LineLayout term{kTermTag, fields::term, 21};
inline constexpr LineLayout item{kItemTag, fields::item};
inline constexpr LineLayout note{kNoteTag, fields::text};
inline constexpr LineLayout confirm{kConfirmTag, {}};
inline constexpr LineLayout end{kEndTag, {}};
}  // namespace lines

/// A value fitted to its field: filled with blanks on the field's side when shorter than
/// the width, written whole otherwise.
std::string fitField(std::string_view value, const Field& field);

/// A value on one line: each line break (CR LF, LF or CR) becomes one blank. Every line
/// builder applies it, so no value can break its line.
std::string singleLine(std::string_view value);

/// A note's lines: the text split at its line breaks, empty pieces left out. One note line
/// is written per piece.
std::vector<std::string> noteLines(std::string_view note);

/// A line of a layout from one value per field (without CR LF). Throws std::logic_error
/// when the number of values differs from the number of fields.
std::string buildLine(const LineLayout& layout, std::initializer_list<std::string_view> values);

/// The terms block that a payment kind asks for (the kind compared exactly).
enum class TermsBlock {
  FixedDay,  ///< kind "F": the fixed-day line, then a blank term line
  Variable,  ///< kind "V": "DFF" alone, then one term line per term row, or a blank one
  None       ///< any other kind: no line
};
TermsBlock termsBlockFor(std::string_view paymentKind);

// The lines, one function each (without CR LF). Numbers and dates arrive already written
// by their patterns.
std::string regionLine(std::string_view code, std::string_view name);
std::string validityLine(std::string_view start, std::string_view end);
std::string buyerLine(std::string_view code, std::string_view name);
std::string supplierLine(std::string_view code, std::string_view name);
std::string separatorLine();
std::string paymentFormLine(std::string_view code, std::string_view name);
std::string dpeLine();
std::string freightLine(std::string_view freightType);
std::string supplierPaymentFormLine(std::string_view code, std::string_view name);
std::string paymentKindLine(std::string_view kind);
std::string bareFixedDayLine();
/// An empty day indicator is written as kDefaultDayIndicator.
std::string fixedDayLine(std::string_view day, std::string_view instalments, std::string_view dayIndicator);
std::string termLine(std::string_view days, std::string_view percentage);
/// "DFV" and 18 blanks.
std::string blankTermLine();

struct ItemFields {
  std::string_view productCode, productName, brandCode, brandName;
  std::string_view quantity, validityStart, validityEnd, unitPrice;
};
std::string itemLine(const ItemFields& item);

/// "OBS" and the text; the text must be one piece of noteLines (the line breaks of a text
/// that is not would become blanks).
std::string noteLine(std::string_view piece);
std::string confirmLine();
std::string endLine();

}  // namespace quotation
