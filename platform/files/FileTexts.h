#pragma once
// The buyer's texts about the files of an import that no system error explains: a file that
// is not a regular one or is too large, a size refused by the server, a rename that failed
// after the import, a supplier's file in the way. Their words are
// in the table of user texts; a failed system call is told by FileErrorText.h.

#include <QString>
#include <cstdint>

namespace sup::filetexts {

/// A size in bytes as the buyer reads it: "16 MiB (16777216 bytes)", "900 bytes".
QString sizeText(std::uint64_t bytes);

/// Why a file that is not a regular file is not read: "não é um arquivo comum, é um pipe".
QString notARegularFile(unsigned fileMode);
/// Why a file larger than the limit of the application server's requests is not read.
QString tooLarge(std::uint64_t limit);

/// A file of the name (or of one the buyer takes for it) is there already and stays.
QString quotationFileInTheWay(const QString& existingPath);
/// The message of a quotation file that was not sent, with the reason.
QString notSent(const QString& reason);
/// The message of a quotation file that the application server refused by its size limit.
QString refusedBySize(std::uint64_t limit);
/// The message of a file whose quotation was imported but that kept its name.
QString importedNotRenamed(const QString& newPath, const QString& reason);

}  // namespace sup::filetexts
