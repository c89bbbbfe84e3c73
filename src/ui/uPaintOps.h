#pragma once

// Drawing as data: the views compute what to draw, the toolkit layer draws it.

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

struct TRGBColor {
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    friend bool operator==(const TRGBColor&, const TRGBColor&) = default;
};

inline constexpr TRGBColor clWhite{255, 255, 255};
inline constexpr TRGBColor clSilver{192, 192, 192};
inline constexpr TRGBColor clBlack{0, 0, 0};
inline constexpr TRGBColor clBlue{0, 0, 255};
inline constexpr TRGBColor clGray{128, 128, 128};
inline constexpr TRGBColor clLime{0, 255, 0};
inline constexpr TRGBColor clYellow{255, 255, 0};
inline constexpr TRGBColor clRed{255, 0, 0};

enum TPenStyle : uint8_t {
    psSolid,
    psDot,
};

struct TPixelPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPixelPoint&, const TPixelPoint&) = default;
};

// Right and bottom edges exclusive.
struct TPixelRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    friend bool operator==(const TPixelRect&, const TPixelRect&) = default;
};

enum TPaintOpKind : uint8_t {
    pkFillRect,   // Rect filled with Color
    pkLine,       // Points[0] to Points[1], 1 pixel wide, end point not covered
    pkPolyline,   // through all Points, 1 pixel wide
    pkPoint,      // the single pixel Points[0]
    pkFrameRect,  // the outermost rows and columns of Rect, inside not filled
    pkText,       // Text with its top-left corner at Points[0], on Background
};

struct TPaintOp {
    TPaintOpKind Kind = pkFillRect;
    TRGBColor Color;  // fill, pen or text colour
    TPenStyle PenStyle = psSolid;
    TPixelRect Rect;
    std::vector<TPixelPoint> Points;
    std::string Text;
    int32_t FontPointSize = 0;
    TRGBColor Background;
    // A fill's opacity: below 255 what lies under it shows through.
    uint8_t Alpha = 255;
};

using TPaintOps = std::vector<TPaintOp>;

[[nodiscard]] inline TPaintOp FillRectOp(TRGBColor Color, TPixelRect Rect) {
    TPaintOp Op;
    Op.Kind = pkFillRect;
    Op.Color = Color;
    Op.Rect = Rect;
    return Op;
}

[[nodiscard]] inline TPaintOp LineOp(TRGBColor Color, TPenStyle Style, TPixelPoint From, TPixelPoint To) {
    TPaintOp Op;
    Op.Kind = pkLine;
    Op.Color = Color;
    Op.PenStyle = Style;
    Op.Points = {From, To};
    return Op;
}

[[nodiscard]] inline TPaintOp FrameRectOp(TRGBColor Color, TPixelRect Rect) {
    TPaintOp Op = FillRectOp(Color, Rect);
    Op.Kind = pkFrameRect;
    return Op;
}

[[nodiscard]] inline TPaintOp TextOp(TRGBColor Color, TRGBColor Background, TPixelPoint TopLeft, std::string Text,
                                     int32_t FontPointSize) {
    TPaintOp Op;
    Op.Kind = pkText;
    Op.Color = Color;
    Op.Background = Background;
    Op.Points = {TopLeft};
    Op.Text = std::move(Text);
    Op.FontPointSize = FontPointSize;
    return Op;
}

}  // namespace quorvane
