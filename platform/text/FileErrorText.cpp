/*
 * Finds the user text that explains a failed file operation and wraps it in a sentence for the
 * attempted action. An errno is looked up directly. A QFileDevice is first traced back to an errno
 * by comparing its error string with the system's own messages, then by its error category. When
 * neither settles the cause, the free space on the disk decides between a full disk and an unknown
 * cause.
 */
#include "platform/text/FileErrorText.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QStorageInfo>
#include <cerrno>
#include <iterator>

#include "platform/text/UserTexts.h"

namespace sup {
namespace {

// Several numbers may share one key: ENOSPC and EDQUOT both read as a full disk.
struct ErrorKey {
  int errorNumber;
  const char* key;
};

// The causes a buyer can meet, each with its text in the table. Access denied is told
// apart by the action (reading or writing) below.
constexpr ErrorKey kErrorKeys[] = {
    {ENOENT, "arquivo.naoExiste"},      {ENOSPC, "arquivo.discoCheio"},      {EDQUOT, "arquivo.discoCheio"},
    {EROFS, "arquivo.somenteLeitura"},  {EEXIST, "arquivo.jaExiste"},        {EBUSY, "arquivo.emUso"},
    {ETXTBSY, "arquivo.emUso"},         {ENAMETOOLONG, "arquivo.nomeLongo"}, {ENOTDIR, "arquivo.caminhoInvalido"},
    {ELOOP, "arquivo.caminhoInvalido"}, {EISDIR, "arquivo.ehPasta"},         {EMFILE, "arquivo.muitosAbertos"},
    {ENFILE, "arquivo.muitosAbertos"},  {EIO, "arquivo.erroDisco"},          {EINTR, "arquivo.interrompido"},
    {EXDEV, "arquivo.outroDisco"},      {EFBIG, "arquivo.tamanhoMaximo"},
};

bool isAccessDenied(int errorNumber) { return errorNumber == EACCES || errorNumber == EPERM; }

QString folderOf(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absolutePath()); }

QString reasonText(const char* key, const QString& path) {
  return userText(key, {QDir::toNativeSeparators(path), folderOf(path)});
}

// Every action except Read, deleting and creating a folder included, gets the text about missing
// write permission.
QString accessDenied(FileAction action, const QString& path) {
  return reasonText(action == FileAction::Read ? "arquivo.semPermissaoLeitura" : "arquivo.semPermissaoEscrita", path);
}

// The folder (or the nearest one that still exists) has no space left.
bool diskIsFull(const QString& path) {
  // Starts at the parent folder, since the file itself may not exist. The climb ends at an
  // existing folder, at the root, or where a path is its own parent, which keeps it from looping
  // forever.
  QFileInfo at(QFileInfo(path).absolutePath());
  while (!at.exists() && !at.isRoot() && at.absoluteFilePath() != at.absolutePath()) at = QFileInfo(at.absolutePath());
  const QStorageInfo storage(at.absoluteFilePath());
  // Storage that cannot be queried counts as not full, so the cause stays unknown.
  return storage.isValid() && storage.bytesAvailable() == 0;
}

QString unknownCause(const QString& path) {
  return reasonText(diskIsFull(path) ? "arquivo.discoCheio" : "arquivo.causaDesconhecida", path);
}

// The error number whose system text the device reported, or 0.
int errorNumberOf(const QString& deviceText) {
  if (deviceText.isEmpty()) return 0;
  const auto matches = [&](int n) {
    const QString system = qt_error_string(n);
    // The suffix test accepts a device text that puts something before the system message. The
    // empty check matters because every string ends with an empty one, so the first number tried
    // would match.
    return !system.isEmpty() && (deviceText == system || deviceText.endsWith(system));
  };
  // The two access errors are not in the table, so they need their own tests.
  if (matches(EACCES)) return EACCES;
  if (matches(EPERM)) return EPERM;
  for (const ErrorKey& e : kErrorKeys) {
    if (matches(e.errorNumber)) return e.errorNumber;
  }
  return 0;
}

constexpr const char* actionKey(FileAction action) {
  switch (action) {
    case FileAction::Read:
      return "arquivo.naoLido";
    case FileAction::Create:
      return "arquivo.naoCriado";
    case FileAction::Write:
      return "arquivo.naoGravado";
    case FileAction::Delete:
      return "arquivo.naoExcluido";
    case FileAction::CreateFolder:
      return "arquivo.pastaNaoCriada";
  }
  // Reached only by a value outside the enumerators; the general "not written" text stands in.
  return "arquivo.naoGravado";
}

}  // namespace

QString systemErrorReason(FileAction action, const QString& path, int errorNumber) {
  // Comes before the table because this text depends on the action, while a table entry has one
  // text for all actions.
  if (isAccessDenied(errorNumber)) return accessDenied(action, path);
  for (const ErrorKey& e : kErrorKeys) {
    if (e.errorNumber == errorNumber) return reasonText(e.key, path);
  }
  return unknownCause(path);
}

QString fileErrorReason(FileAction action, const QString& path, const QFileDevice& file) {
  // The error string is tried first because it can single out one errno. The device's error
  // category is consulted only when no known message matches.
  const int errorNumber = errorNumberOf(file.errorString());
  if (errorNumber != 0) return systemErrorReason(action, path, errorNumber);
  if (file.error() == QFileDevice::PermissionsError) return accessDenied(action, path);
  return unknownCause(path);
}

QString fileFailureText(FileAction action, const QString& path, const QString& reason) {
  return userText(actionKey(action), {QDir::toNativeSeparators(path), reason});
}

QString fileFailureText(FileAction action, const QString& path, const QFileDevice& file) {
  return fileFailureText(action, path, fileErrorReason(action, path, file));
}

}  // namespace sup
