/*
 * Checks loading a LIP file whose format, V1 or V2, is found from its first bytes. The caller
 * offers one object for each format; the matching one is filled, the other stays as it was, and
 * the detected format is returned. The tests go from a file name straight to an object, then take
 * the two steps apart: reading the bytes once, and decoding them later without the file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LipTestSupport.h"
#include "lipformat/uAnyLipFile.h"
#include "support/Throws.h"

namespace quorvane {
namespace {

class AnyLipFile : public test::TScratchDir {};

TEST_F(AnyLipFile, LoadsIntoTheObjectOfTheDetectedFormat) {
    const std::string V2Path = PathOf("real.lip");
    WriteBytes(V2Path, test::RealGameLip());
    TFalloutLipFile V1;
    TFalloutLipFileV2 V2;
    EXPECT_EQ(LoadLipFileOfDetectedFormat(V2Path, &V1, &V2), lfV2);
    EXPECT_EQ(V2.PhonemeCount(), 5);
    EXPECT_EQ(V1.FrameCount(), 0);

    const std::string Other = PathOf("other.lip");
    WriteBytes(Other, {'R', 'I', 'F', 'F', 0, 0, 0, 0});
    TFalloutLipFileV2 Untouched;
    // Unknown contents and a missing file give the same result, without an exception.
    EXPECT_EQ(LoadLipFileOfDetectedFormat(Other, &V1, &Untouched), lfUnknown);
    EXPECT_EQ(Untouched.PhonemeCount(), 0);
    EXPECT_EQ(LoadLipFileOfDetectedFormat(PathOf("missing.lip"), &V1, &V2), lfUnknown);
}

TEST_F(AnyLipFile, AFormatWithoutAnObjectIsOnlyReported) {
    // Cut short after the signature: loading it fails, naming it does not.
    const std::string V1Path = PathOf("cut-v1.lip");
    // Five bytes suffice to tell the formats apart, but not for either header, so an attempt to
    // decode them must throw.
    WriteBytes(V1Path, {'L', 'I', 'P', 0, 1});
    const std::string V2Path = PathOf("cut-v2.lip");
    WriteBytes(V2Path, {0, 0, 0, 2, 0});
    TFalloutLipFile V1;
    TFalloutLipFileV2 V2;
    // A null pointer for the detected format skips decoding, so the truncated data goes unnoticed.
    EXPECT_EQ(LoadLipFileOfDetectedFormat(V1Path, nullptr, &V2), lfV1);
    EXPECT_EQ(LoadLipFileOfDetectedFormat(V2Path, &V1, nullptr), lfV2);
    EXPECT_THAT([&] { (void)LoadLipFileOfDetectedFormat(V1Path, &V1, &V2); },
                test::ThrowsExactly<ELipReadError>("Cannot read LIP file header: " + V1Path +
                                                   " ends after 5 bytes; the header takes 22"));
    EXPECT_THAT([&] { (void)LoadLipFileOfDetectedFormat(V2Path, &V1, &V2); },
                test::ThrowsExactly<ELipReadError>("Cannot read LIP file header: " + V2Path +
                                                   " ends after 5 bytes; the header takes 44"));
}

TEST_F(AnyLipFile, AFileIsReadOnceAndDecodedFromItsBytes) {
    const std::string Path = PathOf("real.lip");
    WriteBytes(Path, test::RealGameLip());
    const TLoadedLip Lip = ReadLipFile(Path);
    EXPECT_EQ(Lip.Format, lfV2);
    EXPECT_EQ(Lip.FileName, Path);
    // The file now holds a truncated V1 header. Decoding Lip must still give the five V2 phonemes,
    // which proves that the disk is not read again.
    WriteBytes(Path, {'L', 'I', 'P', 0, 1});
    TFalloutLipFileV2 V2;
    EXPECT_EQ(LoadLipOfDetectedFormat(Lip, nullptr, &V2), lfV2);
    EXPECT_EQ(V2.PhonemeCount(), 5);
    EXPECT_EQ(V2.FileName(), Path);

    const TLoadedLip Missing = ReadLipFile(PathOf("missing.lip"));
    // A missing file shows up as an unknown format with no bytes, not as an exception.
    EXPECT_EQ(Missing.Format, lfUnknown);
    EXPECT_TRUE(Missing.Bytes.empty());

    // The messages call the bytes by the name given, or "the LIP data".
    const std::vector<uint8_t> Cut{0, 0, 0, 2, 0};
    // Detection accepts the five bytes; the error comes only when LoadFromBytes wants the whole
    // 44-byte header.
    EXPECT_EQ(LipFromBytes(Cut, "cut.lip").Format, lfV2);
    EXPECT_THAT([&] { (void)V2.LoadFromBytes(Cut, "cut.lip"); },
                test::ThrowsExactly<ELipReadError>(
                    "Cannot read LIP file header: cut.lip ends after 5 bytes; the header takes 44"));
    TFalloutLipFile V1;
    EXPECT_THAT(
        [&] {
            (void)V1.LoadFromBytes(std::vector<uint8_t>{'L', 'I', 'P', 0, 1});
        },
        test::ThrowsExactly<ELipReadError>(
            "Cannot read LIP file header: the LIP data ends after 5 bytes; the header takes 22"));
}

}  // namespace
}  // namespace quorvane
