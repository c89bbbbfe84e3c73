/*
 * Pins down how file names, extensions and file kinds are taken from a path string, without
 * touching the disk. Both slash directions separate folders on every platform, and the later tests
 * build on that same idea of where the name starts.
 */
#include <gtest/gtest.h>

#include "base/PathRules.h"

using namespace quorvane;

namespace {

TEST(PathRules, NamePart) {
    EXPECT_EQ(ExtractFileName("voice.wav"), "voice.wav");
    EXPECT_EQ(ExtractFileName("C:\\speech\\voice.wav"), "voice.wav");
    EXPECT_EQ(ExtractFileName("dir/sub/voice.wav"), "voice.wav");
    EXPECT_EQ(ExtractFileName("dir/"), "");
#ifdef _WIN32
    // On Windows a drive colon also ends the folder part. Elsewhere a colon is an ordinary
    // character, so the whole text is the name.
    EXPECT_EQ(ExtractFileName("C:voice.wav"), "voice.wav");
#else
    EXPECT_EQ(ExtractFileName("C:voice.wav"), "C:voice.wav");
#endif
}

TEST(PathRules, ChangeExtension) {
    EXPECT_EQ(ChangeFileExt("C:\\speech\\voice.wav", ".lip"), "C:\\speech\\voice.lip");
    EXPECT_EQ(ChangeFileExt("/speech/voice.wav", ".lip"), "/speech/voice.lip");
    EXPECT_EQ(ChangeFileExt("voice", ".lip"), "voice.lip");
    // The dot belongs to the folder, so nothing is replaced and the extension is appended. In
    // "a.b.c" just the part from the last dot goes, giving "a.b.x".
    EXPECT_EQ(ChangeFileExt("my.folder/voice", ".lip"), "my.folder/voice.lip");
    EXPECT_EQ(ChangeFileExt("my.folder\\voice", ".lip"), "my.folder\\voice.lip");
    EXPECT_EQ(ChangeFileExt("out/voice.lip", ".debug.txt"), "out/voice.debug.txt");
    EXPECT_EQ(ChangeFileExt("a.b.c", ".x"), "a.b.x");
}

// One rule for every place that judges a file by its name.
TEST(PathRules, ExtensionsAndTheKindsOfFile) {
    // The last dot of the name starts the extension unless it is the first character. "..lip" has
    // its last dot at index 1 and so counts, while ".wav" does not.
    const struct {
        const char* Path;
        const char* Ext;
        bool Recording, Lip;
    } Cases[] = {
        {"voice.wav", ".wav", true, false},
        {"C:\\speech\\VOICE.WAV", ".wav", true, false},
        {"speech/gen_1.Acm", ".acm", true, false},
        {"out/voice.LIP", ".lip", false, true},
        {"a.b.lip", ".lip", false, true},
        {"voice.wav.txt", ".txt", false, false},
        {"my.folder/voice", "", false, false},
        {"my.folder\\voice", "", false, false},
        {"dir/.wav", "", false, false},  // a name, not an extension
        {"..lip", ".lip", false, true},
        {"voice.", ".", false, false},
        {"", "", false, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Path);
        EXPECT_EQ(LowerFileExt(C.Path), C.Ext);
        EXPECT_EQ(IsRecordingFileName(C.Path), C.Recording);
        EXPECT_EQ(IsLipFileName(C.Path), C.Lip);
    }
    // Case is ignored on both sides, but the whole extension must match: ".ts" is no match for
    // ".tsv", nor is a bare name without a dot.
    EXPECT_TRUE(HasFileExt("list.TSV", ".tsv"));
    EXPECT_TRUE(HasFileExt("list.tsv", ".TSV"));
    EXPECT_FALSE(HasFileExt("list.tsv", ".ts"));
    EXPECT_FALSE(HasFileExt("tsv", ".tsv"));
}

}  // namespace
