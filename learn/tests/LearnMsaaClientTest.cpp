// keymap-learn's window as a screen reader on Windows reads it: an MSAA client of the test's
// own asks the window for its accessible, walks its children to the shown text and the
// buttons, reads the text's name after each key, and listens for the events that tell of it.

#include "learn/win32/LearnForm.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <string>
#include <vector>

namespace keymap::learn::win32 {
namespace {

struct TEvent {
    DWORD Event;
    HWND Window;
    LONG Object;
    LONG Child;
};

std::vector<TEvent> Events;

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD Event, HWND Window, LONG Object, LONG Child, DWORD,
                      DWORD) {
    Events.push_back({Event, Window, Object, Child});
}

void Pump() {
    MSG Message;
    while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&Message);
        DispatchMessageW(&Message);
    }
}

std::string Utf8(BSTR Text) {
    if (Text == nullptr) {
        return {};
    }
    const int Length = static_cast<int>(SysStringLen(Text));
    const int Size = WideCharToMultiByte(CP_UTF8, 0, Text, Length, nullptr, 0, nullptr, nullptr);
    std::string Result(static_cast<std::size_t>(Size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text, Length, Result.data(), Size, nullptr, nullptr);
    return Result;
}

VARIANT Self() {
    VARIANT Id{};
    Id.vt = VT_I4;
    Id.lVal = CHILDID_SELF;
    return Id;
}

std::string NameOf(IAccessible* Object, VARIANT Child = Self()) {
    BSTR Name = nullptr;
    Object->get_accName(Child, &Name);
    std::string Result = Utf8(Name);
    SysFreeString(Name);
    return Result;
}

LONG Numeric(IAccessible* Object,
             HRESULT (STDMETHODCALLTYPE IAccessible::*Ask)(VARIANT, VARIANT*)) {
    VARIANT Value{};
    (Object->*Ask)(Self(), &Value);
    return Value.vt == VT_I4 ? Value.lVal : -1;
}

// What a reader makes of one child window of the form: its client object's name and state.
// Its role is the system's to give (static text, push button); Wine's proxies call each a
// client, so the test finds them by name.
struct TElement {
    HWND Window = nullptr;
    std::string Name;
    LONG State = 0;
};

TElement Read(HWND Window) {
    TElement Element;
    Element.Window = Window;
    IAccessible* Client = nullptr;
    if (SUCCEEDED(AccessibleObjectFromWindow(Window, OBJID_CLIENT, IID_IAccessible,
                                             reinterpret_cast<void**>(&Client)))) {
        Element.Name = NameOf(Client);
        Element.State = Numeric(Client, &IAccessible::get_accState);
        Client->Release();
    }
    return Element;
}

// The form's children as AccessibleChildren hands them out: each an object of its own, the
// window of a control, read through the window it stands for.
std::vector<TElement> Children(HWND Form) {
    std::vector<TElement> Result;
    IAccessible* Client = nullptr;
    if (FAILED(AccessibleObjectFromWindow(Form, OBJID_CLIENT, IID_IAccessible,
                                          reinterpret_cast<void**>(&Client)))) {
        return Result;
    }
    long Count = 0;
    Client->get_accChildCount(&Count);
    std::vector<VARIANT> Got(static_cast<std::size_t>(Count));
    long Obtained = 0;
    AccessibleChildren(Client, 0, Count, Got.data(), &Obtained);
    for (long I = 0; I < Obtained; ++I) {
        VARIANT& Child = Got[static_cast<std::size_t>(I)];
        IAccessible* Object = nullptr;
        HWND Window = nullptr;
        if (Child.vt == VT_DISPATCH && SUCCEEDED(Child.pdispVal->QueryInterface(
                                           IID_IAccessible, reinterpret_cast<void**>(&Object)))) {
            WindowFromAccessibleObject(Object, &Window);
            Object->Release();
        }
        if (Window != nullptr) {
            Result.push_back(Read(Window));
        }
        VariantClear(&Child);
    }
    Client->Release();
    return Result;
}

const TElement* Find(const std::vector<TElement>& Elements, const std::string& Name) {
    for (const TElement& Element : Elements) {
        if (Element.Name == Name) {
            return &Element;
        }
    }
    return nullptr;
}

// The accessible an event names, and its name, as a reader answering the event reads it.
std::string NameFromEvent(const TEvent& Event) {
    IAccessible* Object = nullptr;
    VARIANT Child{};
    if (FAILED(
            AccessibleObjectFromEvent(Event.Window, Event.Object, Event.Child, &Object, &Child)) ||
        Object == nullptr) {
        return "(no object)";
    }
    std::string Result = NameOf(Object, Child);
    Object->Release();
    return Result;
}

// A key-down as the system sends it, with Ctrl in the key state when asked.
void SendKey(HWND Window, WORD Key, bool Ctrl) {
    BYTE State[256] = {};
    if (Ctrl) {
        State[VK_CONTROL] = 0x80;
    }
    SetKeyboardState(State);
    SendMessageW(Window, WM_KEYDOWN, Key, 1 | static_cast<LPARAM>(MapVirtualKeyW(Key, 0) << 16));
    BYTE Released[256] = {};
    SetKeyboardState(Released);
}

class LearnMsaaClient : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        Events.clear();
        FHook =
            SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &OnEvent, 0, 0, WINEVENT_OUTOFCONTEXT);
    }
    void TearDown() override {
        UnhookWinEvent(FHook);
        CoUninitialize();
    }
    HWINEVENTHOOK FHook = nullptr;
};

TEST_F(LearnMsaaClient, FindsTheShownTextAndHearsEachNewOne) {
    TLearnForm Form(nullptr);
    Form.Show(SW_SHOWNORMAL);
    Pump();

    IAccessible* Client = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(Form.Handle(), OBJID_CLIENT, IID_IAccessible,
                                         reinterpret_cast<void**>(&Client)),
              S_OK);
    EXPECT_EQ(NameOf(Client), "Learn a key");
    Client->Release();

    // Before a key: the invitation, and the copy button unavailable.
    std::vector<TElement> Elements = Children(Form.Handle());
    const TElement* Shown = Find(Elements, "Press a key to see what to write for it.");
    ASSERT_NE(Shown, nullptr);
    const HWND ShownWindow = Shown->Window;
    const TElement* Copy = Find(Elements, "Copy the MoveUp line");
    ASSERT_NE(Copy, nullptr);
    EXPECT_NE(Copy->State & STATE_SYSTEM_UNAVAILABLE, 0);
    EXPECT_NE(Find(Elements, "Close"), nullptr);

    const struct {
        WORD Key;
        bool Ctrl;
        const char* Shown;
        const char* MoveUp;
    } Keys[] = {
        {'U', true, "0x4055  Ctrl+U", "MoveUp=Ctrl+U"},
        {VK_F5, false, "0x0074  F5", "MoveUp=F5"},
        {VK_TAB, false,
         "0x0009  Tab\r\nit can never fire: Tab and Shift+Tab never reach the program: focus "
         "navigation takes them",
         "MoveUp=Tab"},
        {VK_F5, false, "0x0074  F5", "MoveUp=F5"},
    };
    for (const auto& Key : Keys) {
        SCOPED_TRACE(Key.Shown);
        Events.clear();
        SendKey(Form.Handle(), Key.Key, Key.Ctrl);
        Pump();
        Elements = Children(Form.Handle());
        EXPECT_EQ(Read(ShownWindow).Name, Key.Shown);
        EXPECT_NE(Find(Elements, Key.MoveUp), nullptr);
        // The shown text tells of its new name, and of the live region, as the main form's
        // feedback does; a reader answering either reads the new text.
        std::vector<DWORD> Told;
        for (const TEvent& Event : Events) {
            if (Event.Window == ShownWindow && Event.Object == OBJID_CLIENT) {
                Told.push_back(Event.Event);
                EXPECT_EQ(NameFromEvent(Event), Key.Shown);
            }
        }
        EXPECT_EQ(Told, (std::vector<DWORD>{EVENT_OBJECT_NAMECHANGE, 0x8019}));
    }
    Copy = Find(Elements, "Copy the MoveUp line");
    ASSERT_NE(Copy, nullptr);
    EXPECT_EQ(Copy->State & STATE_SYSTEM_UNAVAILABLE, 0);
}

} // namespace
} // namespace keymap::learn::win32
