#pragma once

// The stored description of the main form, shared by both forms: every property it sets, in
// design pixels at the design resolution; everything else keeps the system's defaults. Beside
// it, where and how large the feedback text is drawn.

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

// The feedback text: its top-left corner in client pixels, whatever the resolution (the shadow
// lies one pixel right and one below), and its size in points, in the form's font.
struct TFeedbackDescription {
    int Left;
    int Top;
    int Points;
};

inline constexpr TFeedbackDescription FeedbackDescription{.Left = 32, .Top = 32, .Points = 14};

// The character height in pixels of a size in points at PixelsPerInch, rounded.
[[nodiscard]] constexpr int PixelsOfPoints(int Points, int PixelsPerInch) {
    return (Points * PixelsPerInch + 36) / 72;
}

} // namespace keymap
