#include "platform/files/FileTexts.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace sup::filetexts {

QString systemReason(int error) {
  switch (error) {
    case ENOSPC: return QStringLiteral("o disco está cheio (não há espaço livre)");
    case EDQUOT: return QStringLiteral("o disco está cheio (a cota de espaço do usuário se esgotou)");
    case EFBIG: return QStringLiteral("o arquivo passa do tamanho máximo permitido");
    case EROFS: return QStringLiteral("a pasta está num disco somente de leitura");
    case EACCES:
    case EPERM: return QStringLiteral("sem permissão na pasta ou no arquivo");
    case EEXIST:
    case ENOTEMPTY: return QStringLiteral("já existe um arquivo com esse nome");
    case ENOENT: return QStringLiteral("o arquivo ou a pasta não existe");
    case ENOTDIR: return QStringLiteral("uma parte do caminho não é uma pasta");
    case EISDIR: return QStringLiteral("é uma pasta");
    case ELOOP: return QStringLiteral("o nome é um link simbólico");
    case ENAMETOOLONG: return QStringLiteral("o nome é longo demais");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("o arquivo está em uso");
    case EXDEV: return QStringLiteral("o novo nome fica em outro disco");
    case EIO: return QStringLiteral("erro de leitura ou gravação no disco");
    case EMFILE:
    case ENFILE: return QStringLiteral("há arquivos abertos demais");
    default: return QStringLiteral("erro do sistema %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
  }
}

QString sizeText(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  if (bytes >= kMiB && bytes % kMiB == 0) return QStringLiteral("%1 MiB (%2 bytes)").arg(bytes / kMiB).arg(bytes);
  return QStringLiteral("%1 bytes").arg(bytes);
}

QString cannotCreate(const QString& path, const QString& reason) {
  return QStringLiteral("Não foi possível criar o arquivo %1: %2.").arg(QDir::toNativeSeparators(path), reason);
}

QString cannotWrite(const QString& path, const QString& reason) {
  return QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(QDir::toNativeSeparators(path), reason);
}

QString cannotRead(const QString& path, const QString& reason) {
  return QStringLiteral("Não foi possível ler o arquivo %1: %2.").arg(QDir::toNativeSeparators(path), reason);
}

QString alreadyExists(const QString& existingPath) {
  return QStringLiteral("já existe o arquivo %1, que não foi alterado").arg(QDir::toNativeSeparators(existingPath));
}

QString notARegularFile(unsigned fileType) {
  switch (fileType & S_IFMT) {
    case S_IFDIR: return QStringLiteral("não é um arquivo comum, é uma pasta");
    case S_IFIFO: return QStringLiteral("não é um arquivo comum, é um pipe");
    case S_IFCHR:
    case S_IFBLK: return QStringLiteral("não é um arquivo comum, é um dispositivo");
    case S_IFSOCK: return QStringLiteral("não é um arquivo comum, é um soquete");
    default: return QStringLiteral("não é um arquivo comum");
  }
}

QString tooLarge(std::uint64_t limit) {
  return QStringLiteral("passa do limite de %1 que o servidor de aplicação aceita").arg(sizeText(limit));
}

QString nameNotUtf8() {
  return QStringLiteral("O nome do arquivo não está em UTF-8 (veio de outro sistema, talvez num arquivo compactado) e o "
                        "arquivo não pode ser aberto por esse nome; renomeie o arquivo e importe-o de novo.");
}

QString notSent(const QString& reason) { return QStringLiteral("O arquivo não foi enviado: %1.").arg(reason); }

QString refusedBySize(std::uint64_t limit) {
  return QStringLiteral("O servidor de aplicação recusou o arquivo: %1.").arg(tooLarge(limit));
}

QString importedNotRenamed(const QString& newPath, const QString& reason) {
  return QStringLiteral("A cotação foi importada, mas o arquivo não pôde ser renomeado para %1: %2.")
      .arg(QDir::toNativeSeparators(newPath), reason);
}

}  // namespace sup::filetexts
