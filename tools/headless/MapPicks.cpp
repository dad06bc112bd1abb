/*
 * Turns command-line options into map picks, then plays those picks into the open map screen and
 * runs its query. take fills the struct one option at a time; queryMap reads it and stops at the
 * first refused pick, so no query runs on a partial selection. Only nullopt tells the caller to go
 * on; a number is its exit code.
 */
#include "tools/headless/MapPicks.h"

#include <QApplication>

#include "platform/text/UserTexts.h"
#include "platform/ui/Application.h"

namespace headless {

bool MapPicks::take(const QStringList& arguments, qsizetype& i) {
  const QString& option = arguments[i];
  QString* target = option == QLatin1String("--region")  ? &region
                    : option == QLatin1String("--buyer") ? &buyer
                    : option == QLatin1String("--date")  ? &date
                    : option == QLatin1String("--rate")  ? &rate
                                                         : nullptr;
  // Tested before i moves, so false leaves i and the picks untouched; a last --date with no value
  // looks like an unknown option.
  if (!target || i + 1 >= arguments.size()) return false;
  *target = arguments[++i];
  regionGiven = regionGiven || target == &region;
  buyerGiven = buyerGiven || target == &buyer;
  rateGiven = rateGiven || target == &rate;
  return true;
}

std::optional<int> queryMap(HeadlessSession& session, const MapPicks& picks) {
  TfrmMapaCotacao* screen = session.mapScreen();
  if (!screen) {
    printLine(stderr, QStringLiteral("error: ") + sup::userText("headless.telaSemControlesDoMapa"));
    return kBrokenOff;
  }
  if (!screen->selectRegion(picks.region)) {
    printLine(stderr, QStringLiteral("error: ") + sup::userText("pedido.regiaoNaoCadastrada", {picks.region}));
    return kBrokenOff;
  }
  if (!screen->selectBuyer(picks.buyerGiven ? picks.buyer : QString())) {
    printLine(stderr, QStringLiteral("error: ") + sup::userText("pedido.compradorNaoCadastrado", {picks.buyer}));
    return kBrokenOff;
  }
  if (!picks.date.isEmpty()) screen->cbxData->setEditText(picks.date);
  if (picks.rateGiven) {
    const QString refusal = screen->typeRate(picks.rate);
    if (!refusal.isEmpty()) {
      printLine(stderr, QStringLiteral("error: ") + refusal);
      return kBrokenOff;
    }
  }
  // The signal reports an error the click raised. Listening lasts through processEvents so that
  // queued events count too, and ends before return because the lambda holds a reference to this
  // local.
  bool brokenOff = false;
  const QMetaObject::Connection listening = QObject::connect(sup::Application(), &sup::TApplication::exceptionHandled,
                                                             [&](const QString&, bool) { brokenOff = true; });
  sup::guarded([&] { screen->sbtConfirmaClick(screen); });
  QApplication::processEvents();
  QObject::disconnect(listening);
  if (brokenOff) return kBrokenOff;
  return std::nullopt;
}

}  // namespace headless
