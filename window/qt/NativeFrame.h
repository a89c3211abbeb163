#pragma once

// The frame a window manager puts round a top-level window, and the window's own geometry, in
// the screen's pixels: on X, read from and set on the X server, where Qt's logical pixels at a
// scale factor cannot express every frame exactly. Nothing on other platforms.

#include <QMargins>
#include <QRect>

class QWindow;

namespace keymap {

// Logical, a rectangle in Qt's pixels on the screen of Window, in the screen's own pixels: Qt
// scales a screen from its corner, which both share. Each edge is rounded on its own, so that
// rectangles that touch still touch.
[[nodiscard]] QRect ScreenPixels(const QWindow& Window, const QRect& Logical);

enum class TFrameFit {
    NotOnX,   // the window is not an X window: nothing was done
    Unframed, // no window manager has framed it yet: nothing was done
    Fitted,   // the client was asked for the geometry that gives the frame its outer size
};

// Asks, through the application's own X connection, that the frame round Window take Outer (in
// the screen's pixels) once a window manager has framed it: the client is given up the frame's
// width on each side, as _NET_FRAME_EXTENTS states it or, from a window manager that keeps to
// the core protocol and states none, as the window tree shows it (the top-level frame window's
// geometry and border round the client). A window manager of the desktop standards that states
// no frame leaves it unknown, and the window Unframed. The size steps Qt asks of the window manager
// at a scale factor are dropped, so that any size can be met.
[[nodiscard]] TFrameFit FitFrameOnX(const QWindow& Window, const QRect& Outer);

} // namespace keymap
