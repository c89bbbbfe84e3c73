/*
 * Converts one file between WAV and ACM, the direction following from the two extensions alone.
 * The parser fills a TConvertArgs, which has to outlive parsing because the options are bound to
 * its fields; RunConvert then works from those values. Either direction holds the whole result in
 * memory, looks for a cancel request and only then saves, so an interrupted run leaves the output
 * path untouched. The quality helpers serve the other subcommands that write ACM files too.
 */
#include "cli/uConvertCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <new>
#include <ostream>
#include <vector>

#include "audio/uAcmDecoder.h"
#include "audio/uAcmEncoder.h"
#include "audio/uRecordingReader.h"
#include "base/AtomicSave.h"
#include "base/DelphiFormat.h"
#include "base/PathRules.h"
#include "base/Platform.h"
#include "base/Streams.h"
#include "cli/uCliApp.h"
#include "engine/uGenerateJob.h"
#include "engine/uLipGenerator.h"
#include "engine/uRecordingPipeline.h"

namespace quorvane {

// Step and Bits are bound by reference and stay unchanged when the option is absent, so the caller
// sets them to 0 beforehand. Both ranges start above 0, which keeps 0 free to mean "not given".
TAcmQualityOptions AddAcmQualityOptions(CLI::App& Cmd, double& Step, double& Bits, bool ShortNames) {
    TAcmQualityOptions Options;
    Options.Step = Cmd.add_option(ShortNames ? "--step,--acm-step" : "--acm-step", Step,
                                  "ACM: one amplitude step for the whole file (1 to 32767)")
                       ->check(FiniteNumber())
                       ->check(CLI::Range(1.0, 32767.0));
    Options.Bits =
        Cmd.add_option(ShortNames ? "--bits,--acm-bits" : "--acm-bits", Bits,
                       "ACM: bits per sample of sound, quiet stretches not counted (default 5.6; the game's files ~4)")
            ->check(FiniteNumber())
            ->check(CLI::Range(0.5, 16.0));
    // The parser refuses both together, so AcmQualityFrom never has to weigh one against the other
    // for parsed arguments.
    Options.Step->excludes(Options.Bits);
    return Options;
}

// Turns the two option values into one quality: Step 0 and Bits 4.5 give qkBitsPerSample with 4.5,
// and 0 with 0 leaves the default of TAcmQuality. Were both set by a caller that skips the parser,
// Bits would win, being tested last.
TAcmQuality AcmQualityFrom(double Step, double Bits) {
    TAcmQuality Quality;
    if (Step > 0) Quality = {TAcmQualityKind::qkStep, Step};
    if (Bits > 0) Quality = {TAcmQualityKind::qkBitsPerSample, Bits};
    return Quality;
}

CLI::App* AddConvertCommand(CLI::App& App, TConvertArgs& Args) {
    CLI::App* Cmd = App.add_subcommand(
        "convert", "Convert a WAV recording to the game's ACM speech (22050 Hz mono) or an ACM file to WAV");
    Cmd->add_option("IN", Args.Input, "WAV or ACM file")->required();
    Cmd->add_option("OUT", Args.Output, "ACM or WAV file to write")->required();
    (void)AddAcmQualityOptions(*Cmd, Args.Step, Args.Bits, true);
    return Cmd;
}

int RunConvert(const TConvertArgs& Args, std::ostream& Out, std::ostream& Err) {
    const std::string From = LowerFileExt(Args.Input);
    const std::string To = LowerFileExt(Args.Output);
    // Converted to the end, then written only when no Ctrl+C came meanwhile.
    const auto Interrupted = [&] {
        if (!CancelRequested()) return false;
        Err << "error: " << InterruptedMessage << '\n';
        return true;
    };
    try {
        // A clash counts only for a pair of extensions that names a conversion. Any other pair
        // falls through to the usage error at the end and answers 2, not 1.
        if (const std::string Clash =
                OutputClash({{"recording", Args.Input}}, {{To == ".acm" ? "ACM file" : "WAV file", Args.Output}});
            !Clash.empty() && ((From == ".wav" && To == ".acm") || (From == ".acm" && To == ".wav")))
            throw Exception(Clash);
        if (From == ".wav" && To == ".acm") {
            // Any recording the loader reads, mixed to mono and brought to the game's rate.
            const TSpeechAcm R =
                EncodeSpeechAcm(*LoadRecording(Args.Input).Buffer, AcmQualityFrom(Args.Step, Args.Bits));
            if (Interrupted()) return ExitInterrupted;
            SaveBytesAtomically(Args.Output, R.Bytes);
            for (const std::string& W : R.Warnings) Err << "warning: " << W << '\n';
            const auto Count = static_cast<size_t>(R.SampleCount);
            // The bits per sample are the whole file's size spread over its samples: 11025 bytes
            // for 22050 samples print as 4.00.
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
            if (Interrupted()) return ExitInterrupted;
            SaveBytesAtomically(Args.Output, MonoWavBytes(Samples, Rate));
            Out << Format("%s: %d samples at %d Hz", {Args.Output, Samples.size(), Rate}) << '\n';
            return ExitSuccess;
        }
    } catch (const Exception& E) {
        Err << "error: " << E.Message() << '\n';
        return ExitFailure;
    } catch (const std::bad_alloc&) {
        Err << "error: not enough memory to convert " << Args.Input << '\n';
        return ExitFailure;
    }
    // Reached only when the extensions match neither direction; both branches above return or
    // throw.
    Err << "error: convert takes a .wav and writes an .acm, or takes an .acm and writes a .wav; got \"" << From
        << "\" to \"" << To << "\"\n";
    return ExitUsage;
}

}  // namespace quorvane
