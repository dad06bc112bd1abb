#pragma once
// TNetConnection: a screen's connection to one server object of the application server, and
// TAppServer, that object, on which methods are called by name (docs/protocol.md).
//
//   auto* net = new TNetConnection(screen);
//   net->setObjectName("netImportPedCol");
//   net->SetServerName("Sup03300.rdmImportPedCol");
//   net->SetThrowException(false);
//   net->BeforeConnect = [net](QObject*) { net->SetHost(WebURL()); net->SetPort(WebPort()); };
//   net->SetConnected(true);
//   QString flag = "S";
//   TRemoteValue reply = net->AppServer().Call("ImportarPedCol",
//                                              {ByVal(branch), ByVal(text), ByRef(flag)});
//
// Opening runs BeforeConnect, then asks the server for the objects it hosts and checks that
// ServerName is one of them. With ThrowException true a failed open raises
// sup::ESocketConnectionError; with ThrowException false it raises nothing: the connection stays
// closed, LastError() tells why, and the next call opens it again (running BeforeConnect again)
// and raises sup::ESocketConnectionError if that fails too.
//
// A call blocks the caller until the server answers, the time allowed runs out or the
// connection breaks; on the user-interface thread the window keeps repainting meanwhile while
// user input waits (see WaitForWork.h). Failures of a call:
//   sup::ESocketConnectionError  the server cannot be reached, did not answer in time, broke the
//                                connection, refused the token, or answered outside the protocol
//   sup::EServerError            the server answered with an error; for a failure inside the
//                                service the message is the service's own text
//
// The token and the time allowed come from the process's settings (SetDefaultToken,
// SetDefaultTimeout, which the host fills from its settings) or else from the environment
// (SUP_APPSERVER_TOKEN, SUP_SERVER_TIMEOUT in seconds); a connection may be given its own. The
// token is never written to a message or a log.
//
// One call at a time: a call started while another waits (from a timer, say) is refused with
// sup::ESocketConnectionError. A connection must outlive its own calls: do not delete it from
// code that runs while one of its calls waits.

#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/RemoteValue.h"

namespace sup {

namespace net {
class HttpClient;
}

class TNetConnection;
class PacketTable;

/// The server object of a connection: methods are called on it by name.
class TAppServer {
 public:
  /// Calls method with positional text arguments; every by-reference argument receives the
  /// value the server sends back for it (a null leaves it as it was). Returns the method's value.
  TRemoteValue Call(const QString& method, const std::vector<TRemoteArg>& args);
  TRemoteValue Call(const QString& method, std::initializer_list<TRemoteArg> args) {
    return Call(method, std::vector<TRemoteArg>(args));
  }
  /// Calls a method that answers a data packet, read straight into a compact table (for a
  /// large packet that is built into something else at once); a value that is not a data packet
  /// is refused as CheckResultServ(reply, true, 4) refuses it, with sup::EServerError.
  PacketTable CallTable(const QString& method, const std::vector<TRemoteArg>& args);

 private:
  friend class TNetConnection;
  explicit TAppServer(TNetConnection& connection) : connection_(connection) {}
  TNetConnection& connection_;
};

class TNetConnection : public QObject {
  Q_OBJECT

 public:
  using TNotifyEvent = std::function<void(QObject* sender)>;

  /// The time a call is allowed when neither the settings nor the environment give one.
  static constexpr std::chrono::seconds kDefaultTimeout{120};

  explicit TNetConnection(QObject* owner = nullptr);
  ~TNetConnection() override;

  const QString& ServerName() const { return serverName_; }
  void SetServerName(const QString& name) { serverName_ = name; }
  const QString& Host() const { return host_; }
  void SetHost(const QString& host) { host_ = host; }
  int Port() const { return port_; }
  void SetPort(int port) { port_ = port; }
  bool ThrowException() const { return throwException_; }
  void SetThrowException(bool value) { throwException_ = value; }

  /// Runs every time the connection opens, before it connects; the place to set host and port.
  /// What it raises passes through the open unchanged, whatever ThrowException says.
  TNotifyEvent BeforeConnect;

  /// true opens the connection (nothing when it is open already), false closes it.
  void SetConnected(bool connected);
  bool Connected() const { return connected_; }
  /// Why the last open failed, in the user's words; empty after an open that succeeded.
  const QString& LastError() const { return lastError_; }

  /// The token sent as "Authorization: Bearer <token>"; empty sends none.
  void SetToken(const QString& token) {
    token_ = token;
    tokenProblem_.clear();
  }
  /// HTTPS: the connection speaks TLS, verifying the server's certificate and host name always,
  /// against caFile's authorities when one is given, else the system's. Takes effect at the next
  /// open.
  void SetTls(bool tls, const QString& caFile = QString()) {
    tls_ = tls;
    caFile_ = caFile;
  }
  bool Tls() const { return tls_; }

  /// The time a call may take, from sending the request to the end of the answer.
  void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
  std::chrono::milliseconds Timeout() const { return timeout_; }

  /// Settings for connections created from now on (the host calls these from its settings);
  /// an empty token or a zero time gives the environment's value, or none / the default, back.
  /// A tokenProblem (why the configured token could not be read, a clause naming its file)
  /// makes every open of those connections fail with it instead of calling without a token.
  static void SetDefaultToken(const QString& token, const QString& tokenProblem = QString());
  static void SetDefaultTimeout(std::chrono::seconds timeout);
  static void SetDefaultTls(bool tls, const QString& caFile);

  TAppServer& AppServer() { return appServer_; }

 private:
  friend class TAppServer;

  void open();
  TRemoteValue call(const QString& method, const std::vector<TRemoteArg>& args);
  PacketTable callTable(const QString& method, const std::vector<TRemoteArg>& args);
  // A call whose answer is read by `read` and its value taken by `take`.
  template <class Read, class Take>
  auto callReading(const QString& method, const std::vector<TRemoteArg>& args, Read read, Take take);

  QString serverName_;
  QString host_;
  int port_ = 0;
  bool throwException_ = true;
  bool connected_ = false;
  bool inCall_ = false;
  QString lastError_;
  QString token_;
  QString tokenProblem_;
  bool tls_ = false;
  QString caFile_;
  std::chrono::milliseconds timeout_;
  std::int64_t nextId_ = 1;
  std::string url_;   // where the open connection sends its calls
  QString endpoint_;  // host:port of the open connection, as messages show it
  std::unique_ptr<net::HttpClient> http_;
  TAppServer appServer_;
};

}  // namespace sup
