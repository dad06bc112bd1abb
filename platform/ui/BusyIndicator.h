#pragma once
// The busy indicator: a small window over the main window with a spinner that turns while
// a long step runs (connecting to the application server, the import service at work).
// It keeps turning during a remote call because that call waits in a local event loop.

#include <QWidget>

namespace sup {

/// What the indicator says it is waiting for.
enum TShowAvi : int { saConnecting = 0, saServiceRunning = 1 };

/// Shows the indicator centred over form (the main window); a second call replaces the
/// first, pairs never nest. The process has one indicator window, shown and hidden again for
/// every step, so that many steps leave no trail of windows.
void ActiveShowAvi(QWidget* form, int kind);
/// Hides the indicator; does nothing when none is shown.
void DeactiveShowAvi();

/// The indicator window while one is shown, else nullptr (for tests and screenshots).
QWidget* activeBusyIndicator();

}  // namespace sup
