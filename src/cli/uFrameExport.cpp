#include "cli/uFrameExport.h"

#include <cmath>
#include <cstdio>

namespace quorvane {

std::string FullPrecision(double Value) {
    char Buffer[40];
    std::snprintf(Buffer, sizeof Buffer, "%.17g", Value);
    std::string Text = Buffer;
    // The C library follows LC_NUMERIC, which a host program may have set.
    for (char& C : Text)
        if (C == ',') C = '.';
    return Text;
}

namespace {
std::string JsonNumber(double Value) { return std::isfinite(Value) ? FullPrecision(Value) : "null"; }
}  // namespace

std::string FramesToTsv(const TLipFrameArray& Frames) {
    std::string Text = "time\tmouthState\tintensity\tduration\n";
    for (const TLipFrame& F : Frames)
        Text += FullPrecision(F.Time) + '\t' + MouthStateToString(F.MouthState) + '\t' + FullPrecision(F.Intensity) +
                '\t' + FullPrecision(F.Duration) + '\n';
    return Text;
}

std::string FramesToJson(const TLipFrameArray& Frames) {
    std::string Text = "[\n";
    for (size_t I = 0; I < Frames.size(); ++I) {
        const TLipFrame& F = Frames[I];
        Text += "  {\"time\": " + JsonNumber(F.Time) + ", \"mouthState\": \"" + MouthStateToString(F.MouthState) +
                "\", \"intensity\": " + JsonNumber(F.Intensity) + ", \"duration\": " + JsonNumber(F.Duration) + "}";
        Text += I + 1 < Frames.size() ? ",\n" : "\n";
    }
    Text += "]\n";
    return Text;
}

}  // namespace quorvane
