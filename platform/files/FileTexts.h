#pragma once
// The buyer's texts about files on disk: why a file could not be created, written, read,
// renamed or removed. Kept in one place so that each reason reads the same wherever it
// shows. Reasons are lower-case clauses without a final stop, to be put into a sentence.

#include <QString>

#include <cstdint>

namespace sup::filetexts {

/// Why a system call on a file failed, from its errno: "não há espaço livre no disco", ...
QString systemReason(int error);

/// A size in bytes as the buyer reads it: "16 MiB (16777216 bytes)", "900 bytes".
QString sizeText(std::uint64_t bytes);

/// "Não foi possível criar o arquivo P: reason."
QString cannotCreate(const QString& path, const QString& reason);
/// "Não foi possível gravar o arquivo P: reason."
QString cannotWrite(const QString& path, const QString& reason);
/// "Não foi possível ler o arquivo P: reason."
QString cannotRead(const QString& path, const QString& reason);

/// A file of that name (or of a name that differs only in letter case) is there already.
QString alreadyExists(const QString& existingPath);

/// The reason a file that is not a regular file is not read: "é uma pasta", "é um pipe", ...
QString notARegularFile(unsigned fileType);
/// A file larger than the limit of the application server's requests.
QString tooLarge(std::uint64_t limit);

/// The message of a file whose name is not UTF-8 and that therefore cannot be opened.
QString nameNotUtf8();
/// The message of a quotation file that was not sent, with the reason: "O arquivo não foi
/// enviado: reason."
QString notSent(const QString& reason);
/// The message of a quotation file that the application server refused by its size limit.
QString refusedBySize(std::uint64_t limit);
/// The message of a file whose quotation was imported but that kept its name: "A cotação foi
/// importada, mas o arquivo não pôde ser renomeado para NEW: reason."
QString importedNotRenamed(const QString& newPath, const QString& reason);

}  // namespace sup::filetexts
