#include "tests/server/support/ClientImport.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/net/CheckResultServ.h"
#include "platform/net/NetConnection.h"

namespace appserver::test {

namespace {
const char* const kFields[] = {"CDARVPROD",    "NMPRODUTO",  "CDMARCA", "NMMARCA",
                               "NRINSJURFORN", "NMFANTFORN", "DSERRO",  "CDREGIAO"};
const int kSizes[] = {20, 50, 5, 20, 20, 40, 20, 3};
}  // namespace

ClientImport::ClientImport(uint16_t port, const std::string& token)
    : net_(std::make_unique<sup::TNetConnection>()), port_(port) {
  net_->setObjectName("netImportPedCol");
  net_->SetServerName("Sup03300.rdmImportPedCol");
  net_->SetThrowException(false);
  net_->SetToken(QString::fromStdString(token));
  sup::TNetConnection* raw = net_.get();
  net_->BeforeConnect = [raw, this](QObject*) {
    raw->SetHost("127.0.0.1");
    raw->SetPort(port_);
  };
  net_->SetConnected(true);
}

ClientImport::~ClientImport() = default;

ClientReply ClientImport::import(const std::string& branch, const std::string& text, const std::string& flag) {
  QString variable = QString::fromStdString(flag);
  const sup::TRemoteValue reply = net_->AppServer().Call(
      "ImportarPedCol",
      {sup::ByVal(QString::fromStdString(branch)), sup::ByVal(QString::fromStdString(text)), sup::ByRef(variable)});
  sup::TClientDataSet cdsErro;
  for (size_t i = 0; i < std::size(kFields); ++i) cdsErro.AddStringField(kFields[i], kSizes[i]);
  sup::DataPacket packet = sup::CheckResultServ(reply, true, 4);
  ClientReply result;
  for (const auto& [name, value] : packet.properties) result.properties[name.toStdString()] = value.toStdString();
  cdsErro.setData(std::move(packet));
  result.flag = variable.toStdString();
  for (cdsErro.First(); !cdsErro.Eof(); cdsErro.Next()) {
    nlohmann::json row = nlohmann::json::array();
    for (const char* name : kFields) {
      const auto& field = cdsErro.FieldByName(name);
      row.push_back(field.IsNull() ? nlohmann::json(nullptr) : nlohmann::json(field.AsString().toStdString()));
    }
    result.marks.push_back(cdsErro.FieldByName("DSERRO").AsString().toStdString());
    result.rows.push_back(std::move(row));
  }
  return result;
}

}  // namespace appserver::test
