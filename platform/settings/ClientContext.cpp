#include "platform/settings/ClientContext.h"

namespace sup {

ClientContext& clientContext() {
  // Made on first use, so it is ready for whatever reads it first.
  static ClientContext context;
  return context;
}

}  // namespace sup
