/*
 * Two views show one model, and this code keeps them in step. Column widths pass one way, from the
 * table's header to the overlay, while the vertical scroll bars drive each other. A click on an
 * overlay heading sorts the table, whose header then sends the new indicator back.
 * showStandingColumns redoes hidden columns, widths and row height after a reset or layout change,
 * and placeStandingView fits the overlay to the result. A caller's own table header has to be in
 * place before setModel, which is where it is connected.
 */
#include "map/screen/FrozenColumns.h"

#include <QHeaderView>
#include <QScrollBar>

namespace quotationmap {

FrozenColumnsView::FrozenColumnsView(int standing, QWidget* parent)
    : QTableView(parent), count_(standing), standing_(new QTableView(this)) {
  standing_->setObjectName(QStringLiteral("standingColumns"));
  // Without focus of its own the overlay leaves the keyboard to the table, so the arrow keys still
  // go through moveCursor.
  standing_->setFocusPolicy(Qt::NoFocus);
  standing_->verticalHeader()->hide();
  standing_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  standing_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  standing_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  standing_->setWordWrap(false);
  setHorizontalScrollMode(ScrollPerPixel);
  setVerticalScrollMode(ScrollPerPixel);
  standing_->setVerticalScrollMode(ScrollPerPixel);
  // The overlay has to lie above the viewport, or the scrolling cells would be painted over it.
  viewport()->stackUnder(standing_);
  followSections(standing_->horizontalHeader());
  connect(verticalHeader(), &QHeaderView::sectionResized, this,
          [this](int section, int, int size) { standing_->setRowHeight(section, size); });
  // The two connections do not loop, because a scroll bar set to the value it already has emits
  // nothing. Both views scroll per pixel, so a value means the same offset in each.
  connect(standing_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
          &QAbstractSlider::setValue);
  connect(verticalScrollBar(), &QAbstractSlider::valueChanged, standing_->verticalScrollBar(),
          &QAbstractSlider::setValue);
}

void FrozenColumnsView::setStandingHeader(QHeaderView* header) {
  standing_->setHorizontalHeader(header);
  followSections(header);
  // A click on a standing heading sorts the table as a click on the table's own would.
  connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
    if (!isSortingEnabled()) return;
    // The order comes from the table's header, not from the one clicked. With column 1 sorted
    // ascending, a click on 1 gives descending, and a click on 0 after that gives ascending.
    const bool again = horizontalHeader()->sortIndicatorSection() == section;
    const Qt::SortOrder order = again && horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    sortByColumn(section, order);
  });
  header->setSortIndicatorShown(true);
  header->setSectionsClickable(true);
}

void FrozenColumnsView::followSections(QHeaderView* header) {
  // A header lays its sections out again after a reset of the model, at its own time: the
  // standing columns are shown and sized again then.
  connect(header, &QHeaderView::sectionCountChanged, this, &FrozenColumnsView::showStandingColumns);
}

// The old connections go first, so that a second setModel does not leave the same header connected
// twice.
void FrozenColumnsView::followTableHeader() {
  // The table's header as it is when the model is set (a caller may have put its own in).
  for (const QMetaObject::Connection& c : tableHeader_) disconnect(c);
  QHeaderView* header = horizontalHeader();
  tableHeader_ = {connect(header, &QHeaderView::sectionResized, this,
                          [this](int section, int, int size) {
                            if (section < count_) {
                              standing_->setColumnWidth(section, size);
                              placeStandingView();
                            }
                          }),
                  connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder order) {
                    standing_->horizontalHeader()->setSortIndicator(section, order);
                  })};
}

void FrozenColumnsView::setModel(QAbstractItemModel* model) {
  QTableView::setModel(model);
  followTableHeader();
  // The table's setModel has already made the selection model shared here. The overlay gets the
  // model first, since setting a model gives a view a new selection model, which would replace the
  // shared one.
  standing_->setModel(model);
  standing_->setSelectionModel(selectionModel());
  connect(model, &QAbstractItemModel::modelReset, this, &FrozenColumnsView::showStandingColumns);
  connect(model, &QAbstractItemModel::layoutChanged, this, &FrozenColumnsView::showStandingColumns);
  showStandingColumns();
}

void FrozenColumnsView::showStandingColumns() {
  const int columns = model() ? model()->columnCount() : 0;
  for (int c = 0; c < columns; ++c) {
    standing_->setColumnHidden(c, c >= count_);
    if (c < count_) standing_->setColumnWidth(c, columnWidth(c));
  }
  const int rows = model() ? model()->rowCount() : 0;
  // Only the first row is measured, and its height becomes the default for the overlay's rows.
  for (int r = 0; r < rows && r < 1; ++r) standing_->verticalHeader()->setDefaultSectionSize(rowHeight(r));
  standing_->setVisible(columns > 0);
  placeStandingView();
}

int FrozenColumnsView::standingWidth() const {
  int width = 0;
  const int columns = model() ? std::min(count_, model()->columnCount()) : 0;
  for (int c = 0; c < columns; ++c) width += columnWidth(c);
  return width;
}

void FrozenColumnsView::placeStandingView() {
  // The overlay starts right of the row headings and covers the column headings too. With row
  // headings 30 wide and a frame of 1 it begins at x = 31.
  standing_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), standingWidth(),
                         viewport()->height() + horizontalHeader()->height());
}

void FrozenColumnsView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  placeStandingView();
}

void FrozenColumnsView::updateGeometries() {
  QTableView::updateGeometries();
  placeStandingView();
}

QModelIndex FrozenColumnsView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
  // A cell that moves under the standing columns is scrolled out from under them.
  if (cursorAction == MoveLeft && current.column() >= count_ && visualRect(current).topLeft().x() < standingWidth()) {
    // With standing columns 280 wide, the bar at 500 and the cell at x = 200, the bar goes to 420
    // and the cell lands at x = 280, just clear of them.
    const int newValue = horizontalScrollBar()->value() + visualRect(current).topLeft().x() - standingWidth();
    horizontalScrollBar()->setValue(newValue);
  }
  return current;
}

void FrozenColumnsView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (index.column() >= count_) QTableView::scrollTo(index, hint);
}

}  // namespace quotationmap
