#pragma once
// A small disk of its own for a test: a tmpfs of a given size mounted on a temporary folder,
// which a test can fill up or make read-only. Mounting needs the right to mount (the
// superuser); without it mounted() is false and the test skips.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstddef>

namespace sup::test {

class SmallDisk {
 public:
  explicit SmallDisk(std::size_t bytes) : options_("size=" + QByteArray::number(static_cast<qulonglong>(bytes))) {
    if (!dir_.isValid()) return;
    mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       options_.constData()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  QString path() const { return dir_.path(); }
  QString filePath(const QString& name) const { return QDir(dir_.path()).filePath(name); }

  /// Fills the disk's free space with one file of the given name.
  void fill(const QString& name = QStringLiteral("filler")) const {
    const int fd = ::open(QFile::encodeName(filePath(name)).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), static_cast<std::size_t>(block.size())) > 0) {
    }
    // The last bytes of a page.
    while (::write(fd, "x", 1) > 0) {
    }
    ::close(fd);
  }

  /// Makes the disk read-only; its files stay readable.
  bool makeReadOnly() const {
    return ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs",
                   MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, options_.constData()) == 0;
  }

 private:
  QTemporaryDir dir_;
  QByteArray options_;
  bool mounted_ = false;
};

}  // namespace sup::test
