/*
 * Turns lip frames and the phonemes of a LIP file into text, either as tab-separated rows or as a
 * JSON array. The exports build one string in memory and send their floating-point numbers through
 * the same formatter, so both forms carry the same digits. The two phoneme exports also share one
 * row builder, which joins frame times with phoneme codes by index.
 */
#include "cli/uFrameExport.h"

#include <cmath>
#include <cstdio>

#include "model/uPhonemeTable.h"

namespace quorvane {

std::string FullPrecision(double Value) {
    // Seventeen significant digits let a double be read back unchanged, so 0.1 comes out as
    // 0.10000000000000001. The longest result, a negative number with a three-digit exponent,
    // takes 24 characters and fits the buffer.
    char Buffer[40];
    std::snprintf(Buffer, sizeof Buffer, "%.17g", Value);
    std::string Text = Buffer;
    // The C library follows LC_NUMERIC, which a host program may have set.
    for (char& C : Text)
        if (C == ',') C = '.';
    return Text;
}

namespace {
// JSON has no spelling for NaN or infinity; the TSV exports pass on whatever snprintf writes for
// them.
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
        // JSON allows no comma after the last element. An empty array skips the loop and leaves
        // just the two brackets.
        Text += I + 1 < Frames.size() ? ",\n" : "\n";
    }
    Text += "]\n";
    return Text;
}

namespace {

struct TPhonemeRow {
    double Time, Duration;
    int32_t Code, HeadFrame;
    std::string MouthState;
};

std::vector<TPhonemeRow> PhonemeRows(const TFalloutLipFileV2& Lip) {
    // The frames of a game-form file are its phonemes, one for one.
    const TLipFrameArray Frames = Lip.ToLipFrames();
    std::vector<TPhonemeRow> Rows;
    for (size_t I = 0; I < Frames.size(); ++I) {
        // The frame index doubles as the phoneme index, so dropping or merging frames before this
        // point would pair times with the wrong codes.
        const int32_t Code = Lip.GetPhoneme(static_cast<int32_t>(I)).Code;
        Rows.push_back({Frames[I].Time, Frames[I].Duration, Code, HeadFrameOfCode(Code),
                        MouthStateToString(Frames[I].MouthState)});
    }
    return Rows;
}

}  // namespace

std::string PhonemesToTsv(const TFalloutLipFileV2& Lip) {
    std::string Text = "time\tcode\theadFrame\tmouthState\tduration\n";
    for (const TPhonemeRow& R : PhonemeRows(Lip))
        Text += FullPrecision(R.Time) + '\t' + std::to_string(R.Code) + '\t' + std::to_string(R.HeadFrame) + '\t' +
                R.MouthState + '\t' + FullPrecision(R.Duration) + '\n';
    return Text;
}

std::string PhonemesToJson(const TFalloutLipFileV2& Lip) {
    const std::vector<TPhonemeRow> Rows = PhonemeRows(Lip);
    std::string Text = "[\n";
    for (size_t I = 0; I < Rows.size(); ++I) {
        const TPhonemeRow& R = Rows[I];
        Text += "  {\"time\": " + JsonNumber(R.Time) + ", \"code\": " + std::to_string(R.Code) +
                ", \"headFrame\": " + std::to_string(R.HeadFrame) + ", \"mouthState\": \"" + R.MouthState +
                "\", \"duration\": " + JsonNumber(R.Duration) + "}";
        Text += I + 1 < Rows.size() ? ",\n" : "\n";
    }
    Text += "]\n";
    return Text;
}

}  // namespace quorvane
