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
    EXPECT_EQ(ExtractFileName("C:voice.wav"), "voice.wav");
#else
    EXPECT_EQ(ExtractFileName("C:voice.wav"), "C:voice.wav");
#endif
}

TEST(PathRules, ChangeExtension) {
    EXPECT_EQ(ChangeFileExt("C:\\speech\\voice.wav", ".lip"), "C:\\speech\\voice.lip");
    EXPECT_EQ(ChangeFileExt("/speech/voice.wav", ".lip"), "/speech/voice.lip");
    EXPECT_EQ(ChangeFileExt("voice", ".lip"), "voice.lip");
    EXPECT_EQ(ChangeFileExt("my.folder/voice", ".lip"), "my.folder/voice.lip");
    EXPECT_EQ(ChangeFileExt("my.folder\\voice", ".lip"), "my.folder\\voice.lip");
    EXPECT_EQ(ChangeFileExt("out/voice.lip", ".debug.txt"), "out/voice.debug.txt");
    EXPECT_EQ(ChangeFileExt("a.b.c", ".x"), "a.b.x");
}

}  // namespace
