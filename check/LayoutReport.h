#pragma once

// Which keyboard layout names the keys for the checker, and what may be written on it.

#include <optional>
#include <string>
#include <string_view>

namespace keymap::check {

// Puts the layout LAYOUT[,VARIANT] of Argument in use; a usage error when there is no such
// layout or layouts cannot be chosen here. A layout that does not compile leaves the US names,
// and says so in Warning.
[[nodiscard]] std::optional<std::string> UseLayoutArgument(std::string_view Argument,
                                                           std::string& Warning);

// The layout the program itself would see: the desktop's, else the system's keyboard setting,
// else US. Windows: the user's own.
void UseDefaultLayout();

// Every key name that may be written on the layout in use, with its code and virtual-key
// name, the modifiers last; as a table or as JSON.
[[nodiscard]] std::string FormatKeys(bool AsJson);

// A report with the layout it was made on: a first line of text, or a "layout" field of the
// JSON report's object or of each row of its array.
[[nodiscard]] std::string WithLayout(std::string Out, bool AsJson, const std::string& Warning);

// What a report written as it is found begins with: the first line of text, or the JSON
// object's first member line.
[[nodiscard]] std::string LayoutHead(bool AsJson, const std::string& Warning);

} // namespace keymap::check
