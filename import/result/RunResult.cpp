/*
 * Sums up a run from the outcomes of its files and decides whether the buyer must be shown it.
 * Everything is worked out afresh from the file list on each call, so it can also be asked while
 * the list is still changing.
 */
#include "import/result/RunResult.h"

#include <algorithm>

#include "rules/QuotationNames.h"

namespace sup03300 {

RunCounts RunResult::counts() const {
  RunCounts counts;
  counts.files = static_cast<int>(files.size());
  for (const FileResult& file : files) {
    switch (file.outcome) {
      // Falls through on purpose: such a file was imported too, so it raises both counts.
      case FileOutcome::ImportedNotRenamed:
        ++counts.notRenamed;
        [[fallthrough]];
      case FileOutcome::Imported:
        ++counts.imported;
        break;
      case FileOutcome::ConversionRefused:
      case FileOutcome::ServiceRefused:
        ++counts.withErrors;
        break;
      case FileOutcome::NotProcessed:
        ++counts.notProcessed;
        break;
      case FileOutcome::Checked:
        ++counts.checked;
        break;
      case FileOutcome::CheckedWithProblems:
        ++counts.withProblems;
        break;
    }
  }
  return counts;
}

bool RunResult::needsAttention() const {
  // A plain import still needs attention when it replaced a quotation or found its text already
  // stored. A run without files needs it only if it broke off.
  return brokenOff || std::any_of(files.begin(), files.end(), [](const FileResult& f) {
           return (f.outcome != FileOutcome::Imported && f.outcome != FileOutcome::Checked) ||
                  f.stored.kind == StoredQuotation::Kind::Replaced ||
                  f.stored.kind == StoredQuotation::Kind::AlreadyStored;
         });
}

FileKind fileKindOfName(const QString& name) {
  // The workbook test goes first and wins for a name that would pass both.
  if (isWorkbookName(name)) return FileKind::Workbook;
  if (isQuotationFileName(name)) return FileKind::Quotation;
  return FileKind::Other;
}

}  // namespace sup03300
