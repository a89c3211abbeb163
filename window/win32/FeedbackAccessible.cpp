/*
 * Answers accessibility requests for a form by wrapping the system's client object and adding one
 * child that carries the feedback text. Answer hands the wrapper to a client that asks for the
 * form's object; Announce stores the text and its rectangle, then raises events that name the
 * child. Both go through Connect, which creates the wrapper on first need and keeps one reference
 * to it. The wrapper reads text, place and window through a pointer to its owner. The owner's
 * destructor clears that pointer, so a wrapper still held by a client reports CO_E_OBJNOTCONNECTED
 * instead of reading a destroyed owner.
 */
#include "FeedbackAccessible.h"

#include <oleacc.h>

#include <string>

namespace keymap::win32 {
namespace {

// Returns null on failure; otherwise the caller owns the reference.
IAccessible* StandardClient(HWND Form) {
    void* Client = nullptr;
    if (FAILED(CreateStdAccessibleObject(Form, OBJID_CLIENT, IID_IAccessible, &Client))) {
        return nullptr;
    }
    return static_cast<IAccessible*>(Client);
}

// Converts in two passes, first measuring and then filling. The source size is explicit, so Length
// leaves out the terminator, which SysAllocStringLen adds itself: "abc" gives 3. The receiver
// frees the string; null means the allocation failed.
BSTR WideString(const std::string& Text) {
    const int Length =
        MultiByteToWideChar(CP_ACP, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
    BSTR Result = SysAllocStringLen(nullptr, static_cast<UINT>(Length));
    if (Result != nullptr) {
        MultiByteToWideChar(CP_ACP, 0, Text.data(), static_cast<int>(Text.size()), Result, Length);
    }
    return Result;
}

} // namespace

// The system's client object of the form, with the feedback as its last child, a simple
// element: every other question goes to the system's object. Screen readers may hold it
// longer than the form lives; it then answers that the object is gone.
struct TFeedbackAccessible::TClient final : IAccessible {
    // The first reference belongs to the TFeedbackAccessible that creates the object and is given
    // back in its destructor.
    LONG FReferences = 1;
    // Not owned; null once the owner is gone, so check it before each use.
    TFeedbackAccessible* FOwner;
    // Owns one reference, taken over from Connect, which never passes null.
    IAccessible* FInner;

    TClient(TFeedbackAccessible* Owner, IAccessible* Inner) : FOwner(Owner), FInner(Inner) {}
    virtual ~TClient() { FInner->Release(); }
    TClient(const TClient&) = delete;
    TClient& operator=(const TClient&) = delete;

    // The child number of the feedback: after the system's children, the button.
    [[nodiscard]] LONG FeedbackChild() {
        // Stays 0 if the call fails, which makes the feedback child 1. With one system child the
        // feedback is child 2. The number is asked for afresh each time, so it follows the
        // system's count.
        long Count = 0;
        FInner->get_accChildCount(&Count);
        return static_cast<LONG>(Count) + 1;
    }
    [[nodiscard]] bool IsFeedback(const VARIANT& Child) {
        // The form itself is CHILDID_SELF, which is 0 and so never matches; its questions go to
        // the system's object.
        return Child.vt == VT_I4 && Child.lVal == FeedbackChild();
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Id, void** Object) override {
        if (Object == nullptr) {
            return E_POINTER;
        }
        // No IEnumVARIANT: the system's enumeration would leave the feedback out, and without
        // one, clients count and ask child by child.
        if (IsEqualIID(Id, IID_IUnknown) || IsEqualIID(Id, IID_IDispatch) ||
            IsEqualIID(Id, IID_IAccessible)) {
            *Object = static_cast<IAccessible*>(this);
            // Each pointer handed out carries its own reference, which the client must release.
            AddRef();
            return S_OK;
        }
        *Object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&FReferences); }
    ULONG STDMETHODCALLTYPE Release() override {
        // Kept in a local, because the member is gone after the delete.
        const LONG Left = InterlockedDecrement(&FReferences);
        if (Left == 0) {
            delete this;
        }
        return static_cast<ULONG>(Left);
    }

    // IDispatch: clients use the interface's own calls.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* Count) override {
        *Count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** Parent) override {
        return FOwner == nullptr ? CO_E_OBJNOTCONNECTED : FInner->get_accParent(Parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* Count) override {
        if (FOwner == nullptr) {
            return CO_E_OBJNOTCONNECTED;
        }
        const HRESULT Result = FInner->get_accChildCount(Count);
        if (SUCCEEDED(Result)) {
            // Adds the feedback only to a valid count. It is counted even without text, so that
            // the children's number does not change with each announcement.
            ++*Count;
        }
        return Result;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT Child, IDispatch** Object) override {
        if (FOwner == nullptr) {
            return CO_E_OBJNOTCONNECTED;
        }
        if (IsFeedback(Child)) {
            *Object = nullptr;
            return S_FALSE; // a simple element: its parent answers for it
        }
        return FInner->get_accChild(Child, Object);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT Child, BSTR* Name) override {
        if (FOwner == nullptr) {
            return CO_E_OBJNOTCONNECTED;
        }
        if (IsFeedback(Child)) {
            *Name = FOwner->FText.empty() ? nullptr : WideString(FOwner->FText);
            // An empty text and a failed allocation both end as no name.
            return *Name == nullptr ? S_FALSE : S_OK;
        }
        return FInner->get_accName(Child, Name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT Child, BSTR* Value) override {
        if (FOwner == nullptr) {
            return CO_E_OBJNOTCONNECTED;
        }
        if (IsFeedback(Child)) {
            *Value = nullptr;
            return DISP_E_MEMBERNOTFOUND;
        }
        return FInner->get_accValue(Child, Value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT Child, BSTR* Text) override {
        // Empty checks the owner first and runs the lambda only for children other than the
        // feedback, so the lambda needs no check of its own.
        return Empty(Child, Text, [&] { return FInner->get_accDescription(Child, Text); });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT Child, VARIANT* Role) override {
        if (FOwner == nullptr) {
            return CO_E_OBJNOTCONNECTED;
        }
        if (IsFeedback(Child)) {
            // The nearest to a notification that MSAA clients read: text that says, not edits.
            Role->vt = VT_I4;
            Role->lVal = ROLE_SYSTEM_STATICTEXT;
            return S_OK;
        }
        return FInner->get_accRole(Child, Role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT Child, VARIANT* State) override {
        if (FOwner == nullptr) {
            return CO_E_OBJNOTCONNECTED;
        }
        if (IsFeedback(Child)) {
            State->vt = VT_I4;
            // Without text the child still exists under its number but is marked invisible.
            State->lVal =
                STATE_SYSTEM_READONLY | (FOwner->FText.empty() ? STATE_SYSTEM_INVISIBLE : 0);
            return S_OK;
        }
        return FInner->get_accState(Child, State);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT Child, BSTR* Text) override {
        return Empty(Child, Text, [&] { return FInner->get_accHelp(Child, Text); });
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* File, VARIANT Child, long* Topic) override {
        if (FOwner == nullptr) {
            return CO_E_OBJNOTCONNECTED;
        }
        if (IsFeedback(Child)) {
            *File = nullptr;
            *Topic = 0;
            return S_FALSE;
        }
        return FInner->get_accHelpTopic(File, Child, Topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT Child, BSTR* Text) override {
        return Empty(Child, Text, [&] { return FInner->get_accKeyboardShortcut(Child, Text); });
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* Child) override {
        // The feedback can have neither focus nor selection, so the system's answer needs no
        // correction here or in get_accSelection.
        return FOwner == nullptr ? CO_E_OBJNOTCONNECTED : FInner->get_accFocus(Child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* Children) override {
        return FOwner == nullptr ? CO_E_OBJNOTCONNECTED : FInner->get_accSelection(Children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT Child, BSTR* Action) override {
        return Empty(Child, Action, [&] { return FInner->get_accDefaultAction(Child, Action); });
    }
    HRESULT STDMETHODCALLTYPE accSelect(long Flags, VARIANT Child) override {
        if (FOwner == nullptr) {
            return CO_E_OBJNOTCONNECTED;
        }
        // The feedback can be neither selected nor focused, so the request is refused rather than
        // passed on with a child number that the system's object does not know.
        return IsFeedback(Child) ? DISP_E_MEMBERNOTFOUND : FInner->accSelect(Flags, Child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* Left, long* Top, long* Width, long* Height,
                                          VARIANT Child) override {
        if (FOwner == nullptr) {
            return CO_E_OBJNOTCONNECTED;
        }
        if (IsFeedback(Child)) {
            // FPlace is in client coordinates, while clients expect a screen position with a width
            // and height. A place of (32, 32, 232, 52) in a client area that starts at screen
            // (100, 200) becomes left 132, top 232, width 200, height 20.
            POINT Origin{FOwner->FPlace.left, FOwner->FPlace.top};
            ClientToScreen(FOwner->FForm, &Origin);
            *Left = Origin.x;
            *Top = Origin.y;
            *Width = FOwner->FPlace.right - FOwner->FPlace.left;
            *Height = FOwner->FPlace.bottom - FOwner->FPlace.top;
            return S_OK;
        }
        return FInner->accLocation(Left, Top, Width, Height, Child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long Direction, VARIANT Start, VARIANT* End) override {
        if (FOwner == nullptr) {
            return CO_E_OBJNOTCONNECTED;
        }
        if (IsFeedback(Start)) {
            // The feedback names no neighbour in any direction.
            End->vt = VT_EMPTY;
            return S_FALSE;
        }
        return FInner->accNavigate(Direction, Start, End);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long Left, long Top, VARIANT* Child) override {
        if (FOwner == nullptr) {
            return CO_E_OBJNOTCONNECTED;
        }
        POINT Point{Left, Top};
        // The point comes in screen coordinates and FPlace is in client ones, so convert before
        // comparing.
        ScreenToClient(FOwner->FForm, &Point);
        // Tested before the system's object, which does not know the feedback and would answer for
        // the form. PtInRect leaves out the right and bottom edges: with a right edge of 232, x
        // 231 hits and 232 does not. Without text the old place no longer counts.
        if (!FOwner->FText.empty() && PtInRect(&FOwner->FPlace, Point)) {
            Child->vt = VT_I4;
            Child->lVal = FeedbackChild();
            return S_OK;
        }
        return FInner->accHitTest(Left, Top, Child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT Child) override {
        if (FOwner == nullptr) {
            return CO_E_OBJNOTCONNECTED;
        }
        // The feedback is only read, so it has no action to perform.
        return IsFeedback(Child) ? DISP_E_MEMBERNOTFOUND : FInner->accDoDefaultAction(Child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

    // A text the feedback does not have: none.
    template <class TAsk> HRESULT Empty(const VARIANT& Child, BSTR* Text, TAsk&& Ask) {
        // Shared by the text queries that the feedback answers with nothing; Text must be a valid
        // pointer, since it is written without a check.
        if (FOwner == nullptr) {
            return CO_E_OBJNOTCONNECTED;
        }
        if (IsFeedback(Child)) {
            *Text = nullptr;
            return S_FALSE;
        }
        return Ask();
    }
};

// Only keeps the handle; the system's object is first created in Connect.
TFeedbackAccessible::TFeedbackAccessible(HWND Form) : FForm(Form) {}

TFeedbackAccessible::~TFeedbackAccessible() {
    if (FClient != nullptr) {
        // Must come before Release, which may delete the object. If a client still holds a
        // reference, the object lives on and finds its owner null.
        FClient->FOwner = nullptr;
        FClient->Release();
    }
}

void TFeedbackAccessible::Announce(const std::string& Text, const RECT& Place) {
    // Stored before the events go out, because a client may answer them by asking for the name and
    // place. Both are kept even if connecting fails, so a later request finds the current text.
    FText = Text;
    FPlace = Place;
    // Before any client has asked, the event still names the child by its number.
    if (!Connect()) {
        return;
    }
    const LONG Child = FClient->FeedbackChild();
    // Both events carry the window, OBJID_CLIENT and the child number, which a client uses to
    // fetch the object and ask that child for its text.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, FForm, OBJID_CLIENT, Child);
    NotifyWinEvent(EventLiveRegionChanged, FForm, OBJID_CLIENT, Child);
}

bool TFeedbackAccessible::Connect() {
    // Created at most once. A failure leaves FClient null, so the next call tries again.
    if (FClient == nullptr) {
        IAccessible* Inner = StandardClient(FForm);
        if (Inner != nullptr) {
            // Hands over Inner's reference, so it is not released here.
            FClient = new TClient(this, Inner);
        }
    }
    return FClient != nullptr;
}

// Sets Result only when it returns true; on false the request is still unanswered.
bool TFeedbackAccessible::Answer(WPARAM WParam, LPARAM LParam, LRESULT& Result) {
    // OBJID_CLIENT is the negative number -4, and a 64-bit LParam may hold it with or without the
    // sign extended. Cutting it to 32 bits makes 0xFFFFFFFC equal to -4 in both cases.
    if (static_cast<LONG>(LParam) != OBJID_CLIENT) {
        return false;
    }
    if (!Connect()) {
        return false;
    }
    // The reference in FClient stays with this object; LresultFromObject takes care of the one the
    // client receives. A failure code from it is passed on as the result.
    Result = LresultFromObject(IID_IAccessible, WParam, static_cast<IAccessible*>(FClient));
    return true;
}

} // namespace keymap::win32
