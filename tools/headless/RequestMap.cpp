/*
 * Works on one stored request, read by its number: one function prints how suppliers have
 * answered, the other mails those who have not. Both turn exceptions into a printed error and an
 * exit code, so none derived from std::exception reaches the caller.
 */
#include "tools/headless/RequestMap.h"

#include "platform/core/Exceptions.h"
#include "platform/data/DBGeral.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/UserTexts.h"
#include "roundtrip/RequestAnswers.h"
#include "roundtrip/RequestCatalogue.h"
#include "roundtrip/RequestMail.h"
#include "roundtrip/RequestReminder.h"
#include "tools/headless/HeadlessSession.h"

namespace headless {

int printRequestMap(long number) {
  try {
    roundtrip::RemoteRequests service;
    const roundtrip::StoredRequest stored = service.read(number);
    const roundtrip::RequestAnswers answers =
        roundtrip::answersToday(stored, roundtrip::RequestCatalogue(sup::dtmDBGeral->adcGeral()));
    for (const QString& line : roundtrip::answerReport(stored, answers)) printLine(stdout, line);
    // Here 1 is a result, not a failure: the report is already printed in full.
    return answers.belowMinimum ? 1 : 0;
  } catch (const std::exception& e) {
    printLine(stderr, QStringLiteral("error: ") + sup::exceptionMessage(e));
    return kBrokenOff;
  }
}

int remindRequest(long number) {
  try {
    roundtrip::RemoteRequests service;
    const roundtrip::StoredRequest stored = service.read(number);
    const roundtrip::RequestAnswers answers =
        roundtrip::answersOf(stored, QDate::currentDate(), sup::clientSettings().minimumQuotations);
    const QStringList due = roundtrip::notAnswered(answers);
    // Tested before the mail server is looked up, so a fully answered request ends with 0 without
    // needing mail settings.
    if (due.isEmpty()) {
      printLine(stdout, sup::userText("headless.todosResponderam", {QString::number(number)}));
      return 0;
    }
    const sup::MailServer mail = roundtrip::workstationMailServer();
    const roundtrip::RequestCatalogue catalogue(sup::dtmDBGeral->adcGeral());
    const std::vector<roundtrip::SupplierSend> sends =
        roundtrip::remindNotAnswered(service, catalogue, stored, answers, mail);
    bool allSent = true;
    for (const roundtrip::SupplierSend& send : sends) {
      // A mail sent but not recorded is not whole: its lines go to standard error and the exit
      // code becomes 1, yet the loop still reports the remaining suppliers.
      const bool whole = send.sent && send.recordFailure.isEmpty();
      allSent = allSent && whole;
      for (const QString& line : roundtrip::sendReport({send}))
        printLine(whole ? stdout : stderr, whole ? line : QStringLiteral("error: ") + line);
    }
    return allSent ? 0 : 1;
  } catch (const std::exception& e) {
    printLine(stderr, QStringLiteral("error: ") + sup::exceptionMessage(e));
    // A refusal gives 1, the same code as a mail not sent; other exceptions give kBrokenOff.
    // printRequestMap makes no such distinction.
    return dynamic_cast<const roundtrip::RequestRefused*>(&e) ? 1 : kBrokenOff;
  }
}

}  // namespace headless
