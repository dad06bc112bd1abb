#pragma once
// "Lembrar": a stored request e-mailed again, as a reminder, to the suppliers asked that have
// not answered, each with its workbook made anew from the stored request in a scratch folder;
// every send recorded on the request.

#include <vector>

#include "roundtrip/RequestAnswers.h"
#include "roundtrip/RequestCatalogue.h"
#include "roundtrip/RequestMail.h"

namespace roundtrip {

/// The reminders sent, one per supplier that has not answered; none when all have. Throws
/// sup::EInOutError when the workbooks cannot be made, RequestRefused or sup::EDatabaseError
/// from the catalogue.
std::vector<SupplierSend> remindNotAnswered(RemoteRequests& service, const RequestCatalogue& catalogue,
                                            const StoredRequest& request, const RequestAnswers& answers,
                                            const sup::MailServer& server);

}  // namespace roundtrip
