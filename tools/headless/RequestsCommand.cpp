// sup-headless requests [--settings FILE] [--all]
// sup-headless requests [--settings FILE] --remind N
//
// The requests for quotations of the user's branch (of every branch with --all), as the
// application server keeps them: a line each, by number, with its region, buyer, validity,
// reply deadline, lines and suppliers asked, and how many of those a send has reached.
//
// --remind N ("Lembrar") e-mails request N again to the suppliers asked that have not answered,
// each its workbook made anew, every send recorded (tools/headless/RequestMap.h).
//
// Exit code: 0 when there is at least one request, 1 when there is none, 2 when the server
// cannot be reached or answers an error (its message printed), 64 for wrong arguments.

#include <QDate>

#include "platform/core/Exceptions.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/UserTexts.h"
#include "roundtrip/RequestRecord.h"
#include "tools/headless/HeadlessSession.h"
#include "tools/headless/RequestMap.h"

namespace headless {
namespace {

QString shortDate(const QString& iso) {
  const QDate date = QDate::fromString(iso, QStringLiteral("yyyy-MM-dd"));
  return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : iso;
}

int requestsCommand(HeadlessSession&, const QStringList& arguments, const QString&) {
  if (!arguments.isEmpty() && arguments[0] == QLatin1String("--remind")) {
    if (arguments.size() != 2) return usageError("requests", sup::userText("headless.remindPedeNumero"));
    bool read = false;
    const long number = arguments[1].toLong(&read);
    if (!read || number <= 0)
      return usageError("requests", sup::userText("headless.numeroDePedidoInvalido", {arguments[1]}));
    return remindRequest(number);
  }
  bool all = false;
  for (const QString& a : arguments) {
    if (a != QLatin1String("--all")) {
      return a.startsWith(u'-') ? unknownOption("requests", a)
                                : usageError("requests", sup::userText("headless.argumentoAMais", {a}));
    }
    all = true;
  }
  try {
    roundtrip::RemoteRequests service;
    const std::vector<roundtrip::RequestSummary> list = service.list(all ? QString() : sup::FiliProc());
    for (const roundtrip::RequestSummary& r : list) {
      const QString suppliers =
          sup::userText("headless.fornecedoresEEnviados",
                        {sup::countText(r.suppliers, "contagem.fornecedor", "contagem.fornecedores"),
                         sup::countText(r.sentTo, "contagem.enviado", "contagem.enviados")});
      printLine(stdout, sup::userText("headless.linhaDoPedidoDeCotacao",
                                      {QString::number(r.number), r.branch, r.region, r.buyer, shortDate(r.validFrom),
                                       shortDate(r.validTo), shortDate(r.deadline),
                                       sup::countText(r.lines, "contagem.item", "contagem.itens"), suppliers}));
    }
    if (list.empty())
      printLine(stderr, QStringLiteral("information: ") + sup::userText("headless.nenhumPedidoDeCotacao"));
    return list.empty() ? 1 : 0;
  } catch (const std::exception& e) {
    printLine(stderr, QStringLiteral("error: ") + sup::exceptionMessage(e));
    return kBrokenOff;
  }
}

const CommandRegistration requestsRegistration(
    "requests", "[--settings FILE] [--all]\n  sup-headless requests [--settings FILE] --remind N",
    "headless.ajudaRequests", requestsCommand);

}  // namespace
}  // namespace headless
