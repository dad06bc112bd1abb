#pragma once
// The exceptions of the client side. Every failure a buyer can meet is one of these (or a
// std::exception from a library, whose what() is then shown as it stands). Messages are
// user-facing texts in UTF-8. The destructors are defined in the shared library, so that
// the type information of each exception lives there once and a module's exception is
// caught by type in the host.

#include <QString>
#include <cstdint>
#include <exception>
#include <string>

namespace sup {

class Exception : public std::exception {
 public:
  explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}
  ~Exception() override;
  const QString& message() const noexcept { return message_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  QString message_;
  std::string utf8_;
};

/// Raised by MensErro after it has shown its message: the operation stops, and the
/// application's general error handling shows nothing more.
class EAbort : public Exception {
 public:
  using Exception::Exception;
  ~EAbort() override;
};

/// A text that does not read as a number or a date.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  ~EConvertError() override;
};

/// The database refused a statement or could not be reached.
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
  ~EDatabaseError() override;
};

/// A file that cannot be read, written, created or found.
class EInOutError : public Exception {
 public:
  using Exception::Exception;
  ~EInOutError() override;
};

/// The application server cannot be reached, did not answer in time, or answered with
/// something that is not the protocol.
class ESocketConnectionError : public Exception {
 public:
  using Exception::Exception;
  ~ESocketConnectionError() override;
};

/// The application server reported a failure of the service; the message is the service's.
class EServerError : public Exception {
 public:
  using Exception::Exception;
  ~EServerError() override;
};

/// The application server refused a request by its size limit (HTTP 413). limit() is the
/// server's figure in bytes, 0 when its answer did not give it.
class ERequestTooLarge : public EServerError {
 public:
  ERequestTooLarge(QString message, std::uint64_t limit) : EServerError(std::move(message)), limit_(limit) {}
  ~ERequestTooLarge() override;
  std::uint64_t limit() const noexcept { return limit_; }

 private:
  std::uint64_t limit_;
};

/// The message of any exception, as the user should read it.
inline QString exceptionMessage(const std::exception& e) {
  if (auto* own = dynamic_cast<const Exception*>(&e)) return own->message();
  return QString::fromUtf8(e.what());
}

}  // namespace sup
