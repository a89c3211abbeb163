#include "KeyLevels.h"

#include <QGuiApplication>

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace keymap {
namespace {

struct TContextDeleter {
    void operator()(xkb_context* Context) const { xkb_context_unref(Context); }
};
struct TKeymapDeleter {
    void operator()(xkb_keymap* Keymap) const { xkb_keymap_unref(Keymap); }
};

} // namespace

TLevelOneKey LevelOneKeyOnX(quint32 KeyCode, quint32 State) {
    auto* X11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (X11 == nullptr || X11->connection() == nullptr) {
        return {};
    }
    xcb_connection_t* Connection = X11->connection();
    // Read afresh at each press with AltGr, which is rare: the layout may have changed since.
    if (xkb_x11_setup_xkb_extension(
            Connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) == 0) {
        return {};
    }
    const std::int32_t Device = xkb_x11_get_core_keyboard_device_id(Connection);
    const std::unique_ptr<xkb_context, TContextDeleter> Context(
        xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (Device < 0 || !Context) {
        return {};
    }
    const std::unique_ptr<xkb_keymap, TKeymapDeleter> Keymap(xkb_x11_keymap_new_from_device(
        Context.get(), Connection, Device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!Keymap) {
        return {};
    }
    const xkb_layout_index_t Layouts = xkb_keymap_num_layouts_for_key(Keymap.get(), KeyCode);
    if (Layouts == 0) {
        return {};
    }
    // Bits 13 and 14 of the core state carry the group; a key with fewer groups wraps.
    const xkb_layout_index_t Layout = ((State >> 13) & 3) % Layouts;
    const xkb_keysym_t* Symbols = nullptr;
    if (xkb_keymap_key_get_syms_by_level(Keymap.get(), KeyCode, Layout, 0, &Symbols) != 1) {
        return {};
    }
    // Qt names a character's key by its capital; keys such as Enter type a control character,
    // which is no Qt key.
    const std::uint32_t Character = xkb_keysym_to_utf32(xkb_keysym_to_upper(Symbols[0]));
    const bool Printable = Character >= 0x20 && Character != 0x7F;
    return {Printable ? static_cast<int>(Character) : 0, Symbols[0]};
}

} // namespace keymap
