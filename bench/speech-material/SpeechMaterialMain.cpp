// speech-material LINES_DIR OUT_DIR [LANG ...]
// Speaks every line of LINES_DIR/LANG.txt (UTF-8, one line each) with
// espeak-ng and writes, per line, OUT_DIR/LANG/LANGnn.wav (22050 Hz mono
// 16-bit), .txt (the line) and .lip: a reference in the game's form built
// from the time espeak-ng reports for each phoneme it speaks, so lip-timing
// can compare generated files with it as with the game's own.
#include <espeak-ng/speak_lib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "lipformat/uFalloutLipFormatV2.h"
#include "speech-material/uPhonemeClasses.h"

using namespace quorvane;

namespace {

const char* const kLanguages[] = {"en", "de", "fr", "es", "it", "pl", "cs", "ru"};

// What SynthCallback gathers while one line is spoken. Unknown is a reference because the set
// belongs to main's loop over the languages and outlives each TSpoken, so a name without a code is
// reported once per language, not once per line.
struct TSpoken {
    std::vector<short> Samples;
    std::vector<TPhonemeSegment> Segments;
    double EndSeconds = 0;
    std::string Language;
    std::set<std::string>& Unknown;
};

// espeak-ng may call this several times for one line, each time with the next stretch of samples
// and its events, so both are appended. Wav is null when the synthesis ends, hence the test before
// inserting.
int SynthCallback(short* Wav, int Count, espeak_EVENT* Events) {
    auto* S = static_cast<TSpoken*>(Events->user_data);
    if (Wav != nullptr && Count > 0) S->Samples.insert(S->Samples.end(), Wav, Wav + Count);
    for (espeak_EVENT* E = Events; E->type != espeakEVENT_LIST_TERMINATED; ++E) {
        const double At = E->audio_position / 1000.0;
        if (E->type == espeakEVENT_PHONEME) {
            // espeak-ng leaves out the closing zero byte when a name fills all eight bytes; the
            // ninth byte here keeps such a name a valid C string.
            char Name[9] = {};
            for (size_t K = 0; K < 8; ++K) Name[K] = E->id.string[K];
            const int Code = GamePhonemeCode(Name, S->Language);
            // A name with code -1 adds no segment, so the one before it runs on.
            if (Code >= 0)
                S->Segments.push_back({At, static_cast<uint8_t>(Code)});
            else if (Name[0] != '\0' && S->Unknown.insert(Name).second)
                std::fprintf(stderr, "%s: phoneme %s keeps the mouth as it was\n", S->Language.c_str(), Name);
        } else if (E->type == espeakEVENT_MSG_TERMINATED) {
            S->EndSeconds = At;
        }
    }
    // Zero tells espeak-ng to go on; 1 would stop the synthesis.
    return 0;
}

void PutU16(std::ofstream& F, uint16_t V) {
    const char B[2] = {static_cast<char>(V & 0xFF), static_cast<char>(V >> 8)};
    F.write(B, 2);
}
// Low half first, to match PutU16's low byte first, as WAV needs: 22050 (0x5622) is stored as 22
// 56 00 00.
void PutU32(std::ofstream& F, uint32_t V) {
    PutU16(F, static_cast<uint16_t>(V & 0xFFFF));
    PutU16(F, static_cast<uint16_t>(V >> 16));
}

void WriteWav(const std::filesystem::path& Path, const std::vector<short>& Samples, int32_t Rate) {
    std::ofstream F(Path, std::ios::binary);
    const auto Data = static_cast<uint32_t>(Samples.size() * 2);
    F.write("RIFF", 4);
    // The RIFF size leaves out the file's first 8 bytes, so it is the 44-byte header less 8, plus
    // the samples: one second at 22050 Hz has 44100 bytes of data and gives 44136.
    PutU32(F, 36 + Data);
    F.write("WAVEfmt ", 8);
    PutU32(F, 16);
    PutU16(F, 1);
    PutU16(F, 1);
    PutU32(F, static_cast<uint32_t>(Rate));
    PutU32(F, static_cast<uint32_t>(Rate) * 2);
    PutU16(F, 2);
    PutU16(F, 16);
    F.write("data", 4);
    PutU32(F, Data);
    for (const short S : Samples) PutU16(F, static_cast<uint16_t>(S));
    if (!F) throw Exception("cannot write " + Path.string());
}

}  // namespace

int main(int Argc, char** Argv) {
    if (Argc < 3) {
        std::fprintf(stderr, "usage: speech-material LINES_DIR OUT_DIR [LANG ...]\n");
        return 2;
    }
    const std::filesystem::path LinesDir = Argv[1], OutDir = Argv[2];
    std::vector<std::string> Languages(Argv + 3, Argv + Argc);
    if (Languages.empty()) Languages.assign(std::begin(kLanguages), std::end(kLanguages));

    // Synchronous mode makes espeak_Synth call the callback before it returns, so S can live on
    // main's stack. Without the phoneme flag no phoneme events would come and the reference would
    // hold only rests.
    const int Rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_PHONEME_EVENTS);
    if (Rate <= 0) {
        std::fprintf(stderr, "error: espeak-ng did not start\n");
        return 1;
    }
    espeak_SetSynthCallback(SynthCallback);
    try {
        for (const std::string& Lang : Languages) {
            std::ifstream In(LinesDir / (Lang + ".txt"));
            if (!In) throw Exception("no lines for " + Lang);
            if (espeak_SetVoiceByName(Lang.c_str()) != EE_OK) throw Exception("espeak-ng has no voice " + Lang);
            std::filesystem::create_directories(OutDir / Lang);
            std::string Line;
            int Number = 0;
            std::set<std::string> Unknown;
            while (std::getline(In, Line)) {
                if (Line.empty()) continue;
                ++Number;
                // A little variety of pace, as between speakers.
                espeak_SetParameter(espeakRATE, 150 + 20 * (Number % 3), 0);
                TSpoken S{{}, {}, 0, Lang, Unknown};
                // The mouth starts at rest, which covers the time before the first phoneme event.
                S.Segments.push_back({0.0, 0});
                espeak_Synth(Line.c_str(), Line.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &S);
                espeak_Synchronize();
                const double Seconds = static_cast<double>(S.Samples.size()) / Rate;
                // Closes the mouth after the last phoneme. EndSeconds is still 0 when no end event
                // came, and then no rest is added.
                if (S.EndSeconds > 0) S.Segments.push_back({S.EndSeconds, 0});
                char Name[16];
                std::snprintf(Name, sizeof Name, "%s%02d", Lang.c_str(), Number);
                const std::filesystem::path Base = OutDir / Lang / Name;
                WriteWav(Base.string() + ".wav", S.Samples, Rate);
                std::ofstream(Base.string() + ".txt", std::ios::binary) << Line << '\n';
                TFalloutLipFileV2 Lip;
                std::string Upper = Name;
                for (char& C : Upper) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
                Lip.FromPhonemeSegments(S.Segments, Upper, Seconds);
                if (!Lip.SaveToFile(Base.string() + ".lip")) throw Exception("cannot write " + Base.string() + ".lip");
            }
            std::printf("%s: %d lines\n", Lang.c_str(), Number);
        }
    } catch (const std::exception& E) {
        std::fprintf(stderr, "error: %s\n", E.what());
        espeak_Terminate();
        return 1;
    }
    espeak_Terminate();
    return 0;
}
