#include "NativeFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace keymap {
namespace {

struct TReplyDeleter {
    void operator()(void* Reply) const { std::free(Reply); }
};
template <typename T> using TReply = std::unique_ptr<T, TReplyDeleter>;

xcb_atom_t AtomNamed(xcb_connection_t* Connection, const char* Name) {
    const TReply<xcb_intern_atom_reply_t> Reply(xcb_intern_atom_reply(
        Connection, xcb_intern_atom(Connection, 1, std::uint16_t(std::strlen(Name)), Name),
        nullptr));
    return Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The frame the window manager states in _NET_FRAME_EXTENTS: left, right, top, bottom.
std::optional<QMargins> StatedFrame(xcb_connection_t* Connection, xcb_window_t Window) {
    const xcb_atom_t Extents = AtomNamed(Connection, "_NET_FRAME_EXTENTS");
    if (Extents == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    const TReply<xcb_get_property_reply_t> Reply(xcb_get_property_reply(
        Connection, xcb_get_property(Connection, 0, Window, Extents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    if (!Reply || Reply->format != 32 || xcb_get_property_value_length(Reply.get()) != 16) {
        return std::nullopt;
    }
    const auto* Value = static_cast<const std::uint32_t*>(xcb_get_property_value(Reply.get()));
    return QMargins(int(Value[0]), int(Value[2]), int(Value[1]), int(Value[3]));
}

// Whether a window manager that follows the desktop standards (EWMH) runs: the root window
// names its check window.
bool FollowsDesktopStandards(xcb_connection_t* Connection, xcb_window_t Window) {
    const xcb_atom_t Check = AtomNamed(Connection, "_NET_SUPPORTING_WM_CHECK");
    const TReply<xcb_query_tree_reply_t> Tree(
        xcb_query_tree_reply(Connection, xcb_query_tree(Connection, Window), nullptr));
    if (Check == XCB_ATOM_NONE || !Tree) {
        return false;
    }
    const TReply<xcb_get_property_reply_t> Reply(xcb_get_property_reply(
        Connection, xcb_get_property(Connection, 0, Tree->root, Check, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    return Reply && Reply->format == 32 && xcb_get_property_value_length(Reply.get()) == 4;
}

// Where the client's own corner lies on the root window.
std::optional<QPoint> ClientPlace(xcb_connection_t* Connection, xcb_window_t Window) {
    const TReply<xcb_query_tree_reply_t> Tree(
        xcb_query_tree_reply(Connection, xcb_query_tree(Connection, Window), nullptr));
    if (!Tree) {
        return std::nullopt;
    }
    const TReply<xcb_translate_coordinates_reply_t> Place(xcb_translate_coordinates_reply(
        Connection, xcb_translate_coordinates(Connection, Window, Tree->root, 0, 0), nullptr));
    if (!Place) {
        return std::nullopt;
    }
    return QPoint(Place->dst_x, Place->dst_y);
}

// The frame as the window tree shows it: the client's ancestor that is a child of the root
// window, border included, round the client. None while the client is the root's own child.
std::optional<QMargins> TreeFrame(xcb_connection_t* Connection, xcb_window_t Window) {
    xcb_window_t Top = Window;
    for (;;) {
        const TReply<xcb_query_tree_reply_t> Tree(
            xcb_query_tree_reply(Connection, xcb_query_tree(Connection, Top), nullptr));
        if (!Tree) {
            return std::nullopt;
        }
        if (Tree->parent == Tree->root || Tree->parent == XCB_WINDOW_NONE) {
            break;
        }
        Top = Tree->parent;
    }
    if (Top == Window) {
        return std::nullopt;
    }
    const TReply<xcb_get_geometry_reply_t> Frame(
        xcb_get_geometry_reply(Connection, xcb_get_geometry(Connection, Top), nullptr));
    const TReply<xcb_get_geometry_reply_t> Client(
        xcb_get_geometry_reply(Connection, xcb_get_geometry(Connection, Window), nullptr));
    const std::optional<QPoint> Place = ClientPlace(Connection, Window);
    if (!Frame || !Client || !Place) {
        return std::nullopt;
    }
    // A window's place is its border's outer corner; its size leaves the border out.
    const int FrameWidth = Frame->width + 2 * Frame->border_width;
    const int FrameHeight = Frame->height + 2 * Frame->border_width;
    const int Left = Place->x() - Frame->x;
    const int Top_ = Place->y() - Frame->y;
    return QMargins(Left, Top_, FrameWidth - Left - Client->width,
                    FrameHeight - Top_ - Client->height);
}

// WM_NORMAL_HINTS: 18 words, the first the flags, the last the window gravity.
constexpr std::uint32_t ResizeIncrementFlag = 1U << 6;
constexpr std::uint32_t BaseSizeFlag = 1U << 8;
constexpr std::uint32_t GravityFlag = 1U << 9;
constexpr std::uint32_t StaticGravity = 10;
constexpr std::size_t SizeHintsWords = 18;

// Drops the size steps from the window's size hints; true when the window is placed by its
// own corner (static gravity), false when by its frame's.
bool FreeSizeSteps(xcb_connection_t* Connection, xcb_window_t Window) {
    const TReply<xcb_get_property_reply_t> Reply(
        xcb_get_property_reply(Connection,
                               xcb_get_property(Connection, 0, Window, XCB_ATOM_WM_NORMAL_HINTS,
                                                XCB_ATOM_WM_SIZE_HINTS, 0, SizeHintsWords),
                               nullptr));
    if (!Reply || Reply->format != 32 ||
        xcb_get_property_value_length(Reply.get()) != int(SizeHintsWords * 4)) {
        return false;
    }
    std::array<std::uint32_t, SizeHintsWords> Hints{};
    std::memcpy(Hints.data(), xcb_get_property_value(Reply.get()), sizeof Hints);
    Hints[0] &= ~(ResizeIncrementFlag | BaseSizeFlag);
    xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, SizeHintsWords, Hints.data());
    return (Hints[0] & GravityFlag) != 0 && Hints[17] == StaticGravity;
}

} // namespace

QRect ScreenPixels(const QWindow& Window, const QRect& Logical) {
    const QScreen* Screen = Window.screen() != nullptr ? Window.screen() : qGuiApp->primaryScreen();
    const QPoint Origin = Screen != nullptr ? Screen->geometry().topLeft() : QPoint();
    const qreal Factor = Window.devicePixelRatio();
    const auto Scale = [Factor](int Logical, int Origin) {
        return Origin + qRound((Logical - Origin) * Factor);
    };
    const int Left = Scale(Logical.left(), Origin.x());
    const int Top = Scale(Logical.top(), Origin.y());
    return {Left, Top, Scale(Logical.left() + Logical.width(), Origin.x()) - Left,
            Scale(Logical.top() + Logical.height(), Origin.y()) - Top};
}

TFrameFit FitFrameOnX(const QWindow& Window, const QRect& Outer) {
    auto* X11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (X11 == nullptr || X11->connection() == nullptr) {
        return TFrameFit::NotOnX;
    }
    xcb_connection_t* Connection = X11->connection();
    const auto Client = xcb_window_t(Window.winId());
    std::optional<QMargins> Frame = StatedFrame(Connection, Client);
    // A window manager of the desktop standards that states no frame may draw its frame's edge
    // anywhere inside its frame window, a shadow round it: only one that keeps to the core
    // protocol alone is known to frame with its frame window's bounds and border.
    if (!Frame && !FollowsDesktopStandards(Connection, Client)) {
        Frame = TreeFrame(Connection, Client);
    }
    if (!Frame || Frame->isNull()) {
        return TFrameFit::Unframed;
    }
    const QRect Inner = Outer.marginsRemoved(*Frame);
    const bool PlacedByCorner = FreeSizeSteps(Connection, Client);
    // A window manager may read a new place otherwise than the place it mapped the window at:
    // the place is asked for only when the frame is not where it belongs already.
    const std::optional<QPoint> Place = ClientPlace(Connection, Client);
    std::uint16_t Mask = XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    std::array<std::uint32_t, 4> Values{};
    std::size_t Count = 0;
    if (!Place || *Place - QPoint(Frame->left(), Frame->top()) != Outer.topLeft()) {
        const QPoint Asked = PlacedByCorner ? Inner.topLeft() : Outer.topLeft();
        Mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
        Values[Count++] = std::uint32_t(Asked.x());
        Values[Count++] = std::uint32_t(Asked.y());
    }
    Values[Count++] = std::uint32_t(Inner.width());
    Values[Count++] = std::uint32_t(Inner.height());
    xcb_configure_window(Connection, Client, Mask, Values.data());
    xcb_flush(Connection);
    return TFrameFit::Fitted;
}

} // namespace keymap
