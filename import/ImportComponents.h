#pragma once
// The components of the import run, created by the screen and owned by it.

class QObject;

namespace sup {
class TADOIBQuery;
class TClientDataSet;
}  // namespace sup

namespace sup03300 {

/// The central purchasing branch query, qryCentralCmp, with its statements per dialect.
sup::TADOIBQuery* createCentralBranchQuery(QObject* owner);

/// The error rows of the import service's replies, cdsErro, with their fields.
sup::TClientDataSet* createErrorRows(QObject* owner);

}  // namespace sup03300
