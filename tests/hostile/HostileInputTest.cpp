// Damaged and hostile files through the public command line: every case must
// give its message and a non-zero exit, and must leave existing outputs as
// they were (no partial file, no temporary left behind).

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ToolRun.h"
#include "support/GameDataBytes.h"
#include "support/LipBytes.h"
#include "support/WavBytes.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quorvane::test {
namespace {

// ---- Bytes ----

// Bytes of audio that are neither silent nor regular.
TBytes Pattern(size_t Count) {
    // Builds damaged recordings, LIP files and game archives in memory and runs the command line
    // tool on them. A test describes a run as a TCase and hands it to HostileInputTest::Check,
    // which makes a fresh folder, writes the input and two old outputs, fills in the paths, runs
    // the tool and compares exit code and texts. Afterwards the old outputs must hold the same
    // bytes and the folder the same names. Cases just inside a limit stand beside those past it,
    // so some runs succeed; these must write no file either.
    TBytes B(Count);
    // 251 is prime, so the values repeat only after 251 bytes, a length that no sample size
    // divides.
    for (size_t I = 0; I < Count; ++I) B[I] = static_cast<uint8_t>((I * 37) % 251);
    return B;
}

// A canonical WAV file; unless set, 64 bytes of audio.
TBytes Wav(TWavFields S = {}) {
    // A negative DataSize means unset. A case that sets it to 0 wants a file without audio and
    // must not be given the 64 bytes.
    if (S.Data.empty() && S.DataSize < 0) S.Data = Pattern(64);
    return WavBytes(S);
}

// A LIP V1 file at 12 frames per second whose header claims Count frames and
// which carries Entries frame entries.
TBytes HostileLipV1(uint16_t Count, size_t Entries) {
    TLipV1Fields F;
    // Count goes into the header as it is, whatever Entries says, so the two can be made to
    // disagree.
    F.FrameCount = Count;
    // 10000 entries, the most a valid file has, reach 59994 and fit 16 bits. From entry 10923 on
    // the value wraps (65538 becomes 2); files that long are expected to be refused for their
    // count.
    for (size_t I = 0; I < Entries; ++I)  // rising milliseconds
        F.Frames.push_back({static_cast<uint16_t>(I * 6), static_cast<uint8_t>(I % 4), 200});
    return LipV1Bytes(F);
}

// The defaults describe a complete file of 97 bytes: a header of 44, 5 phonemes of one byte and 6
// markers of 8 bytes. A valid file has one marker more than phonemes.
struct TLipV2 {
    bool BigEndian = true;
    uint32_t Magic = 0x5800;
    uint32_t Phonemes = 5;  // header count
    uint32_t Markers = 6;   // header count
    int64_t Behind = -1;    // bytes behind the header; -1: every entry the counts call for
};

// Codes 0 to 41 and rising marker positions, so a complete file passes every check.
TBytes HostileLipV2(const TLipV2& L) {
    TLipV2Fields F{.BigEndian = L.BigEndian,
                   .Magic = L.Magic,
                   .Name = "HOSTILE",
                   .NumPhonemes = L.Phonemes,
                   .NumMarkers = L.Markers};
    // The cap keeps a claim of 4294967295 from filling memory. It stands at 10002 so that a file
    // of 10001 phonemes and 10002 markers is still complete, and its refusal is due to the count,
    // not to missing bytes.
    for (uint32_t I = 0; I < std::min<uint32_t>(L.Phonemes, 10002); ++I)
        F.Phonemes.push_back(static_cast<uint8_t>(I % 42));
    for (uint32_t I = 0; I < std::min<uint32_t>(L.Markers, 10002); ++I) F.Markers.push_back({1, I * 100});
    TBytes B = LipV2Bytes(F);
    // Cuts the entries or pads them with zeros, so Behind sets the file's size exactly: 10 gives
    // 54 bytes, whatever the header claims.
    if (L.Behind >= 0) B.resize(44 + static_cast<size_t>(L.Behind), 0);
    return B;
}

// Length must not exceed the size of B; the loops that call this stay below it.
TBytes Prefix(const TBytes& B, size_t Length) { return TBytes(B.begin(), B.begin() + static_cast<ptrdiff_t>(Length)); }

std::string Replace(std::string Text, const std::string& From, const std::string& To) {
    // The search goes on behind the inserted text, so a replacement that contains From is not
    // replaced again and the loop ends. From must not be empty.
    for (size_t At = Text.find(From); At != std::string::npos; At = Text.find(From, At + To.size()))
        Text.replace(At, From.size(), To);
    return Text;
}

TBytes ReadBytes(const std::filesystem::path& P) {
    // A file that cannot be opened reads as empty rather than throwing; in Check that shows up as
    // a difference from the old bytes.
    std::ifstream In(P, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& P, const TBytes& B) {
    // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
    // before the tool starts.
    std::ofstream(P, std::ios::binary)
        .write(reinterpret_cast<const char*>(B.data()), static_cast<std::streamsize>(B.size()));
}

void MakeReadOnly(const std::filesystem::path& P) {
#ifdef _WIN32
    SetFileAttributesW(P.wstring().c_str(), FILE_ATTRIBUTE_READONLY);
#else
    using std::filesystem::perms;
    // A folder keeps its execute bits, without which Check could not look up what is inside it
    // when it lists the case's folder.
    std::filesystem::permissions(P, std::filesystem::is_directory(P)
                                        ? perms::owner_read | perms::owner_exec | perms::group_read | perms::others_read
                                        : perms::owner_read | perms::group_read | perms::others_read);
#endif
}

void MakeWritable(const std::filesystem::path& P) {
#ifdef _WIN32
    SetFileAttributesW(P.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
#else
    std::error_code Ec;
    // Adds the owner's rights and leaves the other bits alone. Errors are dropped, since this is
    // used for cleaning up, where a failure must not hide the result of the test.
    std::filesystem::permissions(P, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, Ec);
#endif
}

// ---- Cases ----

// In arguments and expected texts, {in} is the input file, {lip} and {json}
// are outputs that exist before the run and must survive it, {dir} is the
// case's folder (the tool's working folder), {dir/} the same with forward
// slashes, {rooted} the same without its drive and {drive} its drive ("C:").
struct TCase {
    std::string Label;
    TBytes Input;
    std::vector<std::string> Args;
    // The exit code wanted: 1 for a refusal, and also for a LIP file that is well formed but that
    // the game cannot read.
    int Code;
    std::string Out;
    // Compared as a whole, unless the case comes with an ErrCheck; then this text is not looked at
    // and stays empty.
    std::string Err;
};

// Laid down before each run and compared after it. They are not valid files of their kind, so even
// a flawless new output in their place would be noticed.
const TBytes OldLip = {'o', 'l', 'd', ' ', 'l', 'i', 'p', 0, 0xFF};
const TBytes OldJson = {'{', '"', 'o', 'l', 'd', '"', '}'};

// On failure info still prints each field, with zeros. Name is empty for missing files, WAV files
// under 44 bytes and the ACM files; the other refused recordings still get their name printed.
std::string InfoFailure(const std::string& Name, const std::string& Message, int32_t SampleRate = 0) {
    return "Success: false\nErrorMessage: " + Message + "\nFileName: " + Name +
           "\nDuration: 0\nSampleRate: " + std::to_string(SampleRate) + "\nBitsPerSample: 0\nChannels: 0\nFormat: \n";
}

// What info prints for mono 16-bit PCM at 22050 Hz of Bytes bytes.
std::string InfoOf(const std::string& Name, int64_t Bytes) {
    // 44100 is the bytes in one second: 22050 samples of 2 bytes.
    const auto Duration = static_cast<double>(static_cast<long double>(Bytes) / 44100);
    char Text[64];
    // to_chars writes the shortest digits that read back as the same number, so 44100 bytes give
    // "1" and 22050 give "0.5". It adds no terminating zero, hence the string made from two
    // pointers.
    const auto End = std::to_chars(Text, Text + sizeof Text, Duration).ptr;
    return "Success: true\nErrorMessage: \nFileName: " + Name + "\nDuration: " + std::string(Text, End) +
           "\nSampleRate: 22050\nBitsPerSample: 16\nChannels: 1\nFormat: PCM\n";
}

// The warnings of mono 16-bit PCM at 22050 Hz whose header claims Claimed
// bytes of which Present are there (the whole samples of them are read).
std::string ShortfallWarnings(uint64_t Claimed, int64_t Present) {
    char Seconds[32];
    // Whole-number division drops half a sample: 63 bytes are 31 samples, which print as 0.001.
    // The warning about one lip frame is added without a test, so this holds for at most 1837
    // samples, just under 1/12 second.
    std::snprintf(Seconds, sizeof Seconds, "%.3f", static_cast<double>(Present / 2) / 22050);
    return "warning: the header claims " + std::to_string(Claimed) + " bytes of audio, " + std::to_string(Present) +
           " are present\nwarning: The recording lasts " + Seconds +
           " seconds, less than one lip frame (1/12 second); the LIP file cannot show the mouth moving.\n";
}

// Added to messages where converting the recording is the way out. {stem} is the input's path
// without its extension, so the suggested file lands beside the original.
const std::string Convert =
    " Convert it first, for example: ffmpeg -i \"{in}\" -ac 1 -ar 22050 -c:a pcm_s16le \"{stem}-pcm.wav\"";

class HostileInputTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        // A path that begins with a slash is on the current drive; Wine reads it as
        // a path of the host instead. In the build tree both readings meet.
        const auto Base = std::filesystem::current_path();
#else
        const auto Base = std::filesystem::temp_directory_path();
#endif
        // The random number keeps test programs that run at the same time out of each other's
        // folders.
        Root = Base / ("quorvane-hostile-" + std::to_string(std::random_device{}()));
        // What RunTool captures goes beside the case folders, not into them, where it would count
        // as a file left behind.
        std::filesystem::create_directories(Root / "capture");
    }
    void TearDown() override {
        std::error_code Ec;
        // Rights are given back before the deletion, because a locked folder does not let its
        // contents go. Each folder is made writable before the iterator steps into it. Errors go
        // into Ec, so cleaning up cannot throw.
        for (auto It = std::filesystem::recursive_directory_iterator(Root, Ec);
             !Ec && It != std::filesystem::recursive_directory_iterator(); It.increment(Ec))
            MakeWritable(It->path());
        std::filesystem::remove_all(Root, Ec);
    }

    using TPrepare = std::function<void(const std::filesystem::path& Dir)>;
    using TErrCheck = std::function<void(const std::string& Err)>;

    // Runs one case in a fresh folder (after Prepare, when given) and checks
    // code, both outputs (standard error with ErrCheck, when given) and that
    // the folder holds exactly what it held before.
    void Check(const TCase& C, const TPrepare& Prepare = {}, const TErrCheck& ErrCheck = {}) {
        SCOPED_TRACE(C.Label);
        // Numbering gives each run of a loop its own folder, so nothing left by one case can help
        // or disturb the next.
        const auto Dir = Root / ("case" + std::to_string(++CaseCount));
        std::filesystem::create_directories(Dir);
        // The command, which must be the first argument, picks the input's name. ACM data and
        // files of other kinds also go in as voice.wav, so the tool has to tell them apart by
        // their contents.
        const bool IsWav = C.Args.front() == "generate" || C.Args.front() == "info" || C.Args.front() == "convert";
        const auto Input = Dir / (IsWav ? "voice.wav" : "voice.lip");
        WriteBytes(Input, C.Input);
        WriteBytes(Dir / "old.lip", OldLip);
        WriteBytes(Dir / "old.json", OldJson);
        if (Prepare) Prepare(Dir);
        // Listed after Prepare, so files and folders that a case sets up count as having been
        // there before.
        const std::set<std::filesystem::path> Before = Listing(Dir);

        // Arguments and expected texts go through the same replacement, because messages quote a
        // path in the form in which it was given.
        auto Fill = [&](std::string S) {
            S = Replace(S, "{in}", Input.string());
            S = Replace(S, "{lip}", (Dir / "old.lip").string());
            S = Replace(S, "{json}", (Dir / "old.json").string());
            // The folder as written with forward slashes, and without its drive.
            S = Replace(S, "{dir/}", Dir.generic_string());
            // relative_path drops drive and leading slash together, so the slash is put back.
            S = Replace(S, "{rooted}", Dir.relative_path().generic_string().insert(0, "/"));
            S = Replace(S, "{drive}", Dir.root_name().string());
            S = Replace(S, "{stem}", (Dir / "voice").string());
            return Replace(S, "{dir}", Dir.string());
        };
        std::vector<std::string> Args;
        for (const std::string& A : C.Args) Args.push_back(Fill(A));
        // The tool starts inside the case's folder; relative paths such as ./voice.wav depend on
        // it.
        const TToolRun R = RunTool(QUORVANE_CLI, Args, Dir, Root / "capture");

        EXPECT_EQ(R.Code, C.Code);
        EXPECT_EQ(R.Out, Fill(C.Out));
        if (ErrCheck)
            ErrCheck(R.Err);
        else
            EXPECT_EQ(R.Err, Fill(C.Err));
        EXPECT_EQ(ReadBytes(Dir / "old.lip"), OldLip);
        EXPECT_EQ(ReadBytes(Dir / "old.json"), OldJson);
        // Names are compared here, which catches a new output or a forgotten temporary. They say
        // nothing about contents, so the two old files are read as well.
        EXPECT_EQ(Listing(Dir), Before);
    }

    static std::set<std::filesystem::path> Listing(const std::filesystem::path& Dir) {
        std::set<std::filesystem::path> Names;
        for (const auto& E : std::filesystem::recursive_directory_iterator(Dir))
            Names.insert(std::filesystem::relative(E.path(), Dir));
        return Names;
    }

    std::filesystem::path Root;
    int CaseCount = 0;
};

// Generate and ExportJson aim at the old files, so they suit only runs that must fail: a success
// would replace the file and Check would object. Runs that succeed use Info or Validate.
const std::vector<std::string> Generate = {"generate", "{in}", "-o", "{lip}"};
const std::vector<std::string> Info = {"info", "{in}"};
const std::vector<std::string> Validate = {"validate", "{in}"};
const std::vector<std::string> ExportJson = {"export", "--json", "{in}", "-o", "{json}"};

// Goes to standard output while the reason goes to standard error; the cases here expect it for
// files under four bytes.
const std::string UnknownJson = "{\"error\": \"Unknown LIP format\"}\n";

// Why a file of fewer than four bytes is no LIP file.
std::string TooShortForALipFile(size_t Length) {
    return "error: {in} is not a LIP file: " +
           (Length == 0   ? std::string("it is empty")
            : Length == 1 ? std::string("it holds only 1 byte")
                          : "it holds only " + std::to_string(Length) + " bytes") +
           "\n";
}

// ---- WAV ----

TEST_F(HostileInputTest, WavCutAtEveryLength) {
    const TBytes Whole = Wav();
    for (size_t Length = 0; Length < Whole.size(); ++Length) {
        const std::string L = "WAV of " + std::to_string(Length) + " bytes";
        const TBytes Cut = Prefix(Whole, Length);
        // Signed, because lengths under 44 give a negative number, which must count as less than
        // one sample.
        const auto Present = static_cast<int64_t>(Length) - 44;
        // One 16-bit sample takes two bytes, so lengths up to 45 are refused: 45 bytes leave a
        // single byte of audio. From 46 on the file is read with warnings.
        if (Present < 2) {
            const std::string Message = Length == 0 ? "Invalid WAV file: cannot read header: {in} is empty"
                                        : Length < 44
                                            ? "Invalid WAV file: cannot read header: {in} ends after " +
                                                  std::to_string(Length) + " bytes; a WAV header takes at least 44"
                                            : "{in}: no audio data (the header claims 64 bytes of audio, " +
                                                  std::to_string(Present) + " are present)";
            Check({L, Cut, Generate, 1, "", "error: " + Message + "\n"});
            Check({L, Cut, Info, 1, InfoFailure(Length < 44 ? "" : "voice.wav", Message), "error: " + Message + "\n"});
        } else {
            // The whole samples that are there are read (info leaves the folder as it was).
            Check({L, Cut, Info, 0, InfoOf("voice.wav", Present / 2 * 2), ShortfallWarnings(64, Present)});
        }
    }
}

// ffmpeg's layout (a LIST chunk between format and data) cut at every length:
// each cut names what is missing.
TEST_F(HostileInputTest, WavChunkListCutAtEveryLength) {
    const TBytes Whole = RiffFile({FmtChunk({}), InfoList("ISFT", "Lavf59.27.100"), Chunk("data", Pattern(64))});
    // 12 bytes of RIFF header and 24 of format chunk end at 36, the LIST chunk takes 8 + 26 and
    // the data chunk 8 + 64. The limits 70 and 78 below rest on this sum.
    ASSERT_EQ(Whole.size(), 142u);  // the LIST chunk stands at 36 to 70, the data chunk's header at 70
    for (size_t Length = 44; Length < Whole.size(); ++Length) {
        const std::string L = "chunked WAV of " + std::to_string(Length) + " bytes";
        const TBytes Cut = Prefix(Whole, Length);
        const auto Present = static_cast<int64_t>(Length) - 78;
        // Stays empty when the cut leaves at least one sample, and then stands for success.
        // Lengths 70 to 77 hold only a part of the data chunk's header, which counts as no data
        // chunk at all.
        std::string Message;
        if (Length < 70)
            Message = "Invalid WAV file: {in}: its 'LIST' chunk at byte 36 claims 26 bytes, but only " +
                      std::to_string(Length - 44) + " follow; the file is cut short or damaged.";
        else if (Length < 78)
            Message = "Invalid WAV file: {in} has no 'data' chunk, so it holds no audio.";
        else if (Present < 2)
            Message = "{in}: no audio data (the header claims 64 bytes of audio, " + std::to_string(Present) +
                      " are present)";
        if (Message.empty()) {
            Check({L, Cut, Info, 0, InfoOf("voice.wav", Present / 2 * 2), ShortfallWarnings(64, Present)});
        } else {
            Check({L, Cut, Generate, 1, "", "error: " + Message + "\n"});
            Check({L, Cut, Info, 1, InfoFailure("voice.wav", Message), "error: " + Message + "\n"});
        }
    }
}

TEST_F(HostileInputTest, WavHeadersClaimingTooMuch) {
    const std::string Rate = "Invalid or unsupported WAV format: {in} gives a sample rate of ";
    const std::string Rates = " Hz; recordings of 8000 to 192000 Hz are read.";
    // The numbers are picked to overflow careless sums. 2147483647 Hz at 4 bytes a sample is
    // 8589934588 bytes per second, too much for 32 bits. A LIST chunk of 4294967280 bytes starting
    // at 44 would end at 28 in 32-bit arithmetic, back inside the file; the 80 bytes that really
    // follow are its own 8 and the data chunk's 72. Rate 0 is refused without the advice to
    // convert.
    const TCase Refused[] = {
        {"no data", WavBytes({.DataSize = 0}), Generate, 1, "", "error: {in}: no audio data\n"},
        {"no data", Wav({.DataSize = 0}), Info, 1, InfoFailure("voice.wav", "{in}: no audio data"),
         "error: {in}: no audio data\n"},
        // Info refuses what generate refuses, with the same words.
        {"sample rate 0", Wav({.SampleRate = 0}), Generate, 1, "", "error: " + Rate + "0" + Rates + "\n"},
        {"sample rate 0", Wav({.SampleRate = 0}), Info, 1, InfoFailure("voice.wav", Rate + "0" + Rates),
         "error: " + Rate + "0" + Rates + "\n"},
        {"sample rate 1", Wav({.SampleRate = 1}), Generate, 1, "", "error: " + Rate + "1" + Rates + Convert + "\n"},
        {"sample rate 1", Wav({.SampleRate = 1}), Info, 1, InfoFailure("voice.wav", Rate + "1" + Rates + Convert),
         "error: " + Rate + "1" + Rates + Convert + "\n"},
        {"sample rate 2^31", Wav({.SampleRate = 0x80000000u, .Bits = 8}), Generate, 1, "",
         "error: " + Rate + "2147483648" + Rates + Convert + "\n"},
        {"sample rate 2^32 - 1, stereo", Wav({.Channels = 2, .SampleRate = 0xFFFFFFFFu}), Info, 1,
         InfoFailure("voice.wav", Rate + "4294967295" + Rates + Convert),
         "error: " + Rate + "4294967295" + Rates + Convert + "\n"},
        {"bytes per second over 32 bits", Wav({.SampleRate = 0x7FFFFFFFu, .Bits = 32}), Info, 1,
         InfoFailure("voice.wav", Rate + "2147483647" + Rates + Convert),
         "error: " + Rate + "2147483647" + Rates + Convert + "\n"},
        {"65535 channels at 48000 Hz", Wav({.Channels = 65535, .SampleRate = 48000}), Generate, 1, "",
         "error: Unsupported WAV format: 65535 channels, 16 bits/sample (PCM) in {in}; the samples read are PCM of "
         "8, 16, 24 or 32 bits or float of 32 or 64 bits, with 1 to 256 channels." +
             Convert + "\n"},
        {"65535 channels of 65535 bits", Wav({.Channels = 65535, .Bits = 65535}), Generate, 1, "",
         "error: Unsupported WAV format: 65535 channels, 65535 bits/sample (PCM) in {in}; the samples read are PCM of "
         "8, 16, 24 or 32 bits or float of 32 or 64 bits, with 1 to 256 channels." +
             Convert + "\n"},
        {"RIFX", Wav({.RiffId = "RIFX"}), Generate, 1, "",
         "error: Invalid or unsupported WAV format: {in} is a RIFX file (big-endian), not a WAV file." + Convert +
             "\n"},
        {"chunk size near 4 GiB",
         RiffFile({FmtChunk({}), Chunk("LIST", Pattern(8), 0xFFFFFFF0), Chunk("data", Pattern(64))}), Generate, 1, "",
         "error: Invalid WAV file: {in}: its 'LIST' chunk at byte 36 claims 4294967280 bytes, but only 80 follow; the "
         "file is cut short or damaged.\n"},
        {"data before format", RiffFile({Chunk("data", Pattern(64)), FmtChunk({})}), Generate, 1, "",
         "error: Invalid WAV file: {in} has its 'data' chunk before its 'fmt ' chunk, so the format of its samples is "
         "not known where they begin." +
             Convert + "\n"},
    };
    for (const TCase& C : Refused) Check(C);

    // 400 KB at 1 or 100 Hz would be hours of audio at 22050 Hz: refused before any conversion.
    for (const uint32_t Low : {1u, 100u}) {
        const std::string R = std::to_string(Low);
        // 200000 samples at 1 Hz last 200000 seconds, which would be 4410000000 samples at 22050
        // Hz. The comparison of names in Check also proves that out.acm was not begun.
        Check({"convert at " + R + " Hz",
               Wav({.SampleRate = Low, .Data = Pattern(400'000)}),
               {"convert", "{in}", "{dir}/out.acm"},
               1,
               "",
               "error: " + Rate + R + Rates + Convert + "\n"});
    }

    // Data sizes past the end, placeholders among them: the samples present are read and nothing more reserved.
    for (const uint64_t Claimed : {0x7FFFF000ull, 0x7FFFFFFFull, 0x80000000ull, 0xFFFFFFFFull, 1ull << 40}) {
        // A size over 32 bits does not fit a plain WAV header. RF64 sets the 32-bit fields to
        // 0xFFFFFFFF and keeps the real sizes in its ds64 chunk: the whole file's, the audio's and
        // the number of samples.
        const TBytes Bytes = Claimed > 0xFFFFFFFFull
                                 ? RiffFile({Ds64Chunk(Claimed + 100, Claimed, Claimed / 2), FmtChunk({}),
                                             Chunk("data", Pattern(100), 0xFFFFFFFF)},
                                            "RF64", 0xFFFFFFFF)
                                 : Wav({.DataSize = static_cast<int64_t>(Claimed), .Data = Pattern(100)});
        Check({"data size " + std::to_string(Claimed), Bytes, Info, 0, InfoOf("voice.wav", 100),
               ShortfallWarnings(Claimed, 100)});
    }
}

// An ACM header whose sample count a small file seems to hold at the densest
// packing (25 bits for 4094 samples): refused by the longest recording before
// any sample is decoded, and by the bytes when the file cannot hold it.
TBytes HostileAcm(uint32_t Count, size_t DataBytes) {
    TBytes B = {0x97, 0x28, 0x03, 0x01};
    PutLE(B, Count, 4);
    PutLE(B, 1, 2);
    PutLE(B, 22050, 2);
    // The low four bits hold the levels and the rest the rows; 4094 << 4 is 65504 and just fits
    // two bytes.
    PutLE(B, 4094 << 4, 2);  // no levels, 4094 rows
    // The data is zeros, as it need not decode: the refusals tested come before that.
    B.resize(B.size() + DataBytes, 0);
    return B;
}

TEST_F(HostileInputTest, AcmHeadersClaimingTooMuch) {
    const std::string Longest = "; recordings of at most 30 minutes (1800 seconds) are read";
    const std::string Most = "Invalid ACM file {in}: sample count 2147483647, 97391.5 seconds at 22050 Hz" + Longest;
    // 39691025 is 1800 times 22050 plus 1025, one sample more than the 1024 allowed for leading
    // silence. It prints as 1800.0 seconds because the excess is under a twentieth of a second.
    const std::string Over = "Invalid ACM file {in}: sample count 39691025, 1800.0 seconds at 22050 Hz" + Longest;
    const std::string Short =
        "Invalid ACM file {in}: sample count 39690000 needs at least 30296 bytes of data, the "
        "file has 1000";
    // The row past 30 minutes has 31000 bytes, more than the roughly 30300 its samples need at the
    // densest packing, so length alone refuses it. The last row has exactly 30 minutes, which
    // passes the length check, and fails for its 1000 bytes.
    const TCase Cases[] = {
        {"2^31 - 1 samples in 763 KB", HostileAcm(0x7FFFFFFF, 763'000), Info, 1, InfoFailure("", Most),
         "error: " + Most + "\n"},
        {"2^31 - 1 samples in 763 KB",
         HostileAcm(0x7FFFFFFF, 763'000),
         {"convert", "{in}", "{dir}/out.acm"},
         1,
         "",
         "error: " + Most + "\n"},
        // 30 minutes and the silence an encoder puts first may pass; a sample more may not.
        {"past 30 minutes", HostileAcm(30 * 60 * 22050 + 1025, 31'000), Generate, 1, "", "error: " + Over + "\n"},
        {"30 minutes in 1000 bytes", HostileAcm(30 * 60 * 22050, 1000), Info, 1, InfoFailure("", Short),
         "error: " + Short + "\n"},
    };
    for (const TCase& C : Cases) Check(C);
}

// What is not uncompressed PCM or float is refused by name, with a way out.
TEST_F(HostileInputTest, WavFilesOfOtherKinds) {
    // Takes a std::string so that zero bytes in a signature survive; the AIFF row gives its
    // length, 12, for the same reason. Filling up to 200 bytes avoids the message for files
    // shorter than a WAV header.
    auto Start = [](std::string Head) {
        TBytes B(Head.begin(), Head.end());
        B.resize(200, 0);
        return B;
    };
    // Here the container is a sound WAV file and only the format tag differs, so the message must
    // name the codec rather than a file type.
    auto Compressed = [](uint16_t Tag, uint16_t Bits) {
        return RiffFile({FmtChunk({.Tag = Tag, .Bits = Bits, .Size = 20}), Chunk("data", Pattern(100))});
    };
    const std::string Head = "error: Invalid or unsupported WAV format: {in} ";
    const std::string Codec = "; only uncompressed PCM and float WAV files are read." + Convert + "\n";
    // The text row is the one without advice to convert, since no conversion turns text into a
    // recording.
    const TCase Cases[] = {
        {"MP3", Start("ID3\x03"), Generate, 1, "", Head + "is an MP3 file, not a WAV file." + Convert + "\n"},
        {"Ogg", Start("OggS"), Generate, 1, "",
         Head + "is an Ogg file (Vorbis or Opus), not a WAV file." + Convert + "\n"},
        {"FLAC", Start("fLaC"), Generate, 1, "", Head + "is a FLAC file, not a WAV file." + Convert + "\n"},
        {"AIFF",
         Start(std::string("FORM\0\0\0\xC0"
                           "AIFF",
                           12)),
         Generate, 1, "", Head + "is an AIFF file, not a WAV file." + Convert + "\n"},
        {"text", Start(std::string(200, 'a')), Generate, 1, "",
         Head + "holds text, not audio. Choose the recording itself.\n"},
        {"A-law", Compressed(6, 8), Generate, 1, "", Head + "holds A-law compressed audio (format tag 0x0006)" + Codec},
        {"ADPCM", Compressed(2, 4), Generate, 1, "",
         Head + "holds Microsoft ADPCM compressed audio (format tag 0x0002)" + Codec},
        {"MP3 in WAV", Compressed(0x55, 0), Info, 1,
         InfoFailure("voice.wav",
                     "Invalid or unsupported WAV format: {in} holds MP3 compressed audio (format tag "
                     "0x0055); only uncompressed PCM and float WAV files are read." +
                         Convert),
         Head + "holds MP3 compressed audio (format tag 0x0055)" + Codec},
    };
    for (const TCase& C : Cases) Check(C);
}

// ---- LIP V1 ----

TEST_F(HostileInputTest, LipV1CutAtEveryLength) {
    const TBytes Whole = HostileLipV1(6, 6);
    // Stops one byte short of the whole file, so each length has something missing.
    for (size_t Length = 0; Length < Whole.size(); ++Length) {
        const std::string L = "LIP V1 of " + std::to_string(Length) + " bytes";
        // With fewer than four bytes the kind of LIP file cannot be told, so both commands answer
        // on standard output as well. From four bytes on the error goes to standard error alone.
        if (Length < 4) {
            const std::string Why = TooShortForALipFile(Length);
            Check({L, Prefix(Whole, Length), Validate, 1, "LIP file validation: FAILED\n", Why});
            Check({L, Prefix(Whole, Length), ExportJson, 1, UnknownJson, Why});
            continue;
        }
        const std::string Ends = "{in} ends after " + std::to_string(Length) + " bytes; ";
        // The header takes 22 bytes and each of the 6 frames 5 more, 52 together. A file of
        // exactly 22 bytes has its header and fails at the table.
        const std::string Err =
            Length < 22 ? "error: Cannot read LIP file header: " + Ends + "the header takes 22\n"
                        : "error: Cannot read LIP frame table: " + Ends + "its header calls for 6 frames, 52 bytes\n";
        Check({L, Prefix(Whole, Length), Validate, 1, "", Err});
        Check({L, Prefix(Whole, Length), ExportJson, 1, "", Err});
    }
}

TEST_F(HostileInputTest, LipV1FrameCountsAtAndPastTheLimit) {
    // The limit itself must pass. Output is a single line, as the game check is reported for V2
    // files only.
    Check({"10000 frames", HostileLipV1(10000, 10000), Validate, 0, "LIP file validation: PASSED\n", ""});
    // 10001 is the first count refused and 65535 the largest the 16-bit field holds. Both files
    // carry all the frames they claim, so the count is the one thing wrong.
    for (const uint16_t Count : {uint16_t{10001}, uint16_t{65535}}) {
        const std::string Err =
            "error: Invalid frame count: " + std::to_string(Count) + " in {in}; a LIP file has at most 10000\n";
        Check({std::to_string(Count) + " frames", HostileLipV1(Count, Count), Validate, 1, "", Err});
        Check({std::to_string(Count) + " frames", HostileLipV1(Count, Count), ExportJson, 1, "", Err});
    }
}

// ---- LIP V2, both byte orders ----

TEST_F(HostileInputTest, LipV2CutAtEveryLength) {
    for (const bool Big : {true, false}) {
        // The byte order must not change the messages, so the whole series runs once for each.
        const TBytes Whole = HostileLipV2({.BigEndian = Big});
        for (size_t Length = 0; Length < Whole.size(); ++Length) {
            const std::string L =
                std::string(Big ? "big" : "little") + "-endian LIP V2 of " + std::to_string(Length) + " bytes";
            if (Length < 4) {
                const std::string Why = TooShortForALipFile(Length);
                Check({L, Prefix(Whole, Length), Validate, 1, "LIP file validation: FAILED\n", Why});
                Check({L, Prefix(Whole, Length), ExportJson, 1, UnknownJson, Why});
                continue;
            }
            const std::string Ends = "{in} ends after " + std::to_string(Length) + " bytes; ";
            const std::string Calls = "its header calls for 5 phonemes and 6 markers, 97 bytes\n";
            // Bytes 44 to 48 hold the 5 phonemes and 49 to 96 the markers. A file of 48 bytes
            // lacks one phoneme; with 49 the phonemes are complete and the first marker is
            // missing.
            const std::string Err = Length < 44
                                        ? "error: Cannot read LIP file header: " + Ends + "the header takes 44\n"
                                    : Length < 49 ? "error: Cannot read phoneme data: " + Ends + Calls
                                                  : "error: Cannot read marker data: " + Ends + Calls;
            Check({L, Prefix(Whole, Length), Validate, 1, "", Err});
            Check({L, Prefix(Whole, Length), ExportJson, 1, "", Err});
        }
    }
}

TEST_F(HostileInputTest, LipV2CountsAtAndPastTheLimits) {
    for (const bool Big : {true, false}) {
        const std::string Order = Big ? "big-endian " : "little-endian ";
        // A full file at both limits. The little-endian one is valid as a file yet ends with exit
        // code 1, because validate also judges whether the game can read it.
        Check({Order + "10000 phonemes", HostileLipV2({.BigEndian = Big, .Phonemes = 10000, .Markers = 10001}),
               Validate, Big ? 0 : 1,
               Big ? "LIP file validation: PASSED\nGame check: PASSED\n"
                   : "LIP file validation: PASSED\nGame check: The file is little-endian; the game reads only "
                     "big-endian LIP files.\n",
               ""});
        // The rows leave the byte order out; the loop below sets it. In the wrap row 4294967295 +
        // 1 is 0 in 32 bits and would agree with the 0 markers, so the count must be refused
        // first. Its 64 bytes behind the header hold at most 6 phonemes: 6 and 7 markers of 8
        // bytes make 62, while 7 and 8 markers make 71. In the row with cut markers, 10010 bytes
        // are the phonemes and 10 bytes more.
        const struct {
            const char* Label;
            TLipV2 Lip;
            const char* Err;
        } Refused[] = {
            {"10001 phonemes",
             {.Phonemes = 10001, .Markers = 10002},
             "error: Invalid phoneme count: 10001 in {in}; a LIP file has at most 10000\n"},
            {"phonemes + 1 wraps to 0 markers",
             {.Phonemes = 0xFFFFFFFFu, .Markers = 0, .Behind = 64},
             "error: Invalid phoneme count: 4294967295 in {in}, more than its 108 bytes hold (6 at most; a LIP file "
             "has at most 10000)\n"},
            {"10000 phonemes, 10 bytes",
             {.Phonemes = 10000, .Markers = 10001, .Behind = 10},
             "error: Cannot read phoneme data: {in} ends after 54 bytes; its header calls for 10000 phonemes and "
             "10001 markers, 90052 bytes\n"},
            {"10000 phonemes, markers cut",
             {.Phonemes = 10000, .Markers = 10001, .Behind = 10010},
             "error: Cannot read marker data: {in} ends after 10054 bytes; its header calls for 10000 phonemes and "
             "10001 markers, 90052 bytes\n"},
            {"as many markers as phonemes", {.Phonemes = 5, .Markers = 5}, "error: Invalid marker count\n"},
            {"4294967295 markers",
             {.Phonemes = 5, .Markers = 0xFFFFFFFFu, .Behind = 64},
             "error: Invalid marker count\n"},
            {"magic", {.Magic = 0x1234}, "error: Invalid LIP magic: $00001234\n"},
        };
        for (const auto& R : Refused) {
            // A copy, since the table is const and serves both commands.
            TLipV2 Lip = R.Lip;
            Lip.BigEndian = Big;
            Check({Order + R.Label, HostileLipV2(Lip), Validate, 1, "", R.Err});
            Check({Order + R.Label, HostileLipV2(Lip), ExportJson, 1, "", R.Err});
        }
    }
}

// ---- Paths ----

TEST_F(HostileInputTest, PathsThatAreMissingOrFolders) {
    // The local name hides the function Wav even in its own initializer, so the call has to be
    // qualified.
    const TBytes Wav = test::Wav();
    const TBytes Lip = HostileLipV2({});
    const std::string Missing = "{dir}/missing";
    // The input file is written here too, but no argument names it. The message repeats the path
    // as given, which tells a wrong path from a bad file.
    const TCase Cases[] = {
        {"missing WAV", Wav, {"generate", Missing, "-o", "{lip}"}, 1, "", "error: File not found: " + Missing + "\n"},
        {"missing WAV",
         Wav,
         {"info", Missing},
         1,
         InfoFailure("", "File not found: " + Missing),
         "error: File not found: " + Missing + "\n"},
        {"missing LIP", Lip, {"validate", Missing}, 1, "", "error: File not found: " + Missing + "\n"},
        {"missing LIP",
         Lip,
         {"export", "--json", Missing, "-o", "{json}"},
         1,
         "",
         "error: File not found: " + Missing + "\n"},
        {"folder as WAV", Wav, {"generate", "{dir}", "-o", "{lip}"}, 1, "", "error: {dir} is a folder, not a file\n"},
        {"folder as LIP",
         Lip,
         {"export", "--debug", "{dir}", "-o", "{json}"},
         1,
         "",
         "error: {dir} is a folder, not a file\n"},
    };
    for (const TCase& C : Cases) Check(C);
}

TEST_F(HostileInputTest, EveryFormOfAPathFindsTheFile) {
    const std::string Passed = "LIP file validation: PASSED\nGame check: PASSED\n";
    // FileName is the bare name whichever form of the path was used.
    const std::string Facts =
        "Success: true\nErrorMessage: \nFileName: voice.wav\nDuration: 1\nSampleRate: 22050\nBitsPerSample: "
        "16\nChannels: 1\nFormat: PCM\n";
    // One full second, 44100 bytes at 2 bytes a sample, so no warning about a short recording
    // appears.
    const TBytes Wav = test::Wav({.Data = Pattern(44100)});
    // Run from the case's folder, so relative forms find it too.
    const std::vector<std::string> Forms = {
        "voice",        "./voice",  "{dir}/voice",  "{dir/}/voice",    "{rooted}/voice",
#ifdef _WIN32
        "{dir}\\voice", ".\\voice", "{drive}voice", "{dir}\\.\\voice",
#endif
    };
    // Relative forms work because the tool runs in the case's folder. On Windows a drive followed
    // by a name without a backslash is relative too, to the current folder of that drive.
    for (const std::string& Form : Forms) {
        Check({Form + ".lip", HostileLipV2({}), {"validate", Form + ".lip"}, 0, Passed, ""});
        Check({Form + ".wav", Wav, {"info", Form + ".wav"}, 0, Facts, ""});
    }
}

// The reason after the path is the system's own text.
#ifdef _WIN32
std::string SystemText(DWORD Code) {
    wchar_t* Buffer = nullptr;
    // With ALLOCATE_BUFFER the system reserves the text itself and stores its address in Buffer,
    // hence the odd cast; LocalFree below gives it back.
    const DWORD Len =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, Code, 0, reinterpret_cast<wchar_t*>(&Buffer), 0, nullptr);
    std::wstring Text(Buffer, Len);
    LocalFree(Buffer);
    // System messages end in a full stop and a line break, while the expected texts put their own
    // line break right after the reason.
    while (!Text.empty() &&
           (Text.back() == L'\r' || Text.back() == L'\n' || Text.back() == L' ' || Text.back() == L'.'))
        Text.pop_back();
    // The first call only measures and the second, into a string of that size, converts. The
    // length passed leaves out the terminating zero, so none gets into the result.
    std::string Utf8(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()),
                                                             nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Utf8.data(),
                        static_cast<int>(Utf8.size()), nullptr, nullptr);
    return Utf8;
}
// Asked of the system, because the wording depends on its language.
const std::string NotAFolder = SystemText(ERROR_PATH_NOT_FOUND);
const std::string Denied = SystemText(ERROR_ACCESS_DENIED);
#else
const std::string NotAFolder = "Not a directory";
const std::string Denied = "Permission denied";
#endif
// The standard library refuses to replace a folder with a file before asking the system.
const std::string IsAFolder = "Is a directory";

TEST_F(HostileInputTest, OutputsThatCannotBeWritten) {
    const TBytes Wav = test::Wav();
    const TBytes Lip = HostileLipV2({});
    // Uses the old LIP file as if it were a folder, so the failure comes from the path and not
    // from permissions.
    const std::string UnderFile = "{lip}/voice.lip";
    const TCase Cases[] = {
        {"LIP under a file",
         Wav,
         {"generate", "{in}", "-o", UnderFile},
         1,
         "",
         "error: Cannot create file \"" + UnderFile + "\". " + NotAFolder + "\n"},
        {"LIP onto a folder",
         Wav,
         {"generate", "{in}", "-o", "{dir}"},
         1,
         "",
         "error: Cannot create file \"{dir}\". " + IsAFolder + "\n"},
        {"JSON under a file",
         Lip,
         {"export", "--json", "{in}", "-o", "{json}/voice.json"},
         1,
         "",
         "error: Cannot create file \"{json}/voice.json\". " + NotAFolder + "\n"},
    };
    for (const TCase& C : Cases) Check(C);
}

TEST_F(HostileInputTest, ReadOnlyOutputsStayAsTheyAre) {
#ifndef _WIN32
    // Root may write to read-only files, so the runs below would succeed and replace the old
    // outputs.
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root, which writes through permissions; OutputsThatCannotBeWritten still "
                        "covers outputs that cannot be created";
#endif
    const auto ReadOnlyOutputs = [](const std::filesystem::path& Dir) {
        // On POSIX a rename onto a read-only file succeeds if the folder is writable, so an output
        // that is put in place by renaming still has to respect the file's own permission.
        MakeReadOnly(Dir / "old.lip");
        MakeReadOnly(Dir / "old.json");
    };
    Check({"read-only LIP", Wav(), Generate, 1, "", "error: Cannot create file \"{lip}\". " + Denied + "\n"},
          ReadOnlyOutputs);
    Check({"read-only JSON", HostileLipV2({}), ExportJson, 1, "",
           "error: Cannot create file \"{json}\". " + Denied + "\n"},
          ReadOnlyOutputs);
#ifndef _WIN32
    // (A read-only folder on Windows only asks the shell to show it specially.)
    Check({"LIP in a read-only folder",
           Wav(),
           {"generate", "{in}", "-o", "{dir}/locked/new.lip"},
           1,
           "",
           "error: Cannot create file \"{dir}/locked/new.lip\". " + Denied + "\n"},
          [](const std::filesystem::path& Dir) {
              // The folder is made before it is locked, and before Check lists the names, so it
              // counts as part of the starting state. TearDown unlocks it.
              std::filesystem::create_directories(Dir / "locked");
              MakeReadOnly(Dir / "locked");
          });
#endif
}

// A long recording whose text switches the mouth on nearly every frame.
TEST_F(HostileInputTest, GenerationPastThePhonemeLimit) {
    // 700 seconds at 15 frames a second are 10500 frames, enough room for more than 10000 changes
    // of the mouth.
    TBytes Samples(8000 * 700);
    // Three samples 12 above the middle value 128, then three 12 below: a steady tone of about
    // 1333 Hz, so the recording has no pause.
    for (size_t I = 0; I < Samples.size(); ++I) Samples[I] = I / 3 % 2 ? 140 : 116;
    const TBytes Wav = WavBytes({.SampleRate = 8000, .Bits = 8}, Samples);
    std::string Text;
    // 5300 times two letters, 10600 in all, so the text does not run out before the limit of 10000
    // is passed.
    for (int I = 0; I < 5300; ++I) Text += "ma";
    Check(
        {"10401 phonemes",
         Wav,
         {"generate", "{in}", "-o", "{lip}", "--fps", "15", "--text-file", "{dir}/text.txt"},
         1,
         "",
         ""},
        [&](const std::filesystem::path& Dir) { WriteBytes(Dir / "text.txt", TBytes(Text.begin(), Text.end())); },
        [](const std::string& Err) {
            const std::string Head = "error: The LIP file would hold ";
            const std::string Tail = " phonemes; it can hold at most 10000. Split the recording into shorter lines.\n";
            // Asserted before the number is cut out: with a shorter message substr would throw
            // instead of reporting the text.
            ASSERT_TRUE(Err.starts_with(Head) && Err.ends_with(Tail)) << Err;
            // stol stops at the space behind the digits. Any number over the limit will do, so a
            // small change in timing does not break the test.
            EXPECT_GT(std::stol(Err.substr(Head.size())), 10000) << Err;
        });
}

// The user's game data, damaged: preview names the file and what is wrong,
// and writes nothing.
TEST_F(HostileInputTest, DamagedGameDataForPreview) {
    // A sound LIP file with five phonemes and six markers, so whatever is refused below is due to
    // the game data.
    const TBytes Lip = GameLipV2Bytes({0, 2, 19, 1, 0}, {0, 100, 200, 300, 400, 500}, "VOICE");
    const std::vector<std::string> Args = {"preview", "{in}",    "--game",          "{dir}", "--head",
                                           "tester",  "--audio", "{dir}/sound.wav", "-o",    "{dir}/frames"};
    // The tool joins folder and name with the system's own separator. The cast is needed because
    // that character is wide on Windows.
    const std::string Master =
        std::string("{dir}") + static_cast<char>(std::filesystem::path::preferred_separator) + "master.dat";
    // Returns a Prepare function that owns its copy of the files, since it runs later, inside
    // Check, when the folder is known.
    const auto Game = [](std::vector<TDatFile> Files, bool Fallout1) {
        return [Files = std::move(Files), Fallout1](const std::filesystem::path& Dir) {
            WriteBytes(Dir / "master.dat", Fallout1 ? Dat1Bytes(Files) : Dat2Bytes(Files));
            WriteBytes(Dir / "sound.wav", Wav());
        };
    };
    // Swaps one file of the intact set for damaged bytes. Path has to match an entry's spelling
    // exactly, or the set stays whole; and since Bytes is moved out, it serves a single match.
    const auto Replaced = [](const std::string& Path, TBytes Bytes, TDatPack Pack = TDatPack::Stored) {
        auto Files = SyntheticHeadFiles();
        for (TDatFile& F : Files)
            if (F.Path == Path) F = {Path, std::move(Bytes), Pack};
        return Files;
    };
    // The lengths fall short of fixed sizes: 10 of 62 header bytes for the FRM, and 700 of 256
    // times 3 for the palette. The palette is stored packed, so its message shows that the
    // unpacked size is what counts.
    const struct {
        const char* Label;
        TPrepare Prepare;
        std::string Err;
    } Rows[] = {
        {"no archive at all", [](const std::filesystem::path& Dir) { WriteBytes(Dir / "master.dat", Pattern(300)); },
         "error: " + Master + ": not a Fallout 1 or Fallout 2 DAT archive\n"},
        {"heads.lst with a NUL byte", Game(Replaced("art\\heads\\heads.lst", {'a', 0, 'b'}), false),
         "error: art\\heads\\heads.lst: holds a NUL byte; it is no text\n"},
        {"FRM cut short", Game(Replaced("art\\heads\\testernp.frm", Pattern(10)), true),
         "error: art\\heads\\testernp.frm: 10 bytes, shorter than the 62-byte FRM header\n"},
        {"palette cut short", Game(Replaced("color.pal", Pattern(700), TDatPack::LzssBlocks), true),
         "error: color.pal: 700 bytes, shorter than the 768 bytes of its 256 colours\n"},
    };
    // The frames folder named in Args must not appear either; Check would find it among the new
    // names.
    for (const auto& R : Rows) Check({R.Label, Lip, Args, 1, "", R.Err}, R.Prepare);

    // Both games' archives cut at many lengths: refused at the index or at an entry, never read.
    for (const bool Fallout1 : {true, false}) {
        auto Files = SyntheticHeadFiles(9);
        // Packed entries, by the method of each game, so that a cut can also fall inside a
        // compressed stream.
        for (TDatFile& F : Files) F.Pack = Fallout1 ? TDatPack::LzssBlocks : TDatPack::Zlib;
        const TBytes Whole = Fallout1 ? Dat1Bytes(Files) : Dat2Bytes(Files);
        // The step is a little over a ninth of the archive, which gives at most nine lengths,
        // starting with the empty file and never reaching the whole one. An archive of 1000 bytes
        // would be cut at 0, 112, 224 and so on up to 896.
        for (size_t Length = 0; Length < Whole.size(); Length += Whole.size() / 9 + 1)
            Check(
                {std::string(Fallout1 ? "Fallout 1" : "Fallout 2") + " archive cut at " + std::to_string(Length), Lip,
                 Args, 1, "", ""},
                [&](const std::filesystem::path& Dir) {
                    WriteBytes(Dir / "master.dat", Prefix(Whole, Length));
                    WriteBytes(Dir / "sound.wav", Wav());
                },
                [&](const std::string& Err) {
                    // Where the cut falls decides the wording, so the test asks only that the
                    // message names the archive.
                    EXPECT_NE(Err.find("master.dat: "), std::string::npos) << Err;
                    EXPECT_TRUE(Err.starts_with("error: ")) << Err;
                });
    }
}

}  // namespace
}  // namespace quorvane::test
