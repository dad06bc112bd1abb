#include "platform/ui/FileListBox.h"

#include <QDir>

namespace sup {

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent), mask_(QStringLiteral("*.*")) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setUniformItemSizes(true);
}

void TFileListBox::setItemHeight(int height) {
  // Uniform rows: the first item's size hint sets every row.
  setStyleSheet(QStringLiteral("QListWidget::item { height: %1px; }").arg(height));
}

void TFileListBox::setDirectory(const QString& directory) {
  directory_ = directory;
  Update();
}

void TFileListBox::setMask(const QString& mask) {
  if (mask == mask_) return;
  mask_ = mask;
  Update();
}

void TFileListBox::Update() {
  clear();
  if (directory_.isEmpty()) return;
  QDir dir(directory_);
  // QDir name filters ignore letter case unless told otherwise.
  const QStringList patterns = mask_.split(u';', Qt::SkipEmptyParts);
  const QStringList names = dir.entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
  addItems(names);
}

QString TFileListBox::Items(int index) const {
  const QListWidgetItem* entry = item(index);
  return entry ? entry->text() : QString();
}

bool TFileListBox::Selected(int index) const {
  const QListWidgetItem* entry = item(index);
  return entry && entry->isSelected();
}

void TFileListBox::setSelected(int index, bool selected) {
  if (QListWidgetItem* entry = item(index)) entry->setSelected(selected);
}

int TFileListBox::SelCount() const { return static_cast<int>(selectedItems().size()); }

}  // namespace sup
