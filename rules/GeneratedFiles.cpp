#include "rules/GeneratedFiles.h"

#include <algorithm>

namespace sup03300 {

void GeneratedFiles::add(const QString& path, const sup::files::FileIdentity& identity) {
  // An earlier file of this name is gone already: the new one could not have been created.
  std::erase_if(files_, [&](const Generated& g) { return g.path == path; });
  files_.push_back({path, identity});
}

bool GeneratedFiles::contains(const QString& path) const {
  return std::any_of(files_.begin(), files_.end(), [&](const Generated& g) { return g.path == path; });
}

bool GeneratedFiles::remove(const QString& path) {
  const auto found = std::find_if(files_.begin(), files_.end(), [&](const Generated& g) { return g.path == path; });
  if (found == files_.end()) return false;
  sup::files::removeIfSameFile(found->path, found->identity);
  files_.erase(found);
  return true;
}

void GeneratedFiles::removeAll() {
  for (const Generated& g : files_) sup::files::removeIfSameFile(g.path, g.identity);
  files_.clear();
}

}  // namespace sup03300
