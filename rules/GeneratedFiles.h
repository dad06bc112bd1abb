#pragma once
// The quotation files that the conversion generated from workbooks during one run, each with
// the identity of the file that was created. Only these may be deleted by the run: after their
// text is read for submission, when a later conversion of the same run would write the same
// name, and at the end of the run (also when it breaks off), so that a generated file never
// outlives its run and is never taken for a file that a supplier sent.

#include <QString>
#include <vector>

#include "platform/files/SafeFiles.h"

namespace sup03300 {

class GeneratedFiles {
 public:
  /// Forgets every file, deleting none (a new run starts).
  void forgetAll() { files_.clear(); }

  void add(const QString& path, const sup::files::FileIdentity& identity);
  bool contains(const QString& path) const;

  /// Deletes the file at path when it is one of these and still the file that was created
  /// (never a file or link put in its place since), and forgets it. Returns whether one of
  /// these was at path.
  bool remove(const QString& path);

  /// Deletes every file still listed, as remove() does.
  void removeAll();

 private:
  struct Generated {
    QString path;
    sup::files::FileIdentity identity;
  };
  std::vector<Generated> files_;
};

}  // namespace sup03300
