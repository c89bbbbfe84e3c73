#include "ui/editor/uMouthPreview.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ui/editor/uEditorPainter.h"
#include "ui/editor/uPhonemeCodes.h"

namespace quorvane {

namespace {

constexpr TRGBColor FaceColor{74, 58, 48};
constexpr TRGBColor LipColor{176, 96, 84};
constexpr TRGBColor MouthInside{28, 12, 14};
constexpr TRGBColor TeethColor{236, 232, 220};
constexpr TRGBColor TongueColor{196, 84, 96};
constexpr int32_t CaptionHeight = 20;

// What each head frame shows: the opening's width and height as fractions of
// the box, whether it is round, and which of teeth and tongue are seen.
struct TMouthShape {
    double Width;
    double Open;
    bool UpperTeeth;
    bool LowerTeeth;
    bool Tongue;
    bool Pressed;  // lips pressed together: a thick closed line
};
constexpr std::array<TMouthShape, HeadFrameCount> Shapes{{
    {0.50, 0.00, false, false, false, false},  // 0 rest
    {0.50, 0.10, false, false, false, false},  // 1 slightly open
    {0.56, 0.10, true, true, false, false},    // 2 teeth together
    {0.50, 0.24, true, false, false, false},   // 3 half open
    {0.50, 0.08, true, false, false, false},   // 4 lower lip under the upper teeth
    {0.48, 0.20, true, false, true, false},    // 5 tongue behind the teeth
    {0.44, 0.00, false, false, false, true},   // 6 lips closed
    {0.56, 0.40, true, false, true, false},    // 7 wide open
    {0.28, 0.30, false, false, false, false},  // 8 round
}};

// An ellipse's outline through N points, closed.
TPaintOp EllipseOutline(TRGBColor Color, double Cx, double Cy, double A, double B) {
    TPaintOp Op;
    Op.Kind = pkPolyline;
    Op.Color = Color;
    constexpr int32_t N = 48;
    for (int32_t I = 0; I <= N; ++I) {
        const double T = 2 * 3.14159265358979323846 * I / N;
        Op.Points.push_back(TPixelPoint{static_cast<int32_t>(std::lround(Cx + A * std::cos(T))),
                                        static_cast<int32_t>(std::lround(Cy + B * std::sin(T)))});
    }
    return Op;
}

// Half the ellipse's width at vertical distance Dy from its centre.
double HalfWidthAt(double A, double B, double Dy) {
    if (B <= 0 || std::abs(Dy) > B) return 0;
    return A * std::sqrt(1 - (Dy / B) * (Dy / B));
}

}  // namespace

TMouthAtTime MouthAt(const TLipDocument& Document, double Seconds) {
    TMouthAtTime Result;
    Result.Segment = Document.SegmentAt(SecondsToPosition(Seconds));
    if (Result.Segment < 0) return Result;
    Result.Code = Document.Segments()[static_cast<size_t>(Result.Segment)].Code;
    Result.HeadFrame = HeadFrameOfCode(Result.Code);
    Result.Name = PhonemeLabel(Result.Code);
    return Result;
}

TPaintOps PaintMouthShape(int32_t HeadFrame, int32_t Width, int32_t Height, const std::string& Caption) {
    TPaintOps Ops;
    if (Width <= 0 || Height <= 0) return Ops;
    Ops.push_back(FillRectOp(EditorBackground, TPixelRect{0, 0, Width, Height}));
    const TMouthShape& S = Shapes[static_cast<size_t>(std::clamp(HeadFrame, 0, HeadFrameCount - 1))];
    const int32_t Area = std::max(Height - CaptionHeight, 1);
    const double Size = std::min<double>(Width, Area);
    const double Cx = Width / 2.0;
    const double Cy = Area / 2.0;
    // The face behind the mouth: a filled oval.
    const double FaceA = Size * 0.46;
    const double FaceB = Area * 0.46;
    for (int32_t Y = static_cast<int32_t>(Cy - FaceB); Y <= static_cast<int32_t>(Cy + FaceB); ++Y) {
        const double H = HalfWidthAt(FaceA, FaceB, Y + 0.5 - Cy);
        if (H >= 1)
            Ops.push_back(FillRectOp(FaceColor, TPixelRect{static_cast<int32_t>(std::lround(Cx - H)), Y,
                                                           static_cast<int32_t>(std::lround(Cx + H)), Y + 1}));
    }

    const double A = Size * S.Width / 2;
    const double B = Size * S.Open / 2;
    const double Lip = std::max(Size * 0.05, 2.0);
    if (B < 1) {
        // Closed: the lips meet in a line, thick when pressed.
        const int32_t Thick = static_cast<int32_t>(S.Pressed ? Lip * 1.2 : Lip * 0.6);
        const int32_t Y0 = static_cast<int32_t>(std::lround(Cy)) - Thick / 2;
        Ops.push_back(FillRectOp(LipColor, TPixelRect{static_cast<int32_t>(std::lround(Cx - A)), Y0,
                                                      static_cast<int32_t>(std::lround(Cx + A)), Y0 + Thick}));
        Ops.push_back(LineOp(MouthInside, psSolid,
                             TPixelPoint{static_cast<int32_t>(std::lround(Cx - A)), Y0 + Thick / 2},
                             TPixelPoint{static_cast<int32_t>(std::lround(Cx + A)), Y0 + Thick / 2}));
    } else {
        // Lips: a ring around the opening, then the opening row by row with teeth and tongue.
        const double LA = A + Lip;
        const double LB = B + Lip;
        for (int32_t Y = static_cast<int32_t>(Cy - LB); Y <= static_cast<int32_t>(Cy + LB); ++Y) {
            const double Dy = Y + 0.5 - Cy;
            const double Outer = HalfWidthAt(LA, LB, Dy);
            if (Outer >= 1)
                Ops.push_back(FillRectOp(LipColor, TPixelRect{static_cast<int32_t>(std::lround(Cx - Outer)), Y,
                                                              static_cast<int32_t>(std::lround(Cx + Outer)), Y + 1}));
            const double Inner = HalfWidthAt(A, B, Dy);
            if (Inner < 1) continue;
            TRGBColor Fill = MouthInside;
            const double TeethDepth = std::max(B * 0.45, 2.0);
            if (S.UpperTeeth && Dy < -B + TeethDepth) Fill = TeethColor;
            if (S.LowerTeeth && Dy > B - TeethDepth) Fill = TeethColor;
            if (S.Tongue && Dy > B * 0.35) Fill = TongueColor;
            Ops.push_back(FillRectOp(Fill, TPixelRect{static_cast<int32_t>(std::lround(Cx - Inner)), Y,
                                                      static_cast<int32_t>(std::lround(Cx + Inner)), Y + 1}));
        }
        Ops.push_back(EllipseOutline(MouthInside, Cx, Cy, A, B));
    }
    if (!Caption.empty()) Ops.push_back(TextOp(EditorText, EditorBackground, TPixelPoint{4, Area + 2}, Caption, 9));
    return Ops;
}

}  // namespace quorvane
