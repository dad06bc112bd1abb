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
#include "roundtrip/RequestMail.h"
#include "tools/headless/HeadlessSession.h"

namespace headless {
namespace {

QString stateName(const QString& state) {
  if (state == QLatin1String("A")) return QStringLiteral("aberto");
  if (state == QLatin1String("E")) return QStringLiteral("enviado");
  if (state == QLatin1String("C")) return QStringLiteral("cancelado");
  return state;
}

// E-mails order `number` with its PDF to the supplier and records it as sent; why not, else empty.
QString sendOrder(purchaseorders::OrderClient& client, qint64 number, const sup::FormatSettings& settings) {
  std::optional<purchaseorders::PurchaseOrder> found;
  for (purchaseorders::PurchaseOrder& order : client.orders())
    if (order.number == number) found = std::move(order);
  if (!found) return QStringLiteral("O pedido nº %1 não existe.").arg(number);
  purchaseorders::PurchaseOrder& order = *found;
  if (order.state == QLatin1String("C")) return QStringLiteral("O pedido nº %1 está cancelado.").arg(number);
  if (!sup::isMailAddress(order.email))
    return QStringLiteral("O fornecedor %1 não tem e-mail no cadastro: informe o e-mail antes de enviar o pedido.")
        .arg(order.displayName());
  const sup::MailServer server = roundtrip::workstationMailServer();
  client.readLines(order);
  const sup::MailSettings& mail = sup::clientSettings().mail;
  sup::MailMessage message;
  message.fromAddress = mail.fromAddress;
  message.fromName = mail.fromName;
  message.to = order.email;
  message.subject = QStringLiteral("Pedido de compra nº %1").arg(number);
  message.body = QStringLiteral(
                     "Prezados,\n\nSegue o pedido de compra nº %1, de %2, com %3 item(ns) no total de %4 "
                     "(cotação nº %5).\nPedimos confirmar o recebimento respondendo a esta mensagem.\n\n"
                     "Atenciosamente,\n%6\n")
                     .arg(number)
                     .arg(quotationmap::texts::date(order.date, settings))
                     .arg(order.itemCount)
                     .arg(quotationmap::texts::money(purchaseorders::centsOf(order.total), settings))
                     .arg(order.quotation)
                     .arg(mail.fromName.isEmpty() ? mail.fromAddress : mail.fromName);
  message.attachments.push_back(
      {QStringLiteral("pedido-%1.pdf").arg(number), QStringLiteral("application/pdf"),
       purchaseorders::pdfBytes(purchaseorders::orderHtml(order, QString(), settings), false, message.subject)});
  const sup::MailOutcome sent = sup::sendMail(server, message);
  if (!sent.sent) return sent.failure;
  client.markSent(number);
  return {};
}

const char* const kHelp =
    "Os pedidos de compra sem tela: uma linha por pedido, o mais novo primeiro (número, data,\n"
    "fornecedor, itens, total, situação), de um fornecedor ou de todos, numa situação ou em\n"
    "todas.\n"
    "\n"
    "  --settings FILE  o arquivo de configurações (por omissão ~/.config/sup/compras/client.ini)\n"
    "  --supplier S     só os pedidos do fornecedor S\n"
    "  --state A|E|C    só os abertos (A), enviados (E) ou cancelados (C)\n"
    "  --pdf, --xlsx DIR  grava o documento de cada pedido listado em DIR como pedido-N.pdf ou\n"
    "                   pedido-N.xlsx (um arquivo existente nunca é substituído)\n"
    "  --cancel N [--reason TEXT]  cancela antes o pedido aberto N\n"
    "  --send N         envia por e-mail o PDF do pedido aberto N ao fornecedor ([mail] das\n"
    "                   configurações, senha em SUP_MAIL_PASSWORD) e o registra como enviado\n"
    "\n"
    "Códigos de saída: 0 pedidos listados; 1 nenhum; 2 um erro interrompeu (a mensagem é\n"
    "impressa); 64 argumentos errados.\n";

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
    if (i + 1 >= arguments.size()) return usageError("orders", QStringLiteral("a opção %1 pede um valor.").arg(option));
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
      printLine(stderr, QStringLiteral("information: Pedido nº %1 cancelado.").arg(cancel));
    }
    if (!send.isEmpty()) {
      if (const QString failure = sendOrder(client, send.toLongLong(), settings); !failure.isEmpty()) {
        printLine(stderr, QStringLiteral("error: ") + failure);
        return kBrokenOff;
      }
      printLine(stderr, QStringLiteral("information: Pedido nº %1 enviado ao fornecedor.").arg(send));
    }
    std::vector<purchaseorders::PurchaseOrder> orders = client.orders(supplier, state);
    for (purchaseorders::PurchaseOrder& order : orders) {
      printLine(stdout, QStringLiteral("%1  %2  %3  %4 item(ns)  %5  %6")
                            .arg(order.number)
                            .arg(quotationmap::texts::date(order.date, settings), order.displayName())
                            .arg(order.itemCount)
                            .arg(quotationmap::texts::money(purchaseorders::centsOf(order.total), settings),
                                 stateName(order.state)));
      if (pdf.isEmpty() && xlsx.isEmpty()) continue;
      client.readLines(order);
      for (const auto& [folder, asPdf] : {std::pair{pdf, true}, std::pair{xlsx, false}}) {
        if (folder.isEmpty()) continue;
        const QString path =
            QDir(folder).filePath(QStringLiteral("pedido-%1.%2").arg(order.number).arg(asPdf ? "pdf" : "xlsx"));
        const QString failure =
            asPdf ? purchaseorders::writePdf(purchaseorders::orderHtml(order, QString(), settings), path, false,
                                             QStringLiteral("Pedido de compra nº %1").arg(order.number))
                  : purchaseorders::writeOrderXlsx(order, path, settings);
        if (!failure.isEmpty()) {
          printLine(stderr, QStringLiteral("error: ") + failure);
          return kBrokenOff;
        }
        printLine(stderr, QStringLiteral("information: Pedido gravado em %1.").arg(path));
      }
    }
    return orders.empty() ? 1 : 0;
  } catch (const sup::Exception& failure) {
    printLine(stderr, QStringLiteral("error: ") + sup::exceptionMessage(failure));
    return kBrokenOff;
  }
}

const CommandRegistration registration(
    "orders",
    "[--settings FILE] [--supplier S] [--state A|E|C] [--pdf DIR] [--xlsx DIR] [--cancel N [--reason TEXT]] "
    "[--send N]",
    kHelp, ordersCommand, "SUP03310");

}  // namespace
}  // namespace headless
