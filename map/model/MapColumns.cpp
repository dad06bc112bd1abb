/*
 * Lays the map out as one flat run of columns, four for the product and then three for each
 * quotation, and gives the heading, text or number of a position. A flat index first becomes a
 * place, a column with its quotation or -1 for the product's own, and the cell functions work from
 * that place. The screen's text is built on the general cell text, with a dash added where no
 * offer is made. The details sheet has its own table and text function, with one quotation per
 * row. Both tables are indexed directly by enum value.
 */
#include "map/model/MapColumns.h"

#include <array>

#include "map/model/MapTexts.h"
#include "platform/text/UserTexts.h"

namespace quotationmap {
namespace {

// The first key is the general heading and the second the CSV's; they differ only in a quotation's
// columns. Text columns have no number format, so that pointer is null for them.
constexpr std::array<MapColumnDescription, static_cast<size_t>(MapColumn::Count)> kMapColumns{{
    {MapColumn::Product, "mapa.colunaProduto", "mapa.colunaProduto", CellKind::Text, nullptr, 11},
    {MapColumn::Description, "mapa.colunaDescricao", "mapa.colunaDescricao", CellKind::Text, nullptr, 34},
    {MapColumn::Brand, "mapa.colunaMarca", "mapa.colunaMarca", CellKind::Text, nullptr, 8},
    {MapColumn::BrandName, "mapa.colunaNomeDaMarca", "mapa.colunaNomeDaMarca", CellKind::Text, nullptr, 14},
    {MapColumn::Price, "mapa.colunaPreco", "mapa.csvPreco", CellKind::Price, "#,##0.00000", 12},
    {MapColumn::Equivalent, "mapa.colunaAVista", "mapa.csvPrecoAVistaA", CellKind::Equivalent, "#,##0.0000", 12},
    {MapColumn::Marks, "mapa.colunaMarcacao", "mapa.csvMarcacao", CellKind::Text, nullptr, 16},
}};

constexpr std::array<DetailColumnDescription, static_cast<size_t>(DetailColumn::Count)> kDetailColumns{{
    {DetailColumn::Supplier, "mapa.colunaFornecedor", 18},
    {DetailColumn::Code, "mapa.colunaCodigo", 9},
    {DetailColumn::CompanyName, "mapa.colunaRazaoSocial", 34},
    {DetailColumn::Registration, "mapa.colunaCnpjCpf", 16},
    {DetailColumn::Buyer, "mapa.colunaComprador", 12},
    {DetailColumn::Branch, "mapa.colunaFilial", 7},
    {DetailColumn::Validity, "mapa.colunaValidade", 22},
    {DetailColumn::Freight, "mapa.colunaFrete", 26},
    {DetailColumn::PaymentForm, "mapa.colunaFormaDePagamento", 20},
    {DetailColumn::Conditions, "mapa.colunaCondicaoDePagamento", 26},
    {DetailColumn::Notes, "mapa.colunaObservacoes", 40},
    {DetailColumn::Sha256, "mapa.colunaArquivoDeOrigemSha", 66},
    {DetailColumn::ImportedAt, "mapa.colunaImportadoEm", 22},
    {DetailColumn::Number, "mapa.colunaCotacao", 9},
}};

// Each row sits at its own value's place.
constexpr bool inOrder() {
  // A swapped row fails here at compile time. So does a forgotten one: the arrays are sized by
  // Count, so a missing last row is zero-filled and its column reads as 0 instead of its own
  // index.
  for (size_t i = 0; i < kMapColumns.size(); ++i)
    if (static_cast<size_t>(kMapColumns[i].column) != i) return false;
  for (size_t i = 0; i < kDetailColumns.size(); ++i)
    if (static_cast<size_t>(kDetailColumns[i].column) != i) return false;
  return true;
}
static_assert(inOrder(), "the column tables follow their enums");

// Builds the marks in one order for both styles, the price mark first and the freight mark after
// it. The early return looks only at best and freight, so a tied offer must also be flagged best
// for its tie to show reliably.
QString marksOf(const QuotationMap& map, const Offer& offer, int quotation, CellStyle style) {
  const bool byBuyer = map.columns[static_cast<size_t>(quotation)].freightPaidByBuyer();
  if (!offer.best && !byBuyer) return QString();  // most offers of a large map
  QStringList marks;
  if (style == CellStyle::Screen) {
    // The tie is tested before best, so an offer with both flags is shown as a tie and not as a
    // sole winner.
    if (offer.tie)
      marks << QStringLiteral("= ") + texts::tie();
    else if (offer.best)
      marks << QStringLiteral("★ ") + texts::best();
    if (byBuyer) marks << QStringLiteral("F");
    return marks.join(u' ');
  }
  if (offer.tie)
    marks << texts::tie();
  else if (offer.best)
    marks << texts::best();
  if (byBuyer) marks << texts::freightByBuyer();
  return marks.join(QStringLiteral(", "));
}

}  // namespace

const MapColumnDescription& describe(MapColumn column) { return kMapColumns[static_cast<size_t>(column)]; }

// Two quotations give 4 + 3 x 2 = 10 columns.
int mapColumnCount(size_t quotations) { return kProductColumnCount + kOfferColumnCount * static_cast<int>(quotations); }

// Index 9 lies 5 past the product columns: 5 % 3 = 2 picks Marks and 5 / 3 = 1 the second
// quotation. The index must not be negative, and no upper limit is checked, as the number of
// quotations is unknown here.
MapPlace placeOf(int index) {
  if (index < kProductColumnCount) return {static_cast<MapColumn>(index), -1};
  const int offset = index - kProductColumnCount;
  return {static_cast<MapColumn>(kProductColumnCount + offset % kOfferColumnCount), offset / kOfferColumnCount};
}

// The inverse of placeOf: Marks of quotation 1 is 4 + 1 x 3 + 2 = 9. With the default -1, an offer
// column gives its position in the first quotation's group.
int indexOf(MapColumn column, int quotation) {
  const int c = static_cast<int>(column);
  return quotation < 0 ? c : kProductColumnCount + quotation * kOfferColumnCount + (c - kProductColumnCount);
}

QString cellText(const QuotationMap& map, const MapRow& row, MapPlace place, const sup::FormatSettings& settings,
                 CellStyle style) {
  // On the screen the product's code and name appear on its first row only, so its other brands
  // read as one group; a file repeats them so each row stands alone.
  const bool whole = style == CellStyle::File || row.firstOfProduct;
  const bool grouped = style == CellStyle::Screen;
  switch (place.column) {
    case MapColumn::Product:
      return whole ? row.product : QString();
    case MapColumn::Description:
      return whole ? row.productName : QString();
    case MapColumn::Brand:
      return row.brand;
    case MapColumn::BrandName:
      return row.brandName;
    default:
      break;
  }
  // The product's columns have all returned by now, so the place must name a real quotation; a -1
  // here would index out of range.
  const auto& offer = row.offers[static_cast<size_t>(place.quotation)];
  // The reason for a missing offer goes under the price alone, so it is not repeated across the
  // quotation's three columns.
  if (!offer) return place.column == kFirstOfferColumn ? absentText(map, row, place.quotation) : QString();
  switch (place.column) {
    case MapColumn::Price:
      return texts::price(offer->price, settings, grouped);
    case MapColumn::Equivalent:
      return texts::equivalent(offer->equivalent, settings, grouped);
    case MapColumn::Marks:
      return marksOf(map, *offer, place.quotation, style);
    default:
      return QString();
  }
}

QString shownText(const QuotationMap& map, size_t rowIndex, int column, const sup::FormatSettings& settings,
                  bool everyRowNamed) {
  const MapRow& row = map.rows[rowIndex];
  const MapPlace place = placeOf(column);
  // The file style is borrowed here only because it writes the names on every row; these columns
  // hold no numbers or marks that it would change.
  if (place.quotation < 0)
    return cellText(map, row, place, settings, everyRowNamed ? CellStyle::File : CellStyle::Screen);
  // A column beyond the map's last quotation is accepted and treated as an offer not made. It must
  // be caught before the row's offers or the map's columns are indexed.
  const bool known = place.quotation < static_cast<int>(map.columns.size());
  if (!known || !row.offers[static_cast<size_t>(place.quotation)]) {
    if (place.column != kFirstOfferColumn) return QString();
    const QString absent = known ? absentText(map, row, place.quotation) : QString();
    return absent.isEmpty() ? QStringLiteral("—") : absent;
  }
  return cellText(map, row, place, settings, CellStyle::Screen);
}

// Texts are looked up by supplier and not by quotation, so two quotations of the same supplier
// share one on a row. A supplier without an entry gives an empty text.
QString absentText(const QuotationMap& map, const MapRow& row, int quotation) {
  if (row.absentBySupplier.empty()) return QString();
  const auto found = row.absentBySupplier.find(map.columns[static_cast<size_t>(quotation)].supplier);
  return found == row.absentBySupplier.end() ? QString() : found->second;
}

// Gives the unformatted value, so a caller can store or compare it as a number. Product columns,
// missing offers and the marks column have none.
std::optional<double> cellNumber(const MapRow& row, MapPlace place) {
  if (place.quotation < 0) return std::nullopt;
  const auto& offer = row.offers[static_cast<size_t>(place.quotation)];
  if (!offer) return std::nullopt;
  switch (describe(place.column).kind) {
    case CellKind::Price:
      return offer->price;
    case CellKind::Equivalent:
      return offer->equivalent;
    default:
      return std::nullopt;
  }
}

QString csvHeading(const QuotationMap& map, MapPlace place, const sup::FormatSettings& settings) {
  QString heading = sup::userText(describe(place.column).csvHeading);
  // Only a heading with a placeholder is given the rate, since Qt warns when arg finds nothing to
  // replace.
  if (heading.contains(QLatin1String("%1"))) heading = heading.arg(texts::rate(map.monthlyRatePercent, settings));
  if (place.quotation < 0) return heading;
  return texts::columnCaption(map, static_cast<size_t>(place.quotation), settings) + QStringLiteral(" - ") + heading;
}

const DetailColumnDescription& describe(DetailColumn column) { return kDetailColumns[static_cast<size_t>(column)]; }

QString heading(MapColumn column) { return sup::userText(describe(column).heading); }
QString heading(DetailColumn column) { return sup::userText(describe(column).heading); }

// The quotation must be a valid index into the map's columns. Count is not a real column and gets
// an empty text.
QString detailText(const QuotationMap& map, size_t quotation, DetailColumn column,
                   const sup::FormatSettings& settings) {
  const QuotationColumn& q = map.columns[quotation];
  switch (column) {
    case DetailColumn::Supplier:
      return texts::columnCaption(map, quotation, settings);
    case DetailColumn::Code:
      return q.supplier;
    case DetailColumn::CompanyName:
      return q.companyName;
    case DetailColumn::Registration:
      return q.registration;
    case DetailColumn::Buyer:
      return q.buyer;
    case DetailColumn::Branch:
      return q.branch;
    case DetailColumn::Validity:
      return texts::date(q.validFrom, settings) + QStringLiteral(" a ") + texts::date(q.validTo, settings);
    case DetailColumn::Freight:
      return texts::freightName(q.freight);
    case DetailColumn::PaymentForm:
      // Without a name the code stands alone, which avoids a trailing space.
      return q.paymentFormName.isEmpty() ? q.paymentForm : q.paymentForm + QStringLiteral(" ") + q.paymentFormName;
    case DetailColumn::Conditions: {
      QString condition = texts::conditions(q, settings);
      const QString remark = texts::scheduleRemark(q, settings);
      // The remark on the schedule goes on a second line of the same cell, and an empty one adds
      // no blank line.
      if (!remark.isEmpty()) condition += QStringLiteral("\n") + remark;
      return condition;
    }
    case DetailColumn::Notes:
      return q.notes.join(u'\n');
    case DetailColumn::Sha256:
      return q.sha256;
    case DetailColumn::ImportedAt:
      return texts::importTime(q.importedAt, settings);
    case DetailColumn::Number:
      return QString::number(q.number);
    case DetailColumn::Count:
      break;
  }
  return QString();
}

}  // namespace quotationmap
