#pragma once
// The base screen: a child window of the main window's multi-document area with the
// common furniture of every screen: the screen-code label, the data group box, the
// column of buttons on the right with its Confirm button, and the message catalogue.
// A screen places its own controls on client() at fixed positions, as its form
// definition lays them out; such a screen keeps its size, and a desk smaller than it scrolls
// the multi-document area. A screen whose controls are laid out by layouts may be resizable
// instead, down to a least size. Either is placed where its form puts it when the area has
// room for it there, else moved (and a resizable one shrunk) to fit the area.

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QToolButton>

#include "platform/ui/Messages.h"

namespace sup {

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

/// A flat tool button with an image and a caption under it.
class TButtonFlat : public QToolButton {
  Q_OBJECT
 public:
  explicit TButtonFlat(QWidget* parent = nullptr);
};

class TfrmRotiGeral : public QMdiSubWindow {
  Q_OBJECT
 public:
  explicit TfrmRotiGeral(QWidget* parent = nullptr);

  /// The area inside the window frame, where the controls live.
  QWidget* client() const { return client_; }
  /// Sets the size of the area inside the frame; the window keeps a fixed border unless it
  /// is resizable.
  void setClientSize(int width, int height);
  /// Lets the buyer resize the window (and fitIntoArea shrink it), its client down to
  /// minimum; the furniture follows the client's size.
  void setResizable(QSize minimumClient);
  bool Resizable() const { return resizable_; }
  /// Moves the window into its multi-document area's visible part, from where it stands, as
  /// little as it can; a resizable window larger than that part is shrunk to it first.
  void fitIntoArea();
  /// Outer height of the window, frame included.
  int Height() const { return height(); }
  void setHeight(int outerHeight);

  /// Runs the create event; the form factory calls it once, before the screen is shown.
  void runCreateEvent();

  /// Marks the screen busy for its lifetime: a long step that waits in local event loops (a
  /// run of remote calls) holds one. While the screen is busy, or while a remote call waits, a
  /// close does not happen: it is remembered (CloseRequested) and done once the step is over,
  /// so that nothing the step is using is destroyed under it. At its end the user input queued
  /// meanwhile is discarded, not replayed on the screen the step left behind.
  class BusyScope {
   public:
    explicit BusyScope(TfrmRotiGeral& screen);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    TfrmRotiGeral& screen_;
  };

  /// A close came while the screen was busy; a long step breaks off at its next stop.
  bool CloseRequested() const { return closeRequested_; }

  QLabel* lblCodTela;
  QGroupBox* grbDadosRel;
  QFrame* panMenu;
  QFrame* panBotoes;
  TButtonFlat* sbtConfirma;
  TMessages* msgPadrao;

 signals:
  /// The screen became the active child window.
  void activated();

 protected:
  /// Create event: the base screen's part runs first in a screen's own handler.
  virtual void FormCreate(QObject* sender);
  /// Close event: the base screen's part runs last in a screen's own handler; it sets the
  /// action so that a closed screen is destroyed.
  virtual void FormClose(QObject* sender, TCloseAction& action);

  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  /// A close came while the screen was busy and waits for the step to end (once per close):
  /// a screen shows the buyer that it closes then. Nothing by default.
  virtual void closeDeferred() {}

 private:
  void layoutFurniture();
  bool mustDeferClose() const;
  void closeWhenIdle(int delayMs);

  QWidget* client_;
  int busy_ = 0;
  bool closeRequested_ = false;
  QSize clientSize_;
  bool resizable_ = false;
};

}  // namespace sup
