/*
 * Turns the code from renameNoReplace into a bool, storing it in error even when it is 0.
 */
#include "import/FileRename.h"

#include "platform/files/SafeFiles.h"

namespace sup03300 {

bool renameKeepingExisting(const QString& from, const QString& to, int* error) {
  const int failure = sup::files::renameNoReplace(from, to);
  if (error != nullptr) *error = failure;
  return failure == 0;
}

}  // namespace sup03300
