#pragma once
#include <QIcon>

namespace sup03300 {
/// The Import button's image: a sheet of paper with an arrow going into a tray, drawn in
/// the sixteen colours of the classic palette, in a normal and a disabled state.
QIcon importGlyph();
}  // namespace sup03300
