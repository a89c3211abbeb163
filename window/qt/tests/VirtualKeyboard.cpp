// A virtual keyboard for the Wayland smoke tests: it joins the compositor's seat with the
// keymap of an XKB layout and presses keys by their evdev codes, as a physical keyboard of
// that layout would. Commands come one a line on standard input:
//   layout LAYOUT[,VARIANT]  uploads the layout's keymap (the first line must be one)
//   press CODE...            presses the keys in order, then releases them newest first
// and writes "done" on standard output once the compositor has had each. It ends at the end of its
// input, and exits 1 when the compositor lacks the protocol.

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The client's half of the virtual-keyboard protocol (unstable, version 1), as its interface
// description gives it: the manager's one request, create_virtual_keyboard(seat, new id), and
// the keyboard's keymap(format, fd, size), key(time, key, state),
// modifiers(depressed, latched, locked, group) and destroy, in that order.
const wl_interface* const NoTypes[] = {nullptr, nullptr, nullptr, nullptr};
extern const wl_interface KeyboardInterface;
const wl_interface* const CreateTypes[] = {&wl_seat_interface, &KeyboardInterface};
const wl_message ManagerRequests[] = {
    {"create_virtual_keyboard", "on", const_cast<const wl_interface**>(CreateTypes)}};
const wl_message KeyboardRequests[] = {
    {"keymap", "uhu", const_cast<const wl_interface**>(NoTypes)},
    {"key", "uuu", const_cast<const wl_interface**>(NoTypes)},
    {"modifiers", "uuuu", const_cast<const wl_interface**>(NoTypes)},
    {"destroy", "", const_cast<const wl_interface**>(NoTypes)},
};
const wl_interface ManagerInterface{
    "zwp_virtual_keyboard_manager_v1", 1, 1, ManagerRequests, 0, nullptr};
const wl_interface KeyboardInterface{"zwp_virtual_keyboard_v1", 1, 4, KeyboardRequests, 0, nullptr};
enum : std::uint32_t { RequestKeymap = 0, RequestKey = 1, RequestModifiers = 2, RequestDestroy };

struct TGlobals {
    wl_seat* Seat = nullptr;
    wl_proxy* Manager = nullptr;
};

void OnGlobal(void* Data, wl_registry* Registry, std::uint32_t Name, const char* Interface,
              std::uint32_t) {
    auto& Globals = *static_cast<TGlobals*>(Data);
    if (Globals.Seat == nullptr && std::strcmp(Interface, wl_seat_interface.name) == 0) {
        Globals.Seat =
            static_cast<wl_seat*>(wl_registry_bind(Registry, Name, &wl_seat_interface, 1));
    } else if (Globals.Manager == nullptr && std::strcmp(Interface, ManagerInterface.name) == 0) {
        Globals.Manager =
            static_cast<wl_proxy*>(wl_registry_bind(Registry, Name, &ManagerInterface, 1));
    }
}
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener RegistryListener{OnGlobal, OnGlobalRemove};

template <class T, void (*Free)(T*)> struct TFree {
    void operator()(T* Object) const { Free(Object); }
};
template <class T, void (*Free)(T*)> using TOwned = std::unique_ptr<T, TFree<T, Free>>;

class TKeyboard {
public:
    TKeyboard(wl_display* Display, wl_proxy* Keyboard) : FDisplay(Display), FKeyboard(Keyboard) {}
    ~TKeyboard() {
        wl_proxy_marshal_flags(FKeyboard, RequestDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
        wl_display_roundtrip(FDisplay);
    }
    TKeyboard(const TKeyboard&) = delete;
    TKeyboard& operator=(const TKeyboard&) = delete;

    bool UseLayout(const std::string& Names) {
        const std::size_t Comma = Names.find(',');
        const std::string Layout = Names.substr(0, Comma);
        const std::string Variant = Comma == std::string::npos ? "" : Names.substr(Comma + 1);
        const xkb_rule_names Rules{"evdev", "pc105", Layout.c_str(), Variant.c_str(), ""};
        TOwned<xkb_keymap, xkb_keymap_unref> Keymap(
            xkb_keymap_new_from_names(FContext.get(), &Rules, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (!Keymap) {
            return false;
        }
        const TOwned<char, FreeText> Text(
            xkb_keymap_get_as_string(Keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1));
        const std::size_t Size = std::strlen(Text.get()) + 1;
        const int Fd = memfd_create("keymap", MFD_CLOEXEC);
        if (Fd < 0 || write(Fd, Text.get(), Size) != static_cast<ssize_t>(Size)) {
            return false;
        }
        wl_proxy_marshal_flags(FKeyboard, RequestKeymap, nullptr, 1, 0,
                               std::uint32_t{WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1}, Fd,
                               static_cast<std::uint32_t>(Size));
        close(Fd);
        FState.reset(xkb_state_new(Keymap.get()));
        FKeymap = std::move(Keymap);
        // The compositor tells the seat's clients of the new keyboard, or its new keymap; a key
        // sent before they have bound it would be lost.
        wl_display_roundtrip(FDisplay);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return true;
    }

    void Press(const std::vector<std::uint32_t>& Codes) {
        for (const std::uint32_t Code : Codes) {
            Key(Code, true);
        }
        for (auto Code = Codes.rbegin(); Code != Codes.rend(); ++Code) {
            Key(*Code, false);
        }
        wl_display_roundtrip(FDisplay);
    }

private:
    static void FreeText(char* Text) { std::free(Text); }

    // A key, then the modifiers it leaves, as a physical keyboard's state gives them: the
    // compositor takes a virtual keyboard's modifiers from it alone.
    void Key(std::uint32_t Code, bool Down) {
        const auto Now = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        wl_proxy_marshal_flags(FKeyboard, RequestKey, nullptr, 1, 0,
                               static_cast<std::uint32_t>(Now.count()), Code,
                               std::uint32_t{Down ? 1U : 0U});
        xkb_state_update_key(FState.get(), Code + 8, Down ? XKB_KEY_DOWN : XKB_KEY_UP);
        wl_proxy_marshal_flags(
            FKeyboard, RequestModifiers, nullptr, 1, 0,
            xkb_state_serialize_mods(FState.get(), XKB_STATE_MODS_DEPRESSED),
            xkb_state_serialize_mods(FState.get(), XKB_STATE_MODS_LATCHED),
            xkb_state_serialize_mods(FState.get(), XKB_STATE_MODS_LOCKED),
            xkb_state_serialize_layout(FState.get(), XKB_STATE_LAYOUT_EFFECTIVE));
        wl_display_flush(FDisplay);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    wl_display* FDisplay;
    wl_proxy* FKeyboard;
    TOwned<xkb_context, xkb_context_unref> FContext{xkb_context_new(XKB_CONTEXT_NO_FLAGS)};
    TOwned<xkb_keymap, xkb_keymap_unref> FKeymap;
    TOwned<xkb_state, xkb_state_unref> FState;
};

} // namespace

int main() {
    const TOwned<wl_display, wl_display_disconnect> Display(wl_display_connect(nullptr));
    if (!Display) {
        std::cerr << "no Wayland display\n";
        return 1;
    }
    TGlobals Globals;
    // Every proxy is destroyed before the display it came from is disconnected.
    const TOwned<wl_registry, wl_registry_destroy> Registry(wl_display_get_registry(Display.get()));
    wl_registry_add_listener(Registry.get(), &RegistryListener, &Globals);
    wl_display_roundtrip(Display.get());
    const TOwned<wl_seat, wl_seat_destroy> Seat(Globals.Seat);
    const TOwned<wl_proxy, wl_proxy_destroy> Manager(Globals.Manager);
    if (Globals.Seat == nullptr || Globals.Manager == nullptr) {
        std::cerr << "the compositor offers no seat or no virtual keyboards\n";
        return 1;
    }
    auto* Proxy =
        wl_proxy_marshal_flags(Globals.Manager, 0, &KeyboardInterface, 1, 0, Globals.Seat, nullptr);
    TKeyboard Keyboard(Display.get(), Proxy);
    bool HasKeymap = false;
    std::string Line;
    while (std::getline(std::cin, Line)) {
        std::istringstream Words(Line);
        std::string Command;
        Words >> Command;
        if (Command == "layout") {
            std::string Names;
            Words >> Names;
            if (!Keyboard.UseLayout(Names)) {
                std::cerr << "layout " << Names << " does not compile\n";
                return 1;
            }
            HasKeymap = true;
        } else if (Command == "press" && HasKeymap) {
            std::vector<std::uint32_t> Codes;
            for (std::uint32_t Code = 0; Words >> Code;) {
                Codes.push_back(Code);
            }
            Keyboard.Press(Codes);
        } else if (!Command.empty()) {
            std::cerr << "cannot do: " << Line << '\n';
            return 1;
        }
        if (wl_display_get_error(Display.get()) != 0) {
            std::cerr << "the compositor refused the keyboard\n";
            return 1;
        }
        if (!Command.empty()) {
            std::cout << "done" << std::endl;
        }
    }
    return 0;
}
