#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <vector>

#include "audio/uWavReader.h"
#include "base/Exceptions.h"
#include "base/Streams.h"

using namespace quorvane;

namespace {

// The fields of a canonical header that the tests vary, and the data after it.
struct TWavFields {
    std::string RiffId = "RIFF";
    std::string WaveId = "WAVE";
    std::string FmtId = "fmt ";
    uint16_t AudioFormat = 1;
    uint16_t Channels = 1;
    uint32_t SampleRate = 22050;
    uint16_t Bits = 16;
    uint32_t FmtSize = 16;
    std::vector<uint8_t> BeforeData;  // the rest of a longer format chunk, or whole chunks
    std::string DataId = "data";
    int64_t DataSize = -1;  // -1: the length of Data
    std::vector<uint8_t> Data = std::vector<uint8_t>(8, 0);
};

void Put16(std::vector<uint8_t>& Out, uint32_t V) {
    Out.push_back(V & 0xFF);
    Out.push_back((V >> 8) & 0xFF);
}

void Put32(std::vector<uint8_t>& Out, uint32_t V) {
    Put16(Out, V & 0xFFFF);
    Put16(Out, V >> 16);
}

void PutId(std::vector<uint8_t>& Out, const std::string& Id) { Out.insert(Out.end(), Id.begin(), Id.end()); }

std::vector<uint8_t> WavBytes(const TWavFields& S) {
    std::vector<uint8_t> Out;
    const auto DataSize = static_cast<uint32_t>(S.DataSize < 0 ? S.Data.size() : S.DataSize);
    PutId(Out, S.RiffId);
    Put32(Out, 36 + DataSize);
    PutId(Out, S.WaveId);
    PutId(Out, S.FmtId);
    Put32(Out, S.FmtSize);
    Put16(Out, S.AudioFormat);
    Put16(Out, S.Channels);
    Put32(Out, S.SampleRate);
    Put32(Out, S.SampleRate * S.Channels * (S.Bits / 8));
    Put16(Out, S.Channels * (S.Bits / 8));
    Put16(Out, S.Bits);
    Out.insert(Out.end(), S.BeforeData.begin(), S.BeforeData.end());
    PutId(Out, S.DataId);
    Put32(Out, DataSize);
    Out.insert(Out.end(), S.Data.begin(), S.Data.end());
    return Out;
}

class WavReader : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = std::filesystem::temp_directory_path() /
              ("quorvane-wav-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    std::string Write(const std::vector<uint8_t>& Bytes, const std::string& Name = "voice.wav") const {
        const std::string Path = (Dir / Name).string();
        std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
        return Path;
    }

    std::filesystem::path Dir;
};

template <typename TError>
std::string MessageOf(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const TError& E) {
        return E.what();
    }
    return "(no exception)";
}

struct TLoadCase {
    const char* Name;
    uint16_t Bits;
    uint32_t SampleRate;
    int32_t DataBytes;
    double Duration;
    int32_t SampleCount;
};

void PrintTo(const TLoadCase& C, std::ostream* Out) { *Out << C.Name; }

class WavLoad : public WavReader, public ::testing::WithParamInterface<TLoadCase> {};

TEST_P(WavLoad, LoadsMonoPcm) {
    const TLoadCase& C = GetParam();
    TWavFields Fields;
    Fields.Bits = C.Bits;
    Fields.SampleRate = C.SampleRate;
    Fields.Data.assign(static_cast<size_t>(C.DataBytes), C.Bits == 8 ? 128 : 0);
    Fields.Data[0] = C.Bits == 8 ? 255 : 0x00;
    if (C.Bits == 16) Fields.Data[1] = 0x80;  // -32768
    const std::string Path = Write(WavBytes(Fields));

    TWavReader Reader(Path);
    EXPECT_TRUE(Reader.IsValid());
    EXPECT_TRUE(Reader.IsFormatSupported());
    EXPECT_EQ(Reader.FileName(), Path);
    EXPECT_EQ(Reader.SampleRate(), static_cast<int32_t>(C.SampleRate));
    EXPECT_EQ(Reader.BitsPerSample(), C.Bits);
    EXPECT_EQ(Reader.Channels(), 1);
    EXPECT_EQ(Reader.DataSize(), static_cast<uint32_t>(C.DataBytes));
    EXPECT_EQ(Reader.Duration(), C.Duration);
    EXPECT_EQ(std::memcmp(Reader.Header().DataId, "data", 4), 0);

    const auto Buffer = Reader.LoadToBuffer();
    ASSERT_NE(Buffer, nullptr);
    EXPECT_EQ(Buffer->SampleCount(), C.SampleCount);
    EXPECT_EQ(Buffer->Duration(), C.Duration);
    EXPECT_EQ(Buffer->SampleRate(), static_cast<int32_t>(C.SampleRate));
    EXPECT_EQ(Buffer->BitsPerSample(), C.Bits);
    EXPECT_EQ(Buffer->Format(), C.Bits == 8 ? pf8BitMono : pf16BitMono);
    EXPECT_EQ(Buffer->Samples(0), C.Bits == 8 ? 0.9921875 : -1.0);
    EXPECT_EQ(Buffer->Samples(1), 0.0);
}

INSTANTIATE_TEST_SUITE_P(WavReader, WavLoad,
                         ::testing::Values(TLoadCase{"Mono16At22050", 16, 22050, 44100, 1.0, 22050},
                                           TLoadCase{"Mono8At11025", 8, 11025, 11025, 1.0, 11025},
                                           TLoadCase{"ZeroRate", 16, 0, 8, 0.0, 4}),
                         [](const auto& Info) { return Info.param.Name; });

TEST_F(WavReader, CreationFailures) {
    const std::string Missing = (Dir / "nowhere.wav").string();
    EXPECT_EQ(MessageOf<EWavReadError>([&] { TWavReader R(Missing); }), "File not found: " + Missing);
    EXPECT_EQ(MessageOf<EWavReadError>([&] { TWavReader R(Dir.string()); }), "File not found: " + Dir.string());

    std::vector<uint8_t> Short = WavBytes({});
    Short.resize(43);
    const std::string ShortPath = Write(Short);
    EXPECT_EQ(MessageOf<EWavReadError>([&] { TWavReader R(ShortPath); }), "Invalid WAV file: cannot read header");
}

// A file whose header fails a test still makes a reader; only loading refuses it.
struct TRejectCase {
    const char* Name;
    std::function<void(TWavFields&)> Change;
    bool Valid;
    bool Supported;
    std::string Message;
};

void PrintTo(const TRejectCase& C, std::ostream* Out) { *Out << C.Name; }

class WavReject : public WavReader, public ::testing::WithParamInterface<TRejectCase> {};

TEST_P(WavReject, LoadRefusesWithItsMessage) {
    const TRejectCase& C = GetParam();
    TWavFields Fields;
    C.Change(Fields);
    TWavReader Reader(Write(WavBytes(Fields)));
    EXPECT_EQ(Reader.IsValid(), C.Valid);
    EXPECT_EQ(Reader.IsFormatSupported(), C.Supported);
    EXPECT_EQ(MessageOf<EWavReadError>([&] { (void)Reader.LoadToBuffer(); }), C.Message);
    EXPECT_EQ(Reader.IsValid(), C.Valid);
}

const std::string BadFormat = "Invalid or unsupported WAV format";

INSTANTIATE_TEST_SUITE_P(
    WavReader, WavReject,
    ::testing::Values(
        TRejectCase{"Rifx", [](TWavFields& S) { S.RiffId = "RIFX"; }, false, true, BadFormat},
        TRejectCase{"LowerCaseRiff", [](TWavFields& S) { S.RiffId = "riff"; }, false, true, BadFormat},
        TRejectCase{"NotWave", [](TWavFields& S) { S.WaveId = "AVI "; }, false, true, BadFormat},
        TRejectCase{"NoFmt", [](TWavFields& S) { S.FmtId = "fmt_"; }, false, true, BadFormat},
        TRejectCase{"FloatSamples", [](TWavFields& S) { S.AudioFormat = 3; }, false, false, BadFormat},
        TRejectCase{"EighteenByteFormatChunk",
                    [](TWavFields& S) {
                        S.FmtSize = 18;
                        S.BeforeData = {0, 0};
                    },
                    false, true, BadFormat},
        TRejectCase{"ListChunkBeforeData",
                    [](TWavFields& S) { S.BeforeData = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'}; }, false,
                    true, BadFormat},
        TRejectCase{"BadIdBeatsStereo",
                    [](TWavFields& S) {
                        S.DataId = "DATA";
                        S.Channels = 2;
                    },
                    false, false, BadFormat},
        TRejectCase{"Stereo", [](TWavFields& S) { S.Channels = 2; }, true, false,
                    "Unsupported WAV format: 2 channels, 16 bits/sample"},
        TRejectCase{"TwentyFourBits", [](TWavFields& S) { S.Bits = 24; }, true, false,
                    "Unsupported WAV format: 1 channels, 24 bits/sample"},
        TRejectCase{"NoChannels", [](TWavFields& S) { S.Channels = 0; }, true, false,
                    "Unsupported WAV format: 0 channels, 16 bits/sample"},
        TRejectCase{"DataCutShort", [](TWavFields& S) { S.DataSize = 9; }, true, true, "Failed to read WAV data"},
        TRejectCase{"HeaderOnly",
                    [](TWavFields& S) {
                        S.Data.clear();
                        S.DataSize = 2;
                    },
                    true, true, "Failed to read WAV data"}),
    [](const auto& Info) { return Info.param.Name; });

TEST_F(WavReader, ExtraBytesAfterTheDataAreNotRead) {
    TWavFields Fields;
    Fields.Data = {0x00, 0x40, 0x00, 0x20, 0xFF, 0x7F, 0xFF, 0x7F};
    Fields.DataSize = 4;
    const auto Buffer = TWavReader(Write(WavBytes(Fields))).LoadToBuffer();
    EXPECT_EQ(Buffer->SampleCount(), 2);
    EXPECT_EQ(Buffer->Samples(0), 0.5);
    EXPECT_EQ(Buffer->Samples(1), 0.25);
}

// Counts what the reader asks of the stream.
class TWatchedStream final : public TStream {
public:
    explicit TWatchedStream(std::vector<uint8_t> Bytes) : FInner(std::move(Bytes)) {}
    int64_t Read(void* Buffer, int64_t Count) override {
        LargestRead = std::max(LargestRead, Count);
        return FInner.Read(Buffer, Count);
    }
    int64_t Write(const void* Buffer, int64_t Count) override { return FInner.Write(Buffer, Count); }
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override { return FInner.Seek(Offset, Origin); }
    int64_t LargestRead = 0;

private:
    TMemoryStream FInner;
};

TEST_F(WavReader, HostileDataSizeIsRefusedBeforeAnyReservation) {
    TWavFields Fields;
    Fields.DataSize = 100'000'000;
    TWatchedStream Stream(WavBytes(Fields));
    TWavReader Reader(Write(WavBytes({})));
    EXPECT_EQ(MessageOf<EWavReadError>([&] { (void)Reader.LoadFromStream(Stream); }), "Failed to read WAV data");
    EXPECT_EQ(Reader.DataSize(), 100'000'000u);
    EXPECT_EQ(Stream.LargestRead, 44);  // the data were never asked for
}

TEST_F(WavReader, SizesThatCannotBeLoadedAreRangeErrors) {
    // The size limits come before the comparison with the bytes present.
    struct TCase {
        const char* Name;
        uint32_t DataSize;
        uint32_t SampleRate;
    };
    for (const TCase& C : {TCase{"EmptyData", 0, 22050}, TCase{"DataSizeOf2To31", 0x80000000u, 22050},
                           TCase{"LargestDataSize", 0xFFFFFFFFu, 22050}, TCase{"RateOf2To31", 8, 0x80000000u}}) {
        TWavFields Fields;
        Fields.DataSize = C.DataSize;
        Fields.SampleRate = C.SampleRate;
        TWavReader Reader(Write(WavBytes(Fields)));
        EXPECT_EQ(MessageOf<ERangeError>([&] { (void)Reader.LoadToBuffer(); }), "Range check error") << C.Name;
    }
    TWavFields Fields;
    Fields.SampleRate = 0x80000000u;
    const TWavReader Reader(Write(WavBytes(Fields)));
    EXPECT_EQ(MessageOf<ERangeError>([&] { (void)Reader.SampleRate(); }), "Range check error");
}

TEST_F(WavReader, DurationOfOddHeaders) {
    struct TCase {
        const char* Name;
        uint16_t Channels;
        uint16_t Bits;
        uint32_t SampleRate;
        int64_t DataSize;
        double Duration;
    };
    const double Inf = std::numeric_limits<double>::infinity();
    for (const TCase& C : {TCase{"Stereo", 2, 16, 8000, 32000, 1.0}, TCase{"NoChannels", 0, 16, 8000, 32000, Inf},
                           TCase{"FourBits", 1, 4, 8000, 32000, Inf}, TCase{"ZeroRate", 1, 16, 0, 32000, 0.0}}) {
        TWavFields Fields;
        Fields.Channels = C.Channels;
        Fields.Bits = C.Bits;
        Fields.SampleRate = C.SampleRate;
        Fields.DataSize = C.DataSize;
        EXPECT_EQ(TWavReader(Write(WavBytes(Fields))).Duration(), C.Duration) << C.Name;
    }
    TWavFields Empty;
    Empty.Channels = 0;
    Empty.DataSize = 0;
    EXPECT_TRUE(std::isnan(TWavReader(Write(WavBytes(Empty))).Duration()));

    TWavFields Huge;
    Huge.SampleRate = 0xFFFFFFFFu;
    Huge.Channels = 2;
    const TWavReader Reader(Write(WavBytes(Huge)));
    EXPECT_EQ(MessageOf<EIntOverflow>([&] { (void)Reader.Duration(); }), "Integer overflow");
}

TEST_F(WavReader, LoadFromStreamStartsAtTheCurrentPosition) {
    TWavFields Fields;
    Fields.Bits = 8;
    Fields.SampleRate = 8000;
    Fields.Data = {0, 128, 255};
    std::vector<uint8_t> Container(100, 'x');
    const auto Wav = WavBytes(Fields);
    Container.insert(Container.end(), Wav.begin(), Wav.end());
    Container.push_back('y');
    TMemoryStream Stream(Container);
    Stream.SetPosition(100);

    TWavReader Reader(Write(WavBytes({})));  // a 16-bit file; the stream replaces its header
    const auto Buffer = Reader.LoadFromStream(Stream);
    EXPECT_EQ(Reader.BitsPerSample(), 8);
    EXPECT_EQ(Reader.SampleRate(), 8000);
    EXPECT_EQ(Buffer->SampleCount(), 3);
    EXPECT_EQ(Buffer->Samples(2), 0.9921875);
    EXPECT_EQ(Stream.Position(), 147);  // left where the data end

    Stream.SetPosition(0);  // not a header
    EXPECT_EQ(MessageOf<EWavReadError>([&] { (void)Reader.LoadFromStream(Stream); }), BadFormat);
    EXPECT_FALSE(Reader.IsValid());
    Stream.SetPosition(static_cast<int64_t>(Container.size()) - 10);
    EXPECT_EQ(MessageOf<EWavReadError>([&] { (void)Reader.LoadFromStream(Stream); }),
              "Invalid WAV file: cannot read header");
}

TEST_F(WavReader, LoadingRereadsTheFile) {
    TWavFields Fields;
    const std::string Path = Write(WavBytes(Fields));
    TWavReader Reader(Path);
    EXPECT_TRUE(Reader.IsFormatSupported());

    Fields.Channels = 2;
    Write(WavBytes(Fields));
    EXPECT_EQ(MessageOf<EWavReadError>([&] { (void)Reader.LoadToBuffer(); }),
              "Unsupported WAV format: 2 channels, 16 bits/sample");
    EXPECT_EQ(Reader.Channels(), 2);  // the header holds what the load read
    EXPECT_TRUE(Reader.IsValid());

    std::filesystem::remove(Path);
    EXPECT_EQ(
        MessageOf<EFOpenError>([&] { (void)Reader.LoadToBuffer(); }).rfind("Cannot open file \"" + Path + "\".", 0),
        0u);
}

}  // namespace
