#pragma once

// An INI file line by line, as the key map's reader sees it: for tools that report on a file,
// such as a checker, and must agree with what the key map reads.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

namespace keymap {

// The library's callback parameter: a reference to something callable with the signature
// TResult(TArgs...), neither owned nor copied, so for parameters only, never kept past the call
// that receives it. An empty one (the default) refers to nothing; test it before calling.
template <class TSignature> class TFunctionRef;

template <class TResult, class... TArgs> class TFunctionRef<TResult(TArgs...)> {
public:
    constexpr TFunctionRef() noexcept = default;
    constexpr TFunctionRef(std::nullptr_t) noexcept {}

    template <class TCallable>
    requires(!std::is_same_v<std::remove_cvref_t<TCallable>, TFunctionRef> &&
             std::is_invocable_r_v<TResult, TCallable&, TArgs...>)
        TFunctionRef(TCallable&& Callable)
    noexcept
        : FCallable(const_cast<void*>(static_cast<const void*>(std::addressof(Callable)))),
          FCall([](void* Target, TArgs... Args) -> TResult {
              return std::invoke(*static_cast<std::remove_reference_t<TCallable>*>(Target),
                                 std::forward<TArgs>(Args)...);
          }) {}

    TResult operator()(TArgs... Args) const {
        return FCall(FCallable, std::forward<TArgs>(Args)...);
    }

    explicit operator bool() const noexcept { return FCall != nullptr; }

private:
    void* FCallable = nullptr;
    TResult (*FCall)(void*, TArgs...) = nullptr;
};

// One line of an INI file as the reader sees it.
struct TProfileLine {
    enum class TKind { Blank, Comment, Header, Entry, Text };
    std::size_t Number = 0; // from 1
    TKind Kind = TKind::Blank;
    std::string_view Name;  // a header's section name, an entry's key name; each to its first NUL
    std::string_view Value; // an entry's value, trimmed, quotes kept; a text line's text; each
                            // to its first NUL
    // The column (from 1, in characters of the line as read) of the line's first NUL, which
    // ends the name or value it stands in; 0 when the line holds none.
    std::size_t NulColumn = 0;
};

// Whether the reader could read a file. The key map reads anything but Read as a missing file.
enum class TProfileFileStatus {
    Read,
    Missing,    // no such file or folder
    NotRegular, // a folder, a FIFO, a device...: never read, since it could block or never end
    Unreadable, // it exists but cannot be opened or read; see the error
};

// How a file's text is encoded, as its byte-order mark says: UTF-8 when it has none.
enum class TProfileEncoding { Utf8, Utf16Le, Utf16Be };

struct TProfileFileResult {
    TProfileFileStatus Status = TProfileFileStatus::Missing;
    std::error_code Error;                              // the system's reason, when there is one
    TProfileEncoding Encoding = TProfileEncoding::Utf8; // of a file that was read
};

// A key that is the same for two section or key names exactly when the reader takes them for
// the same name (letter case aside).
[[nodiscard]] std::string ProfileNameKey(std::string_view Name);

// Whether the reader takes A and B for the same name (letter case aside), without a copy of
// either.
[[nodiscard]] bool SameProfileName(std::string_view A, std::string_view B);

// A value as a look-up answers it: a pair of matching quotes around it removed.
[[nodiscard]] std::string_view UnquoteProfileValue(std::string_view Value);

using TProfileLineVisitor = TFunctionRef<void(const TProfileLine& Line)>;

// Reads FileName once, by the reader's rules (LF, CR LF and CR end lines; a NUL ends a name or a
// value, not its line; a byte-order mark names the encoding), and calls Visit for every line in
// order. The views of a line are valid during its call only.
TProfileFileResult ScanProfileFile(const std::string& FileName, TProfileLineVisitor Visit);

} // namespace keymap
