/*
 * Shows the current folder as a tree: its ancestors from the root down, then its direct
 * subfolders. directory_ is the state everything follows from; rebuild() draws the whole tree anew
 * from it. Activating an item calls setDirectory(), which rebuilds the tree, passes the folder to
 * the linked file list and then emits changed().
 */
#include "platform/ui/DirectoryListBox.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include "platform/ui/FileListBox.h"

namespace sup {
namespace {
// Each item carries its full path under this role, because its visible text is only the folder's
// name.
constexpr int kPathRole = Qt::UserRole + 1;

class RowHeightDelegate : public QStyledItemDelegate {
 public:
  RowHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(height_);
    return size;
  }
  int height_;
};
}  // namespace

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(false);
  setIndentation(10);
  setUniformRowHeights(true);
  setIconSize(QSize(14, 14));
  // The view does not take ownership of a delegate, so the list is made its parent.
  setItemDelegate(new RowHeightDelegate(itemHeight_, this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setExpandsOnDoubleClick(false);
  connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    // toString() gives a string of its own, which is needed because setDirectory() rebuilds the
    // tree and thereby deletes item.
    if (item) setDirectory(item->data(0, kPathRole).toString());
  });
  directory_ = QDir::cleanPath(QDir::currentPath());
  rebuild();
}

void TDirectoryListBox::setItemHeight(int height) {
  itemHeight_ = height;
  // A delegate's height is fixed when it is made, so a new height takes a new delegate.
  setItemDelegate(new RowHeightDelegate(itemHeight_, this));
}

// Returns false and changes nothing when path is empty or not an existing folder. The current
// folder returns true without a rebuild or a signal; Refresh() is the way to read the disk again.
bool TDirectoryListBox::setDirectory(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isDir()) return false;
  const QString clean = QDir::cleanPath(info.absoluteFilePath());
  if (clean == directory_) return true;
  directory_ = clean;
  rebuild();
  if (fileList_) fileList_->setDirectory(directory_);
  emit changed(directory_);
  return true;
}

void TDirectoryListBox::Refresh() {
  // rebuild() empties the tree and scrolls to the current folder, so the position is saved first
  // and put back afterwards.
  const int scrolled = verticalScrollBar()->value();
  rebuild();
  verticalScrollBar()->setValue(scrolled);
}

void TDirectoryListBox::setFileList(TFileListBox* fileList) {
  fileList_ = fileList;
  if (fileList_) fileList_->setDirectory(directory_);
}

void TDirectoryListBox::rebuild() {
  clear();
  const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);

  // The chain from the root down to the current folder, each one a child of the previous.
  QStringList chain;
  // Climbs until the root or until cdUp() fails, prepending each folder: "/data/in" gives "/",
  // "/data", "/data/in". The chain therefore holds at least the current folder.
  for (QDir dir(directory_);;) {
    chain.prepend(dir.absolutePath());
    if (dir.isRoot() || !dir.cdUp()) break;
  }
  QTreeWidgetItem* parentItem = nullptr;
  for (const QString& folder : chain) {
    // fileName() is empty for a root such as "/", so a root shows its whole path.
    const QString name = QDir(folder).isRoot() ? folder : QFileInfo(folder).fileName();
    auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(this);
    item->setText(0, name);
    item->setIcon(0, openIcon);
    item->setData(0, kPathRole, folder);
    item->setToolTip(0, folder);
    item->setExpanded(true);
    parentItem = item;
  }
  QTreeWidgetItem* currentItem = parentItem;
  // Only one level is read, however deep the disk goes; names sort by locale without regard to
  // case.
  const QStringList children =
      QDir(directory_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
  for (const QString& child : children) {
    auto* item = new QTreeWidgetItem(currentItem);
    item->setText(0, child);
    item->setIcon(0, closedIcon);
    item->setData(0, kPathRole, QDir(directory_).filePath(child));
  }
  if (currentItem) {
    currentItem->setExpanded(true);
    QFont bold = currentItem->font(0);
    bold.setBold(true);
    currentItem->setFont(0, bold);
    setCurrentItem(currentItem);
    scrollToItem(currentItem);
  }
}

}  // namespace sup
