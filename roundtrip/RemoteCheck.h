#pragma once
// The import service's checking method ("VerificarPedCol") called as the import screen calls
// "ImportarPedCol": its own connection to "Sup03300.rdmImportPedCol" on the workstation's
// server, the central purchasing branch of the user's branch, the reply through
// CheckResultServ into the eight error fields.

#include <memory>

#include "roundtrip/FileCheck.h"

namespace sup {
class TNetConnection;
class TdtmDBGeral;
}  // namespace sup

namespace roundtrip {

class RemoteQuotationCheck {
 public:
  /// host and port empty / 0: the workstation's (WebURL, WebPort).
  explicit RemoteQuotationCheck(sup::TdtmDBGeral& module, QString host = QString(), int port = 0);
  ~RemoteQuotationCheck();

  /// Raises what the client library raises (sup::EServerError, sup::ESocketConnectionError,
  /// sup::EDatabaseError).
  std::vector<ServiceRow> check(const QString& quotationText);

 private:
  QString centralBranch();

  sup::TdtmDBGeral& module_;
  QString host_;
  int port_;
  std::unique_ptr<sup::TNetConnection> net_;
};

}  // namespace roundtrip
