#include "check/LayoutReport.h"

namespace keymap::check {

// The system names keys by the user's layout itself.
void UseDefaultLayout() {}

} // namespace keymap::check
