#pragma once
// The file list: the files of one folder whose names match its mask ("*.cot;*.xls*;*.ods"),
// letter case ignored, sorted by name; several entries can be selected at once.
//
// Every entry that is not a folder and not hidden (a name that starts with ".") is listed: also a pipe or a device
// (which the import then refuses with its reason) and a file whose name is not UTF-8, as archives made on other systems
// leave them. Such a name is shown with those bytes read as Windows-1252, and Items() gives it with the bytes kept
// (platform/files/NativeNames.h), so that a path built from it opens the very file.
//
// The list can follow its folder (setFollowsFolder): a file that arrives or leaves shows at
// once, with the selection, the current entry and the scroll position kept (Refresh).

#include <QListWidget>

class QFileSystemWatcher;
class QTimer;

namespace sup {

class TFileListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TFileListBox(QWidget* parent = nullptr);

  QString Directory() const { return directory_; }
  void setDirectory(const QString& directory);

  QString Mask() const { return mask_; }
  /// Patterns separated by ";"; assigning a different mask reads the folder again.
  void setMask(const QString& mask);

  /// Reads the folder again; the selection is gone afterwards.
  void Update();
  /// Reads the folder again and keeps what the buyer chose: the entries still there stay
  /// selected, the current entry and the scroll position stay.
  void Refresh();

  /// Watches the folder shown and refreshes the list when its entries change. A burst of
  /// changes (a copy of many files) is read once.
  void setFollowsFolder(bool follow);
  bool FollowsFolder() const { return watcher_ != nullptr; }

  /// Holds the list as it is while a run walks its entries by position: a change of the
  /// folder meanwhile is read once the last hold ends.
  class Hold {
   public:
    explicit Hold(TFileListBox& list);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    TFileListBox& list_;
  };

  int Count() const { return count(); }
  /// Name of entry i (counted from 0), without its folder.
  QString Items(int index) const;
  bool Selected(int index) const;
  void setSelected(int index, bool selected);
  int SelCount() const;

  void setItemHeight(int height);

 signals:
  /// The list read its folder again because the folder changed.
  void refreshed();

 private:
  void watchDirectory();
  void folderChanged();

  QString directory_;
  QString mask_;
  QFileSystemWatcher* watcher_ = nullptr;
  QTimer* refreshTimer_ = nullptr;
  int holds_ = 0;
  bool changedWhileHeld_ = false;
};

}  // namespace sup
