#pragma once
// The import service behind "Sup03300.rdmImportPedCol.ImportarPedCol": it reads a
// supplier's quotation text, checks it against the purchasing database and either answers
// the error rows or stores the quotation, all or nothing.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/ConnectionPool.h"

namespace appserver {

struct Quotation;

/// One error row of the reply: the eight fields the client declares, then DSMOTIVO, which
/// older clients ignore. A field left empty (nullopt) travels as null.
struct ErrorRow {
  std::optional<std::string> product;       // CDARVPROD
  std::optional<std::string> productName;   // NMPRODUTO
  std::optional<std::string> brand;         // CDMARCA
  std::optional<std::string> brandName;     // NMMARCA
  std::optional<std::string> supplierId;    // NRINSJURFORN
  std::optional<std::string> supplierName;  // NMFANTFORN
  std::string marks;                        // DSERRO
  std::optional<std::string> region;        // CDREGIAO
  std::optional<std::string> reason;        // DSMOTIVO: why an "E" row refuses the text, for the buyer
};

struct ImportOutcome {
  enum class Stored { Nothing, New, Replaced, Unchanged };
  std::vector<ErrorRow> rows;
  Stored stored = Stored::Nothing;
  std::string number;      // NRCOTACAO of the quotation stored (a replacement keeps the number)
  std::string importedAt;  // DTIMPORTACAO: of this import (New), of the text replaced (Replaced), of
                           // the very same text stored earlier (Unchanged)
  std::string version;     // Replaced: NRSUBST, the version the replaced text is kept as
  std::string flag;        // the spreadsheet flag as it goes back to the client
  std::string problem;     // why the text was refused, for the log (never quotes the text)
};

struct RestoreOutcome {
  std::string importedAt;  // DTIMPORTACAO of the text restored, as it was imported
  std::string kept;        // NRSUBST: the version the replaced text is kept as now
};

class ImportService {
 public:
  explicit ImportService(db::ConnectionPool& pool) : pool_(pool) {}

  /// `text` is the quotation file's text as it travels (each byte one character, see
  /// docs/protocol.md); `flag` is the spreadsheet flag, "S" or "N". Throws ServiceError
  /// when the database fails; a text that is not a good quotation is answered by rows.
  ImportOutcome importQuotation(const std::string& centralBranch, std::string_view text, const std::string& flag);

  /// Runs every rule of importQuotation on the same arguments and answers the same rows,
  /// but stores nothing: a quotation without rows would be imported.
  ImportOutcome checkQuotation(const std::string& centralBranch, std::string_view text, const std::string& flag);

  /// Puts the kept version `version` of quotation `number` back in force, all or nothing; the
  /// text it takes the place of is kept as a version in turn. Throws ServiceError when the
  /// version is not one of the quotation's, or when the database fails.
  RestoreOutcome restoreQuotation(const std::string& number, const std::string& version);

  /// Asked just before a quotation is committed: false rolls it back (the client that sent
  /// it has gone away and was told that the import failed).
  void setStillWanted(std::function<bool()> stillWanted) { stillWanted_ = std::move(stillWanted); }

 private:
  void check(db::Connection& connection, const std::string& centralBranch, const Quotation& quotation,
             const std::string& flag, const std::string& bytes, ImportOutcome& outcome) const;
  /// Runs `work` on a leased connection, again on a new one while the connection is lost, within
  /// the request's deadline (see Reconnecting.h; work must be safe to run again); a database
  /// failure becomes a ServiceError.
  void onConnection(const std::function<void(db::Connection&)>& work);

  db::ConnectionPool& pool_;
  std::function<bool()> stillWanted_;
};

/// A failure of the service that the user reads (in Portuguese); the detail is for the
/// server's log only.
class ServiceError : public std::runtime_error {
 public:
  ServiceError(const std::string& userText, std::string detail)
      : std::runtime_error(userText), detail_(std::move(detail)) {}
  const std::string& detail() const noexcept { return detail_; }

 private:
  std::string detail_;
};

}  // namespace appserver
