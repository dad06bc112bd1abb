/*
 * Narrows and sorts the map's rows without touching the map. The filter text is folded once when
 * set, and each row's four texts are folded as they are tested. Sorting compares the values the
 * source gives under its sort role.
 */
#include "map/screen/MapFilterModel.h"

#include "map/screen/MapTableModel.h"

namespace quotationmap {

QString foldedForFilter(const QString& text) {
  // Decomposing splits a letter from its accent, which is then dropped: "Cotação" becomes
  // "cotacao".
  const QString decomposed = text.normalized(QString::NormalizationForm_D);
  QString folded;
  folded.reserve(decomposed.size());
  for (const QChar c : decomposed)
    if (c.category() != QChar::Mark_NonSpacing) folded += c.toLower();
  return folded;
}

MapFilterModel::MapFilterModel(MapTableModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source) {
  setSourceModel(source);
  setSortRole(MapTableModel::SortRole);
  setDynamicSortFilter(false);
}

void MapFilterModel::setProductFilter(const QString& text) {
  const QString folded = foldedForFilter(text.trimmed());
  // Text of spaces alone trims to empty, which accepts every row.
  if (folded == filter_) return;
  filter_ = folded;
  invalidateRowsFilter();
}

bool MapFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  if (filter_.isEmpty()) return true;
  const MapRow& row = source_->map().rows[static_cast<size_t>(sourceRow)];
  for (const QString* text : {&row.product, &row.productName, &row.brand, &row.brandName})
    if (foldedForFilter(*text).contains(filter_)) return true;
  return false;
}

bool MapFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const QVariant a = left.data(MapTableModel::SortRole), b = right.data(MapTableModel::SortRole);
  // An offer not made comes after every offer, whichever way the column is sorted.
  const bool ascending = sortOrder() == Qt::AscendingOrder;
  // Qt swaps the arguments' roles in a descending sort, so a missing value counts as largest when
  // ascending and smallest when descending.
  if (!a.isValid() || !b.isValid()) return ascending ? a.isValid() && !b.isValid() : !a.isValid() && b.isValid();
  if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double) return a.toDouble() < b.toDouble();
  const int byText = QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
  if (byText != 0) return byText < 0;
  // Equal texts fall back on the source row.
  return left.row() < right.row();
}

}  // namespace quotationmap
