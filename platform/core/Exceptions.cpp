/*
 * Defines the destructors out of line, which makes each the key function of its class under the
 * Itanium C++ ABI.
 */
#include "platform/core/Exceptions.h"

namespace sup {

Exception::~Exception() = default;
EAbort::~EAbort() = default;
EConvertError::~EConvertError() = default;
EDatabaseError::~EDatabaseError() = default;
EInOutError::~EInOutError() = default;
ESocketConnectionError::~ESocketConnectionError() = default;
EServerError::~EServerError() = default;
ERequestTooLarge::~ERequestTooLarge() = default;

}  // namespace sup
