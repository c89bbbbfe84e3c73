// WAV reader over a memory stream: the chunk walk, format checks, sample loading.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzCommon.h"
#include "FuzzTargets.h"
#include "audio/uWavReader.h"

namespace quorvane::fuzz {
namespace {

// The reader is created from a file; a tiny valid one stands in, then every
// input goes through LoadFromStream.
const std::string& SeedFile() {
    static const std::string Name = [] {
        const auto Path = std::filesystem::temp_directory_path() / "quorvane-fuzz-seed.wav";
        static const uint8_t Bytes[46] = {
            'R', 'I',  'F',  'F', 38, 0,    0,    0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16,  0, 0, 0, 1, 0, 1,
            0,   0x22, 0x56, 0,   0,  0x44, 0xAC, 0, 0,   2,   0,   16,  0,   'd', 'a', 't', 'a', 2, 0, 0, 0, 0, 0};
        std::FILE* F = std::fopen(Path.string().c_str(), "wb");
        std::fwrite(Bytes, 1, sizeof Bytes, F);
        std::fclose(F);
        return Path.string();
    }();
    return Name;
}

}  // namespace

void FuzzWavReaderOne(const uint8_t* Data, size_t Size) {
    TWavReader Reader(SeedFile());
    TMemoryStream Stream = StreamOf(Data, Size);
    Tolerate([&] {
        std::unique_ptr<TAudioBuffer> Buffer = Reader.LoadFromStream(Stream);
        Buffer->Normalize();
        (void)Buffer->GetRMS(0, Buffer->SampleCount() - 1);
        (void)Buffer->ExtractSegment(1, Buffer->SampleCount() / 2);
    });
    (void)Reader.IsValid();
    (void)Reader.IsFormatSupported();
    (void)Reader.FormatName();
    (void)Reader.Warnings();
    Tolerate([&] { Reader.CheckFormat(); });
    Tolerate([&] { (void)Reader.Duration(); });
    Tolerate([&] { (void)Reader.SampleRate(); });
}

}  // namespace quorvane::fuzz
