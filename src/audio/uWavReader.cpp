#include "audio/uWavReader.h"

#include <cstring>
#include <limits>
#include <vector>

#include "base/DelphiFormat.h"
#include "base/Rounding.h"

namespace quorvane {

namespace {
constexpr int64_t HeaderSize = sizeof(TWavHeader);

bool IdIs(const char (&Id)[4], const char* Expected) { return std::memcmp(Id, Expected, 4) == 0; }
}  // namespace

TWavReader::TWavReader(const std::string& AFileName) : FFileName(AFileName) {
    if (!FileExists(AFileName)) throw EWavReadError(Format("File not found: %s", {AFileName}));
    TFileStream Stream(AFileName, TFileMode::fmOpenReadShareDenyWrite);
    ReadHeader(Stream);
    FIsValid = ValidateHeader();
}

bool TWavReader::IsFormatSupported() const {
    return FHeader.NumChannels == 1 && (FHeader.BitsPerSample == 8 || FHeader.BitsPerSample == 16) &&
           FHeader.AudioFormat == 1;
}

std::unique_ptr<TAudioBuffer> TWavReader::LoadToBuffer() {
    TFileStream Stream(FFileName, TFileMode::fmOpenReadShareDenyWrite);
    return LoadFromStream(Stream);
}

std::unique_ptr<TAudioBuffer> TWavReader::LoadFromStream(TStream& Stream) {
    ReadHeader(Stream);
    FIsValid = ValidateHeader();
    if (!FIsValid) throw EWavReadError("Invalid or unsupported WAV format");
    if (!IsFormatSupported())
        throw EWavReadError(Format("Unsupported WAV format: %d channels, %d bits/sample",
                                   {FHeader.NumChannels, FHeader.BitsPerSample}));

    // The data block is sized by a signed 32-bit count and must hold at least one byte.
    const int32_t Size = RangeChecked<int32_t>(FHeader.DataSize);
    if (Size == 0) throw ERangeError();
    // A damaged header must not make us reserve memory for data that is not there.
    if (Stream.Size() - Stream.Position() < Size) throw EWavReadError("Failed to read WAV data");
    std::vector<uint8_t> Data(static_cast<size_t>(Size));
    if (Stream.Read(Data.data(), Size) < Size) throw EWavReadError("Failed to read WAV data");

    auto Buffer = std::make_unique<TAudioBuffer>();
    Buffer->LoadFromPCM(Data.data(), Size, SampleRate(), FHeader.BitsPerSample, FHeader.NumChannels);
    return Buffer;
}

double TWavReader::Duration() const {
    if (FHeader.SampleRate == 0) return 0;
    const uint32_t Divisor =
        CheckedMulU(CheckedMulU(FHeader.SampleRate, FHeader.NumChannels), FHeader.BitsPerSample / 8u);
    // A divisor of 0 gives an infinity or NaN, not an error.
    return static_cast<double>(static_cast<long double>(FHeader.DataSize) / Divisor);
}

int32_t TWavReader::SampleRate() const { return RangeChecked<int32_t>(FHeader.SampleRate); }

bool TWavReader::ValidateHeader() const {
    return IdIs(FHeader.RiffId, "RIFF") && IdIs(FHeader.WaveId, "WAVE") && IdIs(FHeader.FmtId, "fmt ") &&
           FHeader.AudioFormat == 1 && IdIs(FHeader.DataId, "data");
}

void TWavReader::ReadHeader(TStream& Stream) {
    // One raw read, as the file lays the header out; a short read leaves the rest as it was.
    if (Stream.Read(&FHeader, HeaderSize) < HeaderSize) throw EWavReadError("Invalid WAV file: cannot read header");
}

}  // namespace quorvane
