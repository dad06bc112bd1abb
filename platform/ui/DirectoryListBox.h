#pragma once
// The folder list: the current folder with its ancestors above it and its sub-folders
// below, one row each; activating a row (double click or Enter) makes it the current
// folder. A linked file list follows every change of folder.

#include <QTreeWidget>

namespace sup {

class TFileListBox;

class TDirectoryListBox : public QTreeWidget {
  Q_OBJECT
 public:
  /// Starts at the process's current folder.
  explicit TDirectoryListBox(QWidget* parent = nullptr);

  QString Directory() const { return directory_; }
  /// Moves to a folder; emits changed() when the folder is a different one. A path that
  /// is not an existing folder is refused (returns false, nothing changes).
  bool setDirectory(const QString& path);

  /// Reads the sub-folders of the current folder again.
  void Refresh();

  /// The file list that shows the files of the current folder.
  void setFileList(TFileListBox* fileList);

  /// Row height in pixels.
  void setItemHeight(int height);

 signals:
  void changed(const QString& directory);

 private:
  void rebuild();

  QString directory_;
  TFileListBox* fileList_ = nullptr;
  int itemHeight_ = 16;
};

}  // namespace sup
