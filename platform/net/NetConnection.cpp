/*
 * Opens a connection to the application server over HTTP or HTTPS and carries method calls to it
 * as JSON-RPC requests. A call goes from TAppServer through call or callTable into callReading,
 * which opens the connection when it is closed, and then into exchange, which posts the request
 * and turns a bad outcome into a WireFailure. An open words that failure into lastError_, while a
 * call words it into an exception. Defaults for the process sit behind one mutex and are copied
 * into a connection as it is constructed. The flag inCall_ keeps two exchanges from overlapping on
 * the one HttpClient.
 */
#include "platform/net/NetConnection.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <mutex>
#include <type_traits>
#include <variant>

#include "platform/core/Exceptions.h"
#include "platform/dataset/PacketTable.h"
#include "platform/net/CheckResultServ.h"
#include "platform/net/HttpClient.h"
#include "platform/net/JsonRpc.h"
#include "platform/net/WaitForWork.h"
#include "platform/settings/ClientSettings.h"
#include "platform/text/UserTexts.h"

namespace sup {

namespace {

// Written by the SetDefault functions and read by the initial functions, with the mutex held for
// each access. A connection keeps its own copies, so no lock is needed once it is built.
struct ProcessSettings {
  std::mutex mutex;
  QString token;         // empty: not set
  QString tokenProblem;  // why the configured token is missing; empty: none
  bool tls = false;
  QString caFile;
  std::chrono::seconds timeout{0};  // zero: not set
};

// A local static is built on the first call, and the language makes that safe between threads, so
// the settings exist even if a setter runs while other globals are still being initialised.
ProcessSettings& processSettings() {
  static ProcessSettings settings;
  return settings;
}

// A token from the settings wins over the environment's. When both are empty the result is empty,
// and exchange then sends no Authorization header.
QString initialToken() {
  auto& s = processSettings();
  std::lock_guard lock(s.mutex);
  return !s.token.isEmpty() ? s.token : qEnvironmentVariable("SUP_APPSERVER_TOKEN");
}

// The problem counts only while no token is found at all: if SUP_APPSERVER_TOKEN holds one, the
// stored problem is dropped and opens go ahead with that token.
QString initialTokenProblem() {
  auto& s = processSettings();
  std::lock_guard lock(s.mutex);
  return s.token.isEmpty() && qEnvironmentVariableIsEmpty("SUP_APPSERVER_TOKEN") ? s.tokenProblem : QString();
}

// Unlike the token and the time allowed, these have no environment variable behind them: left
// unset, they mean plain HTTP and no caFile.
std::pair<bool, QString> initialTls() {
  auto& s = processSettings();
  std::lock_guard lock(s.mutex);
  return {s.tls, s.caFile};
}

// Why the server's certificate did not verify, from OpenSSL's X.509 verification result.
QString untrustedReason(long verifyResult) {
  switch (verifyResult) {
    case 9:
      return userText("servidor.certificadoAindaNaoValido");  // X509_V_ERR_CERT_NOT_YET_VALID
    case 10:
      return userText("servidor.certificadoVencido");  // X509_V_ERR_CERT_HAS_EXPIRED
    // Codes 18 to 21 share one text, since in each of them the chain does not lead to an authority
    // the client knows.
    case 18:                                           // X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT
    case 19:                                           // X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN
    case 20:                                           // X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY
    case 21:
      return userText("servidor.certificadoAutoridadeDesconhecida");  // X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE
    default:
      return userText("servidor.certificadoCodigo", {QString::number(verifyResult)});
  }
}

// The settings come first, then the environment, then the default. SUP_SERVER_TIMEOUT=90 gives 90
// s; "abc", 0 or -5 is passed over and gives kDefaultTimeout, 120 s.
std::chrono::milliseconds initialTimeout() {
  auto& s = processSettings();
  std::lock_guard lock(s.mutex);
  if (s.timeout.count() > 0) return s.timeout;
  bool ok = false;
  const int seconds = qEnvironmentVariableIntValue("SUP_SERVER_TIMEOUT", &ok);
  return ok && seconds > 0 ? std::chrono::seconds(seconds) : TNetConnection::kDefaultTimeout;
}

// Whole seconds are counted in words, other times stay in milliseconds: 120000 ms is worded as 120
// seconds, 1500 ms as "1500 ms".
QString timeText(std::chrono::milliseconds t) {
  if (t.count() % 1000 != 0) return QStringLiteral("%1 ms").arg(t.count());
  const auto seconds = t.count() / 1000;
  return sup::countText(seconds, "contagem.segundo", "contagem.segundos");
}

bool isPrintableAscii(const QString& s) {
  for (QChar c : s) {
    // The range leaves out the blank (0x20) and the control characters: a line break inside a
    // token would end its header line and begin another.
    if (c.unicode() < 0x21 || c.unicode() > 0x7E) return false;
  }
  return true;
}

// What went wrong in one request/answer exchange, before it is worded for an open or a call.
struct WireFailure {
  // The kind picks the exception a call raises: Transport, Protocol and Unauthorized give
  // ESocketConnectionError, TooLarge gives ERequestTooLarge and Fault gives EServerError. An open
  // only tells Fault from the rest.
  enum class Kind { Transport, Protocol, Unauthorized, TooLarge, Fault };
  WireFailure(Kind k, QString r) : kind(k), reason(std::move(r)) {}
  // Leaves reason empty, so whoever words a Fault must go through faultClause or message instead.
  static WireFailure fault(int code, QString message) {
    WireFailure f(Kind::Fault, QString());
    f.code = code;
    f.message = std::move(message);
    return f;
  }
  Kind kind;
  QString reason;           // lower-case clause, no final stop
  std::uint64_t limit = 0;  // TooLarge only: the server's limit in bytes, 0 when not told
  int code = 0;             // Fault only
  QString message;          // Fault only: the server's message
};

// The server's text is put in last, so a "%1" inside it is not taken for a place still to be
// filled.
QString faultClause(const WireFailure& f) {
  return f.message.isEmpty() ? sup::userText("conexao.erro").arg(f.code)
                             : sup::userText("conexao.erroComTexto").arg(f.code).arg(f.message);
}

// The server's limit, as the message of its 413 answer gives it ("... the limit of 16777216
// bytes"); 0 when the answer does not tell.
std::uint64_t limitOf413(const std::string& body) {
  const std::optional<jsonrpc::RpcFault> fault = jsonrpc::decodeFault(body);
  if (!fault) return 0;
  // Compiled once and kept. From "the limit of 16777216 bytes" it captures 16777216; a figure too
  // big for 64 bits makes toULongLong return 0, which reads as not told.
  static const QRegularExpression figure(QStringLiteral("(\\d+)\\s*bytes"));
  const QRegularExpressionMatch match = figure.match(fault->message());
  return match.hasMatch() ? match.captured(1).toULongLong() : 0;
}

WireFailure tooLarge(const std::string& body) {
  WireFailure f(WireFailure::Kind::TooLarge, QString());
  f.limit = limitOf413(body);
  f.reason = f.limit > 0 ? sup::userText("conexao.requisicaoPassaLimiteBytes").arg(f.limit)
                         : sup::userText("conexao.requisicaoPassaTamanhoServidor");
  return f;
}

// Has the (body, id, count) form that exchange expects of a reader; callTable passes
// jsonrpc::decodeTableAnswer in the same place.
jsonrpc::Answer readAnswer(std::string& body, std::int64_t id, std::size_t paramCount) {
  return jsonrpc::decodeAnswer(body, id, paramCount);
}

// Sends one request and reads its answer with `read` (jsonrpc::decodeAnswer or
// decodeTableAnswer); raises WireFailure.
template <class Read>
auto exchange(net::HttpClient& http, const std::string& url, const QString& token, std::chrono::milliseconds timeout,
              std::int64_t id, const QString& method, const std::vector<QString>& params, const QString& host,
              const QString& caFile, Read read) {
  using Kind = WireFailure::Kind;
  std::vector<std::string> headers;
  if (!token.isEmpty()) {
    // Checked before anything is sent, so an unusable token fails as Unauthorized without reaching
    // the server.
    if (!isPrintableAscii(token)) {
      throw WireFailure{Kind::Unauthorized, sup::userText("conexao.tokenConfiguradoServidorNao")};
    }
    headers.push_back("Authorization: Bearer " + token.toStdString());
  }
  const std::string body = jsonrpc::encodeRequest(id, method, params);

  net::HttpResponse response;
  try {
    // Other code of the program, a timer's for instance, may run during this wait and come back to
    // the same connection; the inCall_ flag its callers set beforehand is what turns a second
    // exchange away. The lambda may capture by reference because this line does not return until
    // the post has ended.
    net::runWaitingForWork([&] { response = http.post(url, body, headers, timeout); });
  } catch (const net::HttpFailure& failure) {
    switch (failure.kind()) {
      case net::HttpFailure::Kind::CannotConnect:
        throw WireFailure{Kind::Transport, userText("servidor.foraDoAr")};
      case net::HttpFailure::Kind::TimedOut:
        throw WireFailure{Kind::Transport, sup::userText("conexao.servidorNaoRespondeu").arg(timeText(timeout))};
      case net::HttpFailure::Kind::Dropped:
        throw WireFailure{Kind::Transport, userText("servidor.conexaoInterrompida")};
      case net::HttpFailure::Kind::TooLarge:
        throw WireFailure{Kind::Protocol, sup::userText("conexao.respostaPassaTamanhoCliente")};
      case net::HttpFailure::Kind::CertificateUntrusted:
        throw WireFailure{Kind::Transport,
                          userText("servidor.certificadoNaoConfiavel", {untrustedReason(failure.verifyResult())})};
      case net::HttpFailure::Kind::CertificateWrongHost:
        throw WireFailure{Kind::Transport, userText("servidor.certificadoOutroEndereco", {host})};
      case net::HttpFailure::Kind::CaFileUnusable:
        throw WireFailure{Kind::Transport, userText("servidor.arquivoCaInvalido", {caFile})};
      case net::HttpFailure::Kind::TlsHandshake:
        throw WireFailure{Kind::Transport, userText("servidor.tlsFalhou")};
      case net::HttpFailure::Kind::Other:
        // Falls to the general text below the switch, which carries the failure's own detail.
        break;
    }
    throw WireFailure{Kind::Transport,
                      sup::userText("conexao.falhaComunicacao").arg(QString::fromStdString(failure.detail()))};
  }

  switch (response.status) {
    case 200:
      break;
    case 401:
      throw WireFailure{Kind::Unauthorized, sup::userText("conexao.servidorRecusouAcessoToken")};
    case 413:
      throw tooLarge(response.body);
    default:
      http.reset();  // what else the server sends on it is no answer either
      throw WireFailure{Kind::Protocol, sup::userText("conexao.respostaForaProtocoloHttp").arg(response.status)};
  }
  try {
    // The parameter count goes along because callReading later indexes the answer's params by
    // argument position.
    return read(response.body, id, params.size());
  } catch (const jsonrpc::ProtocolViolation& v) {
    // An answer that is not this call's (another call's id among them): the call's own answer
    // may still come on that connection, and must not be taken for the next call's.
    http.reset();
    throw WireFailure{Kind::Protocol, sup::userText("conexao.respostaForaProtocolo").arg(v.reason())};
  } catch (const jsonrpc::RpcFault& fault) {
    // An error the server reports is still a proper answer to this call, so the HTTP connection is
    // kept, unlike after a protocol violation.
    throw WireFailure::fault(fault.code(), fault.message());
  }
}

// Marks the connection busy for the length of one exchange.
class BusyGuard {
 public:
  // Sets the flag without testing it, so callers must check inCall_ first: a nested guard would
  // clear the flag while the outer exchange still ran. The destructor clears it when the exchange
  // throws too.
  explicit BusyGuard(bool& busy) : busy_(busy) { busy_ = true; }
  ~BusyGuard() { busy_ = false; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  bool& busy_;
};

}  // namespace

TRemoteValue TAppServer::Call(const QString& method, const std::vector<TRemoteArg>& args) {
  return connection_.call(method, args);
}

PacketTable TAppServer::CallTable(const QString& method, const std::vector<TRemoteArg>& args) {
  return connection_.callTable(method, args);
}

// Copies the process's defaults as they stand now; a later SetDefault call does not change this
// connection. appServer_ keeps a reference to this object and so must not outlive it.
TNetConnection::TNetConnection(QObject* owner)
    : QObject(owner),
      token_(initialToken()),
      tokenProblem_(initialTokenProblem()),
      tls_(initialTls().first),
      caFile_(initialTls().second),
      timeout_(initialTimeout()),
      http_(std::make_unique<net::HttpClient>()),
      appServer_(*this) {}

// Defined here because the header only declares HttpClient, and the unique_ptr needs the complete
// type to delete it.
TNetConnection::~TNetConnection() = default;

// Both values are replaced together, so a token set without a problem also clears an earlier
// problem.
void TNetConnection::SetDefaultToken(const QString& token, const QString& tokenProblem) {
  auto& s = processSettings();
  std::lock_guard lock(s.mutex);
  s.token = token;
  s.tokenProblem = tokenProblem;
}

void TNetConnection::SetDefaultTls(bool tls, const QString& caFile) {
  auto& s = processSettings();
  std::lock_guard lock(s.mutex);
  s.tls = tls;
  s.caFile = caFile;
}

void TNetConnection::SetDefaultTimeout(std::chrono::seconds timeout) {
  auto& s = processSettings();
  std::lock_guard lock(s.mutex);
  // A negative time becomes zero, which initialTimeout reads as not set.
  s.timeout = std::max(timeout, std::chrono::seconds(0));
}

namespace {

void applyServerSettings(const ClientSettings& settings) {
  TNetConnection::SetDefaultToken(settings.serverToken, settings.serverTokenProblem);
  TNetConnection::SetDefaultTls(settings.serverTls, settings.serverCaFile);
  TNetConnection::SetDefaultTimeout(std::chrono::seconds(std::max(0, settings.serverTimeoutSeconds)));
}

// The settings applied from now on reach every connection; set when this library loads.
struct TakeServerSettings {
  // Registration is a side effect of constructing the constant below; the object itself holds
  // nothing.
  TakeServerSettings() { setServerSettingsApplier(&applyServerSettings); }
} const takeServerSettings;

}  // namespace

void TNetConnection::SetConnected(bool connected) {
  // Asking for the state it already has does nothing, so a host, port or TLS change on an open
  // connection waits until it is closed and opened again.
  if (connected == connected_) return;
  if (connected) {
    open();
    // open reports most failures through connected_ and lastError_ instead of raising; this is
    // where ThrowException decides whether the caller sees an exception.
    if (!connected_ && throwException_) throw ESocketConnectionError(lastError_);
  } else {
    connected_ = false;
    if (!inCall_) http_->reset();  // an exchange under way keeps its handle until it ends
  }
}

void TNetConnection::open() {
  // Reached when the connection was closed during a call and is opened before that call ends, or
  // when an open is started within another. This refusal is raised whatever ThrowException says.
  if (inCall_) {
    throw ESocketConnectionError(sup::userText("conexao.conexaoServidorAplicacaoOcupada"));
  }
  // Must come before the address is built, since the handler may set the host and port used below.
  if (BeforeConnect) BeforeConnect(this);

  QUrl url;
  url.setScheme(tls_ ? QStringLiteral("https") : QStringLiteral("http"));
  // In strict mode a host such as "srv/x" is rejected and leaves the URL's host empty, which the
  // check below catches.
  url.setHost(host_.trimmed(), QUrl::StrictMode);  // a host name only: no path, query or user
  url.setPort(port_);
  url.setPath(QStringLiteral("/rpc"));
  // An IPv6 address gets brackets so that its colons stay apart from the port's: "::1" with port
  // 8080 reads "[::1]:8080".
  endpoint_ = (host_.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host_) : host_) + QLatin1Char(':') +
              QString::number(port_);
  const QString prefix = sup::userText("conexao.naoConectou").arg(endpoint_) + u' ';

  // Records the failure without raising, because the two callers differ: SetConnected consults
  // throwException_, callReading raises in any case.
  auto fail = [&](const QString& reason) {
    connected_ = false;
    lastError_ = prefix + reason + QLatin1Char('.');
  };
  // A port never set is still 0 and fails here, as does an empty host.
  if (url.host().isEmpty() || port_ < 1 || port_ > 65535 || !url.isValid()) {
    fail(sup::userText("conexao.enderecoServidorNaoDefinido"));
    return;
  }
  url_ = url.toString(QUrl::FullyEncoded).toStdString();
  if (!tokenProblem_.isEmpty()) {
    // Calling without the token would only earn a refusal that hides the real cause.
    fail(tokenProblem_);
    return;
  }

  try {
    BusyGuard busy(inCall_);
    http_->reset();  // each open starts on a connection of its own
    http_->setTls({QFile::encodeName(caFile_).toStdString()});
    // Each exchange takes a fresh id, even one that fails, so a late answer to an earlier request
    // cannot match the next one.
    const jsonrpc::Answer answer = exchange(*http_, url_, token_, timeout_, nextId_++, QStringLiteral("system.objects"),
                                            {}, host_.trimmed(), caFile_, readAnswer);
    const QStringList objects = jsonrpc::toNameList(answer);
    // Without a ServerName the open still succeeds; callReading then refuses the call, as it has
    // no object to address.
    if (!serverName_.isEmpty() && !objects.contains(serverName_)) {
      fail(sup::userText("conexao.servidorNaoOfereceObjeto").arg(serverName_));
      return;
    }
  } catch (const WireFailure& f) {
    fail(f.kind == WireFailure::Kind::Fault ? sup::userText("conexao.servidorRespondeu").arg(faultClause(f))
                                            : f.reason);
    return;
  } catch (const jsonrpc::ProtocolViolation& v) {
    // Comes from toNameList, when the answer is not a list of names; exchange has already turned
    // its own violations into WireFailure.
    fail(sup::userText("conexao.respostaForaProtocolo").arg(v.reason()));
    return;
  }
  connected_ = true;
  lastError_.clear();
}

template <class Read, class Take>
auto TNetConnection::callReading(const QString& method, const std::vector<TRemoteArg>& args, Read read, Take take) {
  // A closed connection is opened by the call itself, and a failure here raises even with
  // ThrowException false.
  if (!connected_) {
    open();
    if (!connected_) throw ESocketConnectionError(lastError_);
  }
  if (inCall_) {
    throw ESocketConnectionError(sup::userText("conexao.conexaoServidorAplicacaoOcupadaOutra").arg(endpoint_, method));
  }
  if (serverName_.isEmpty()) {
    throw ESocketConnectionError(sup::userText("conexao.conexaoNaoTemObjeto").arg(method));
  }

  std::vector<QString> params;
  params.reserve(args.size());
  for (const auto& arg : args) params.push_back(arg.value());

  // The buyer's words: the service's method is the program's business, not the buyer's.
  const QString callText = userText("servidor.falhaNaComunicacao", {endpoint_}) + QLatin1Char(' ');
  using Answer = std::invoke_result_t<Read, std::string&, std::int64_t, std::size_t>;
  std::invoke_result_t<Take, Answer&> value;
  Answer answer;
  try {
    {
      // The guard ends with this block, so the connection is no longer busy when the answer is
      // converted or a failure is worded.
      BusyGuard busy(inCall_);
      answer = exchange(*http_, url_, token_, timeout_, nextId_++, serverName_ + QLatin1Char('.') + method, params,
                        host_.trimmed(), caFile_, read);
    }
    if (!connected_) http_->reset();  // closed while the call was under way
    // take may raise ProtocolViolation as well, which is why it stands inside the try.
    value = take(answer);
  } catch (const jsonrpc::ProtocolViolation& v) {
    throw ESocketConnectionError(callText + sup::userText("conexao.respostaForaProtocoloFrase").arg(v.reason()));
  } catch (const WireFailure& f) {
    switch (f.kind) {
      case WireFailure::Kind::Transport:
      case WireFailure::Kind::Protocol:
      case WireFailure::Kind::Unauthorized:
        throw ESocketConnectionError(callText + f.reason + QLatin1Char('.'));
      case WireFailure::Kind::TooLarge:
        throw ERequestTooLarge(callText + f.reason + QLatin1Char('.'), f.limit);
      case WireFailure::Kind::Fault:
        break;
    }
    // Here the server's text is shown alone, without the endpoint or error code that the other
    // faults carry.
    if (f.code == jsonrpc::kServiceFailure) {
      // The service's own words, as it wrote them for the user.
      throw EServerError(f.message.isEmpty() ? sup::userText("conexao.servicoFalhouSemInformar").arg(method)
                                             : f.message);
    }
    if (f.code == jsonrpc::kMethodNotFound) {
      throw EServerError(
          sup::userText("conexao.servidorAplicacaoNaoOferece").arg(endpoint_, method, serverName_, faultClause(f)));
    }
    throw EServerError(sup::userText("conexao.servidorAplicacaoRecusouChamada").arg(endpoint_, method, faultClause(f)));
  }

  // Runs only after the value has been taken, so a failed call leaves the caller's variables
  // untouched. With (ByVal, ByVal, ByRef) only params[2] is copied, and a null there is skipped.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (QString* target = args[i].target(); target && answer.params[i]) *target = *answer.params[i];
  }
  return value;
}

TRemoteValue TNetConnection::call(const QString& method, const std::vector<TRemoteArg>& args) {
  return callReading(method, args, readAnswer, [](jsonrpc::Answer& answer) {
    TRemoteValue value = jsonrpc::toRemoteValue(answer);
    answer.value.reset();  // the parsed body goes as soon as its value is read
    return value;
  });
}

// The reader yields either a table or a plain value. By-reference arguments are written in both
// cases, before a value that is not a packet reaches CheckResultServ.
PacketTable TNetConnection::callTable(const QString& method, const std::vector<TRemoteArg>& args) {
  std::variant<TRemoteValue, PacketTable> value = callReading(
      method, args, jsonrpc::decodeTableAnswer, [](jsonrpc::TableAnswer& answer) { return std::move(answer.value); });
  if (auto* table = std::get_if<PacketTable>(&value)) return std::move(*table);
  // Not a data packet: CheckResultServ refuses it (a service's failure given as text, say).
  return PacketTable(CheckResultServ(std::get<TRemoteValue>(std::move(value)), true, 4));
}

}  // namespace sup
