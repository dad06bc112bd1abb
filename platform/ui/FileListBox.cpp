#include "platform/ui/FileListBox.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QRegularExpression>
#include <algorithm>

#include "platform/files/NativeNames.h"
#include "platform/ui/ShownTextDelegate.h"

namespace sup {

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent), mask_(QStringLiteral("*.*")) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setUniformItemSizes(true);
  setItemDelegate(new ShownTextDelegate(this));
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

namespace {

constexpr int kNameRole = Qt::UserRole + 1;

struct Entry {
  QString name;      // with the bytes that are not UTF-8 kept
  QString readable;  // as the buyer reads it
};

// Whether the folder's entry is to be listed: anything but a folder (a link is taken for what
// it points at; a link that points at nothing is no file).
bool listable(int folder, const char* name) {
  struct stat st {};
  return ::fstatat(folder, name, &st, 0) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

void TFileListBox::Update() {
  clear();
  if (directory_.isEmpty()) return;
  std::vector<QRegularExpression> patterns;
  for (const QString& pattern : mask_.split(u';', Qt::SkipEmptyParts)) {
    patterns.emplace_back(QRegularExpression::wildcardToRegularExpression(pattern.trimmed()),
                          QRegularExpression::CaseInsensitiveOption);
  }
  auto matches = [&](const QString& name) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const QRegularExpression& p) { return p.match(name).hasMatch(); });
  };

  std::vector<Entry> entries;
  if (DIR* dir = ::opendir(files::nativeName(directory_).constData())) {
    while (const dirent* e = ::readdir(dir)) {
      const QByteArray raw(e->d_name);
      if (raw.startsWith('.')) continue;  // hidden, as the folder's own entries
      const QString name = files::programName(raw);
      const QString readable = files::readableName(name);
      if (!matches(readable) || !listable(::dirfd(dir), e->d_name)) continue;
      entries.push_back({name, readable});
    }
    ::closedir(dir);
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    const int ignoringCase = a.readable.compare(b.readable, Qt::CaseInsensitive);
    return ignoringCase != 0 ? ignoringCase < 0 : a.name < b.name;
  });
  for (const Entry& entry : entries) {
    auto* item = new QListWidgetItem(entry.readable, this);
    item->setData(kNameRole, entry.name);
  }
}

QString TFileListBox::Items(int index) const {
  const QListWidgetItem* entry = item(index);
  return entry ? entry->data(kNameRole).toString() : QString();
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
