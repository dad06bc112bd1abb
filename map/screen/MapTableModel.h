#pragma once
// The map as a table for the screen, laid out by the map's columns (map/model/MapColumns.h):
// the product's own columns, then each quotation's group (price, equivalent cash price,
// marks). The best price of a product is green, a tied best amber; a quotation with freight
// paid by the buyer says "F" on every offer. The header draws each quotation's name once over
// its group.

#include <QAbstractTableModel>
#include <QHeaderView>

#include "map/model/MapColumns.h"
#include "map/model/QuotationMap.h"
#include "platform/text/RegionalSettings.h"

namespace quotationmap {

class MapTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit MapTableModel(QObject* parent = nullptr);

  void setMap(QuotationMap map, const sup::FormatSettings& settings);
  const QuotationMap& map() const { return map_; }
  /// The map priced again at another monthly rate, in place (the suppliers' order kept).
  void setMonthlyRate(double monthlyRatePercent);
  /// The quotations side by side in this order, from now on.
  void setSupplierOrder(SupplierOrder order);
  SupplierOrder supplierOrder() const { return order_; }
  /// Whether every row names its product (when the rows are sorted or filtered, a row is no
  /// longer next to the product's first one).
  void setEveryRowNamed(bool named);

  /// What a column sorts by: the number of a number column (an offer not made sorts last),
  /// else the text.
  static constexpr int SortRole = Qt::UserRole + 2;

  /// The quotation of a column, or -1 for the product's own columns.
  int quotationOf(int column) const;
  /// The offer at a cell, or nullptr.
  const Offer* offerAt(const QModelIndex& index) const;
  /// The text of a quotation's group over its columns; headerData gives it for GroupRole too.
  static constexpr int GroupRole = Qt::UserRole + 1;
  QString groupCaption(int column) const;
  /// The text a cell shows (its DisplayRole), without the variant: the headless print reads
  /// every cell of a large map twice.
  QString displayText(int row, int column) const {
    return shownText(map_, static_cast<size_t>(row), column, settings_, everyRowNamed_);
  }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  void refreshCaptions();

  QuotationMap map_;
  sup::FormatSettings settings_;
  QStringList captions_;
  SupplierOrder order_ = SupplierOrder::ByName;
  bool everyRowNamed_ = false;
};

/// The horizontal header: a row with each quotation's name over its columns, and a row with
/// the column's own caption.
class MapHeaderView : public QHeaderView {
  Q_OBJECT
 public:
  explicit MapHeaderView(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

}  // namespace quotationmap
