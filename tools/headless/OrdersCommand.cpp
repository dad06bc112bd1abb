// sup-headless orders [--settings FILE] [--supplier S] [--state A|E|C] [--pdf DIR]
//                     [--xlsx DIR] [--cancel N [--reason TEXT]] [--send N]
//
// The purchase orders without a display: a line per order, newest first (number, date,
// supplier, items, total, state), of one supplier or all, in one state or all. --pdf and --xlsx
// write each listed order's document to DIR as pedido-N.pdf or pedido-N.xlsx (an existing file
// is never replaced);
// --cancel cancels an open order first; --send e-mails an open order's PDF to its supplier's
// address through the workstation's mail server ([mail], the password from SUP_MAIL_PASSWORD)
// and records it as sent.
//
// Exit code: 0 when orders were listed, 1 when none, 2 when an error broke it off (its message
// is printed), 64 for wrong arguments.

#include <QDir>

#include "map/model/MapTexts.h"
#include "map/orders/OrderDocuments.h"
#include "map/orders/PurchaseOrders.h"
#include "platform/core/Exceptions.h"
#include "platform/net/MailSender.h"
#include "platform/net/NetConnection.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/UserTexts.h"
#include "roundtrip/RequestMail.h"
#include "tools/headless/HeadlessSession.h"

namespace headless {
namespace {

QString stateName(const QString& state) {
  if (state == QLatin1String("A")) return sup::userText("headless.pedidoAberto");
  if (state == QLatin1String("E")) return sup::userText("headless.pedidoEnviado");
  if (state == QLatin1String("C")) return sup::userText("headless.pedidoCancelado");
  return state;
}

// E-mails order `number` with its PDF to the supplier and records it as sent; why not, else empty.
QString sendOrder(purchaseorders::OrderClient& client, qint64 number, const sup::FormatSettings& settings) {
  std::optional<purchaseorders::PurchaseOrder> found;
  for (purchaseorders::PurchaseOrder& order : client.orders())
    if (order.number == number) found = std::move(order);
  if (!found) return sup::userText("headless.pedidoNaoExiste", {QString::number(number)});
  purchaseorders::PurchaseOrder& order = *found;
  if (order.state == QLatin1String("C"))
    return sup::userText("headless.pedidoEstaCancelado", {QString::number(number)});
  if (!sup::isMailAddress(order.email)) return sup::userText("headless.fornecedorSemEmail", {order.displayName()});
  const sup::MailServer server = roundtrip::workstationMailServer();
  client.readLines(order);
  const sup::MailSettings& mail = sup::clientSettings().mail;
  sup::MailMessage message;
  message.fromAddress = mail.fromAddress;
  message.fromName = mail.fromName;
  message.to = order.email;
  message.subject = sup::userText("pedidoCompra.pedidoCompraN", {QString::number(number)});
  message.body =
      sup::userText(
          "headless.emailDoPedido",
          {QString::number(number), quotationmap::texts::date(order.date, settings), QString::number(order.itemCount),
           quotationmap::texts::money(purchaseorders::centsOf(order.total), settings), QString::number(order.quotation),
           mail.fromName.isEmpty() ? mail.fromAddress : mail.fromName}) +
      u'\n';
  message.attachments.push_back(
      {QStringLiteral("pedido-%1.pdf").arg(number), QStringLiteral("application/pdf"),
       purchaseorders::pdfBytes(purchaseorders::orderHtml(order, QString(), settings), false, message.subject)});
  const sup::MailOutcome sent = sup::sendMail(server, message);
  if (!sent.sent) return sent.failure;
  client.markSent(number);
  return {};
}

int ordersCommand(HeadlessSession&, const QStringList& arguments, const QString&) {
  QString supplier, state, pdf, xlsx, cancel, reason, send;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& option = arguments[i];
    QString* target = option == QLatin1String("--supplier") ? &supplier
                      : option == QLatin1String("--state")  ? &state
                      : option == QLatin1String("--pdf")    ? &pdf
                      : option == QLatin1String("--xlsx")   ? &xlsx
                      : option == QLatin1String("--cancel") ? &cancel
                      : option == QLatin1String("--reason") ? &reason
                      : option == QLatin1String("--send")   ? &send
                                                            : nullptr;
    if (!target) return unknownOption("orders", option);
    if (i + 1 >= arguments.size()) return usageError("orders", sup::userText("headless.opcaoPedeValor", {option}));
    *target = arguments[++i];
  }
  if (!state.isEmpty() && state != QLatin1String("A") && state != QLatin1String("E") && state != QLatin1String("C"))
    return usageError("orders");
  const sup::FormatSettings& settings = sup::formatSettings();
  sup::TNetConnection connection;
  try {
    purchaseorders::openOrdersConnection(connection);
    purchaseorders::OrderClient client(connection);
    if (!cancel.isEmpty()) {
      client.cancel(cancel.toLongLong(), reason);
      printLine(stderr, QStringLiteral("information: ") + sup::userText("headless.pedidoNCancelado", {cancel}));
    }
    if (!send.isEmpty()) {
      if (const QString failure = sendOrder(client, send.toLongLong(), settings); !failure.isEmpty()) {
        printLine(stderr, QStringLiteral("error: ") + failure);
        return kBrokenOff;
      }
      printLine(stderr, QStringLiteral("information: ") + sup::userText("headless.pedidoNEnviado", {send}));
    }
    std::vector<purchaseorders::PurchaseOrder> orders = client.orders(supplier, state);
    for (purchaseorders::PurchaseOrder& order : orders) {
      printLine(stdout, sup::userText("headless.linhaDoPedido",
                                      {QString::number(order.number), quotationmap::texts::date(order.date, settings),
                                       order.displayName(), QString::number(order.itemCount),
                                       quotationmap::texts::money(purchaseorders::centsOf(order.total), settings),
                                       stateName(order.state)}));
      if (pdf.isEmpty() && xlsx.isEmpty()) continue;
      client.readLines(order);
      for (const auto& [folder, asPdf] : {std::pair{pdf, true}, std::pair{xlsx, false}}) {
        if (folder.isEmpty()) continue;
        const QString path =
            QDir(folder).filePath(QStringLiteral("pedido-%1.%2").arg(order.number).arg(asPdf ? "pdf" : "xlsx"));
        const QString failure =
            asPdf
                ? purchaseorders::writePdf(purchaseorders::orderHtml(order, QString(), settings), path, false,
                                           sup::userText("pedidoCompra.pedidoCompraN", {QString::number(order.number)}))
                : purchaseorders::writeOrderXlsx(order, path, settings);
        if (!failure.isEmpty()) {
          printLine(stderr, QStringLiteral("error: ") + failure);
          return kBrokenOff;
        }
        printLine(stderr, QStringLiteral("information: ") + sup::userText("headless.pedidoGravadoEm", {path}));
      }
    }
    return orders.empty() ? 1 : 0;
  } catch (const sup::Exception& failure) {
    printLine(stderr, QStringLiteral("error: ") + sup::exceptionMessage(failure));
    return kBrokenOff;
  }
}

const CommandRegistration ordersRegistration(
    "orders",
    "[--settings FILE] [--supplier S] [--state A|E|C] [--pdf DIR] [--xlsx DIR] [--cancel N [--reason TEXT]] "
    "[--send N]",
    "headless.ajudaOrders", ordersCommand, "SUP03310");

}  // namespace
}  // namespace headless
