/*
 * Sends a quotation text to the import service's checking method and turns the reply into plain
 * error rows. A check first reads the central purchasing branch from the database, then connects,
 * calls the service and copies the rows out of a temporary dataset. The connection object lives as
 * long as the checker, while the query and the dataset last for one call.
 */
#include "roundtrip/RemoteCheck.h"

#include "import/ImportComponents.h"
#include "platform/core/Exceptions.h"
#include "platform/data/ADOIBQuery.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/net/CheckResultServ.h"
#include "platform/net/NetConnection.h"
#include "platform/settings/ClientSettings.h"

namespace roundtrip {

RemoteQuotationCheck::RemoteQuotationCheck(sup::TdtmDBGeral& module, QString host, int port)
    : module_(module), host_(std::move(host)), port_(port), net_(std::make_unique<sup::TNetConnection>()) {
  net_->setObjectName(QStringLiteral("netVerificaPedCol"));
  net_->SetServerName(QStringLiteral("Sup03300.rdmImportPedCol"));
  net_->SetThrowException(false);
  sup::TNetConnection* raw = net_.get();
  // Host and port are worked out in this hook, not at construction; an empty host or port 0 falls
  // back to the workstation's setting. The captured this stays valid because the class can be
  // neither copied nor moved.
  net_->BeforeConnect = [raw, this](QObject*) {
    raw->SetHost(host_.isEmpty() ? sup::WebURL() : host_);
    raw->SetPort(port_ ? port_ : sup::WebPort());
  };
}

// Defined here because unique_ptr needs the complete TNetConnection, which the header
// forward-declares.
RemoteQuotationCheck::~RemoteQuotationCheck() = default;

QString RemoteQuotationCheck::centralBranch() {
  // The import's own central purchasing branch query, on the check's database.
  QObject owner;
  sup::TADOIBQuery* query = sup03300::createCentralBranchQuery(&owner);
  query->setDataModule(&module_);
  query->ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(sup::FiliProc());
  query->Open();
  const QString code = query->IsEmpty() ? QString() : query->FieldByName(QStringLiteral("CDFILIAL")).AsString();
  query->Close();
  return code;
}

std::vector<ServiceRow> RemoteQuotationCheck::check(const QString& quotationText) {
  // Read before connecting, so a database failure surfaces without the service being called. If
  // the query finds no row, an empty branch is sent.
  const QString branch = centralBranch();
  net_->SetConnected(true);
  if (!net_->Connected()) throw sup::ESocketConnectionError(net_->LastError());
  const sup::TRemoteValue reply =
      net_->AppServer().Call(QStringLiteral("VerificarPedCol"),
                             {sup::ByVal(branch), sup::ByVal(quotationText), sup::ByVal(QStringLiteral("S"))});
  // The same error rows as the import's, so that both read one reply the same way.
  QObject owner;
  sup::TClientDataSet& rows = *sup03300::createErrorRows(&owner);
  rows.setData(sup::CheckResultServ(reply, true, 4));
  std::vector<ServiceRow> found;
  auto field = [&rows](const char* name) { return rows.FieldByName(QLatin1String(name)).AsString(); };
  for (rows.First(); !rows.Eof(); rows.Next()) {
    found.push_back({field("CDARVPROD"), field("CDMARCA"), field("NRINSJURFORN"), field("CDREGIAO"), field("DSERRO")});
  }
  return found;
}

}  // namespace roundtrip
