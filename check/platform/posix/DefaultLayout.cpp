#include "check/LayoutReport.h"
#include "display/DisplayLayout.h"

namespace keymap::check {

void UseDefaultLayout() {
    // As the program names keys on the same desktop; outside one, by the system's setting.
    switch (display::UseDisplayLayout()) {
    case display::TDisplayKeymap::Used:
        break;
    case display::TDisplayKeymap::NoKeyboard:
        display::UseCompositorDefaultLayout();
        break;
    case display::TDisplayKeymap::Unusable:
        display::UseSystemLayout();
        break;
    }
}

} // namespace keymap::check
