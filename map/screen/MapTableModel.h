#pragma once
// The map as a table for the screen: product, description and brand, then three columns per
// quotation (price, equivalent cash price, marks). The best price of a product is green, a
// tied best amber; a quotation with freight paid by the buyer says "F" on every offer. The
// header draws each quotation's name once over its three columns.

#include <QAbstractTableModel>
#include <QHeaderView>

#include "map/model/QuotationMap.h"
#include "platform/text/RegionalSettings.h"

namespace quotationmap {

class MapTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kFixedColumns = 3;
  static constexpr int kColumnsPerQuotation = 3;
  enum Part { PricePart, EquivalentPart, MarksPart };

  explicit MapTableModel(QObject* parent = nullptr);

  void setMap(QuotationMap map, const sup::FormatSettings& settings);
  const QuotationMap& map() const { return map_; }

  /// The quotation of a column, or -1 for the product's own columns.
  int quotationOf(int column) const;
  static Part partOf(int column) { return static_cast<Part>((column - kFixedColumns) % kColumnsPerQuotation); }
  /// The offer at a cell, or nullptr.
  const Offer* offerAt(const QModelIndex& index) const;
  /// The text of a quotation's group over its columns; headerData gives it for GroupRole too.
  static constexpr int GroupRole = Qt::UserRole + 1;
  QString groupCaption(int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QuotationMap map_;
  sup::FormatSettings settings_;
  QStringList captions_;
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
