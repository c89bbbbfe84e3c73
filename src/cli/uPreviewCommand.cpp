/*
 * Declares the options of the preview command and carries it out. A run loads the LIP file, picks
 * the head from the game's head list, loads its art for the chosen mood and fetches the sound.
 * From the LIP data and the sound's length it derives a timeline, which the exporter turns into
 * frames and a WAV file. Problems found along the way become warnings, while an exception ends the
 * run with a failing exit code.
 */
#include "cli/uPreviewCommand.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <new>
#include <ostream>
#include <vector>

#include "audio/uAcmDecoder.h"
#include "audio/uRecordingReader.h"
#include "base/DelphiFormat.h"
#include "base/Platform.h"
#include "base/Streams.h"
#include "base/StringUtils.h"
#include "base/TextFile.h"
#include "cli/uCliApp.h"
#include "gamedata/uGameFolder.h"
#include "gamedata/uPreviewExport.h"
#include "gamedata/uTalkingHead.h"
#include "lipformat/uFalloutLipFormatV2.h"

namespace quorvane {

namespace fs = std::filesystem;

namespace {

// Any string other than good or bad gives neutral. The option check admits just the three names,
// so from the command line that means neutral itself.
THeadMood MoodFrom(const std::string& Mood) {
    if (Mood == "good") return THeadMood::hmGood;
    if (Mood == "bad") return THeadMood::hmBad;
    return THeadMood::hmNeutral;
}

struct TSound {
    std::vector<int16_t> Samples;
    uint32_t Rate = 22050;
    std::string AcmName;  // the ACM file's name without extension; empty for --audio
};

TSound LoadSound(const TPreviewArgs& Args) {
    TSound S;
    if (!Args.Audio.empty()) {
        // A sound given by hand keeps the default rate, and its empty AcmName later switches off
        // the check of the name stored in the LIP file.
        S.Samples = SpeechSamplesFor(*LoadRecording(Args.Audio).Buffer);
        return S;
    }
    const fs::path Lip = PathFromUtf8(Args.LipFile);
    const std::string Stem = PathToUtf8(Lip.stem());
    // A bare name such as x.lip has an empty parent path, so the current folder is searched for
    // x.acm.
    const std::string Acm =
        FindLooseFile(PathToUtf8(Lip.parent_path().empty() ? fs::path(".") : Lip.parent_path()), Stem + ".acm");
    if (Acm.empty())
        throw Exception(
            Format("No %s.ACM beside %s; give the sound with --audio FILE", {UpperCaseAscii(Stem), Args.LipFile}));
    const TAcmDecoder Decoder = TAcmDecoder::FromFile(Acm);
    S.Samples = Decoder.Decode();
    // The game plays speech at 22050 Hz whatever the header says.
    if (Decoder.Header().SampleRate != 0) S.Rate = Decoder.Header().SampleRate;
    S.AcmName = PathToUtf8(PathFromUtf8(Acm).stem());
    return S;
}

}  // namespace

// The options write straight into Args, so it must outlive parsing. The captured defaults are the
// values it holds at this moment.
CLI::App* AddPreviewCommand(CLI::App& App, TPreviewArgs& Args) {
    CLI::App* Cmd = App.add_subcommand(
        "preview", "Write the talking head from your game as the game shows it with a LIP file, as PNG frames and WAV");
    Cmd->add_option("LIP", Args.LipFile, "LIP file (the game's format)")->required();
    Cmd->add_option("--game", Args.Game, "The game's folder (with master.dat) or a mod's data folder")->required();
    Cmd->add_option("--head", Args.Head,
                    "The head's name or number in heads.lst (default: the folder of sound\\speech\\<head>\\ that holds "
                    "the LIP file)");
    Cmd->add_option("--mood", Args.Mood, "The head's mood: its gp, np or bp art")
        ->check(CLI::IsMember({"good", "neutral", "bad"}))
        ->capture_default_str();
    Cmd->add_option("--fps", Args.Fps, "Frames per second")->check(CLI::Range(1, 100))->capture_default_str();
    Cmd->add_option("--scale", Args.Scale, "Size: 1 (388 x 200) or 2")
        ->check(CLI::IsMember({1, 2}))
        ->capture_default_str();
    Cmd->add_flag("--ignore-offsets", Args.IgnoreOffsets, "Draw every frame without the art's accumulated x offsets");
    Cmd->add_option("--audio", Args.Audio, "The sound (WAV or ACM) instead of the ACM file beside the LIP file");
    Cmd->add_option("-o,--output", Args.Output, "Folder for the frames and the sound")->required();
    return Cmd;
}

int RunPreview(const TPreviewArgs& Args, std::ostream& Out, std::ostream& Err) {
    try {
        CheckFileToRead(Args.LipFile);
        TFalloutLipFileV2 Lip;
        Lip.LoadFromFile(Args.LipFile);
        TGameFolder Game(Args.Game);
        const auto List = Game.ReadFile(HeadListPath);
        if (!List) throw EGameDataError(Format("%s is not in the game data of %s", {HeadListPath, Args.Game}));
        const std::vector<THeadEntry> Heads =
            ParseHeadList(std::string_view(reinterpret_cast<const char*>(List->data()), List->size()), HeadListPath);
        std::string Wanted = Args.Head;
        if (Wanted.empty()) Wanted = HeadOfSpeechFolder(Args.LipFile);
        if (Wanted.empty())
            throw Exception("Which head? Give --head: the LIP file is not in a sound\\speech\\<head>\\ folder");
        // Head points into Heads, so that vector must stay alive and unchanged while the head is
        // in use.
        const THeadEntry* Head = FindHead(Heads, Wanted);
        if (!Head) throw Exception(Format("No head \"%s\" in %s", {Wanted, HeadListPath}));
        const TTalkingHead Talking(Game, *Head, MoodFrom(Args.Mood));
        const TSound Sound = LoadSound(Args);

        // The samples are 16-bit, so the byte count is twice their number: 22050 samples give
        // 44100 bytes.
        const TLipTimeline Timeline = TimelineOf(Lip, Sound.Samples.size() * 2);
        std::vector<std::string> Problems = Game.Warnings();
        Problems.insert(Problems.end(), Talking.ArtProblems().begin(), Talking.ArtProblems().end());
        const std::vector<std::string> LipProblems = Talking.LipProblems(Timeline);
        Problems.insert(Problems.end(), LipProblems.begin(), LipProblems.end());
        // Compares the ACM name in the LIP header with the file actually found; an empty answer
        // means there is nothing to report.
        if (!Sound.AcmName.empty())
            if (std::string P = AcmNameProblem(CharArrayToString(Lip.Header().ACMFileName), Sound.AcmName); !P.empty())
                Problems.push_back(std::move(P));

        const TPreviewExportResult R = ExportPreview(
            Talking, Timeline, Sound.Samples, Sound.Rate, Args.Output, PathToUtf8(PathFromUtf8(Args.LipFile).stem()),
            {Args.Fps, Args.Scale, Args.IgnoreOffsets}, [](uint64_t, uint64_t) { return CancelRequested(); });
        // Warnings are printed once the export has finished and do not change the exit code. Out
        // gets the command alone, so it can be captured without them.
        for (const std::string& P : Problems) Err << "warning: " << P << '\n';
        Out << R.Command << '\n';
        return ExitSuccess;
    } catch (const Exception& E) {
        Err << "error: " << E.Message() << '\n';
        // An exception that arrives after a cancel request counts as an interruption, so the
        // caller sees a different exit code from a plain failure.
        return CancelRequested() ? ExitInterrupted : ExitFailure;
    } catch (const std::bad_alloc&) {
        Err << "error: not enough memory to preview " << Args.LipFile << '\n';
        return ExitFailure;
    }
}

}  // namespace quorvane
