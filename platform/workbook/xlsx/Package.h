#pragma once
// The shared zip package and XML scanner (platform/workbook/package/), by the names the .xlsx
// reader uses.

#include "platform/workbook/package/XmlScanner.h"
#include "platform/workbook/package/ZipPackage.h"

namespace workbook::xlsx {

using package::appendDecoded;
using package::appendUtf8;
using package::ByteSource;
using package::PartStream;
using package::PartUse;
using package::undoXstringEscapes;
using package::XmlScanner;
using package::ZipPackage;

}  // namespace workbook::xlsx
