#pragma once
// Names of a list that share a beginning and an end ("resposta-fornecedor-07-janeiro.xlsx" on
// many rows) cut so that the part that tells them apart stays in sight: what all of them share
// goes first, the rest of the name is cut only when even that does not fit. A delegate draws a
// view's column so.

#include <QFontMetrics>
#include <QStringList>

#include "platform/ui/ShownTextDelegate.h"

namespace sup {

/// How many characters every name of a list shares at its start and at its end.
struct SharedEnds {
  int start = 0;
  int end = 0;
};
SharedEnds sharedEnds(const QStringList& names);

/// The name as it fits in width: whole; else "…" and the name from as far before its own part
/// as fits; else its own part cut on the right, with its end when that fits too.
QString elideToOwnPart(const QString& name, SharedEnds shared, const QFontMetrics& metrics, int width);

/// Draws the top-level rows of a column with elideToOwnPart (escaped as ShownTextDelegate
/// does); other rows, a spanned line under a name say, are cut on the right.
class OwnPartDelegate : public ShownTextDelegate {
 public:
  using ShownTextDelegate::ShownTextDelegate;
  /// The names the column shows, whose shared ends are left out first.
  void setNames(const QStringList& names);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  SharedEnds shared_;
};

}  // namespace sup
