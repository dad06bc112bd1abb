#include "platform/ui/FileListBox.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFileSystemWatcher>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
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
  watchDirectory();
  Update();
}

namespace {
// Long enough for a copy of many files to be read once, short enough to feel immediate.
constexpr int kRefreshDelayMs = 150;
}  // namespace

void TFileListBox::setFollowsFolder(bool follow) {
  if (follow == FollowsFolder()) return;
  if (!follow) {
    delete watcher_;
    watcher_ = nullptr;
    return;
  }
  watcher_ = new QFileSystemWatcher(this);
  if (!refreshTimer_) {
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(kRefreshDelayMs);
    connect(refreshTimer_, &QTimer::timeout, this, &TFileListBox::folderChanged);
  }
  connect(watcher_, &QFileSystemWatcher::directoryChanged, refreshTimer_, qOverload<>(&QTimer::start));
  watchDirectory();
}

void TFileListBox::watchDirectory() {
  if (!watcher_) return;
  const QStringList watched = watcher_->directories();
  if (!watched.isEmpty()) watcher_->removePaths(watched);
  // A folder that cannot be watched (gone, or past the system's limit of watches) is still
  // read again by F5.
  if (!directory_.isEmpty()) watcher_->addPath(directory_);
}

void TFileListBox::folderChanged() {
  if (holds_ > 0) {
    changedWhileHeld_ = true;
    return;
  }
  // A folder removed and made again under the same name is watched anew.
  if (watcher_ && watcher_->directories().isEmpty()) watchDirectory();
  Refresh();
  emit refreshed();
}

TFileListBox::Hold::Hold(TFileListBox& list) : list_(list) { ++list_.holds_; }

TFileListBox::Hold::~Hold() {
  if (--list_.holds_ == 0 && list_.changedWhileHeld_) {
    list_.changedWhileHeld_ = false;
    if (list_.refreshTimer_) list_.refreshTimer_->start();
  }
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

void TFileListBox::Refresh() {
  QSet<QString> chosen;
  for (const QListWidgetItem* entry : selectedItems()) chosen.insert(entry->data(kNameRole).toString());
  const QString current = currentItem() ? currentItem()->data(kNameRole).toString() : QString();
  const int scrolled = verticalScrollBar()->value();
  Update();
  for (int i = 0; i < count(); ++i) {
    QListWidgetItem* entry = item(i);
    const QString name = entry->data(kNameRole).toString();
    if (name == current) setCurrentItem(entry, QItemSelectionModel::NoUpdate);
    entry->setSelected(chosen.contains(name));
  }
  verticalScrollBar()->setValue(scrolled);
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
