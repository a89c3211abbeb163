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
        const char* Close;
    } Keys[] = {
        {'U', true, "0x4055  Ctrl+U", "MoveUp=Ctrl+U", "Close=Ctrl+U"},
        {VK_F5, false, "0x0074  F5", "MoveUp=F5", "Close=F5"},
        {VK_TAB, false,
         "0x0009  Tab\r\nit can never fire: Tab and Shift+Tab never reach the program: focus "
         "navigation takes them",
         "MoveUp=Tab", "Close=Tab"},
        {VK_F5, false, "0x0074  F5", "MoveUp=F5", "Close=F5"},
    };
    for (const auto& Key : Keys) {
        SCOPED_TRACE(Key.Shown);
        Events.clear();
        SendKey(Form.Handle(), Key.Key, Key.Ctrl);
        Pump();
        Elements = Children(Form.Handle());
        EXPECT_EQ(Read(ShownWindow).Name, Key.Shown);
        EXPECT_NE(Find(Elements, Key.MoveUp), nullptr);
        EXPECT_NE(Find(Elements, Key.Close), nullptr);
        // What the form tells its caller is what the reader read.
        EXPECT_EQ(Form.Shown(), Key.Shown);
        EXPECT_EQ(Form.MoveUpLine(), Key.MoveUp);
        EXPECT_EQ(Form.CloseLine(), Key.Close);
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

BOOL CALLBACK AddIfWaiting(HWND Child, LPARAM Into) {
    if (GetUpdateRect(Child, nullptr, FALSE)) {
        reinterpret_cast<std::vector<HWND>*>(Into)->push_back(Child);
    }
    return TRUE;
}

// A form with Ctrl+U learnt, its controls found as a reader finds them.
class LearntForm : public LearnMsaaClient {
protected:
    void SetUp() override {
        LearnMsaaClient::SetUp();
        FForm.Show(SW_SHOWNORMAL);
        Pump();
        SendKey(FForm.Handle(), 'U', true);
        Pump();
        FElements = Children(FForm.Handle());
    }
    HWND Control(const char* Name) {
        const TElement* Element = Find(FElements, Name);
        return Element != nullptr ? Element->Window : nullptr;
    }
    TLearnForm FForm{nullptr};
    std::vector<TElement> FElements;
};

// Only a click acts on a button: the other notifications a button may send its window (its
// focus coming and going, a double click) close nothing; a click on Close does.
TEST_F(LearntForm, OnlyAClickActsOnAButton) {
    const HWND Close = Control("Close");
    ASSERT_NE(Close, nullptr);
    const auto Notify = [&](WORD Notification) {
        SendMessageW(FForm.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Close), Notification),
                     reinterpret_cast<LPARAM>(Close));
        MSG Message;
        return PeekMessageW(&Message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
    };
    for (const WORD Notification : {BN_SETFOCUS, BN_KILLFOCUS, BN_DOUBLECLICKED}) {
        EXPECT_FALSE(Notify(Notification)) << Notification;
    }
    EXPECT_TRUE(Notify(BN_CLICKED));
}

TEST_F(LearntForm, PlacesEachControlAndItsFont) {
    RECT Form{};
    GetWindowRect(FForm.Handle(), &Form);
    EXPECT_EQ(Form.right - Form.left, 560);
    EXPECT_EQ(Form.bottom - Form.top, 270);
    // Framed as the system frames a window with a caption, no thicker.
    RECT Frame{};
    AdjustWindowRectEx(&Frame, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, FALSE, 0);
    RECT Client{};
    GetClientRect(FForm.Handle(), &Client);
    EXPECT_EQ(Client.right, 560 - (Frame.right - Frame.left));
    EXPECT_EQ(Client.bottom, 270 - (Frame.bottom - Frame.top));

    // In the form's client pixels; the shown text in a larger font than the rest.
    const struct {
        const char* Name;
        RECT Place;
        LONG FontHeight;
    } Controls[] = {
        {"0x4055  Ctrl+U", {32, 24, 512, 112}, -19},
        {"MoveUp=Ctrl+U", {32, 120, 512, 140}, -11},
        {"Close=Ctrl+U", {32, 144, 512, 164}, -11},
        {"Copy the MoveUp line", {32, 180, 202, 205}, -11},
        {"Close", {437, 180, 512, 205}, -11},
    };
    for (const auto& Expected : Controls) {
        SCOPED_TRACE(Expected.Name);
        const HWND Window = Control(Expected.Name);
        ASSERT_NE(Window, nullptr);
        RECT Place{};
        GetWindowRect(Window, &Place);
        MapWindowPoints(HWND_DESKTOP, FForm.Handle(), reinterpret_cast<POINT*>(&Place), 2);
        EXPECT_EQ(Place.left, Expected.Place.left);
        EXPECT_EQ(Place.top, Expected.Place.top);
        EXPECT_EQ(Place.right, Expected.Place.right);
        EXPECT_EQ(Place.bottom, Expected.Place.bottom);
        // No frame: the control's client is all of it.
        RECT Client{};
        GetClientRect(Window, &Client);
        EXPECT_EQ(Client.right, Place.right - Place.left);
        EXPECT_EQ(Client.bottom, Place.bottom - Place.top);

        const auto Font = reinterpret_cast<HFONT>(SendMessageW(Window, WM_GETFONT, 0, 0));
        ASSERT_NE(Font, nullptr);
        LOGFONTW Log{};
        ASSERT_EQ(GetObjectW(Font, sizeof Log, &Log), int(sizeof Log));
        EXPECT_EQ(Log.lfHeight, Expected.FontHeight);
        // Its own width for the height, neither narrowed nor widened.
        EXPECT_EQ(Log.lfWidth, 0);
        // Level text.
        EXPECT_EQ(Log.lfEscapement, 0);
        EXPECT_EQ(Log.lfOrientation, 0);
    }
}

TEST_F(LearntForm, IsDrawnBeforeTheNextMessage) {
    // Shown, and a key learnt, without a message handled in between: nothing waits to be drawn.
    TLearnForm Form(nullptr);
    Form.Show(SW_SHOWNORMAL);
    EXPECT_FALSE(GetUpdateRect(Form.Handle(), nullptr, FALSE));
    SendKey(Form.Handle(), 'U', true);
    std::vector<HWND> Waiting;
    EnumChildWindows(Form.Handle(), &AddIfWaiting, reinterpret_cast<LPARAM>(&Waiting));
    EXPECT_EQ(Waiting, std::vector<HWND>{});
    EXPECT_FALSE(GetUpdateRect(Form.Handle(), nullptr, FALSE));
}

TEST_F(LearntForm, LeavesNeitherItsWindowNorItsFontBehind) {
    HWND Window = nullptr;
    HFONT Font = nullptr;
    {
        TLearnForm Form(nullptr);
        Window = Form.Handle();
        Font = reinterpret_cast<HFONT>(
            SendMessageW(FindWindowExW(Window, nullptr, L"STATIC", nullptr), WM_GETFONT, 0, 0));
        ASSERT_EQ(GetObjectType(Font), DWORD(OBJ_FONT));
    }
    EXPECT_FALSE(IsWindow(Window));
    EXPECT_EQ(GetObjectType(Font), 0u);
}

TEST_F(LearntForm, CopiesTheMoveUpLineAsText) {
    // What the clipboard held before goes: a paste in any format gives the line.
    const UINT Other = RegisterClipboardFormatW(L"keymap-learn-test-format");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const HGLOBAL Old = GlobalAlloc(GMEM_MOVEABLE, 4);
    ASSERT_NE(SetClipboardData(Other, Old), nullptr);
    CloseClipboard();

    const HWND Copy = Control("Copy the MoveUp line");
    ASSERT_NE(Copy, nullptr);
    SendMessageW(Copy, BM_CLICK, 0, 0);
    Pump();
    EXPECT_FALSE(IsClipboardFormatAvailable(Other));
    EXPECT_EQ(GetClipboardOwner(), FForm.Handle());
    // Closed again: anyone may open it now.
    ASSERT_TRUE(OpenClipboard(nullptr));
    const HANDLE Data = GetClipboardData(CF_UNICODETEXT);
    std::wstring Text;
    SIZE_T Size = 0;
    if (Data != nullptr) {
        // Handed over unlocked.
        EXPECT_EQ(GlobalFlags(Data) & GMEM_LOCKCOUNT, 0u);
        Size = GlobalSize(Data);
        const auto* Chars = static_cast<const wchar_t*>(GlobalLock(Data));
        Text.assign(Chars, Size / sizeof(wchar_t));
        GlobalUnlock(Data);
    }
    CloseClipboard();
    // The text, and its terminator within the block.
    EXPECT_EQ(Text, std::wstring(L"MoveUp=Ctrl+U", 14));
    EXPECT_EQ(Size, 28u);
}

// Each key's line, written to what the program's starter gave it as its standard output.
TEST(LearnFormOutput, WritesALineForEachKey) {
    wchar_t Folder[MAX_PATH] = {};
    wchar_t Name[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, Folder);
    GetTempFileNameW(Folder, L"lrn", 0, Name);
    const HANDLE File = CreateFileW(Name, GENERIC_WRITE | GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(File, INVALID_HANDLE_VALUE);
    {
        TLearnForm Form(File);
        SendKey(Form.Handle(), 'U', true);
        SendKey(Form.Handle(), VK_TAB, false);
        SendKey(Form.Handle(), VK_F5, false);
    }
    char Got[512] = {};
    DWORD Read = 0;
    SetFilePointer(File, 0, nullptr, FILE_BEGIN);
    ReadFile(File, Got, sizeof Got - 1, &Read, nullptr);
    CloseHandle(File);
    EXPECT_EQ(std::string(Got, Read), "0x4055 Ctrl+U\n"
                                      "0x0009 Tab\tit can never fire: Tab and Shift+Tab never "
                                      "reach the program: focus navigation takes them\n"
                                      "0x0074 F5\n");
}

// Started from a console, the program writes its lines there, and the console shows them.
TEST(LearnFormOutput, WritesToAConsole) {
    const auto OpenConsole = [] {
        return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    };
    HANDLE Console = OpenConsole();
    if (Console == INVALID_HANDLE_VALUE) {
        // A console of its own: run without a terminal, the test has none it could open.
        FreeConsole();
        if (AllocConsole()) {
            Console = OpenConsole();
        }
    }
    if (Console == INVALID_HANDLE_VALUE) {
        GTEST_SKIP() << "no console could be made";
    }
    const auto Row = [&](SHORT Y) {
        wchar_t Chars[40] = {};
        DWORD Got = 0;
        ReadConsoleOutputCharacterW(Console, Chars, 40, COORD{0, Y}, &Got);
        std::wstring Text(Chars, Got);
        Text.erase(Text.find_last_not_of(L' ') + 1);
        return Text;
    };
    // From the start of a line of its own.
    const char Break = '\n';
    DWORD Written = 0;
    WriteFile(Console, &Break, 1, &Written, nullptr);
    {
        TLearnForm Form(Console);
        SendKey(Form.Handle(), 'U', true);
        SendKey(Form.Handle(), VK_F5, false);
    }
    CONSOLE_SCREEN_BUFFER_INFO After{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(Console, &After));
    EXPECT_EQ(Row(SHORT(After.dwCursorPosition.Y - 1)), L"0x0074 F5");
    EXPECT_EQ(Row(SHORT(After.dwCursorPosition.Y - 2)), L"0x4055 Ctrl+U");
    EXPECT_EQ(After.dwCursorPosition.X, 0);
    CloseHandle(Console);
}

} // namespace
} // namespace keymap::learn::win32
