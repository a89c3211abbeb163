#pragma once

// What a value that names no key was probably meant to be: the text near it that names one.

#include <string>
#include <string_view>

namespace keymap::check {

// Why Value names no key, as a clause that follows the value ("names no key; did you mean
// Esc?"), with the nearest text that names a key on the layout in use when one is near enough
// to be meant: another spelling, "-" or spaces as joiners, modifiers after the key, a modifier
// on a virtual-key name, a letter or two off. Nothing is suggested from text that holds a
// control character or bytes that are not UTF-8. An empty Value says so instead.
[[nodiscard]] std::string NoKeyReason(std::string_view Value);

} // namespace keymap::check
