#pragma once

// The stored description of the main form, shared by both forms: every property it sets, in
// design pixels at the design resolution; everything else keeps the system's defaults.

namespace keymap {

struct TControlDescription {
    int Left;
    int Top;
    int Width; // outer size for the form, client-area position and size for a control
    int Height;
    const char* Caption;
};

struct TFormDescription {
    TControlDescription Form;
    TControlDescription ButtonClose;
    const char* FontName;
    int FontHeight; // pixels; negative: the character height without internal leading
    int PixelsPerInch;
};

inline constexpr TFormDescription Form1Description{
    .Form = {192, 107, 429, 224, "Form1"},
    .ButtonClose = {336, 136, 75, 25, "Close"},
    .FontName = "MS Sans Serif",
    .FontHeight = -11,
    .PixelsPerInch = 96,
};

} // namespace keymap
