#include "cli/uConvertCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <vector>

#include "audio/uAcmDecoder.h"
#include "audio/uAcmEncoder.h"
#include "audio/uResampler.h"
#include "audio/uWavReader.h"
#include "base/DelphiFormat.h"
#include "base/Streams.h"
#include "base/StringUtils.h"
#include "cli/uCliApp.h"

namespace quorvane {

namespace {

std::string Extension(const std::string& Path) {
    return LowerCaseAscii(std::filesystem::path(Path).extension().string());
}

// The recording at the game's rate as 16-bit samples.
std::vector<int16_t> ReadWavAt22050(const std::string& FileName) {
    TWavReader Reader(FileName);
    const std::unique_ptr<TAudioBuffer> Buffer = Reader.LoadToBuffer();
    std::vector<double> Samples(Buffer->GetDataPointer(), Buffer->GetDataPointer() + Buffer->SampleCount());
    if (Buffer->SampleRate() != TAcmEncoder::SampleRate)
        Samples = TResampler(Buffer->SampleRate(), TAcmEncoder::SampleRate).Process(Samples);
    std::vector<int16_t> Out(Samples.size());
    for (size_t I = 0; I < Samples.size(); ++I)
        Out[I] = static_cast<int16_t>(std::clamp(std::lround(Samples[I] * 32768.0), -32768L, 32767L));
    return Out;
}

void WriteWav(const std::string& FileName, const std::vector<int16_t>& Samples, uint32_t Rate) {
    std::vector<uint8_t> B;
    auto U32 = [&](uint32_t V) {
        for (int I = 0; I < 4; ++I) B.push_back(static_cast<uint8_t>(V >> (8 * I)));
    };
    auto U16 = [&](uint32_t V) {
        B.push_back(static_cast<uint8_t>(V));
        B.push_back(static_cast<uint8_t>(V >> 8));
    };
    auto Id = [&](const char* S) {
        for (int I = 0; I < 4; ++I) B.push_back(static_cast<uint8_t>(S[I]));
    };
    const auto Size = static_cast<uint32_t>(Samples.size() * 2);
    Id("RIFF");
    U32(36 + Size);
    Id("WAVE");
    Id("fmt ");
    U32(16);
    U16(1);  // PCM
    U16(1);  // mono
    U32(Rate);
    U32(Rate * 2);
    U16(2);
    U16(16);
    Id("data");
    U32(Size);
    for (const int16_t S : Samples) U16(static_cast<uint16_t>(S));
    SaveFileAtomically(FileName, [&](TStream& S) { S.Write(B.data(), static_cast<int64_t>(B.size())); });
}

}  // namespace

CLI::App* AddConvertCommand(CLI::App& App, TConvertArgs& Args) {
    CLI::App* Cmd = App.add_subcommand(
        "convert", "Convert a WAV recording to the game's ACM speech (22050 Hz mono) or an ACM file to WAV");
    Cmd->add_option("IN", Args.Input, "WAV or ACM file")->required();
    Cmd->add_option("OUT", Args.Output, "ACM or WAV file to write")->required();
    auto* Step = Cmd->add_option("--step", Args.Step, "ACM: one amplitude step for the whole file (1 to 32767)")
                     ->check(CLI::Range(1.0, 32767.0));
    auto* Bits =
        Cmd->add_option("--bits", Args.Bits, "ACM: bits per sample of sound, quiet stretches not counted (default 5.6)")
            ->check(CLI::Range(0.5, 16.0));
    Step->excludes(Bits);
    return Cmd;
}

int RunConvert(const TConvertArgs& Args, std::ostream& Out, std::ostream& Err) {
    const std::string From = Extension(Args.Input);
    const std::string To = Extension(Args.Output);
    try {
        if (From == ".wav" && To == ".acm") {
            const std::vector<int16_t> Samples = ReadWavAt22050(Args.Input);
            TAcmQuality Quality;
            if (Args.Step > 0) Quality = {TAcmQualityKind::qkStep, Args.Step};
            if (Args.Bits > 0) Quality = {TAcmQualityKind::qkBitsPerSample, Args.Bits};
            const TAcmEncodeResult R = TAcmEncoder(Quality).Encode(Samples);
            SaveFileAtomically(Args.Output,
                               [&](TStream& S) { S.Write(R.Bytes.data(), static_cast<int64_t>(R.Bytes.size())); });
            for (const std::string& W : R.Warnings) Err << "warning: " << W << '\n';
            const size_t Count = Samples.size() + static_cast<size_t>(R.LeadingSilence);
            Out << Format(
                       "%s: %d samples at 22050 Hz, %d bytes (%.2f bits per sample, step %d)",
                       {Args.Output, Count, R.Bytes.size(), 8.0 * static_cast<double>(R.Bytes.size()) / Count, R.Step},
                       InvariantFormatSettings())
                << '\n';
            return ExitSuccess;
        }
        if (From == ".acm" && To == ".wav") {
            const TAcmDecoder Decoder = TAcmDecoder::FromFile(Args.Input);
            const std::vector<int16_t> Samples = Decoder.Decode();
            // The game plays speech at 22050 Hz whatever the header says; 0 would make an unplayable WAV.
            const uint32_t Rate = Decoder.Header().SampleRate != 0 ? Decoder.Header().SampleRate : 22050;
            WriteWav(Args.Output, Samples, Rate);
            Out << Format("%s: %d samples at %d Hz", {Args.Output, Samples.size(), Rate}) << '\n';
            return ExitSuccess;
        }
    } catch (const Exception& E) {
        Err << "error: " << E.Message() << '\n';
        return ExitFailure;
    }
    Err << "error: convert takes a .wav and writes an .acm, or takes an .acm and writes a .wav; got \"" << From
        << "\" to \"" << To << "\"\n";
    return ExitUsage;
}

}  // namespace quorvane
