#pragma once
// The papers of an award: the approval (the map's award with its totals, the reasons and lines
// for signatures, landscape) and each purchase order as the supplier reads it (the branch, the
// supplier, the lines, the total, the terms and the freight). Both are HTML laid out by Qt's
// text document, so that a printer and a PDF get the same pages, the table's header repeated
// on every page.

#include <QPagedPaintDevice>
#include <QString>

#include "map/model/Award.h"
#include "map/orders/PurchaseOrders.h"
#include "platform/text/RegionalSettings.h"

namespace purchaseorders {

QString approvalHtml(const quotationmap::QuotationMap& map, const quotationmap::Award& award,
                     const quotationmap::AwardTotals& totals, const sup::FormatSettings& settings);

/// `branchName` names the buying branch as the register does ("" when not known).
QString orderHtml(const PurchaseOrder& order, const QString& branchName, const sup::FormatSettings& settings);

/// Lays out `html` on `device`'s pages (A4, landscape or portrait, margins of 12 mm).
void printHtml(const QString& html, QPagedPaintDevice& device, bool landscape);

/// `html` laid out as the bytes of a PDF.
QByteArray pdfBytes(const QString& html, bool landscape, const QString& title);

/// Writes `html` as a PDF at `path` through a new file that never replaces one: an empty text
/// when written, else why not (nothing is left then).
QString writePdf(const QString& html, const QString& path, bool landscape, const QString& title);

/// Writes the order as a workbook at `path` (sheet "Pedido": the order's particulars, then a
/// row per line with numbers as numbers), through a new file that never replaces one: an
/// empty text when written, else why not (nothing is left then).
QString writeOrderXlsx(const PurchaseOrder& order, const QString& path, const sup::FormatSettings& settings);

}  // namespace purchaseorders
