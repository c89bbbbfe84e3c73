// Loading and saving by file name behave alike for both LIP formats: one
// typed test over the two.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "LipTestSupport.h"
#include "base/AtomicSave.h"
#include "lipformat/uFalloutLipFormat.h"
#include "lipformat/uFalloutLipFormatV2.h"

namespace quorvane {
namespace {

using test::TBytes;
using test::ThrowsExactly;

// What the typed tests need to know about one format: its class, a sample with its entry count,
// and content too large for SaveLimit. Another format joins by supplying the same members and an
// entry in TFormats.
struct TV1Traits {
    using TFile = TFalloutLipFile;
    static TBytes Sample() {
        return test::LipV1Bytes(
            {.Duration = 333, .Frames = {{0, 0, 0, 0}, {10, 1, 1, 1}, {20, 2, 2, 2}, {30, 3, 3, 0}}});
    }
    static int32_t Entries(const TFile& Lip) { return Lip.FrameCount(); }
    static constexpr int32_t SampleEntries = 4;
    // Content whose save cannot finish within SaveLimit bytes.
    static void FillTooLarge(TFile& Lip) {
        for (int I = 0; I < 20; ++I) Lip.AddFrame(static_cast<uint16_t>(I), 1, 1);
    }
    static constexpr int SaveLimit = 30;
};

struct TV2Traits {
    using TFile = TFalloutLipFileV2;
    static TBytes Sample() { return test::RealGameLip(); }
    static int32_t Entries(const TFile& Lip) { return Lip.PhonemeCount(); }
    static constexpr int32_t SampleEntries = 5;
    // The name and content differ from the sample, and no file is loaded, so FileName is still
    // empty when the save fails.
    static void FillTooLarge(TFile& Lip) { Lip.FromLipFrames({{0, msWideOpen, 1, 0.1}}, "OTHER", 2.0); }
    // Even one phoneme with its two markers takes 44 + 1 + 16 = 61 bytes, one more than the limit.
    static constexpr int SaveLimit = 60;
};

// The base class depends on T, so the tests must reach its helpers through this->.
template <typename T>
class LipFiles : public test::TScratchDir {};

using TFormats = ::testing::Types<TV1Traits, TV2Traits>;
// Each TYPED_TEST below runs once for each traits type, which it sees as TypeParam.
TYPED_TEST_SUITE(LipFiles, TFormats);

TYPED_TEST(LipFiles, LoadAndSaveByNameRememberTheName) {
    const std::string In = this->PathOf("in.lip");
    this->WriteBytes(In, TypeParam::Sample());
    typename TypeParam::TFile Lip;
    EXPECT_TRUE(Lip.LoadFromFile(In));
    EXPECT_EQ(Lip.FileName(), In);
    EXPECT_EQ(TypeParam::Entries(Lip), TypeParam::SampleEntries);

    const std::string Out = this->PathOf("out.lip");
    EXPECT_TRUE(Lip.SaveToFile(Out));
    // A successful save moves the remembered name from the input to the output.
    EXPECT_EQ(Lip.FileName(), Out);
    EXPECT_EQ(this->ReadBytes(Out), TypeParam::Sample());
    // Just in.lip and out.lip: the save left no extra file in the folder.
    EXPECT_EQ(this->EntryCount(), 2u);
}

TYPED_TEST(LipFiles, SavingReplacesAnExistingFile) {
    const std::string Target = this->PathOf("a.lip");
    // Longer than the 97 bytes of the V2 sample, so writing over the start without dropping the
    // rest would leave 0xAA bytes at the end.
    this->WriteBytes(Target, TBytes(500, 0xAA));
    typename TypeParam::TFile Lip;
    TMemoryStream Stream(TypeParam::Sample());
    ASSERT_TRUE(Lip.LoadFromStream(Stream));
    EXPECT_TRUE(Lip.SaveToFile(Target));
    EXPECT_EQ(this->ReadBytes(Target), TypeParam::Sample());
    EXPECT_EQ(this->EntryCount(), 1u);
}

TYPED_TEST(LipFiles, MissingFileIsAReadError) {
    const std::string Missing = this->PathOf("missing.lip");
    typename TypeParam::TFile Lip;
    // A name set beforehand shows that a failed load neither clears it nor puts the missing path
    // in its place.
    Lip.SetFileName("kept");
    EXPECT_THAT([&] { Lip.LoadFromFile(Missing); }, ThrowsExactly<ELipReadError>("File not found: " + Missing));
    // A folder exists but is not a file to load, and it gets the same message as a missing one.
    EXPECT_THAT([&] { Lip.LoadFromFile(this->Dir.string()); },
                ThrowsExactly<ELipReadError>("File not found: " + this->Dir.string()));
    EXPECT_EQ(Lip.FileName(), "kept");
}

TYPED_TEST(LipFiles, FailedLoadKeepsTheFileName) {
    const std::string Bad = this->PathOf("bad.lip");
    // Ten bytes are too few for a header, so the file opens but reading fails. The message names
    // the path where a stream load says "the LIP data", and the match stops before the header size
    // so that one text serves both formats.
    this->WriteBytes(Bad, TBytes(10, 0));
    typename TypeParam::TFile Lip;
    EXPECT_THAT([&] { Lip.LoadFromFile(Bad); },
                ::testing::ThrowsMessage<ELipReadError>(::testing::StartsWith(
                    "Cannot read LIP file header: " + Bad + " ends after 10 bytes; the header takes ")));
    EXPECT_EQ(Lip.FileName(), "");
}

TYPED_TEST(LipFiles, SaveIntoAMissingFolderIsACreateError) {
    const std::string Target = this->PathOf("no-such-folder/a.lip");
    typename TypeParam::TFile Lip;
    // Saving does not create the folder. Only the start of the message is compared, up to the
    // quoted path and the full stop; the text after it is left open.
    EXPECT_THAT([&] { Lip.SaveToFile(Target); }, ::testing::ThrowsMessage<EFCreateError>(
                                                     ::testing::StartsWith("Cannot create file \"" + Target + "\". ")));
    EXPECT_EQ(Lip.FileName(), "");
}

#ifndef _WIN32
TYPED_TEST(LipFiles, FailedSaveLeavesTheOldFileIntact) {
    const std::string Target = this->PathOf("keep.lip");
    const TBytes Old(100, 0x55);
    this->WriteBytes(Target, Old);
    typename TypeParam::TFile Lip;
    // Done before the limit applies, so that only the save can run into it.
    TypeParam::FillTooLarge(Lip);
    {
        // The braces end the limit before the checks below read the file and count the entries.
        const test::TFileSizeLimit Limit(TypeParam::SaveLimit);
        // The system's refusal, naming the file, rather than the format's own "cannot write" message.
        EXPECT_THAT([&] { Lip.SaveToFile(Target); },
                    ThrowsExactly<EFWriteError>("Cannot write file \"" + Target + "\". " + std::strerror(EFBIG)));
    }
    // The old 100 bytes must survive whole, so the target may not be opened for writing until the
    // new content is complete elsewhere.
    EXPECT_EQ(this->ReadBytes(Target), Old);
    EXPECT_EQ(this->EntryCount(), 1u);  // no temporary file left behind
    EXPECT_EQ(Lip.FileName(), "");
}
#endif

}  // namespace
}  // namespace quorvane
