#pragma once
// The file list: the files of one folder whose names match its mask ("*.cot;*.xls*"),
// letter case ignored, sorted by name; several entries can be selected at once.
//
// Every entry that is not a folder and not hidden (a name that starts with ".") is listed: also a pipe or a device
// (which the import then refuses with its reason) and a file whose name is not UTF-8, as archives made on other systems
// leave them. Such a name is shown with those bytes read as Windows-1252, and Items() gives it with the bytes kept
// (platform/files/NativeNames.h), so that a path built from it opens the very file.

#include <QListWidget>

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

  int Count() const { return count(); }
  /// Name of entry i (counted from 0), without its folder.
  QString Items(int index) const;
  bool Selected(int index) const;
  void setSelected(int index, bool selected);
  int SelCount() const;

  void setItemHeight(int height);

 private:
  QString directory_;
  QString mask_;
};

}  // namespace sup
