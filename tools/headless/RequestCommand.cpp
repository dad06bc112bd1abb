// sup-headless request [--settings FILE] --supplier CODE --region CODE --buyer CODE
//                      --from DD/MM/YYYY --to DD/MM/YYYY [--replace] WORKBOOK
//
// Writes the request workbook for a supplier (by its code), one of the regions it serves,
// a buyer and a validity: the workbook the supplier fills in with prices. A file of the
// workbook's name is kept, and nothing written, unless --replace is given. Prints the
// workbook's path and the number of rows on standard output. Exits 0 when it was written,
// 1 when the request cannot be made or the file not written (the reason on standard
// error), 64 on wrong arguments.

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <map>

#include "platform/data/DBGeral.h"
#include "platform/files/SafeFiles.h"
#include "roundtrip/RequestCatalogue.h"
#include "tools/headless/HeadlessSession.h"

namespace headless {
namespace {

const char* const kSynopsis =
    "[--settings FILE] --supplier CODE --region CODE --buyer CODE --from DD/MM/YYYY --to DD/MM/YYYY [--replace] "
    "WORKBOOK";

QDate dateArgument(const QString& text) {
  for (const char* pattern : {"dd/MM/yyyy", "yyyy-MM-dd"}) {
    const QDate date = QDate::fromString(text, QLatin1String(pattern));
    if (date.isValid()) return date;
  }
  return {};
}

int request(HeadlessSession&, const QStringList& arguments, const QString&) {
  std::map<QString, QString> options;
  QStringList positional;
  bool replace = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == QLatin1String("--replace")) {
      replace = true;
    } else if (a.startsWith(QLatin1String("--"))) {
      if (i + 1 >= arguments.size()) return usageError("request");
      options[a.mid(2)] = arguments[++i];
    } else {
      positional << a;
    }
  }
  for (const auto& [name, value] : options) {
    if (name != u"supplier" && name != u"region" && name != u"buyer" && name != u"from" && name != u"to")
      return usageError("request");
  }
  if (positional.size() != 1 || options.size() != 5) return usageError("request");
  const QDate from = dateArgument(options["from"]), to = dateArgument(options["to"]);
  if (!from.isValid() || !to.isValid()) {
    std::fputs("error: datas no formato DD/MM/AAAA\n", stderr);
    return kUsage;
  }
  const QString path = QFileInfo(positional.first()).absoluteFilePath();
  // Whether the name was taken before: a refusal then says how to replace it.
  const bool taken = sup::files::Folder::holding(path).holds(sup::files::encodedName(path));
  try {
    const roundtrip::RequestCatalogue catalogue(sup::dtmDBGeral->adcGeral());
    const roundtrip::Request r = catalogue.request(options["supplier"], options["region"], options["buyer"], from, to);
    roundtrip::writeRequestWorkbook(path, r, replace ? sup::files::Existing::Replace : sup::files::Existing::Keep);
    std::printf("%s: %zu linhas\n", QDir::toNativeSeparators(path).toUtf8().constData(), r.lines.size());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", sup::exceptionMessage(e).toUtf8().constData());
    if (!replace && taken) printReplaceHint(path);
    return 1;
  }
}

const CommandRegistration registration("request", kSynopsis, request);

}  // namespace
}  // namespace headless
