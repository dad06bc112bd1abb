// sup-headless restore [--settings FILE] QUOTATION VERSION
//
// Puts a replaced text of a quotation back in force, as the map's detail pane does: QUOTATION
// is the quotation's number, VERSION the kept text's (the journal's and the map's NRSUBST). The
// text in force is kept in its turn and can be restored the same way.
//
// Exit code: 0 when the text was restored, 2 when the server refused or could not be reached
// (its message is printed), 64 for wrong arguments.

#include "map/model/MapFetch.h"
#include "platform/core/Exceptions.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/UserTexts.h"
#include "tools/headless/HeadlessSession.h"

namespace headless {
namespace {

int restoreCommand(HeadlessSession&, const QStringList& options, const QString&) {
  QString unknown;
  const QStringList arguments = operands(options, unknown);
  if (!unknown.isEmpty()) return unknownOption("restore", unknown);
  bool numberRead = false, versionRead = false;
  const qint64 number = arguments.size() == 2 ? arguments[0].toLongLong(&numberRead) : 0;
  const qint64 version = arguments.size() == 2 ? arguments[1].toLongLong(&versionRead) : 0;
  if (!numberRead || !versionRead || number <= 0 || version <= 0) return usageError("restore");
  sup::TNetConnection connection;
  try {
    connection.SetServerName(QStringLiteral("Sup03310.rdmMapaCotacao"));
    connection.SetThrowException(true);
    connection.BeforeConnect = [&connection](QObject*) {
      connection.SetHost(sup::WebURL());
      connection.SetPort(sup::WebPort());
    };
    connection.SetConnected(true);
    const qint64 kept = quotationmap::restoreQuotation(connection, number, version);
    printLine(stderr,
              QStringLiteral("information: ") +
                  sup::userText("headless.cotacaoRestaurada", {QString::number(number), QString::number(kept)}));
    return 0;
  } catch (const sup::Exception& failure) {
    printLine(stderr, QStringLiteral("error: ") + sup::exceptionMessage(failure));
    return kBrokenOff;
  }
}

const CommandRegistration restoreRegistration("restore", "[--settings FILE] QUOTATION VERSION", "headless.ajudaRestore",
                                              restoreCommand, "SUP03310");

}  // namespace
}  // namespace headless
