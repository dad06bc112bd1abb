#pragma once
// The quotation map of a stored request without a display (sup-headless compare --request N):
// the request, each supplier asked as answered (when, which quotation), late, or not, each
// line with its quantity and the prices quoted ("não cotado" where an answer leaves it out),
// and the warnings below the minimum of quotations ([requests] minimumQuotations).

#include <QStringList>

namespace headless {

/// Prints the map of request `number`. Exit code: 0 when at least the minimum of suppliers
/// answered, 1 when fewer did, 2 when the request cannot be read (the reason printed).
int printRequestMap(long number);

/// Sends the request again to the suppliers asked that have not answered ("Lembrar"), each
/// its workbook made anew, every send recorded. Exit code: 0 when every reminder went out (or
/// none was due), 1 when one did not, 2 when the request cannot be read.
int remindRequest(long number);

}  // namespace headless
