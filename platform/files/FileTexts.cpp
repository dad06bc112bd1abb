/*
 * Picks a key of the user text table and fills in its arguments; the texts nest, as
 * refusedBySize() embeds tooLarge(), which embeds sizeText().
 */
#include "platform/files/FileTexts.h"

#include <sys/stat.h>

#include <QDir>

#include "platform/text/UserTexts.h"

namespace sup::filetexts {

QString sizeText(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  // Only whole mebibytes get the short form: 16777216 gives 16 together with the byte count, while
  // 1572864 (one and a half) and 0 are told in bytes alone.
  if (bytes >= kMiB && bytes % kMiB == 0) {
    return userText("tamanho.mebibytes", {QString::number(bytes / kMiB), QString::number(bytes)});
  }
  return userText("tamanho.bytes", {QString::number(bytes)});
}

QString notARegularFile(unsigned fileMode) {
  // S_IFMT strips the permission bits and leaves the kind of file; a kind without its own case
  // gets the general text.
  switch (fileMode & S_IFMT) {
    case S_IFDIR:
      return userText("arquivo.naoComumPasta");
    case S_IFIFO:
      return userText("arquivo.naoComumPipe");
    case S_IFCHR:
    case S_IFBLK:
      return userText("arquivo.naoComumDispositivo");
    case S_IFSOCK:
      return userText("arquivo.naoComumSoquete");
    default:
      return userText("arquivo.naoComum");
  }
}

QString tooLarge(std::uint64_t limit) { return userText("arquivo.passaDoLimite", {sizeText(limit)}); }

QString quotationFileInTheWay(const QString& existingPath) {
  return userText("importacao.cotacaoExistente", {QDir::toNativeSeparators(existingPath)});
}

QString notSent(const QString& reason) { return userText("importacao.naoEnviado", {reason}); }

QString refusedBySize(std::uint64_t limit) { return userText("importacao.recusadoPeloTamanho", {tooLarge(limit)}); }

QString importedNotRenamed(const QString& newPath, const QString& reason) {
  return userText("importacao.naoRenomeado", {QDir::toNativeSeparators(newPath), reason});
}

}  // namespace sup::filetexts
