// sup-headless compare [--settings FILE] --region R [--buyer B] [--date D] [--rate TAXA] [--xlsx FILE] [--csv FILE]
//                      [--replace]
// sup-headless compare [--settings FILE] --request N
//
// With --request, the map of the stored request N instead (tools/headless/RequestMap.h): its
// lines with quantities, each supplier asked as answered, late or not, "não cotado" where an
// answer leaves a line out, and the warnings below [requests] minimumQuotations; exit code 0
// when at least that many suppliers answered, 1 when fewer did, 2 on an error.
//
// The quotation map without a display: opens the screen "Mapa de Cotação" (SUP03310), picks
// the region, the buyer (every buyer when none is given) and the date (yyyy-mm-dd or the
// workstation's short date; when none is given, the screen's own choice: today when a quotation
// of the region holds today, else the latest start of a validity), types the monthly rate when
// one is given (as a buyer types it in "Taxa mensal") and presses Consultar. The
// map goes to standard output, one line per product and brand, the quotation's columns
// separated by " | "; the summary line follows. --xlsx and --csv export it as the screen does;
// a file of the name is kept (the export refused) unless --replace is given.
//
// Exit code: 0 when quotations were found, 1 when none, 2 when an error broke it off (its
// message is printed), 64 for wrong arguments.

#include <QLabel>
#include <QTableView>
#include <cstdio>

#include "map/screen/MapTableModel.h"
#include "platform/files/SafeFiles.h"
#include "platform/text/UserTexts.h"
#include "tools/headless/HeadlessSession.h"
#include "tools/headless/MapPicks.h"
#include "tools/headless/RequestMap.h"

namespace headless {
namespace {

constexpr int kFound = 0;
constexpr int kNone = 1;
constexpr int kGroupRole = quotationmap::MapTableModel::GroupRole;  // the quotation over a column
constexpr qsizetype kPrintBlock = 1 << 16;

QStringView rightTrimmed(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1] == u' ') --end;
  return QStringView(text).left(end);
}

// The table of the map as lines: a header of the quotations, a header of the columns, the rows.
// The layout is the screen's model's: a quotation's group starts where the group over the
// columns changes, and a column whose heading is right-aligned holds numbers. The cells are the
// model's texts, read twice (the widths, then the lines) rather than held: a map prints a line
// for each of its rows.
void printMap(const quotationmap::MapTableModel& model) {
  const int count = model.columnCount();
  const int rows = model.rowCount();
  QStringList groups, captions;
  std::vector<bool> groupStarts(static_cast<size_t>(count)), numbers(static_cast<size_t>(count));
  QString lastGroup;
  for (int c = 0; c < count; ++c) {
    const QString group = model.headerData(c, Qt::Horizontal, kGroupRole).toString();
    groupStarts[c] = c > 0 && !group.isEmpty() && group != lastGroup;
    groups << (group == lastGroup ? QString() : group);
    lastGroup = group;
    captions << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    numbers[c] = model.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignRight;
  }
  std::vector<qsizetype> widths(static_cast<size_t>(count), 0);
  for (int c = 0; c < count; ++c) widths[c] = captions[c].size();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < count; ++c) widths[c] = std::max(widths[c], model.displayText(r, c).size());
  // Lines are built in one reused text and written in large blocks.
  QByteArray out;
  QString line;
  auto flush = [&out] {
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    out.clear();
  };
  auto pad = [&line](qsizetype blanks) {
    if (blanks > 0) line.resize(line.size() + blanks, u' ');
  };
  // The quotations' names over their groups start at the group's left; numbers and their
  // headings are right-aligned.
  auto put = [&](int c, const QString& cell, bool alignNumbers) {
    const bool right = alignNumbers && numbers[c];
    if (c) line += groupStarts[c] ? QLatin1String(" | ") : QLatin1String("  ");
    if (right) pad(widths[c] - cell.size());
    line += cell;
    if (!right) pad(widths[c] - cell.size());
  };
  auto endLine = [&] {
    out += rightTrimmed(line).toUtf8();
    out += '\n';
    if (out.size() > kPrintBlock) flush();
    line.clear();
  };
  for (int c = 0; c < count; ++c) put(c, groups[c], false);
  endLine();
  for (int c = 0; c < count; ++c) put(c, captions[c], true);
  endLine();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < count; ++c) put(c, model.displayText(r, c), true);
    endLine();
  }
  flush();
  std::fflush(stdout);
}

int compareCommand(HeadlessSession& session, const QStringList& arguments, const QString&) {
  // compare --request N: the map of a stored request, its answers and who has not answered.
  if (!arguments.isEmpty() && arguments[0] == QLatin1String("--request")) {
    if (arguments.size() != 2) return usageError("compare", sup::userText("headless.requestPedeNumero"));
    bool read = false;
    const long number = arguments[1].toLong(&read);
    if (!read || number <= 0)
      return usageError("compare", sup::userText("headless.numeroDePedidoInvalido", {arguments[1]}));
    return printRequestMap(number);
  }
  MapPicks picks;
  QString xlsx, csv;
  bool replace = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    if (picks.take(arguments, i)) continue;
    const QString& option = arguments[i];
    if (option == QLatin1String("--replace")) {
      replace = true;
      continue;
    }
    QString* target = option == QLatin1String("--xlsx") ? &xlsx : option == QLatin1String("--csv") ? &csv : nullptr;
    if (!target) return unknownOption("compare", option);
    if (i + 1 >= arguments.size()) return usageError("compare", sup::userText("headless.opcaoPedeValor", {option}));
    *target = arguments[++i];
  }
  if (!picks.regionGiven || picks.region.isEmpty()) return usageError("compare", sup::userText("headless.faltaRegion"));
  if (const std::optional<int> failed = queryMap(session, picks)) return *failed;
  TfrmMapaCotacao* screen = session.mapScreen();
  // The map itself, in its own order: the grid's filter and sorting are the buyer's.
  const quotationmap::MapTableModel* model = screen->mapModel;
  QLabel* summary = screen->lblResumo;

  if (model->rowCount() > 0) printMap(*model);
  printLine(stdout, summary->text());
  for (const auto& [path, asXlsx] : {std::pair{xlsx, true}, std::pair{csv, false}}) {
    if (path.isEmpty() || model->rowCount() == 0) continue;
    const bool taken = sup::files::Folder::holding(path).holds(sup::files::encodedName(path));
    const QString failure = asXlsx ? screen->exportXlsx(path, replace) : screen->exportCsv(path, replace);
    if (!failure.isEmpty()) {
      printLine(stderr, QStringLiteral("error: ") + failure);
      if (!replace && taken) printReplaceHint(path);
      return kBrokenOff;
    }
    printLine(stderr, QStringLiteral("information: ") + sup::userText("headless.mapaGravadoEm", {path}));
  }
  return model->rowCount() > 0 ? kFound : kNone;
}

const CommandRegistration compareRegistration(
    "compare",
    "[--settings FILE] --region R [--buyer B] [--date D] [--rate TAXA] [--xlsx FILE] [--csv FILE] [--replace]\n"
    "  sup-headless compare [--settings FILE] --request N",
    "headless.ajudaCompare", compareCommand, "SUP03310");

}  // namespace
}  // namespace headless
