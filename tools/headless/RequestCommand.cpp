// sup-headless request [--settings FILE] --supplier CODE --region CODE --buyer CODE
//                      --from DD/MM/YYYY --to DD/MM/YYYY [--replace] WORKBOOK
// sup-headless request [--settings FILE] --supplier CODE [--supplier CODE ...] --region CODE
//                      --buyer CODE --from DD/MM/YYYY --to DD/MM/YYYY --deadline DD/MM/YYYY
//                      [--line PRODUCT:BRAND:QUANTITY:UNIT ...] [--folder DIR] [--replace] [--send]
//
// The first form writes the request workbook for one supplier (by its code), one of the
// regions it serves, a buyer and a validity, and records nothing: the workbook the supplier
// fills in with prices. Prints the workbook's path and the number of rows.
//
// The second form, with a reply deadline, makes a request for quotations of the user's
// branch a record: it is stored on the application server (its number printed), asking each
// supplier named for the lines given (every line the suppliers are qualified for, quantity 1
// UN, when none is given), and each supplier's workbook is written into DIR (the current
// folder by default) as pedido-NUMBER-SUPPLIER.xlsx. Nothing is stored when a supplier's
// workbook cannot be made. With --send each supplier is e-mailed its workbook through the
// [mail] server of the settings (the password from SUP_MAIL_PASSWORD), and each send is
// recorded on the request; a line per supplier says what became of it.
//
// A file of a workbook's name is kept, and that workbook not written, unless --replace is given.
//
// Exits 0 when done, 1 when the request cannot be made, a file not written or an e-mail not
// sent (the reason on standard error), 2 when the server cannot be reached, 64 on wrong
// arguments.

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <map>
#include <optional>

#include "platform/data/DBGeral.h"
#include "platform/files/SafeFiles.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/UserTexts.h"
#include "roundtrip/RequestCatalogue.h"
#include "roundtrip/RequestMail.h"
#include "roundtrip/RequestRecord.h"
#include "tools/headless/HeadlessSession.h"

namespace headless {
namespace {

const char* const kSynopsis =
    "[--settings FILE] --supplier CODE --region CODE --buyer CODE --from DD/MM/YYYY --to DD/MM/YYYY [--replace] "
    "WORKBOOK\n"
    "  sup-headless request [--settings FILE] --supplier CODE [--supplier CODE ...] --region CODE --buyer CODE "
    "--from DD/MM/YYYY --to DD/MM/YYYY --deadline DD/MM/YYYY [--line PRODUCT:BRAND:QUANTITY:UNIT ...] [--folder DIR] "
    "[--replace] [--send]";

QDate dateArgument(const QString& text) {
  for (const char* pattern : {"dd/MM/yyyy", "yyyy-MM-dd"}) {
    const QDate date = QDate::fromString(text, QLatin1String(pattern));
    if (date.isValid()) return date;
  }
  return {};
}

struct Arguments {
  std::map<QString, QString> single;
  QStringList suppliers, lines, positional;
  bool replace = false;  ///< a file of a workbook's name may be replaced
  bool send = false;     ///< e-mail each supplier its workbook
};

// The options; the reason when one is unknown, given twice or lacks its value, else empty.
QString readArguments(const QStringList& arguments, Arguments& out) {
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == QLatin1String("--")) {
      out.positional << arguments.mid(i + 1);
      break;
    }
    if (a.size() < 2 || !a.startsWith(u'-')) {
      out.positional << a;
      continue;
    }
    if (a == QLatin1String("--replace")) {
      out.replace = true;
      continue;
    }
    if (a == QLatin1String("--send")) {
      out.send = true;
      continue;
    }
    const QString name = a.mid(2);
    const bool single = name == u"region" || name == u"buyer" || name == u"from" || name == u"to" ||
                        name == u"deadline" || name == u"folder";
    if (!a.startsWith(QLatin1String("--")) || (!single && name != u"supplier" && name != u"line"))
      return sup::userText("headless.opcaoDesconhecida", {a});
    if (i + 1 >= arguments.size()) return sup::userText("headless.opcaoPedeValor", {a});
    const QString value = arguments[++i];
    if (name == u"supplier") {
      out.suppliers << value;
    } else if (name == u"line") {
      out.lines << value;
    } else {
      if (out.single.count(name)) return sup::userText("headless.opcaoDuasVezes", {a});
      out.single[name] = value;
    }
  }
  return {};
}

QString lineCount(size_t lines) {
  return sup::countText(static_cast<long long>(lines), "contagem.linha", "contagem.linhas");
}

sup::files::Existing existingOf(const Arguments& a) {
  return a.replace ? sup::files::Existing::Replace : sup::files::Existing::Keep;
}

// Whether something has the name already: a refusal then says how to replace it.
bool nameTaken(const QString& path) { return sup::files::Folder::holding(path).holds(sup::files::encodedName(path)); }

int failed(const std::exception& e) {
  printLine(stderr, QStringLiteral("error: ") + sup::exceptionMessage(e));
  return dynamic_cast<const sup::ESocketConnectionError*>(&e) ? kBrokenOff : 1;
}

int workbookOnly(Arguments& a, QDate from, QDate to) {
  const QString path = QFileInfo(a.positional.first()).absoluteFilePath();
  const bool taken = nameTaken(path);
  try {
    const roundtrip::RequestCatalogue catalogue(sup::dtmDBGeral->adcGeral());
    const roundtrip::Request r =
        catalogue.request(a.suppliers.first(), a.single["region"], a.single["buyer"], from, to);
    roundtrip::writeRequestWorkbook(path, r, existingOf(a));
    printLine(stdout, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), lineCount(r.lines.size())));
    return 0;
  } catch (const std::exception& e) {
    const int code = failed(e);
    if (!a.replace && taken) printReplaceHint(path);
    return code;
  }
}

// "PRODUCT:BRAND:QUANTITY:UNIT"; the quantity with a point or a decimal comma.
bool lineArgument(const QString& text, roundtrip::RecordLine& line) {
  const QStringList parts = text.split(u':');
  if (parts.size() != 4 || parts[0].isEmpty() || parts[1].isEmpty() || parts[2].isEmpty() || parts[3].isEmpty())
    return false;
  line.product = parts[0];
  line.brand = parts[1];
  line.quantity = QString(parts[2]).replace(u',', u'.');
  line.unit = parts[3];
  return true;
}

int recordedRequest(Arguments& a, QDate from, QDate to, QDate deadline) {
  roundtrip::RequestRecord record;
  record.branch = sup::FiliProc();
  record.buyer = a.single["buyer"];
  record.region = a.single["region"];
  record.validFrom = from;
  record.validTo = to;
  record.deadline = deadline;
  record.suppliers = a.suppliers;
  for (const QString& text : a.lines) {
    roundtrip::RecordLine line;
    if (!lineArgument(text, line)) {
      printLine(stderr, QStringLiteral("error: ") + sup::userText("headless.linhaDoPedidoUse", {text}));
      return kUsage;
    }
    record.lines.push_back(line);
  }
  const QDir folder(a.single.count(QStringLiteral("folder")) ? a.single["folder"] : QDir::currentPath());
  QString takenPath;  // the workbook whose name was taken, when its write failed
  try {
    const roundtrip::RequestCatalogue catalogue(sup::dtmDBGeral->adcGeral());
    if (record.lines.empty()) {
      record.lines = catalogue.linesQuotedBy(record.suppliers);
      for (roundtrip::RecordLine& line : record.lines) {
        line.quantity = QStringLiteral("1");
        line.unit = QStringLiteral("UN");
      }
    }
    // Every workbook is made in memory, and the mail server's settings checked, before
    // anything is stored.
    const std::optional<sup::MailServer> mail =
        a.send ? std::optional(roundtrip::workstationMailServer()) : std::nullopt;
    std::vector<roundtrip::Request> workbooks;
    for (const QString& supplier : record.suppliers) workbooks.push_back(catalogue.requestFor(record, supplier));
    roundtrip::RemoteRequests service;
    record.number = service.store(roundtrip::newRequestKey(), record);
    printLine(stdout,
              sup::userText("headless.pedidoDeCotacaoGravado",
                            {QString::number(record.number),
                             sup::countText(record.suppliers.size(), "contagem.fornecedor", "contagem.fornecedores"),
                             lineCount(record.lines.size())}));
    std::map<QString, QString> paths;
    for (size_t i = 0; i < workbooks.size(); ++i) {
      workbooks[i].header.number = record.number;
      const QString path =
          folder.absoluteFilePath(QStringLiteral("pedido-%1-%2.xlsx").arg(record.number).arg(record.suppliers[i]));
      if (!a.replace && nameTaken(path)) takenPath = path;
      roundtrip::writeRequestWorkbook(path, workbooks[i], existingOf(a));
      paths[record.suppliers[i]] = path;
      printLine(stdout,
                QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), lineCount(workbooks[i].lines.size())));
    }
    if (!mail) return 0;
    const std::vector<roundtrip::SupplierSend> sends =
        roundtrip::RequestMailer(service, *mail).send(service.read(record.number), paths);
    bool allSent = true;
    for (const roundtrip::SupplierSend& send : sends) {
      const bool whole = send.sent && send.recordFailure.isEmpty();
      allSent = allSent && whole;
      for (const QString& line : roundtrip::sendReport({send}))
        printLine(whole ? stdout : stderr, whole ? line : QStringLiteral("error: ") + line);
    }
    return allSent ? 0 : 1;
  } catch (const std::exception& e) {
    const int code = failed(e);
    if (!takenPath.isEmpty()) printReplaceHint(takenPath);
    return code;
  }
}

int request(HeadlessSession&, const QStringList& arguments, const QString&) {
  Arguments a;
  if (const QString problem = readArguments(arguments, a); !problem.isEmpty()) return usageError("request", problem);
  const bool recorded = a.single.count(QStringLiteral("deadline")) > 0;
  const bool complete = a.single.count(QStringLiteral("region")) && a.single.count(QStringLiteral("buyer")) &&
                        a.single.count(QStringLiteral("from")) && a.single.count(QStringLiteral("to")) &&
                        !a.suppliers.isEmpty();
  const bool workbookForm = !recorded && a.suppliers.size() == 1 && a.positional.size() == 1 && a.lines.isEmpty() &&
                            !a.single.count(QStringLiteral("folder")) && !a.send;
  if (!complete || (!recorded && !workbookForm) || (recorded && !a.positional.isEmpty())) return usageError("request");
  const QDate from = dateArgument(a.single["from"]), to = dateArgument(a.single["to"]);
  const QDate deadline = recorded ? dateArgument(a.single["deadline"]) : QDate();
  if (!from.isValid() || !to.isValid() || (recorded && !deadline.isValid())) {
    printLine(stderr, QStringLiteral("error: ") + sup::userText("headless.datasNoFormato"));
    return kUsage;
  }
  return recorded ? recordedRequest(a, from, to, deadline) : workbookOnly(a, from, to);
}

const CommandRegistration requestRegistration("request", kSynopsis, "headless.ajudaRequest", request);

}  // namespace
}  // namespace headless
