#pragma once
// Failed file operations told in Portuguese. The operating system's own text (English
// on most workstations: "No such file or directory", "Permission denied", "Unknown error")
// never reaches the buyer: the cause is translated through the table of user texts.

#include <QString>

class QFileDevice;

namespace sup {

/// What was being done to the file when it failed.
enum class FileAction { Read, Create, Write, Delete, CreateFolder };

/// The reason why action failed on path, from the error number (errno) it ended with.
QString systemErrorReason(FileAction action, const QString& path, int errorNumber);

/// The reason why action failed on path, from the device's own error. A failure without a
/// known cause on a disk with no space left reads as a full disk.
QString fileErrorReason(FileAction action, const QString& path, const QFileDevice& file);

/// The whole text: "Não foi possível gravar o arquivo <path>: <reason>".
QString fileFailureText(FileAction action, const QString& path, const QString& reason);
QString fileFailureText(FileAction action, const QString& path, const QFileDevice& file);

}  // namespace sup
