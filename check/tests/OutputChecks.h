/*
 * Judges finished output and answers with an empty string when it is acceptable, or with a message
 * that gives the byte offset of the first fault. StrictJsonError runs a recursive-descent parser
 * over the text, and TerminalTextError walks it one character at a time; both rely on Utf8Length
 * for what counts as a character. The parser's methods share one cursor and one message: each
 * moves the cursor over what it accepts, and on a fault leaves the message and returns false,
 * which its callers pass up. A parser serves one text once, as nothing sets the cursor back.
 */
#pragma once

// What keymap-check's output must be, whatever the input: shared by its tests and its fuzzer,
// and written apart from the checker's own code so that a fault there cannot hide here.

#include <cstddef>
#include <string>
#include <string_view>

namespace keymap::testing {

namespace detail {

// The length of the strict UTF-8 character at Text[At], 0 when none begins there.
inline std::size_t Utf8Length(std::string_view Text, std::size_t At) {
    // Past the end this gives 0, which is no continuation byte, so a character cut off by the end
    // of the text fails in Tail without a length check of its own.
    const auto Byte = [&](std::size_t I) {
        return At + I < Text.size() ? static_cast<unsigned char>(Text[At + I]) : 0u;
    };
    const unsigned B0 = Byte(0);
    const auto Tail = [&](std::size_t From, std::size_t To) {
        for (std::size_t I = From; I < To; ++I) {
            if ((Byte(I) & 0xC0) != 0x80) {
                return false;
            }
        }
        return true;
    };
    if (B0 < 0x80) {
        return 1;
    }
    // 0xC0 and 0xC1 could only begin an overlong form of an ASCII character, so they fall through
    // to the final 0 along with stray continuation bytes.
    if (B0 >= 0xC2 && B0 <= 0xDF) {
        return Tail(1, 2) ? 2 : 0;
    }
    if (B0 >= 0xE0 && B0 <= 0xEF) {
        const unsigned B1 = Byte(1);
        // After 0xE0 a second byte below 0xA0 would encode a value that fits in two bytes. ED A0
        // 80 would be U+D800, the first surrogate.
        const bool Overlong = B0 == 0xE0 && B1 < 0xA0;
        const bool Surrogate = B0 == 0xED && B1 >= 0xA0;
        return !Overlong && !Surrogate && Tail(1, 3) ? 3 : 0;
    }
    if (B0 >= 0xF0 && B0 <= 0xF4) {
        const unsigned B1 = Byte(1);
        // After 0xF0 a second byte below 0x90 would encode a value below U+10000, and F4 90 80 80
        // would be 0x110000, one past the last code point.
        const bool Overlong = B0 == 0xF0 && B1 < 0x90;
        const bool TooHigh = B0 == 0xF4 && B1 >= 0x90;
        return !Overlong && !TooHigh && Tail(1, 4) ? 4 : 0;
    }
    return 0;
}

class TJsonParser {
public:
    explicit TJsonParser(std::string_view Text) : FText(Text) {}

    std::string Error() {
        Blank();
        if (!Value(0)) {
            return Where();
        }
        Blank();
        // The comma operator sets the message before Where reads it. Anything but blanks after the
        // first value is an error, such as the second value in "1 2".
        return FAt == FText.size() ? std::string() : (FWhat = "text after the value", Where());
    }

private:
    std::string Where() const { return FWhat + " at byte " + std::to_string(FAt); }
    bool Fail(const char* What) {
        FWhat = What;
        return false;
    }
    // The end of the text and a real NUL byte look alike here, which does no harm in the grammar
    // as no token begins with NUL. String has to tell them apart and compares FAt with the size
    // itself.
    [[nodiscard]] char Peek() const { return FAt < FText.size() ? FText[FAt] : '\0'; }
    void Blank() {
        while (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r') {
            ++FAt;
        }
    }
    bool Literal(std::string_view Word) {
        if (FText.substr(FAt, Word.size()) != Word) {
            return Fail("bad literal");
        }
        FAt += Word.size();
        return true;
    }
    bool Value(int Depth) {
        // Bounds the recursion, so that a long run of "[" cannot exhaust the stack. A value at
        // depth 64 still passes; one at 65 is refused, though the JSON standard would allow it.
        if (Depth > 64) {
            return Fail("nested too deep");
        }
        switch (Peek()) {
        case '{':
            return Members(Depth);
        case '[':
            return Elements(Depth);
        case '"':
            return String();
        case 't':
            return Literal("true");
        case 'f':
            return Literal("false");
        case 'n':
            return Literal("null");
        default:
            // A character that begins no value ends up here as well, and so does the end of the
            // text; Number then says "no value".
            return Number();
        }
    }
    bool Members(int Depth) {
        ++FAt;
        Blank();
        // The only place where an object may close without a member: after a comma the loop
        // insists on a name, so {"a":1,} is refused.
        if (Peek() == '}') {
            ++FAt;
            return true;
        }
        for (;;) {
            Blank();
            if (Peek() != '"' || !String()) {
                // Replaces the message String may have left, but the offset stays where String
                // stopped.
                return Fail("a member needs a string name");
            }
            Blank();
            if (Peek() != ':') {
                return Fail("no \":\" after a name");
            }
            ++FAt;
            Blank();
            if (!Value(Depth + 1)) {
                return false;
            }
            Blank();
            if (Peek() == '}') {
                ++FAt;
                return true;
            }
            if (Peek() != ',') {
                return Fail("no \",\" or \"}\" after a member");
            }
            ++FAt;
        }
    }
    bool Elements(int Depth) {
        ++FAt;
        Blank();
        if (Peek() == ']') {
            ++FAt;
            return true;
        }
        for (;;) {
            Blank();
            // After a comma a value must follow: in "[1,]" Value meets the bracket, and the error
            // is "no value at byte 3".
            if (!Value(Depth + 1)) {
                return false;
            }
            Blank();
            if (Peek() == ']') {
                ++FAt;
                return true;
            }
            if (Peek() != ',') {
                return Fail("no \",\" or \"]\" after an element");
            }
            ++FAt;
        }
    }
    unsigned Hex4() {
        unsigned Value = 0;
        for (int I = 0; I < 4; ++I) {
            const char C = Peek();
            const int Digit = C >= '0' && C <= '9'   ? C - '0'
                              : C >= 'a' && C <= 'f' ? C - 'a' + 10
                              : C >= 'A' && C <= 'F' ? C - 'A' + 10
                                                     : -1;
            if (Digit < 0) {
                // No four digits reach this value, so it cannot be mistaken for a code unit. It
                // fails both tests made on the result, the one against 0xFFFF and the range of a
                // low surrogate.
                return 0x110000;
            }
            Value = Value * 16 + static_cast<unsigned>(Digit);
            ++FAt;
        }
        return Value;
    }
    bool String() {
        ++FAt;
        for (;;) {
            if (FAt >= FText.size()) {
                return Fail("unterminated string");
            }
            // Unsigned, because bytes from 0x80 up could be negative as char and would pass for
            // control characters below.
            const auto C = static_cast<unsigned char>(FText[FAt]);
            if (C == '"') {
                ++FAt;
                return true;
            }
            if (C < 0x20) {
                return Fail("raw control character in a string");
            }
            if (C == '\\') {
                ++FAt;
                // A backslash at the very end gives '\0' here, which is not among the escapes
                // searched below, so it is refused before the cursor is used again to read the
                // text.
                const char E = Peek();
                ++FAt;
                if (E == 'u') {
                    const unsigned Unit = Hex4();
                    if (Unit > 0xFFFF) {
                        return Fail("bad \\u escape");
                    }
                    if (Unit >= 0xDC00 && Unit <= 0xDFFF) {
                        return Fail("lone low surrogate");
                    }
                    if (Unit >= 0xD800 && Unit <= 0xDBFF) {
                        if (FText.substr(FAt, 2) != "\\u") {
                            return Fail("lone high surrogate");
                        }
                        FAt += 2;
                        const unsigned Low = Hex4();
                        if (Low < 0xDC00 || Low > 0xDFFF) {
                            return Fail("lone high surrogate");
                        }
                    }
                } else if (std::string_view("\"\\/bfnrt").find(E) == std::string_view::npos) {
                    return Fail("bad escape");
                }
                continue;
            }
            const std::size_t Length = Utf8Length(FText, FAt);
            if (Length == 0) {
                return Fail("not UTF-8");
            }
            FAt += Length;
        }
    }
    bool Digits() {
        const std::size_t Start = FAt;
        while (Peek() >= '0' && Peek() <= '9') {
            ++FAt;
        }
        return FAt > Start;
    }
    bool Number() {
        if (Peek() == '-') {
            ++FAt;
        }
        // A leading zero stands alone: in "01" the number ends after the 0, and the 1 left over is
        // refused by whoever asked for the value.
        if (Peek() == '0') {
            ++FAt;
        } else if (!Digits()) {
            return Fail("no value");
        }
        if (Peek() == '.') {
            ++FAt;
            if (!Digits()) {
                return Fail("no digits after \".\"");
            }
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++FAt;
            if (Peek() == '+' || Peek() == '-') {
                ++FAt;
            }
            if (!Digits()) {
                return Fail("no exponent digits");
            }
        }
        return true;
    }

    std::string_view FText;
    std::size_t FAt = 0;
    std::string FWhat;
};

} // namespace detail

// Empty when Text is exactly one JSON value (RFC 8259) in strict UTF-8, with no lone
// surrogate escaped; otherwise what is wrong and at which byte.
inline std::string StrictJsonError(std::string_view Text) {
    return detail::TJsonParser(Text).Error();
}

// Empty when Text may go to a terminal: strict UTF-8 with no control character but newline and
// tab, none of C0, DEL or C1; otherwise the first offending byte.
inline std::string TerminalTextError(std::string_view Text) {
    for (std::size_t At = 0; At < Text.size();) {
        const std::size_t Length = detail::Utf8Length(Text, At);
        const auto B0 = static_cast<unsigned char>(Text[At]);
        const auto B1 = At + 1 < Text.size() ? static_cast<unsigned char>(Text[At + 1]) : 0u;
        const bool C0 = B0 < 0x20 && B0 != '\n' && B0 != '\t';
        // The C1 controls, U+0080 to U+009F, are C2 80 to C2 9F in UTF-8, so they are well formed
        // and need a test of their own.
        const bool C1 = B0 == 0xC2 && B1 >= 0x80 && B1 <= 0x9F;
        if (Length == 0 || C0 || B0 == 0x7F || C1) {
            // Only the first byte of the character is named: for C2 85 that is 194. Returning on a
            // length of 0 also keeps the loop from standing still.
            return "byte " + std::to_string(B0) + " at " + std::to_string(At);
        }
        At += Length;
    }
    return {};
}

} // namespace keymap::testing
