#pragma once
// The map's columns as one table: the product's own columns, then the same group of columns
// for every quotation; and the details sheet's columns, one row per quotation. The screen's
// model, the CSV, the .xlsx and the headless print (through the screen's model) are all laid
// out from here: a new column is a value of its enum, its row in the table and its case in
// the cell's text.

#include <QString>
#include <optional>

#include "map/model/QuotationMap.h"
#include "platform/text/RegionalSettings.h"

namespace quotationmap {

enum class MapColumn { Product, Description, Brand, BrandName, Price, Equivalent, Marks, Count };

/// The first column of a quotation's group; the ones before it are the product's own.
constexpr MapColumn kFirstOfferColumn = MapColumn::Price;
constexpr int kProductColumnCount = static_cast<int>(kFirstOfferColumn);
constexpr int kOfferColumnCount = static_cast<int>(MapColumn::Count) - kProductColumnCount;

/// What a column's cells hold: a text, or a number (right-aligned; a number in the workbook).
enum class CellKind { Text, Price, Equivalent };

struct MapColumnDescription {
  MapColumn column;
  // Keys of the table of user texts (platform/text/UserTexts.h).
  const char* heading;     // the screen's, the workbook's and the print's
  const char* csvHeading;  // the CSV's, after "<quotation> - " in a quotation's group; %1 the rate
  CellKind kind;
  const char* numberFormat;  // the workbook's, for a number
  double workbookWidth;      // in characters
};

const MapColumnDescription& describe(MapColumn column);
/// The heading of a column as the screen, the workbook and the print show it.
QString heading(MapColumn column);

/// A column of the laid-out map: which column, of which quotation (-1 for the product's own).
struct MapPlace {
  MapColumn column;
  int quotation;
};
int mapColumnCount(size_t quotations);
MapPlace placeOf(int index);
int indexOf(MapColumn column, int quotation = -1);

/// How a cell is written: on the screen (and so in the headless print) numbers are grouped,
/// the marks carry their signs ("★ Melhor F") and a product's name is written on its first row
/// only; in a file every row is whole, numbers are not grouped and marks are words
/// ("Melhor, Frete F").
enum class CellStyle { Screen, File };

/// The text of a cell; empty for an offer the quotation does not make, except on a map opened
/// on a request, whose price cell then says why (absentText).
QString cellText(const QuotationMap& map, const MapRow& row, MapPlace place, const sup::FormatSettings& settings,
                 CellStyle style);
/// The text of a cell of the laid-out map as the screen shows it: cellText's on the screen,
/// "—" (or what the map of a request says) under the price of an offer not made, a product's
/// names on every row when `everyRowNamed` (a sorted or filtered grid).
QString shownText(const QuotationMap& map, size_t row, int column, const sup::FormatSettings& settings,
                  bool everyRowNamed);
/// What the map of a request says where `quotation` makes no offer on `row` ("não cotado"), or
/// an empty text.
QString absentText(const QuotationMap& map, const MapRow& row, int quotation);
/// The number of a cell of a number column, when the quotation makes that offer.
std::optional<double> cellNumber(const MapRow& row, MapPlace place);
/// The CSV's heading of a column.
QString csvHeading(const QuotationMap& map, MapPlace place, const sup::FormatSettings& settings);

/// The details sheet: one row per quotation.
enum class DetailColumn {
  Supplier,
  Code,
  CompanyName,
  Registration,
  Buyer,
  Branch,
  Validity,
  Freight,
  PaymentForm,
  Conditions,
  Notes,
  Sha256,
  ImportedAt,
  Number,
  Count
};

struct DetailColumnDescription {
  DetailColumn column;
  const char* heading;  // a key of the table of user texts
  double workbookWidth;
};

const DetailColumnDescription& describe(DetailColumn column);
QString heading(DetailColumn column);
QString detailText(const QuotationMap& map, size_t quotation, DetailColumn column, const sup::FormatSettings& settings);

}  // namespace quotationmap
