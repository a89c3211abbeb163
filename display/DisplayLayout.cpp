/*
 * Picks the keyboard layout that names the keys, from a running display server or from settings.
 * The X11 and Wayland paths each end with keymap text, which one shared helper passes to
 * UseKeymapText. The Wayland path is driven by callbacks: registry, seat and keyboard listeners
 * fill one state struct on the caller's stack while round trips dispatch their events. The
 * settings path takes the first layout and variant from environment variables or a shell-style
 * file and passes them to UseLayoutNames.
 */
#include "DisplayLayout.h"

#include "keymap/KeyboardLayout.h"

#include <wayland-client.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace keymap::display {
namespace {

// The release function is part of the type, so the deleter holds no state and each C handle is
// released on every return path.
template <class T, void (*Free)(T*)> struct TFree {
    void operator()(T* Object) const { Free(Object); }
};
template <class T, void (*Free)(T*)> using TOwned = std::unique_ptr<T, TFree<T, Free>>;

// TFree needs a function taking exactly char*, while std::free takes void*.
void FreeText(char* Text) {
    std::free(Text);
}

TDisplayKeymap UseKeymap(std::string_view Text) {
    return UseKeymapText(Text, "the display's layout") == TLayoutStatus::Used
               ? TDisplayKeymap::Used
               : TDisplayKeymap::Unusable;
}

// Turns a compiled keymap back into text, the form the other overload takes. Null is accepted, so
// a failed keymap fetch can be passed straight in.
TDisplayKeymap UseKeymap(xkb_keymap* Keymap) {
    if (Keymap == nullptr) {
        return TDisplayKeymap::Unusable;
    }
    const TOwned<char, FreeText> Text(xkb_keymap_get_as_string(Keymap, XKB_KEYMAP_FORMAT_TEXT_V1));
    return Text ? UseKeymap(Text.get()) : TDisplayKeymap::Unusable;
}

TDisplayKeymap UseX11Layout() {
    const char* Name = std::getenv("DISPLAY");
    if (Name == nullptr || *Name == '\0') {
        return TDisplayKeymap::Unusable;
    }
    // xcb_connect reports failure through an error state on the object it returns, not through
    // null, and even a failed connection must be disconnected.
    const TOwned<xcb_connection_t, xcb_disconnect> Connection(xcb_connect(Name, nullptr));
    if (!Connection || xcb_connection_has_error(Connection.get()) != 0 ||
        xkb_x11_setup_xkb_extension(
            Connection.get(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) == 0) {
        return TDisplayKeymap::Unusable;
    }
    const std::int32_t Device = xkb_x11_get_core_keyboard_device_id(Connection.get());
    // The keymap comes from the X server, so the context needs no include paths for layout files
    // on disk.
    const TOwned<xkb_context, xkb_context_unref> Context(
        xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES));
    if (Device < 0 || !Context) {
        return TDisplayKeymap::Unusable;
    }
    const TOwned<xkb_keymap, xkb_keymap_unref> Keymap(xkb_x11_keymap_new_from_device(
        Context.get(), Connection.get(), Device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    return UseKeymap(Keymap.get());
}

// What the seat's keyboard tells on connecting: its keymap, as text in shared memory.
struct TWaylandKeyboard {
    wl_seat* Seat = nullptr;
    wl_keyboard* Keyboard = nullptr;
    std::string Keymap;
};

void OnGlobal(void* Data, wl_registry* Registry, std::uint32_t Name, const char* Interface,
              std::uint32_t /*Version*/) {
    auto& State = *static_cast<TWaylandKeyboard*>(Data);
    // Only the first seat announced is bound. At version 1 the compositor sends neither the seat's
    // name nor the keyboard's repeat settings, which is why the keyboard listener can leave its
    // last entry null.
    if (State.Seat == nullptr && std::string_view(Interface) == wl_seat_interface.name) {
        State.Seat = static_cast<wl_seat*>(wl_registry_bind(Registry, Name, &wl_seat_interface, 1));
    }
}
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener RegistryListener{OnGlobal, OnGlobalRemove};

void OnKeymap(void* Data, wl_keyboard*, std::uint32_t Format, std::int32_t Fd, std::uint32_t Size) {
    auto& State = *static_cast<TWaylandKeyboard*>(Data);
    if (Format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && Size > 0) {
        void* Map = mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, Fd, 0);
        // mmap signals failure with MAP_FAILED, which is not null. The text is copied out before
        // the mapping goes away.
        if (Map != MAP_FAILED) {
            // The text ends in a NUL, which the compiler wants left out.
            State.Keymap.assign(static_cast<const char*>(Map), Size);
            munmap(Map, Size);
            while (!State.Keymap.empty() && State.Keymap.back() == '\0') {
                State.Keymap.pop_back();
            }
        }
    }
    // The descriptor belongs to the receiver, so it is closed even when the format is unknown or
    // the mapping fails.
    close(Fd);
}
void OnEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void OnLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void OnKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void OnModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                 std::uint32_t) {}
constexpr wl_keyboard_listener KeyboardListener{OnKeymap, OnEnter,     OnLeave,
                                                OnKey,    OnModifiers, nullptr};

void OnCapabilities(void* Data, wl_seat* Seat, std::uint32_t Capabilities) {
    auto& State = *static_cast<TWaylandKeyboard*>(Data);
    // Capabilities can be announced again; the null check keeps a second keyboard from being
    // requested.
    if ((Capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && State.Keyboard == nullptr) {
        State.Keyboard = wl_seat_get_keyboard(Seat);
        wl_keyboard_add_listener(State.Keyboard, &KeyboardListener, Data);
    }
}
void OnSeatName(void*, wl_seat*, const char*) {}
constexpr wl_seat_listener SeatListener{OnCapabilities, OnSeatName};

TDisplayKeymap UseWaylandLayout() {
    const char* Name = std::getenv("WAYLAND_DISPLAY");
    if (Name == nullptr || *Name == '\0') {
        return TDisplayKeymap::Unusable;
    }
    const TOwned<wl_display, wl_display_disconnect> Display(wl_display_connect(nullptr));
    if (!Display) {
        return TDisplayKeymap::Unusable;
    }
    TWaylandKeyboard State;
    wl_registry* Registry = wl_display_get_registry(Display.get());
    wl_registry_add_listener(Registry, &RegistryListener, &State);
    // The globals, then the seat's capabilities, then the keyboard's keymap.
    if (wl_display_roundtrip(Display.get()) >= 0 && State.Seat != nullptr) {
        // The listener must be set before the next round trip, because events that arrive for an
        // object without a listener are dropped.
        wl_seat_add_listener(State.Seat, &SeatListener, &State);
        // The first pass brings the capabilities, whose handler asks for the keyboard; the second
        // brings the keymap. The loop stops as soon as the text is there.
        for (int Round = 0; Round < 3 && State.Keymap.empty(); ++Round) {
            if (wl_display_roundtrip(Display.get()) < 0) {
                break;
            }
        }
    }
    // Proxies are destroyed while the connection is still open, since Display disconnects only on
    // return. The pointers are afterwards compared with null, never followed.
    if (State.Keyboard != nullptr) {
        wl_keyboard_destroy(State.Keyboard);
    }
    if (State.Seat != nullptr) {
        wl_seat_destroy(State.Seat);
    }
    wl_registry_destroy(Registry);
    if (State.Seat == nullptr) {
        return TDisplayKeymap::Unusable;
    }
    // A seat without a keyboard (none plugged in yet, or only virtual ones to come) sends no
    // keymap: the compositor will give its keyboards its default layout.
    if (State.Keyboard == nullptr) {
        return TDisplayKeymap::NoKeyboard;
    }
    return State.Keymap.empty() ? TDisplayKeymap::Unusable : UseKeymap(State.Keymap);
}

// The value of NAME=value or NAME="value" in a shell-style settings file.
std::string SettingOf(const std::string& Text, std::string_view Name) {
    std::size_t At = 0;
    while ((At = Text.find(Name, At)) != std::string::npos) {
        // A match counts only at the start of a line and directly before "=", so "#XKBLAYOUT=us"
        // and longer names with the same beginning are passed over.
        const bool LineStart = At == 0 || Text[At - 1] == '\n';
        At += Name.size();
        if (!LineStart || At >= Text.size() || Text[At] != '=') {
            continue;
        }
        // For XKBLAYOUT="de,us" and a newline, At is 9 and the newline is at 17, so 7 characters
        // are taken, quotes included, and de,us is left after stripping. Without a final newline
        // the count is huge and substr stops at the end of the text.
        std::string Value = Text.substr(At + 1, Text.find('\n', At) - At - 1);
        if (Value.size() >= 2 && (Value.front() == '"' || Value.front() == '\'') &&
            Value.back() == Value.front()) {
            Value = Value.substr(1, Value.size() - 2);
        }
        return Value;
    }
    return {};
}

// The first of lists of layouts and variants ("de,us"), the one in use at start.
bool UseFirstLayout(std::string_view Layouts, std::string_view Variants) {
    // With no comma, find gives npos and the whole list is taken. "de,us" with ",intl" gives de
    // and no variant.
    const std::string_view Layout = Layouts.substr(0, Layouts.find(','));
    const std::string_view Variant = Variants.substr(0, Variants.find(','));
    return !Layout.empty() && UseLayoutNames(Layout, Variant) == TLayoutStatus::Used;
}

std::string_view Environment(const char* Name) {
    const char* Value = std::getenv(Name);
    // A string_view must not be built from a null pointer, so an unset variable reads as empty.
    return Value != nullptr ? Value : "";
}

} // namespace

TDisplayKeymap UseDisplayLayout(TDisplayServer Server) {
    return Server == TDisplayServer::X11 ? UseX11Layout() : UseWaylandLayout();
}

TDisplayKeymap UseDisplayLayout() {
    const TDisplayKeymap Wayland = UseWaylandLayout();
    // NoKeyboard is also returned here: a Wayland display did answer, so X11 is not asked.
    if (Wayland != TDisplayKeymap::Unusable) {
        return Wayland;
    }
    return UseX11Layout();
}

bool UseCompositorDefaultLayout() {
    return UseFirstLayout(Environment("XKB_DEFAULT_LAYOUT"), Environment("XKB_DEFAULT_VARIANT")) ||
           UseSystemLayout();
}

bool UseSystemLayout() {
    std::ifstream File("/etc/default/keyboard");
    // A file that cannot be opened reads as empty text, which yields no layout and so false.
    const std::string Text{std::istreambuf_iterator<char>(File), {}};
    // The strings SettingOf returns live until the end of this statement, long enough for the
    // views made from them.
    return UseFirstLayout(SettingOf(Text, "XKBLAYOUT"), SettingOf(Text, "XKBVARIANT"));
}

} // namespace keymap::display
