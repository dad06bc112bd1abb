#pragma once
// The rows of a supplier's workbook checked the way the spreadsheet conversion checks them,
// but without stopping at the first problem: every region, buyer, supplier, product, brand,
// date and price problem of every row, each with its sheet row and column. The values are
// read through the same spreadsheet query and looked up with the same statements as the
// conversion's, so a workbook without problems here is one the conversion takes.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "roundtrip/AnnotatedWorkbook.h"
#include "roundtrip/SheetTable.h"

namespace sup {
class TdtmDBGeral;
}

namespace roundtrip {

/// The text of a key of the screen's message catalogue ("Erro_Regiao", "Erro_VR", "2", ...).
using MessageText = std::function<QString(const QString& key)>;

/// The look-ups of a check.
class CheckLookUps {
 public:
  virtual ~CheckLookUps() = default;
  virtual bool regionExists(const QString& code) = 0;
  virtual bool buyerExists(const QString& code) = 0;
  virtual bool supplierExists(const QString& registration) = 0;
  /// CDARVPROD as the database gives it back for a product key, or nothing.
  virtual std::optional<QString> product(const QString& key) = 0;
  virtual bool brandExists(const QString& code) = 0;
};

/// The look-ups on a data module's connection, with the conversion's statements; each
/// value is looked up once per check.
std::unique_ptr<CheckLookUps> databaseLookUps(sup::TdtmDBGeral& module);

struct RowsCheck {
  std::vector<CellProblem> problems;
  int productRows = 0;
  /// The values the conversion reads from the first data row (region, validity, buyer,
  /// supplier) are good: a quotation file can be made from the rows without problems.
  bool headerGood = false;
  int firstDataRow = 0;                                  ///< sheet row number, 0 when there is none
  std::set<int> failingRows;                             ///< product rows with a problem of their own
  std::map<int, std::pair<QString, QString>> itemOfRow;  ///< product row -> (CDARVPROD, brand code)
};

/// Checks the sheet "Sheet1" of the workbook at path. Throws nothing for a workbook that
/// cannot be read: that is a problem of the whole workbook.
RowsCheck checkWorkbookRows(const QString& path, CheckLookUps& lookUps, const MessageText& message);

/// Surrounding blanks, the no-break space included, taken off a code cell.
QString trimmedCode(const QString& text);

}  // namespace roundtrip
