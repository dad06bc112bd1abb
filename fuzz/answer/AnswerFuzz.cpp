// Any bytes as the body of the import service's answer: read as the answer to call 1 with the
// three arguments of ImportarPedCol, its value checked as the import checks it, loaded into
// the error rows and turned into the file's error lines. A ProtocolViolation, an RpcFault or
// a sup::Exception is the expected answer to a bad body; anything else (a crash, a sanitizer
// report, another exception, a leak, a hang, lines past their bounds) is a finding.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "import/ErrorLines.h"
#include "import/ImportComponents.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/net/CheckResultServ.h"
#include "platform/net/JsonRpc.h"
#include "platform/ui/Messages.h"

namespace {

const sup::TMessages& catalogue() {
  static sup::TMessages* messages = [] {
    auto* m = new sup::TMessages;
    m->setMessages({QStringLiteral("1|Não foi possível gerar cotação para nenhum item."),
                    QStringLiteral("2|Produto %s com preço unitário zerado."),
                    QStringLiteral("3|Fornecedor %s não atende a região %s."),
                    QStringLiteral("4|Produto %s não cadastrado e ou não qualificado para o fornecedor %s."),
                    QStringLiteral("5|Produto %s não cadastrado e ou não qualificado para a marca %s."),
                    QStringLiteral("Erro_Arquivo|%s, com erro: %s.")});
    return m;
  }();
  return *messages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  (void)sup::jsonrpc::decodeFault(body);
  try {
    const sup::jsonrpc::Answer answer = sup::jsonrpc::decodeAnswer(body, 1, 3);
    const sup::TRemoteValue value = sup::jsonrpc::toRemoteValue(answer);
    sup::TClientDataSet* rows = sup03300::createErrorRows(nullptr);
    try {
      rows->setData(sup::CheckResultServ(value, true, 4));
      const QStringList lines = sup03300::errorReportLines(*rows, catalogue(), QStringLiteral("/pasta/a.cot"));
      if (lines.size() > sup03300::kMaxLinesPerFile + 1) std::abort();
      for (const QString& line : lines) {
        if (line.size() > 2 * sup03300::kMaxLineChars) std::abort();  // UTF-16 units of as many characters
      }
      if (!rows->IsEmpty() && lines.isEmpty()) std::abort();  // rows always give a line
    } catch (const sup::Exception&) {
    }
    delete rows;
  } catch (const sup::jsonrpc::ProtocolViolation&) {
  } catch (const sup::jsonrpc::RpcFault&) {
  }
  return 0;
}
