#pragma once
// The map as the grid shows it: the rows whose product code, description, brand or brand name
// hold the filter's text (letter case and accents aside), sorted by any column (numbers as
// numbers, an offer not made last). The columns are the map's own, in its order.

#include <QSortFilterProxyModel>

namespace quotationmap {

class MapTableModel;

class MapFilterModel : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  explicit MapFilterModel(MapTableModel* source, QObject* parent = nullptr);

  void setProductFilter(const QString& text);
  QString productFilter() const { return filter_; }
  /// Whether the rows are not the map's own, in its order (sorted, or some left out).
  bool rearranged() const { return !filter_.isEmpty() || sortColumn() >= 0; }

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  MapTableModel* source_;
  QString filter_;  // folded
};

/// A text without accents and in lower case, as the filter compares it.
QString foldedForFilter(const QString& text);

}  // namespace quotationmap
