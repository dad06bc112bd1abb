#pragma once
// A table whose first columns stay in place while the others scroll sideways (the map's
// product and description beside every supplier). The standing columns are a second view laid
// over the table's left edge, on the same model and selection, kept the same widths, heights
// and vertical position.

#include <QTableView>
#include <vector>

namespace quotationmap {

class FrozenColumnsView : public QTableView {
  Q_OBJECT
 public:
  /// `standing`: how many columns from the left stay in place.
  explicit FrozenColumnsView(int standing, QWidget* parent = nullptr);

  void setModel(QAbstractItemModel* model) override;
  /// The view of the standing columns (its header is made like the table's when one is given).
  QTableView* standingView() const { return standing_; }
  /// Gives the standing view a header of its own kind (the table's is set by the caller).
  void setStandingHeader(QHeaderView* header);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  void updateGeometries() override;

 private:
  void followSections(QHeaderView* header);
  void followTableHeader();
  void showStandingColumns();
  void placeStandingView();
  int standingWidth() const;

  int count_;
  QTableView* standing_;
  std::vector<QMetaObject::Connection> tableHeader_;
};

}  // namespace quotationmap
