// Case-insensitive comparison under the user's default locale, as the system compares.

#include "Platform.h"

#include <windows.h>

#include <algorithm>

namespace keymap::platform {
namespace {

constexpr LCID UserDefaultLocale = 0x400;

// The most text handed to one system call: a name of any length in a file must not become
// one call over all of it (the system converts the whole text at once, and a name of 100 MB
// does not survive that). Longer than the reader lists, so that every name the key map can
// look up compares exactly as the system compares it.
constexpr std::size_t PieceSize = 64 * 1024;

bool DoubleByteCodePage() {
    static const bool DoubleByte = [] {
        CPINFO Info{};
        return GetCPInfo(CP_ACP, &Info) && Info.MaxCharSize > 1;
    }();
    return DoubleByte;
}

// Text cut into pieces of at most PieceSize bytes, never inside a double-byte character of
// the ANSI code page.
class TPieces {
public:
    explicit TPieces(std::string_view Text) : FRest(Text) {}

    // The next piece; false at the end.
    bool Next(std::string_view& Piece) {
        if (FRest.empty()) {
            return false;
        }
        std::size_t Size = std::min(FRest.size(), PieceSize);
        if (FRest.size() > PieceSize && DoubleByteCodePage()) {
            Size = 0;
            while (Size < PieceSize) {
                const std::size_t Step = IsDBCSLeadByte(static_cast<BYTE>(FRest[Size])) ? 2 : 1;
                if (Size + Step > PieceSize) {
                    break;
                }
                Size += Step;
            }
        }
        Piece = FRest.substr(0, Size);
        FRest.remove_prefix(Size);
        return true;
    }

private:
    std::string_view FRest;
};

bool IsLong(std::string_view Text) {
    return Text.size() > PieceSize;
}

int Length(std::string_view Piece) {
    return static_cast<int>(Piece.size());
}

// The text's first character: the system refuses a null pointer even for no text, which an
// empty view may hold.
const char* Chars(std::string_view Text) {
    return Text.data() != nullptr ? Text.data() : "";
}

bool SamePiece(std::string_view A, std::string_view B) {
    return CompareStringA(UserDefaultLocale, NORM_IGNORECASE, Chars(A), Length(A), Chars(B),
                          Length(B)) == CSTR_EQUAL;
}

// The sort key of one piece, which is what CompareStringA compares, so equal keys mean equal
// pieces.
std::string PieceKey(std::string_view Piece) {
    if (Piece.empty()) {
        return {};
    }
    const DWORD Flags = LCMAP_SORTKEY | NORM_IGNORECASE;
    const int Size =
        LCMapStringA(UserDefaultLocale, Flags, Piece.data(), Length(Piece), nullptr, 0);
    if (Size <= 0) {
        return std::string(Piece);
    }
    std::string Key(static_cast<std::size_t>(Size), '\0');
    LCMapStringA(UserDefaultLocale, Flags, Piece.data(), Length(Piece), Key.data(), Size);
    return Key;
}

} // namespace

bool SameTextByteForByte() {
    // The locale's comparison may pass over characters it ignores.
    return false;
}

// A text longer than a piece is compared piece by piece: the same as the system for every
// name the key map can look up, and for longer ones a comparison that costs no more memory
// than a piece.
bool SameText(std::string_view A, std::string_view B) {
    if (!IsLong(A) && !IsLong(B)) {
        return SamePiece(A, B);
    }
    TPieces PiecesA(A);
    TPieces PiecesB(B);
    std::string_view PieceA;
    std::string_view PieceB;
    for (;;) {
        const bool MoreA = PiecesA.Next(PieceA);
        const bool MoreB = PiecesB.Next(PieceB);
        if (MoreA != MoreB) {
            return false;
        }
        if (!MoreA) {
            return true;
        }
        if (!SamePiece(PieceA, PieceB)) {
            return false;
        }
    }
}

std::string CaseKey(std::string_view Text) {
    if (!IsLong(Text)) {
        return PieceKey(Text);
    }
    // Each piece's key ended by a NUL, which no sort key holds inside it: the key of a text
    // of several pieces equals no key of one piece.
    std::string Key;
    TPieces Pieces(Text);
    for (std::string_view Piece; Pieces.Next(Piece);) {
        Key += PieceKey(Piece);
        Key += '\0';
    }
    return Key;
}

std::uint64_t CaseHash(std::string_view Text, const THashKey& Key) {
    // Equal texts have equal sort keys, whatever the locale folds: the key is hashed as it is
    // made, a piece at a time, never whole.
    TKeyedHash Hash(Key);
    std::uint64_t Word = 0;
    std::size_t Size = 0;
    const auto Take = [&](std::string_view Bytes) {
        for (const char C : Bytes) {
            Word |= std::uint64_t{static_cast<unsigned char>(C)} << (Size % 8 * 8);
            if (++Size % 8 == 0) {
                Hash.Word(Word);
                Word = 0;
            }
        }
    };
    if (!IsLong(Text)) {
        Take(PieceKey(Text));
    } else {
        TPieces Pieces(Text);
        for (std::string_view Piece; Pieces.Next(Piece);) {
            Take(PieceKey(Piece));
            Take(std::string_view("", 1));
        }
    }
    return Hash.Finish(Word, Size);
}

} // namespace keymap::platform
