// The form as a screen reader on Windows reads it: an MSAA client of the test's own asks the
// window for its accessible through WM_GETOBJECT, walks the tree, reads the feedback's name
// after each key and listens for the events the form raises.

#include "actions/KeyboardActions.h"
#include "window/win32/Unit1.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace keymap::win32 {
namespace {

struct TEvent {
    DWORD Event;
    LONG Object;
    LONG Child;
};

std::vector<TEvent> Events;
HWND Watched = nullptr;

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD Event, HWND Window, LONG Object, LONG Child, DWORD,
                      DWORD) {
    if (Window == Watched) {
        Events.push_back({Event, Object, Child});
    }
}

void Pump() {
    MSG Message;
    while (PeekMessageA(&Message, nullptr, 0, 0, PM_REMOVE)) {
        if (Message.message != WM_QUIT) {
            TranslateMessage(&Message);
            DispatchMessageA(&Message);
        }
    }
}

std::string Narrow(BSTR Text) {
    std::string Result;
    for (UINT I = 0; Text != nullptr && I < SysStringLen(Text); ++I) {
        Result += static_cast<char>(Text[I]);
    }
    return Result;
}

std::string NameOf(IAccessible* Object, LONG Child) {
    VARIANT Id{};
    Id.vt = VT_I4;
    Id.lVal = Child;
    BSTR Name = nullptr;
    Object->get_accName(Id, &Name);
    std::string Result = Narrow(Name);
    SysFreeString(Name);
    return Result;
}

LONG RoleOf(IAccessible* Object, LONG Child) {
    VARIANT Id{};
    Id.vt = VT_I4;
    Id.lVal = Child;
    VARIANT Role{};
    Object->get_accRole(Id, &Role);
    return Role.vt == VT_I4 ? Role.lVal : -1;
}

// The accessible an event names, and its name, as a reader answering the event reads it.
std::string NameFromEvent(HWND Window, const TEvent& Event) {
    IAccessible* Object = nullptr;
    VARIANT Child{};
    if (FAILED(AccessibleObjectFromEvent(Window, Event.Object, Event.Child, &Object, &Child)) ||
        Object == nullptr) {
        return "(no object)";
    }
    BSTR Name = nullptr;
    Object->get_accName(Child, &Name);
    std::string Result = Narrow(Name);
    SysFreeString(Name);
    Object->Release();
    return Result;
}

struct TAnswer {
    std::string Name;
    LONG Role = -1;
};

// A child as AccessibleChildren hands it out: an object of its own, which it releases, or a
// number its parent answers for.
TAnswer Ask(IAccessible* Parent, VARIANT& Child) {
    if (Child.vt == VT_I4) {
        return {NameOf(Parent, Child.lVal), RoleOf(Parent, Child.lVal)};
    }
    TAnswer Answer;
    IAccessible* Object = nullptr;
    if (Child.vt == VT_DISPATCH && SUCCEEDED(Child.pdispVal->QueryInterface(
                                       IID_IAccessible, reinterpret_cast<void**>(&Object)))) {
        Answer = {NameOf(Object, CHILDID_SELF), RoleOf(Object, CHILDID_SELF)};
        Object->Release();
    }
    VariantClear(&Child);
    return Answer;
}

void SendKey(HWND Window, WORD Key) {
    SendMessageA(Window, WM_KEYDOWN, Key, 1 | static_cast<LPARAM>(MapVirtualKeyA(Key, 0) << 16));
}

class MsaaClient : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        const std::string Path = BesideExecutable("keyboard.ini").value();
        std::ofstream(std::filesystem::path(std::u8string(Path.begin(), Path.end())),
                      std::ios::binary)
            << "[KeyboardMap]\r\nMoveUp=VK_UP\r\n";
        Events.clear();
        FHook =
            SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &OnEvent, 0, 0, WINEVENT_OUTOFCONTEXT);
    }
    void TearDown() override {
        UnhookWinEvent(FHook);
        Watched = nullptr;
        CoUninitialize();
    }
    HWINEVENTHOOK FHook = nullptr;
};

TEST_F(MsaaClient, FindsTheFeedbackAndReadsEachNewText) {
    TForm1 Form;
    Form.Show(SW_SHOWNORMAL);
    Watched = Form.Handle();
    Pump();

    IAccessible* Client = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(Form.Handle(), OBJID_CLIENT, IID_IAccessible,
                                         reinterpret_cast<void**>(&Client)),
              S_OK);
    // The tree: the button, then the feedback, a static text with no name before a key.
    long Count = 0;
    ASSERT_EQ(Client->get_accChildCount(&Count), S_OK);
    ASSERT_EQ(Count, 2);
    VARIANT Children[2] = {};
    long Got = 0;
    ASSERT_TRUE(SUCCEEDED(AccessibleChildren(Client, 0, 2, Children, &Got)));
    ASSERT_EQ(Got, 2);
    // The first is the system's, the button's window; its own client object names it.
    (void)Ask(Client, Children[0]);
    IAccessible* Button = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(Form.ButtonClose, OBJID_CLIENT, IID_IAccessible,
                                         reinterpret_cast<void**>(&Button)),
              S_OK);
    EXPECT_EQ(NameOf(Button, CHILDID_SELF), "Close");
    Button->Release();
    ASSERT_EQ(Children[1].vt, VT_I4);
    const LONG Feedback = Children[1].lVal;
    EXPECT_EQ(RoleOf(Client, Feedback), ROLE_SYSTEM_STATICTEXT);
    EXPECT_EQ(NameOf(Client, Feedback), "");

    const struct {
        WORD Key;
        const char* Text;
    } Keys[] = {{VK_UP, "Move Up Key Pressed"},
                {VK_DOWN, "( unimplemented key )"},
                {VK_UP, "Move Up Key Pressed"}};
    for (const auto& Key : Keys) {
        SCOPED_TRACE(Key.Text);
        Events.clear();
        SendKey(Form.Handle(), Key.Key);
        Pump();
        EXPECT_EQ(NameOf(Client, Feedback), Key.Text);
        // Each key tells of the new name, and of the live region, about the feedback itself.
        std::vector<DWORD> Told;
        for (const TEvent& Event : Events) {
            if (Event.Object == OBJID_CLIENT && Event.Child == Feedback) {
                Told.push_back(Event.Event);
                EXPECT_EQ(NameFromEvent(Form.Handle(), Event), Key.Text);
            }
        }
        EXPECT_EQ(Told, (std::vector<DWORD>{EVENT_OBJECT_NAMECHANGE, 0x8019}));
    }

    // Where the text is drawn, on the screen: (32, 32) of the client, as wide as the text.
    long Left = 0, Top = 0, Width = 0, Height = 0;
    VARIANT Id{};
    Id.vt = VT_I4;
    Id.lVal = Feedback;
    ASSERT_EQ(Client->accLocation(&Left, &Top, &Width, &Height, Id), S_OK);
    POINT Origin{0, 0};
    ClientToScreen(Form.Handle(), &Origin);
    EXPECT_EQ(Left - Origin.x, 32);
    EXPECT_EQ(Top - Origin.y, 32);
    // The last text's extent in the form's face, 19 pixels high, and a pixel more each way
    // for the shadow.
    const HDC Screen = GetDC(nullptr);
    const HFONT Font = CreateFontA(-19, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
    const HGDIOBJ Previous = SelectObject(Screen, Font);
    SIZE Extent{};
    GetTextExtentPoint32A(Screen, "Move Up Key Pressed", 19, &Extent);
    SelectObject(Screen, Previous);
    DeleteObject(Font);
    ReleaseDC(nullptr, Screen);
    EXPECT_GT(Extent.cx, 100);
    EXPECT_EQ(Width, Extent.cx + 1);
    EXPECT_EQ(Height, Extent.cy + 1);
    VARIANT Hit{};
    ASSERT_EQ(Client->accHitTest(Left + 5, Top + 5, &Hit), S_OK);
    EXPECT_EQ(Hit.vt, VT_I4);
    EXPECT_EQ(Hit.lVal, Feedback);
    Client->Release();
}

VARIANT ChildId(LONG Child) {
    VARIANT Id{};
    Id.vt = VT_I4;
    Id.lVal = Child;
    return Id;
}

// The result of a question whose text answer is freed unread.
template <class TAsk> HRESULT AskText(TAsk&& Ask) {
    BSTR Text = nullptr;
    const HRESULT Result = Ask(&Text);
    SysFreeString(Text);
    return Result;
}

LONG StateOf(IAccessible* Object, LONG Child) {
    VARIANT State{};
    const HRESULT Result = Object->get_accState(ChildId(Child), &State);
    return Result == S_OK && State.vt == VT_I4 ? State.lVal : -1;
}

// The feedback answers as a simple element of the form's client, which answers for itself as
// the system's client object; and once the form is gone, the object a reader still holds
// answers that it is no longer connected.
TEST_F(MsaaClient, TheFeedbackAnswersAsASimpleElement) {
    IAccessible* Client = nullptr;
    LONG Feedback = 0;
    const auto Questions = [&](LONG Child) {
        const VARIANT Id = ChildId(Child);
        BSTR File = nullptr;
        long Topic = 0;
        VARIANT End{};
        IDispatch* Object = nullptr;
        std::vector<std::pair<std::string, HRESULT>> Answers = {
            {"name", AskText([&](BSTR* Text) { return Client->get_accName(Id, Text); })},
            {"value", AskText([&](BSTR* Text) { return Client->get_accValue(Id, Text); })},
            {"description",
             AskText([&](BSTR* Text) { return Client->get_accDescription(Id, Text); })},
            {"help", AskText([&](BSTR* Text) { return Client->get_accHelp(Id, Text); })},
            {"shortcut",
             AskText([&](BSTR* Text) { return Client->get_accKeyboardShortcut(Id, Text); })},
            {"default action",
             AskText([&](BSTR* Text) { return Client->get_accDefaultAction(Id, Text); })},
            {"help topic", Client->get_accHelpTopic(&File, Id, &Topic)},
            {"select", Client->accSelect(SELFLAG_TAKEFOCUS, Id)},
            {"do default action", Client->accDoDefaultAction(Id)},
            {"navigate", Client->accNavigate(NAVDIR_NEXT, Id, &End)},
            {"child", Client->get_accChild(Id, &Object)},
        };
        SysFreeString(File);
        VariantClear(&End);
        if (Object != nullptr) {
            Object->Release();
        }
        return Answers;
    };
    {
        TForm1 Form;
        Form.Show(SW_SHOWNORMAL);
        Pump();
        ASSERT_EQ(AccessibleObjectFromWindow(Form.Handle(), OBJID_CLIENT, IID_IAccessible,
                                             reinterpret_cast<void**>(&Client)),
                  S_OK);
        long Count = 0;
        ASSERT_EQ(Client->get_accChildCount(&Count), S_OK);
        Feedback = Count;
        // Before a key: no name, and not shown.
        EXPECT_EQ(AskText([&](BSTR* Text) { return Client->get_accName(ChildId(Feedback), Text); }),
                  S_FALSE);
        EXPECT_EQ(StateOf(Client, Feedback), STATE_SYSTEM_READONLY | STATE_SYSTEM_INVISIBLE);
        SendKey(Form.Handle(), VK_UP);
        Pump();
        EXPECT_EQ(StateOf(Client, Feedback), STATE_SYSTEM_READONLY);
        const std::vector<std::pair<std::string, HRESULT>> FeedbackAnswers = {
            {"name", S_OK},
            {"value", DISP_E_MEMBERNOTFOUND},
            {"description", S_FALSE},
            {"help", S_FALSE},
            {"shortcut", S_FALSE},
            {"default action", S_FALSE},
            {"help topic", S_FALSE},
            {"select", DISP_E_MEMBERNOTFOUND},
            {"do default action", DISP_E_MEMBERNOTFOUND},
            {"navigate", S_FALSE},
            {"child", S_FALSE},
        };
        EXPECT_EQ(Questions(Feedback), FeedbackAnswers);

        // The form itself, as the system's client object answers for it.
        EXPECT_EQ(NameOf(Client, CHILDID_SELF), "Form1");
        EXPECT_EQ(RoleOf(Client, CHILDID_SELF), ROLE_SYSTEM_CLIENT);
        EXPECT_EQ(Client->accSelect(SELFLAG_TAKEFOCUS, ChildId(CHILDID_SELF)), E_NOTIMPL);
        EXPECT_EQ(Client->accDoDefaultAction(ChildId(CHILDID_SELF)), E_NOTIMPL);
        VARIANT Focus{};
        EXPECT_EQ(Client->get_accFocus(&Focus), S_OK);
        VariantClear(&Focus);
        EXPECT_EQ(
            Client->Invoke(0, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
            E_NOTIMPL);
        // The rest of the dispatch interface and the setters are not there, and say so; the
        // feedback's help topic is none.
        UINT Types = 9;
        EXPECT_EQ(Client->GetTypeInfoCount(&Types), S_OK);
        EXPECT_EQ(Types, 0u);
        ITypeInfo* Info = nullptr;
        EXPECT_EQ(Client->GetTypeInfo(0, 0, &Info), E_NOTIMPL);
        wchar_t Member[] = L"accName";
        LPOLESTR Names[] = {Member};
        DISPID Ids[1] = {};
        EXPECT_EQ(Client->GetIDsOfNames(IID_NULL, Names, 1, 0, Ids), E_NOTIMPL);
        BSTR NewText = SysAllocString(L"x");
        EXPECT_EQ(Client->put_accName(ChildId(Feedback), NewText), E_NOTIMPL);
        EXPECT_EQ(Client->put_accValue(ChildId(Feedback), NewText), E_NOTIMPL);
        SysFreeString(NewText);
        BSTR HelpFile = nullptr;
        long Topic = 7;
        EXPECT_EQ(Client->get_accHelpTopic(&HelpFile, ChildId(Feedback), &Topic), S_FALSE);
        EXPECT_EQ(HelpFile, nullptr);
        EXPECT_EQ(Topic, 0);
        // Nor has it a neighbour: what the reader gave for one comes back empty.
        VARIANT Next{};
        Next.vt = VT_I4;
        Next.lVal = 1;
        EXPECT_EQ(Client->accNavigate(NAVDIR_NEXT, ChildId(Feedback), &Next), S_FALSE);
        EXPECT_EQ(Next.vt, VT_EMPTY);
        // A point on the text finds the feedback; one beside it, the form itself.
        const auto HitAt = [&](int X, int Y) {
            POINT Point{X, Y};
            ClientToScreen(Form.Handle(), &Point);
            VARIANT Hit{};
            const HRESULT Result = Client->accHitTest(Point.x, Point.y, &Hit);
            return Result == S_OK && Hit.vt == VT_I4 ? Hit.lVal : -1;
        };
        EXPECT_EQ(HitAt(40, 40), Feedback);
        EXPECT_EQ(HitAt(8, 8), CHILDID_SELF);
    }
    long Count = 0;
    EXPECT_EQ(Client->get_accChildCount(&Count), CO_E_OBJNOTCONNECTED);
    IDispatch* Parent = nullptr;
    EXPECT_EQ(Client->get_accParent(&Parent), CO_E_OBJNOTCONNECTED);
    VARIANT Focus{};
    EXPECT_EQ(Client->get_accFocus(&Focus), CO_E_OBJNOTCONNECTED);
    VARIANT Selection{};
    EXPECT_EQ(Client->get_accSelection(&Selection), CO_E_OBJNOTCONNECTED);
    VARIANT Role{};
    EXPECT_EQ(Client->get_accRole(ChildId(Feedback), &Role), CO_E_OBJNOTCONNECTED);
    VARIANT State{};
    EXPECT_EQ(Client->get_accState(ChildId(Feedback), &State), CO_E_OBJNOTCONNECTED);
    long Left = 0, Top = 0, Width = 0, Height = 0;
    EXPECT_EQ(Client->accLocation(&Left, &Top, &Width, &Height, ChildId(Feedback)),
              CO_E_OBJNOTCONNECTED);
    VARIANT Hit{};
    EXPECT_EQ(Client->accHitTest(0, 0, &Hit), CO_E_OBJNOTCONNECTED);
    const std::vector<std::pair<std::string, HRESULT>> Gone = {
        {"name", CO_E_OBJNOTCONNECTED},
        {"value", CO_E_OBJNOTCONNECTED},
        {"description", CO_E_OBJNOTCONNECTED},
        {"help", CO_E_OBJNOTCONNECTED},
        {"shortcut", CO_E_OBJNOTCONNECTED},
        {"default action", CO_E_OBJNOTCONNECTED},
        {"help topic", CO_E_OBJNOTCONNECTED},
        {"select", CO_E_OBJNOTCONNECTED},
        {"do default action", CO_E_OBJNOTCONNECTED},
        {"navigate", CO_E_OBJNOTCONNECTED},
        {"child", CO_E_OBJNOTCONNECTED},
    };
    EXPECT_EQ(Questions(Feedback), Gone);
    Client->Release();
}

// The system's client objects, each counted when its last reference goes: their Release,
// wrapped in the interface table they share.
using TRelease = ULONG(STDMETHODCALLTYPE*)(IUnknown*);
TRelease SystemRelease = nullptr;
int SystemObjectsGone = 0;

ULONG STDMETHODCALLTYPE CountedRelease(IUnknown* Object) {
    const ULONG Left = SystemRelease(Object);
    SystemObjectsGone += Left == 0 ? 1 : 0;
    return Left;
}

class TCountedSystemObjects {
public:
    explicit TCountedSystemObjects(HWND Window) {
        void* Probe = nullptr;
        if (FAILED(CreateStdAccessibleObject(Window, OBJID_CLIENT, IID_IAccessible, &Probe))) {
            return;
        }
        FSlot = &(*static_cast<void***>(Probe))[2];
        SystemRelease = reinterpret_cast<TRelease>(*FSlot);
        Put(reinterpret_cast<void*>(&CountedRelease));
        static_cast<IUnknown*>(Probe)->Release();
        SystemObjectsGone = 0;
    }
    ~TCountedSystemObjects() {
        if (FSlot != nullptr) {
            Put(reinterpret_cast<void*>(SystemRelease));
        }
    }
    TCountedSystemObjects(const TCountedSystemObjects&) = delete;
    TCountedSystemObjects& operator=(const TCountedSystemObjects&) = delete;
    [[nodiscard]] bool Counting() const { return FSlot != nullptr; }

private:
    void Put(void* Function) {
        DWORD Was = 0;
        VirtualProtect(FSlot, sizeof *FSlot, PAGE_READWRITE, &Was);
        *FSlot = Function;
        VirtualProtect(FSlot, sizeof *FSlot, Was, &Was);
    }
    void** FSlot = nullptr;
};

// A reader's references count up and down, and the one it holds last, after the form is gone,
// frees the object, and with it the system's object that it asks for the rest.
TEST_F(MsaaClient, TheLastReferenceFreesItAndTheSystemsObject) {
    IAccessible* Client = nullptr;
    std::optional<TCountedSystemObjects> Counted;
    {
        TForm1 Form;
        Form.Show(SW_SHOWNORMAL);
        Pump();
        Counted.emplace(Form.Handle());
        ASSERT_TRUE(Counted->Counting());
        ASSERT_EQ(AccessibleObjectFromWindow(Form.Handle(), OBJID_CLIENT, IID_IAccessible,
                                             reinterpret_cast<void**>(&Client)),
                  S_OK);
        long Count = 0;
        ASSERT_EQ(Client->get_accChildCount(&Count), S_OK);
        EXPECT_EQ(Count, 2);
        const ULONG Up = Client->AddRef();
        EXPECT_EQ(Client->Release(), Up - 1);
        IAccessible* Again = nullptr;
        ASSERT_EQ(Client->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&Again)), S_OK);
        EXPECT_EQ(Again, Client);
        EXPECT_EQ(Again->Release(), Up - 1);
        EXPECT_EQ(SystemObjectsGone, 0);
    }
    // The form gone: the reader's reference is the last.
    EXPECT_EQ(SystemObjectsGone, 0);
    EXPECT_EQ(Client->Release(), 0u);
    EXPECT_EQ(SystemObjectsGone, 1);
}

} // namespace
} // namespace keymap::win32
