/*
 * Turns recordings into LIP files and reads LIP files back for reports, checks and comparisons.
 * The generating calls share one path: SettingsFor packs options, text and callbacks, the pipeline
 * fills a TAtomicSaveSet, and CommitInto puts the files in place; GenerateInto leaves that last
 * step to its caller. The naming and text rules are free functions, so they can be asked without a
 * generator. The LIP services load a file by its detected format and switch on the result. A
 * failed commit becomes a failed result, while errors from loading a LIP file are raised to the
 * caller.
 */
#include "engine/uLipGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "analysis/uLanguageRules.h"
#include "analysis/uTextFolding.h"
#include "audio/uAcmDecoder.h"
#include "audio/uRecordingReader.h"
#include "base/DelphiFormat.h"
#include "base/FileIdentity.h"
#include "base/PathRules.h"
#include "base/Platform.h"
#include "base/Rounding.h"
#include "base/Streams.h"
#include "base/StringUtils.h"
#include "base/TextFile.h"
#include "engine/uRecordingPipeline.h"
#include "model/uGameNames.h"

namespace quorvane {

namespace {

constexpr const char* UnknownFailureMessage = "Unknown failure";

// The game opens NAME.ACM with the bytes of the LIP file's name field, so a
// name outside ASCII would be mojibake to it: letters are written as their base
// letters (ä -> A, ж -> ZH), other characters outside ASCII as _.
std::string AsciiGameName(const std::string& Name) {
    std::string Out;
    Out.reserve(Name.size());
    // Works on code points, not bytes, so a character without base letters becomes a single _
    // however many bytes it takes in UTF-8.
    for (const char32_t C : DecodeText(Name)) {
        if (C < 0x80) {
            Out += static_cast<char>(C);
            continue;
        }
        const std::u32string Base = BaseLetters(C);
        if (Base.empty()) Out += '_';
        // One letter can give several, so the result may have more characters than the name. The
        // length rules below therefore measure this result and not the name as typed.
        for (const char32_t B : Base) Out += static_cast<char>(B);
    }
    return Out;
}

bool IsAscii(const std::string& Text) {
    return std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

// The folder part with its trailing delimiter, as the path spells it.
std::string FolderPart(const std::string& Path) { return Path.substr(0, Path.size() - ExtractFileName(Path).size()); }

std::string OutputBaseName(const std::string& OutputLip) { return ChangeFileExt(ExtractFileName(OutputLip), ""); }

// Why a file that was read is no LIP file, told by its first bytes.
std::string NotLipFileMessage(const TLoadedLip& Lip) {
    // Twelve bytes reach to the end of the WAVE tag in a RIFF header. A shorter file gives a
    // shorter span, and an empty one a span of length 0.
    const std::span<const uint8_t> B(Lip.Bytes.data(), std::min<size_t>(Lip.Bytes.size(), 12));
    const auto Got = static_cast<int64_t>(B.size());
    const std::string Intro = Format("%s is not a LIP file: ", {Lip.FileName});
    if (Got <= 0) return Intro + "it is empty";
    // From here on at least four bytes are present, which the hex text and the signature tests
    // below rely on.
    if (Got < 4) return Intro + Format(Got == 1 ? "it holds only %d byte" : "it holds only %d bytes", {Got});
    std::string Start = Format("%2.2x %2.2x %2.2x %2.2x", {B[0], B[1], B[2], B[3]});
    // The characters are shown only when all four are printable ASCII, so control bytes never
    // reach the message. The bytes 52 49 46 46 are followed by ("RIFF").
    if (std::all_of(B.begin(), B.begin() + 4, [](uint8_t C) { return C >= 0x20 && C < 0x7F; }))
        Start += Format(" (\"%s\")", {std::string(reinterpret_cast<const char*>(B.data()), 4)});
    std::string Kind;
    // RIFF alone also begins other kinds of file, so WAVE must follow at offset 8. The length test
    // has to come before that second comparison, which reads up to byte 12.
    if (std::memcmp(B.data(), "RIFF", 4) == 0 && Got >= 12 && std::memcmp(B.data() + 8, "WAVE", 4) == 0)
        Kind = ", as a WAV recording does";
    else if (std::memcmp(B.data(), AcmSignature, 4) == 0)
        Kind = ", as an ACM recording does";
    return Intro + "it begins with " + Start + Kind +
           "; LIP V2 files begin with 00 00 00 02 or 02 00 00 00, LIP V1 files with \"LIP\"";
}

// A load failure that does not say which file it is about gets the name in front.
[[noreturn]] void RethrowNamingFile(const ELipReadError& E, const std::string& FileName) {
    // A message that already holds the name is passed on unchanged, so the name does not appear
    // twice.
    if (E.Message().find(FileName) != std::string::npos) throw E;
    throw ELipReadError(FileName + ": " + E.Message());
}

}  // namespace

namespace {

// Characters (code points) of a UTF-8 text, counted by their lead bytes.
size_t CharacterCount(std::string_view Text) {
    // Continuation bytes have the form 10xxxxxx and are skipped. ä is C3 A4: C3 counts, A4 does
    // not, which makes one character.
    size_t Count = 0;
    for (const char C : Text)
        if ((static_cast<unsigned char>(C) & 0xC0) != 0x80) ++Count;
    return Count;
}

int64_t DialogTextLimit(double Duration) {
    // A negative duration counts as 0, so even then the spare characters are allowed. The cap is
    // applied while the value is still a double, so a huge duration cannot overflow the conversion
    // to an integer, which drops any fraction.
    const double PerDuration = std::max(0.0, Duration) * DialogTextCharactersPerSecond + DialogTextSpareCharacters;
    return static_cast<int64_t>(std::min<double>(PerDuration, MaxDialogTextCharacters));
}

}  // namespace

// Raises when the text is too long and returns nothing otherwise. Blanks around the text are not
// counted.
void CheckDialogTextLength(std::string_view DialogText, double Duration) {
    const auto Count = static_cast<int64_t>(CharacterCount(Trim(DialogText)));
    // DialogTextLimit never exceeds this maximum, so the second check would refuse such a text as
    // well. Testing it first gives the message that fits: no recording, however long, would make
    // the text acceptable.
    if (Count > MaxDialogTextCharacters)
        throw Exception(
            Format("The dialogue text has %d characters; at most %d are read.", {Count, MaxDialogTextCharacters}));
    if (Count > DialogTextLimit(Duration))
        throw Exception(Format(
            "The dialogue text has %d characters, far more than a recording of %.3f seconds can speak (at "
            "most %d: %d a second and %d more). Check that the text belongs to the recording.",
            {Count, Duration, DialogTextLimit(Duration), DialogTextCharactersPerSecond, DialogTextSpareCharacters}));
}

// Checks twice, since the length as typed says little about the length as spoken. The characters
// are limited before the text is parsed, which bounds the work; the sounds are counted afterwards.
// A number such as 1234567 is only seven characters but has many more sounds once it is read as
// words.
TTextReading ReadDialogTextFor(std::string_view DialogText, TLanguage Language, double Duration) {
    CheckDialogTextLength(DialogText, Duration);
    TTextReading Reading = ReadDialogText(DialogText, Language);
    int64_t Sounds = 0;
    for (const TSpokenWord& Word : Reading.Words) Sounds += static_cast<int64_t>(Word.Sounds.size());
    // The file's own capacity comes first because its remedy differs: splitting the recording
    // helps here, whereas the next check suspects a text that belongs elsewhere.
    if (Sounds > static_cast<int64_t>(LipV2MaxPhonemes))
        throw Exception(
            Format("The dialogue text read aloud (numbers as words) has %d speech sounds; a LIP file "
                   "holds at most %d phonemes. Split the recording into shorter lines.",
                   {Sounds, static_cast<int32_t>(LipV2MaxPhonemes)}));
    // The limit for characters is used again for sounds, so both checks move together when its
    // constants change.
    if (Sounds > DialogTextLimit(Duration))
        throw Exception(
            Format("The dialogue text read aloud (numbers as words) has %d speech sounds, far more than "
                   "a recording of %.3f seconds can speak (at most %d). Check that the text belongs to "
                   "the recording, or write long numbers in words.",
                   {Sounds, Duration, DialogTextLimit(Duration)}));
    return Reading;
}

bool HasDialogText(std::string_view DialogText) { return !Trim(DialogText).empty(); }

// Aligned mode is kept even when the text is blank; it is not turned into another kind here. In
// the other modes the text decides: a text of spaces only gives gkSound.
TGenerationKind ChooseGeneration(TLipGenMode Mode, std::string_view DialogText) {
    if (Mode == gmAligned) return gkAligned;
    return HasDialogText(DialogText) ? gkTextGuided : gkSound;
}

// The order matters: letters are folded first and cut last, so the limit applies to the characters
// the game sees. Five ж become ZHZHZHZHZH and are then cut to ZHZHZHZH. A shorter name is left
// whole.
std::string AcmNameForOutput(const std::string& OutputLip) {
    return UpperCaseAscii(AsciiGameName(OutputBaseName(OutputLip))).substr(0, GameNameMaxChars);
}

std::string AcmPathForLip(const std::string& OutputLip) {
    return FolderPart(OutputLip) + AcmNameForOutput(OutputLip) + ".ACM";
}

// Uses the ACM's name rule for the LIP file, so that the pair agrees: d/voice.wav gives
// d/VOICE.LIP, and AcmPathForLip turns that into d/VOICE.ACM.
std::string GameLipPathFor(const std::string& Recording) {
    return FolderPart(Recording) + AcmNameForOutput(Recording) + ".LIP";
}

// Judges the file name without folder and extension; one name can earn several warnings. The texts
// must depend on the name alone, because RunGenerateJob removes them from a result by comparing
// whole strings.
std::vector<std::string> GameNameWarnings(const std::string& FileName) {
    std::vector<std::string> Warnings;
    const std::string Name = OutputBaseName(FileName);
    const std::string Acm = AcmNameForOutput(FileName);
    if (!IsAscii(Name))
        Warnings.push_back(
            Format("The file name \"%s\" holds characters the game cannot look up; they are written in Latin "
                   "letters, so this file asks for %s.ACM.",
                   {Name, Acm}));
    // Measured after folding but before the cut: a name of five ж is short as typed, yet has ten
    // letters here and gets the warning.
    if (AsciiGameName(Name).size() > GameNameMaxChars)
        Warnings.push_back(
            Format("The file name \"%s\" is longer than 8 characters; the game looks speech files up by "
                   "8-character names, so this file asks for %s.ACM.",
                   {Name, Acm}));
    bool Plain = true;
    for (const char C : Name) {
        const auto U = static_cast<unsigned char>(C);
        // Bytes from 0x80 up pass, since the first warning already covers them. Once one character
        // fails, Plain stays false.
        Plain = Plain && (U >= 0x80 || IsSafeGameNameChar(static_cast<char>(U)));
    }
    if (!Plain)
        Warnings.push_back(
            Format("The file name \"%s\" holds characters other than letters, digits, _ and -; the game may not "
                   "find %s.ACM.",
                   {Name, Acm}));
    return Warnings;
}

// Returns the message for the first clash found, or an empty string when there is none. Each
// output is compared with all inputs and with the outputs before it. Inputs are not compared with
// each other, as reading one file twice replaces nothing. Seen holds pointers into both lists,
// which stay unchanged for the whole call.
std::string OutputClash(const std::vector<TTaskFile>& Inputs, const std::vector<TTaskFile>& Outputs) {
    std::vector<std::pair<std::string, const TTaskFile*>> Seen;
    Seen.reserve(Inputs.size() + Outputs.size());
    // Files are matched by their identity keys and not by the path as spelled; the messages still
    // show the paths as given.
    for (const TTaskFile& In : Inputs) Seen.emplace_back(FileIdentityKey(In.FileName), &In);
    for (const TTaskFile& Out : Outputs) {
        const std::string Key = FileIdentityKey(Out.FileName);
        for (const auto& [SeenKey, File] : Seen)
            if (SeenKey == Key)
                return Format("The %s \"%s\" would replace the %s \"%s\"; choose another output file",
                              {Out.Role, Out.FileName, File->Role, File->FileName});
        // Added only after its own comparison, or every output would clash with itself.
        Seen.emplace_back(Key, &Out);
    }
    return {};
}

// ---- Generation: each call hands the pipeline what it runs with ----

TGenerationSettings TLipGenerator::SettingsFor(const std::string* DialogText) {
    // A null pointer means that no text was given, and the options keep whatever DialogText they
    // had. A pointer to a blank text still counts as given, with an empty DialogText. The options
    // are copied, so the trimmed text does not reach FOptions. The analysis callback captures
    // this, so the settings must not outlive the generator.
    TGenerationSettings Settings;
    Settings.Options = FOptions;
    if (DialogText) Settings.Options.DialogText = Trim(*DialogText);
    Settings.TextGiven = DialogText != nullptr;
    Settings.OnProgress = FOnProgress;
    // A subclass's analysis serves its generations.
    Settings.Analyze = [this](const TAudioBuffer& Buffer) { return AnalyzeBuffer(Buffer); };
    return Settings;
}

// A generation that failed leaves the set uncommitted. When the commit itself fails, the whole
// result is replaced, so that no figures or warnings describe files that were not written.
void TLipGenerator::CommitInto(TAtomicSaveSet& Outputs, TLipGenResult& Result) {
    if (!Result.Success) return;
    try {
        Outputs.Commit();
    } catch (const std::exception& E) {
        // Nothing was written: only the names stay.
        TLipGenResult Failed;
        // Both names have to be copied before Result is overwritten below.
        Failed.InputFile = Result.InputFile;
        Failed.OutputFile = Result.OutputFile;
        Failed.ErrorMessage = E.what();
        Result = std::move(Failed);
    }
}

// The save set lives for this one call. Only the result is kept; the LIP bytes that GenerateInto
// also returns are dropped.
TLipGenResult TLipGenerator::GenerateFromFile(const std::string& InputWav, const std::string& OutputLip) {
    TAtomicSaveSet Outputs;
    TLipGenResult Result = GenerateLipFromFile(Outputs, InputWav, OutputLip, SettingsFor(nullptr)).Result;
    CommitInto(Outputs, Result);
    return Result;
}

// Passes the text on even when it is blank, so the pipeline sees it as given. Generate and
// GenerateInto test for that first and treat a blank text as none.
TLipGenResult TLipGenerator::GenerateFromFileWithText(const std::string& InputWav, const std::string& OutputLip,
                                                      const std::string& DialogText) {
    TAtomicSaveSet Outputs;
    TLipGenResult Result = GenerateLipFromFile(Outputs, InputWav, OutputLip, SettingsFor(&DialogText)).Result;
    CommitInto(Outputs, Result);
    return Result;
}

// Does not commit: the caller may add files of its own to Outputs, as RunGenerateJob does with the
// debug report, and must then commit the set for anything to be written.
TGeneratedLip TLipGenerator::GenerateInto(TAtomicSaveSet& Outputs, const std::string& InputWav,
                                          const std::string& OutputLip, const std::string& DialogText) {
    return GenerateLipFromFile(Outputs, InputWav, OutputLip,
                               SettingsFor(HasDialogText(DialogText) ? &DialogText : nullptr));
}

TLipGenResult TLipGenerator::Generate(const std::string& InputWav, const std::string& OutputLip,
                                      const std::string& DialogText) {
    return HasDialogText(DialogText) ? GenerateFromFileWithText(InputWav, OutputLip, DialogText)
                                     : GenerateFromFile(InputWav, OutputLip);
}

TLipGenResult TLipGenerator::GenerateFromBuffer(const TAudioBuffer& Buffer, const std::string& OutputLip) {
    TAtomicSaveSet Outputs;
    TLipGenResult Result =
        GenerateLipFromBuffer(Outputs, Buffer, OutputLip, SettingsFor(nullptr), std::chrono::steady_clock::now())
            .Result;
    CommitInto(Outputs, Result);
    return Result;
}

// Runs the same AnalyzeBuffer that SettingsFor hands to the pipeline, but writes no file.
TLipFrameArray TLipGenerator::GenerateLipFrames(const TAudioBuffer& Buffer) { return AnalyzeBuffer(Buffer); }

TLipFrameArray TLipGenerator::AnalyzeBuffer(const TAudioBuffer& Buffer) {
    // The analyzer is made anew for each buffer because it is bound to the sample rate. The frame
    // rate is read from the options at the time of the call.
    const TAudioAnalyzer Analyzer(Buffer.SampleRate());
    return Analyzer.GenerateLipFrames(Buffer, FOptions.FPS);
}

// Works from memory, so the file need not exist yet. The name is set separately after loading,
// since the bytes do not come with a path.
std::string LipV2DebugInfo(const std::vector<uint8_t>& LipBytes, const std::string& FileName) {
    TFalloutLipFileV2 Lip;
    Lip.LoadFromBytes(LipBytes);
    Lip.SetFileName(FileName);
    return Lip.ExportDebugInfo();
}

// ---- File services: each reads its file once, then works on the bytes ----

TLipFormat TLipGenerator::DetectLipFormat(const std::string& FileName) { return quorvane::DetectLipFormat(FileName); }

std::string TLipGenerator::ExportDebugInfo(const std::string& LipFile) { return ExportDebugInfo(ReadLipFile(LipFile)); }

// Both objects are offered, and the returned format tells which of them was loaded and may be
// asked. An unknown format gives an error text instead of an exception.
std::string TLipGenerator::ExportDebugInfo(const TLoadedLip& Lip) const {
    TFalloutLipFile V1;
    TFalloutLipFileV2 V2;
    switch (LoadLipOfDetectedFormat(Lip, &V1, &V2)) {
        case lfV2:
            return V2.ExportDebugInfo();
        case lfV1:
            return V1.ExportDebugInfo();
        default:
            return "Error: Unknown LIP format.";
    }
}

std::string TLipGenerator::ExportToJSON(const std::string& LipFile) { return ExportToJSON(ReadLipFile(LipFile)); }

// Even the answer for an unknown format is a JSON object, so a caller that parses the result can
// do so in that case too.
std::string TLipGenerator::ExportToJSON(const TLoadedLip& Lip) const {
    TFalloutLipFile V1;
    TFalloutLipFileV2 V2;
    switch (LoadLipOfDetectedFormat(Lip, &V1, &V2)) {
        case lfV2:
            return V2.ExportToJSON();
        case lfV1:
            return V1.ExportToJSON();
        default:
            return "{\"error\": \"Unknown LIP format\"}";
    }
}

// No V1 object is passed, since a V1 file is only recognised here and answered with its own
// message.
std::string TLipGenerator::ExportHexDump(const TLoadedLip& Lip) const {
    TFalloutLipFileV2 V2;
    switch (LoadLipOfDetectedFormat(Lip, nullptr, &V2)) {
        case lfV2:
            return V2.ExportHexDump();
        case lfV1:
            return "Error: A hex dump is made of LIP V2 files only.";
        default:
            return "Error: Unknown LIP format.";
    }
}

// An empty answer means that the format was recognised, not that the contents can be loaded.
std::string TLipGenerator::NotLipFileReason(const TLoadedLip& Lip) const {
    return Lip.Format == lfUnknown ? NotLipFileMessage(Lip) : std::string();
}

namespace {

// What two LIP files hold, side by side: one entry per phoneme (LIP V2) or
// frame (LIP V1), its start and its code (mouth state for LIP V1).
struct TComparedLip {
    std::vector<uint8_t> Bytes;
    std::vector<double> Starts;
    std::vector<int32_t> Codes;   // LIP V2 only
    std::vector<int32_t> States;  // the mouth states, of either format
};

// A file that is no LIP file, or cannot be loaded, raises an error that names it.
TComparedLip CompareEntries(const TLoadedLip& Lip) {
    // Refused before loading, so that the format tests below have only V1 and V2 to tell apart.
    if (Lip.Format == lfUnknown) throw ELipReadError(NotLipFileMessage(Lip));
    TFalloutLipFile V1;
    TFalloutLipFileV2 V2;
    try {
        (void)LoadLipOfDetectedFormat(Lip, &V1, &V2);
    } catch (const ELipReadError& E) {
        RethrowNamingFile(E, Lip.FileName);
    }
    TComparedLip C;
    C.Bytes = Lip.Bytes;
    const TLipFrameArray Frames = Lip.Format == lfV2 ? V2.ToLipFrames() : V1.ToLipFrames();
    for (size_t I = 0; I < Frames.size(); ++I) {
        C.Starts.push_back(Frames[I].Time);
        C.States.push_back(static_cast<int32_t>(Frames[I].MouthState));
        if (Lip.Format == lfV2) C.Codes.push_back(V2.GetPhoneme(static_cast<int32_t>(I)).Code);
    }
    return C;
}

// A file to compare, read once; one that is missing, a folder or no file raises an error that names it.
TLoadedLip ReadLipToCompare(const std::string& LipFile) {
    CheckFileToRead(LipFile);
    return ReadLipFile(LipFile);
}

// How the contents differ: the counts, the first entry that differs and the
// largest difference in start time.
std::vector<std::string> ContentDifferences(const TComparedLip& A, const TComparedLip& B, bool Codes) {
    // The raw bytes are compared first. Everything after this line may assume a difference
    // somewhere, which is what allows the last message to blame the other fields when the entries
    // agree.
    if (A.Bytes == B.Bytes) return {"The files are identical."};
    const char* Entry = Codes ? "phoneme" : "frame";
    const char* Value = Codes ? "code" : "mouth state";
    // Codes are compared only when both files have them; otherwise the mouth states serve as the
    // common ground.
    const std::vector<int32_t>& ValuesA = Codes ? A.Codes : A.States;
    const std::vector<int32_t>& ValuesB = Codes ? B.Codes : B.States;
    const auto ValueText = [Codes](int32_t V) {
        return Codes ? std::to_string(V) : MouthStateToString(static_cast<TMouthState>(V));
    };
    std::vector<std::string> Lines;
    Lines.push_back(Format("Contents differ: %d %ss against %d.", {ValuesA.size(), Entry, ValuesB.size()}));
    const size_t Common = std::min(ValuesA.size(), ValuesB.size());
    // Starts within half a millisecond are the same moment to the game.
    constexpr double SameMoment = 0.0005;
    // Common, one past the last shared index, stands for no difference found yet. The test in the
    // loop relies on it to keep the earliest difference.
    size_t First = Common;
    double Largest = 0;
    size_t LargestAt = 0;
    for (size_t I = 0; I < Common; ++I) {
        const double Apart = std::fabs(A.Starts[I] - B.Starts[I]);
        // Starts of 1.0000 and 1.0004 s count as equal, while 1.000 and 1.001 s count as a
        // difference even if the values agree.
        if (First == Common && (ValuesA[I] != ValuesB[I] || Apart > SameMoment)) First = I;
        // The comparison is strict, so of several equally large differences the earliest is
        // reported.
        if (Apart > Largest) {
            Largest = Apart;
            LargestAt = I;
        }
    }
    // Entries are counted from 1 in the messages. If 10 phonemes all match the first 10 of 12,
    // First stays at Common, the counts differ, and phoneme 11 is named as the one that only one
    // file has.
    if (First < Common)
        Lines.push_back(ValuesA[First] != ValuesB[First]
                            ? Format("First difference: %s %d at %.3f s, %s %s against %s.",
                                     {Entry, First + 1, A.Starts[First], Value, ValueText(ValuesA[First]),
                                      ValueText(ValuesB[First])})
                            : Format("First difference: %s %d starts at %.3f s against %.3f s.",
                                     {Entry, First + 1, A.Starts[First], B.Starts[First]}));
    else if (ValuesA.size() != ValuesB.size())
        Lines.push_back(Format("First difference: %s %d, which only one file has.", {Entry, Common + 1}));
    else
        Lines.push_back(
            Format("The %ss and their times are the same; the files differ in their other fields.", {Entry}));
    // Smaller differences are left out, in keeping with the tolerance above. The largest one may
    // lie at another entry than the first difference.
    if (Largest > SameMoment)
        Lines.push_back(Format("Largest timing difference: %.3f s (%s %d).", {Largest, Entry, LargestAt + 1}));
    return Lines;
}

}  // namespace

namespace {

std::string CompareReport(const TLoadedLip& Lip1, const TComparedLip& First, const TLoadedLip& Lip2,
                          const TComparedLip& Second) {
    const std::string& LipFile1 = Lip1.FileName;
    const std::string& LipFile2 = Lip2.FileName;
    // Two files of one name are told apart by their folders.
    const bool SameName = ExtractFileName(LipFile1) == ExtractFileName(LipFile2);
    // The number after V is the value of the format's enumerator, so renumbering TLipFormat would
    // change this text.
    std::vector<std::string> Lines{
        Format("Comparing %s (V%d) and %s (V%d)",
               {SameName ? LipFile1 : ExtractFileName(LipFile1), static_cast<int32_t>(Lip1.Format),
                SameName ? LipFile2 : ExtractFileName(LipFile2), static_cast<int32_t>(Lip2.Format)}),
        Lip1.Format == Lip2.Format ? "File formats match." : "Warning: File formats differ."};
    // Codes are asked for only when both files are LIP V2. With one V1 file its list of codes
    // would be empty, and the comparison would find no shared entries.
    for (std::string& Line : ContentDifferences(First, Second, Lip1.Format == lfV2 && Lip2.Format == lfV2))
        Lines.push_back(std::move(Line));
    return JoinLines(Lines);
}

}  // namespace

std::string TLipGenerator::CompareFiles(const std::string& LipFile1, const std::string& LipFile2) {
    // The first file is judged whole before the second is looked at.
    const TLoadedLip Lip1 = ReadLipToCompare(LipFile1);
    const TComparedLip First = CompareEntries(Lip1);
    const TLoadedLip Lip2 = ReadLipToCompare(LipFile2);
    return CompareReport(Lip1, First, Lip2, CompareEntries(Lip2));
}

std::string TLipGenerator::CompareFiles(const TLoadedLip& Lip1, const TLoadedLip& Lip2) const {
    // Done in a statement of its own so that an error in the first file is raised first; the order
    // in which call arguments are evaluated is not fixed.
    const TComparedLip First = CompareEntries(Lip1);
    return CompareReport(Lip1, First, Lip2, CompareEntries(Lip2));
}

bool TLipGenerator::ValidateLipFile(const std::string& LipFile) { return ValidateLipFile(ReadLipFile(LipFile)); }

// An unknown format gives false. There is no catch here, so an error while loading a file of a
// known format is raised instead of being turned into false.
bool TLipGenerator::ValidateLipFile(const TLoadedLip& Lip) const {
    TFalloutLipFile V1;
    TFalloutLipFileV2 V2;
    switch (LoadLipOfDetectedFormat(Lip, &V1, &V2)) {
        case lfV2:
            return V2.IsValid();
        case lfV1:
            return V1.IsValid();
        default:
            return false;
    }
}

// Only LIP V2 files are checked. An empty list therefore means either that the check reported
// nothing or that the file is of another format.
std::vector<std::string> TLipGenerator::CheckLipFileForGame(const TLoadedLip& Lip) const {
    TFalloutLipFileV2 V2;
    if (LoadLipOfDetectedFormat(Lip, nullptr, &V2) != lfV2) return {};
    return V2.GameCheck();
}

// Runs the files one after another, pairing the lists by index. Each file has its own save set and
// result, so a failed generation is recorded at its index, the loop goes on, and files already
// written stay.
std::vector<TLipGenResult> TLipGenerator::BatchProcess(const std::vector<std::string>& InputList,
                                                       const std::vector<std::string>& OutputList) {
    // Tested before the first generation, so lists that do not match write nothing.
    if (InputList.size() != OutputList.size()) throw Exception("Input and Output lists must have same count");
    const int32_t Count = RangeChecked<int32_t>(InputList.size());
    std::vector<TLipGenResult> Results(InputList.size());
    for (int32_t I = 0; I < Count; ++I) {
        // Reports the share finished before this file: four files give 0, 25, 50 and 75, then 100
        // after the loop. The conversion to long double avoids an integer division, which would
        // give 0 each time. With empty lists the loop does not run, so nothing is divided by 0.
        // Each generation also reports to this same callback.
        if (FOnProgress)
            FOnProgress(RoundToInt32(static_cast<long double>(I) / Count * 100),
                        "Batch processing: " + ExtractFileName(InputList[I]));
        Results[I] = GenerateFromFile(InputList[I], OutputList[I]);
    }
    if (FOnProgress) FOnProgress(100, "Batch complete.");
    return Results;
}

// Describes a recording without generating anything. Errors do not leave this method; they come
// back as Success false with a message, so callers must test Success before they use the figures.
TAudioInfo TLipGenerator::GetAudioInfo(const std::string& WavFile) {
    TAudioInfo Info;
    try {
        // The file is read once. Its kind is determined while Bytes is still whole, because either
        // branch then moves the bytes into its reader.
        std::vector<uint8_t> Bytes = ReadRecordingFile(WavFile);
        if (RecordingKindOf(Bytes, WavFile) == TRecordingKind::rkAcm) {
            // Decoded whole: what a generation refuses is refused here alike.
            const TRecording Recording = LoadRecordingFromBytes(std::move(Bytes), WavFile);
            Info.Success = true;
            Info.FileName = ExtractFileName(WavFile);
            Info.SampleRate = Recording.SampleRate;
            Info.Duration = Recording.Duration;
            Info.BitsPerSample = Recording.BitsPerSample;
            Info.Channels = Recording.Channels;
            Info.Format = Recording.FormatName;
            Info.Warnings = Recording.Warnings;
            // The false says that the samples are not floating point; the WAV branch below works
            // this out from the format name.
            AddRecordingWarnings(Info.Warnings, Info.Channels, Info.BitsPerSample, false, Info.SampleRate,
                                 Info.Duration, FOptions.FPS);
            return Info;
        }
        const TWavReader Reader(std::move(Bytes), WavFile);
        // Set before the checks. If CheckFormat raises, the handler below turns Success back to
        // false, while the file name stays filled in.
        Info.Success = true;
        Info.FileName = ExtractFileName(WavFile);
        // The checks of a load, in its order: what a generation refuses is refused here alike.
        Reader.CheckFormat();
        Info.SampleRate = Reader.SampleRate();
        Info.Duration = Reader.Duration();
        Info.BitsPerSample = Reader.BitsPerSample();
        Info.Channels = Reader.Channels();
        Info.Format = Reader.FormatName();
        Info.Warnings = Reader.Warnings();
        AddRecordingWarnings(Info.Warnings, Info.Channels, Info.BitsPerSample, Info.Format == "IEEE float",
                             Info.SampleRate, Info.Duration, FOptions.FPS);
    } catch (const std::exception& E) {
        Info.Success = false;
        Info.ErrorMessage = E.what();
    } catch (...) {
        // For something thrown that is no std::exception and so carries no message to show.
        Info.Success = false;
        Info.ErrorMessage = UnknownFailureMessage;
    }
    return Info;
}

}  // namespace quorvane
