/*
 * Serves a priced quotation map to Qt's views as a flat table and paints the two-row header above
 * it. Each change of map, rate or order happens inside a model reset and ends by rebuilding the
 * captions, which are kept by the quotation's position and would otherwise name the wrong supplier
 * once the columns move. Cell requests first resolve the column into a quotation and a map column,
 * then answer by role. The header resolves its sections the same way and asks the model for the
 * group's text.
 */
#include "map/screen/MapTableModel.h"

#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QPainter>

#include "map/model/MapTexts.h"
#include "platform/text/UserTexts.h"

namespace quotationmap {
namespace {

const QColor kBestFill(0xC6, 0xEF, 0xCE);
const QColor kBestInk(0x00, 0x61, 0x00);
const QColor kTieFill(0xFF, 0xEB, 0x9C);
const QColor kTieInk(0x7F, 0x60, 0x00);
// Has no fill of its own: it colours the marks of an offer that is neither best nor tied.
const QColor kFreightInk(0xB3, 0x4A, 0x00);
const QColor kGroupFill(0x1F, 0x3A, 0x5F);
const QColor kProductFill(0xF4, 0xF7, 0xFB);
// A line of a request with fewer quotations than the minimum.
const QColor kShortFill(0xFD, 0xEB, 0xDD);
const QColor kShortInk(0xB0, 0x3A, 0x00);

}  // namespace

MapTableModel::MapTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void MapTableModel::setMap(QuotationMap map, const sup::FormatSettings& settings) {
  beginResetModel();
  map_ = std::move(map);
  settings_ = settings;
  // The chosen order outlives the map it was chosen on. By name nothing is sorted here, so the map
  // has to arrive in that order.
  if (order_ != SupplierOrder::ByName) orderSuppliers(map_, order_);
  refreshCaptions();
  endResetModel();
}

void MapTableModel::refreshCaptions() {
  captions_.clear();
  for (size_t c = 0; c < map_.columns.size(); ++c) captions_ << texts::columnCaption(map_, c, settings_);
}

// A reset and not a mere dataChanged, because new equivalents may put the quotations in another
// order and so move whole columns. Views drop their selection on a reset.
void MapTableModel::setMonthlyRate(double monthlyRatePercent) {
  beginResetModel();
  reprice(map_, monthlyRatePercent);
  if (order_ != SupplierOrder::ByName) orderSuppliers(map_, order_);
  refreshCaptions();
  endResetModel();
}

void MapTableModel::setSupplierOrder(SupplierOrder order) {
  beginResetModel();
  order_ = order;
  // Sorted even for ByName, unlike in setMap: the map held may stand in another order by now.
  orderSuppliers(map_, order_);
  refreshCaptions();
  endResetModel();
}

void MapTableModel::setEveryRowNamed(bool named) {
  if (named == everyRowNamed_) return;
  everyRowNamed_ = named;
  // Only the product's own columns are announced, and without a reset, so the selection stays.
  // With no rows there is no valid index to announce.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kProductColumnCount - 1));
}

// Also gives -1 for a column past the last quotation, so callers can index captions and offers
// with any result that is not negative.
int MapTableModel::quotationOf(int column) const {
  const int q = placeOf(column).quotation;
  return q < static_cast<int>(map_.columns.size()) ? q : -1;
}

// The pointer leads into the map held here: use it at once, and not after the map, the rate or the
// order has changed.
const Offer* MapTableModel::offerAt(const QModelIndex& index) const {
  if (!index.isValid() || index.row() >= static_cast<int>(map_.rows.size())) return nullptr;
  const int q = quotationOf(index.column());
  if (q < 0) return nullptr;
  const auto& offer = map_.rows[index.row()].offers[q];
  return offer ? &*offer : nullptr;
}

QString MapTableModel::groupCaption(int column) const {
  const int q = quotationOf(column);
  if (q < 0) return QString();
  QString caption = captions_[q];
  // Added here and not in the kept captions, because the cell's tip uses the bare caption and has
  // a freight line of its own.
  if (map_.columns[q].freightPaidByBuyer()) caption += QStringLiteral("  ·  frete F");
  return caption;
}

int MapTableModel::rowCount(const QModelIndex& parent) const {
  // A table has no children, so a valid parent has no rows.
  return parent.isValid() ? 0 : static_cast<int>(map_.rows.size());
}

int MapTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : mapColumnCount(map_.columns.size());
}

QVariant MapTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const MapRow& row = map_.rows[index.row()];
  const MapPlace place = placeOf(index.column());
  const bool number = describe(place.column).kind != CellKind::Text;
  if (role == SortRole) {
    // The file style does not look at whether every row is named, so sorting does not depend on
    // how the names are shown.
    if (place.quotation < 0) return cellText(map_, row, place, settings_, CellStyle::File);
    if (const std::optional<double> value = cellNumber(row, place)) return *value;
    // A number column without a number gives an empty variant, not an empty text, so that texts
    // and numbers are not mixed in one column's comparison.
    if (describe(place.column).kind != CellKind::Text) return {};
    return cellText(map_, row, place, settings_, CellStyle::File);
  }
  if (role == Qt::DisplayRole) {
    QString text = displayText(index.row(), index.column());
    // An empty cell of an offer not made has no text at all, as before.
    if (text.isEmpty() && place.quotation >= 0 && !offerAt(index)) return {};
    return text;
  }
  // Each case in here returns, so the code below meets only the columns of a quotation.
  if (place.quotation < 0) {
    switch (role) {
      case Qt::ToolTipRole: {
        // The four texts go in with one call: a "%1" inside a product's name is then left as it
        // is, which chained calls would replace.
        QString tip = QStringLiteral("%1 %2 · marca %3 %4").arg(row.product, row.productName, row.brand, row.brandName);
        if (!row.requested.isEmpty()) tip += QStringLiteral("\nPedido: ") + row.requested;
        if (!row.shortfall.isEmpty()) tip += u'\n' + row.shortfall;
        return tip;
      }
      case Qt::BackgroundRole:
        return QBrush(row.shortfall.isEmpty() ? kProductFill : kShortFill);
      case Qt::ForegroundRole:
        return row.shortfall.isEmpty() ? QVariant() : QVariant(QBrush(kShortInk));
      case Qt::FontRole: {
        QFont font = QApplication::font();
        font.setBold(place.column == MapColumn::Product);
        return font;
      }
      default:
        return {};
    }
  }
  const int q = quotationOf(index.column());
  const Offer* offer = offerAt(index);
  if (!offer || q < 0) {
    if (role == Qt::ForegroundRole) return QBrush(QColor(0xB0, 0xB0, 0xB0));
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
  }
  const bool byBuyer = map_.columns[q].freightPaidByBuyer();
  const bool marks = place.column == MapColumn::Marks;
  switch (role) {
    case Qt::TextAlignmentRole:
      return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      // Tie is asked before best, here and for the ink below, so an offer with both flags gets the
      // matching amber pair.
      if (offer->tie) return QBrush(kTieFill);
      if (offer->best) return QBrush(kBestFill);
      return {};
    case Qt::ForegroundRole:
      if (offer->tie) return QBrush(kTieInk);
      if (offer->best) return QBrush(kBestInk);
      if (marks && byBuyer) return QBrush(kFreightInk);
      return {};
    case Qt::FontRole: {
      QFont font = QApplication::font();
      // On a best or tied offer the freight ink gives way to the price colours; the bold type
      // still applies to its marks.
      font.setBold(offer->best || (marks && byBuyer));
      return font;
    }
    case Qt::ToolTipRole:
      // Names the rate next to the equivalent price, which holds only at that rate.
      return QStringLiteral("%1 · %2\n").arg(captions_[q], row.productName) +
             sup::userText("mapa.dicaOferta")
                 .arg(texts::price(offer->price, settings_), texts::equivalent(offer->equivalent, settings_),
                      texts::rate(map_.monthlyRatePercent, settings_)) +
             (byBuyer ? u'\n' + sup::userText("mapa.dicaFreteF") : QString());
    default:
      return {};
  }
}

QVariant MapTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Rows are numbered by their position in this model, from 1.
  if (orientation == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
  if (role == GroupRole) return groupCaption(section);
  const MapColumnDescription& column = describe(placeOf(section).column);
  if (role == Qt::TextAlignmentRole)
    return int((column.kind != CellKind::Text ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  return heading(placeOf(section).column);
}

MapHeaderView::MapHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setDefaultAlignment(Qt::AlignCenter);
  setHighlightSections(false);
}

QSize MapHeaderView::sizeHint() const {
  QSize size = QHeaderView::sizeHint();
  // Room for two lines of text and 14 pixels around them: a font 16 pixels high gives 46, which
  // paintSection splits into halves of 23.
  size.setHeight(fontMetrics().height() * 2 + 14);
  return size;
}

void MapHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  const QAbstractItemModel* table = model();
  // The lower part takes the odd pixel: a height of 47 splits into 23 above and 24 below, with no
  // gap.
  const QRect lower(rect.left(), rect.top() + rect.height() / 2, rect.width(), rect.height() - rect.height() / 2);
  const QRect upper(rect.left(), rect.top(), rect.width(), rect.height() / 2);
  const int quotation = placeOf(logicalIndex).quotation;
  if (!table || quotation < 0) {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    return;
  }
  painter->save();
  QHeaderView::paintSection(painter, lower, logicalIndex);
  // The quotation's name over its columns: each section paints its part of the one text.
  const int first = indexOf(kFirstOfferColumn, quotation);
  // May be negative when the group is partly scrolled out. A group 240 wide at -80 still centres
  // its text on the whole group, at 40, so the parts painted by its sections fit together.
  const int left = sectionViewportPosition(first);
  int width = 0;
  // Counts on the group's sections standing side by side in logical order.
  for (int s = first; s < first + kOfferColumnCount; ++s) width += sectionSize(s);
  const QRect group(left, upper.top(), width, upper.height());
  // Set only after the lower half is painted, which it would cut off. Without it each section
  // would write the whole name over its neighbours.
  painter->setClipRect(upper);
  painter->fillRect(upper, kGroupFill);
  painter->setPen(QColor(0xFF, 0xFF, 0xFF));
  QFont font = painter->font();
  font.setBold(true);
  painter->setFont(font);
  // The margins of 4 pixels on each side match the 8 taken from the width when the text is
  // shortened.
  painter->drawText(group.adjusted(4, 0, -4, 0), Qt::AlignCenter,
                    painter->fontMetrics().elidedText(
                        table->headerData(logicalIndex, Qt::Horizontal, MapTableModel::GroupRole).toString(),
                        Qt::ElideRight, width - 8));
  painter->setPen(QColor(0x9F, 0xB3, 0xC8));
  // Drawn by the group's first section alone, so the line parts one quotation from the next and
  // not its own columns.
  if (logicalIndex == first) painter->drawLine(upper.topLeft(), upper.bottomLeft());
  painter->restore();
}

}  // namespace quotationmap
