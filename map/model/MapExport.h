#pragma once
// The quotation map written out: CSV (UTF-8 with a byte-order mark, semicolons, CR LF,
// numbers with the workstation's decimal separator) and .xlsx (sheet "Mapa" with the best
// prices filled in colour, sheet "Detalhes" with one row per quotation). A file is written
// whole under a temporary name beside the target (never through a link) and then given its
// name, so that a failure leaves the target as it was; a file of that name is kept, and the
// export refused, unless the buyer said it may be replaced.

#include <QByteArray>
#include <QString>

#include "map/model/QuotationMap.h"
#include "platform/files/NewFile.h"
#include "platform/text/RegionalSettings.h"

namespace quotationmap {

/// Writes the CSV to `path`; raises sup::EInOutError with a Portuguese message on failure.
void writeMapCsv(const QuotationMap& map, const QString& path, const sup::FormatSettings& settings,
                 sup::files::Existing existing = sup::files::Existing::Keep);

/// Writes the workbook to `path`; raises sup::EInOutError with a Portuguese message on failure.
void writeMapXlsx(const QuotationMap& map, const QString& path, const sup::FormatSettings& settings,
                  sup::files::Existing existing = sup::files::Existing::Keep);

}  // namespace quotationmap
