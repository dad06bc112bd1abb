/*
 * Searches the fields in order, so among names differing only in case the first wins.
 */
#include "platform/dataset/DataPacket.h"

namespace sup {

int DataPacket::fieldIndex(const QString& name) const {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace sup
