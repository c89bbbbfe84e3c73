// The recording readers on bytes in memory, through the entry every file load
// takes: the sniffing, the WAV chunk walk, format checks and sample loading.
#include <memory>
#include <vector>

#include "FuzzCommon.h"
#include "FuzzTargets.h"
#include "audio/uRecordingReader.h"
#include "audio/uWavReader.h"

namespace quorvane::fuzz {

void FuzzWavReaderOne(const uint8_t* Data, size_t Size) {
    const std::vector<uint8_t> Bytes(Data, Data + Size);
    Tolerate([&] {
        const TRecording Recording = LoadRecordingFromBytes(Bytes, "fuzz.wav");
        TAudioBuffer& Buffer = *Recording.Buffer;
        Buffer.Normalize();
        (void)Buffer.GetRMS(0, Buffer.SampleCount() - 1);
        (void)Buffer.ExtractSegment(1, Buffer.SampleCount() / 2);
    });
    // What the window and the info command ask of a reader, loadable or not.
    Tolerate([&] {
        const TWavReader Reader(Bytes, "fuzz.wav");
        (void)Reader.IsValid();
        (void)Reader.IsFormatSupported();
        (void)Reader.FormatName();
        (void)Reader.Warnings();
        Tolerate([&] { Reader.CheckFormat(); });
        Tolerate([&] { (void)Reader.Duration(); });
        Tolerate([&] { (void)Reader.SampleRate(); });
    });
}

}  // namespace quorvane::fuzz
