#include "check/LayoutReport.h"
#include "display/DisplayLayout.h"

namespace keymap::check {

void UseDefaultLayout() {
    if (!display::UseDisplayLayout()) {
        display::UseSystemLayout();
    }
}

} // namespace keymap::check
