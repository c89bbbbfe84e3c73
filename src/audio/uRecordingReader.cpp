/*
 * Loads a WAV or ACM file as a recording with a mono buffer, and turns buffers back into 16-bit
 * samples or WAV bytes. On loading, the file name chooses who reads the file, then the first four
 * bytes choose the decoder, with the name as fallback. The bytes are moved along from the read to
 * the decoder. In the other direction a buffer passes through AllSamples, a resampling if the
 * speech rate is wanted, and then Rounded.
 */
#include "audio/uRecordingReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/uAcmDecoder.h"
#include "audio/uResampler.h"
#include "audio/uWavReader.h"
#include "base/DelphiFormat.h"
#include "base/PathRules.h"
#include "base/Rounding.h"
#include "base/Streams.h"

namespace quorvane {

namespace {

TRecording LoadAcm(std::vector<uint8_t> Bytes, const std::string& FileName) {
    // The decoder takes over Bytes, so what AcmBytes keeps has to come from Decoder.Bytes(), not
    // from the moved-from parameter.
    const TAcmDecoder Decoder(std::move(Bytes), FileName);
    const std::vector<int16_t> Samples = Decoder.Decode();
    TRecording R;
    R.Kind = TRecordingKind::rkAcm;
    R.Buffer = BufferFromSpeechSamples(Samples);
    R.FormatName = "ACM";
    // The game's rate, not the header's. BufferFromSpeechSamples uses the same constant, so
    // Buffer, Duration and this field agree.
    R.SampleRate = GameSpeechRate;
    R.BitsPerSample = 16;
    R.Channels = 1;
    R.SampleCount = static_cast<int64_t>(Samples.size());
    R.Duration = R.Buffer->Duration();
    const uint16_t HeaderRate = Decoder.Header().SampleRate;
    if (HeaderRate != GameSpeechRate)
        R.Warnings.push_back(
            Format("The ACM file's header gives %d Hz; the game plays speech at 22050 Hz, so the "
                   "file is timed at 22050 Hz.",
                   {static_cast<int32_t>(HeaderRate)}));
    // Kept for a copy: re-encoding a game file would only lose quality.
    R.AcmBytes = Decoder.Bytes();
    return R;
}

TRecording LoadWav(std::vector<uint8_t> Bytes, const std::string& FileName) {
    TWavReader Reader(std::move(Bytes), FileName);
    TRecording R;
    R.Buffer = Reader.LoadToBuffer();
    R.Kind = TRecordingKind::rkWav;
    R.FormatName = Reader.FormatName();
    R.SampleRate = Reader.SampleRate();
    R.BitsPerSample = Reader.BitsPerSample();
    R.Channels = Reader.Channels();
    R.SampleCount = R.Buffer ? R.Buffer->SampleCount() : 0;
    R.Duration = Reader.Duration();
    R.Warnings = Reader.Warnings();
    return R;
}

}  // namespace

// Signatures come before the extension, which decides only for fewer than four bytes or an unknown
// start. The size test also keeps memcmp inside the data.
TRecordingKind RecordingKindOf(std::span<const uint8_t> Bytes, const std::string& FileName) {
    if (Bytes.size() >= 4) {
        if (std::memcmp(Bytes.data(), AcmSignature, 4) == 0) return TRecordingKind::rkAcm;
        // A RIFF file named .acm is still read as the WAV file it is.
        if (std::memcmp(Bytes.data(), "RIFF", 4) == 0 || std::memcmp(Bytes.data(), "RF64", 4) == 0 ||
            std::memcmp(Bytes.data(), "BW64", 4) == 0)
            return TRecordingKind::rkWav;
    }
    return HasFileExt(FileName, ".acm") ? TRecordingKind::rkAcm : TRecordingKind::rkWav;
}

bool IsAcmRecording(const std::string& FileName) {
    if (!FileExists(FileName)) return HasFileExt(FileName, ".acm");
    uint8_t Head[4] = {};
    int64_t Got = 0;
    try {
        TFileStream Stream(FileName, TFileMode::fmOpenReadShareDenyWrite);
        Got = Stream.Read(Head, 4);
    } catch (const std::exception&) {
        // The load that follows reports why the file cannot be read.
    }
    // Anything but four bytes read is passed as empty, so zeros left in Head are never compared
    // and the extension decides.
    return RecordingKindOf(std::span<const uint8_t>(Head, Got == 4 ? 4 : 0), FileName) == TRecordingKind::rkAcm;
}

std::vector<uint8_t> ReadRecordingFile(const std::string& FileName) {
    // The content is not known yet, so the name picks the reader; LoadRecordingFromBytes makes the
    // final choice.
    return HasFileExt(FileName, ".acm") ? ReadAcmFileBytes(FileName) : ReadWavFileBytes(FileName);
}

TRecording LoadRecording(const std::string& FileName) {
    return LoadRecordingFromBytes(ReadRecordingFile(FileName), FileName);
}

TRecording LoadRecordingFromBytes(std::vector<uint8_t> Bytes, const std::string& FileName) {
    // The condition is evaluated in full before either branch moves Bytes away.
    return RecordingKindOf(Bytes, FileName) == TRecordingKind::rkAcm ? LoadAcm(std::move(Bytes), FileName)
                                                                     : LoadWav(std::move(Bytes), FileName);
}

std::unique_ptr<TAudioBuffer> BufferFromSpeechSamples(const std::vector<int16_t>& Samples) {
    std::vector<uint8_t> Bytes(Samples.size() * 2);
    for (size_t I = 0; I < Samples.size(); ++I) {
        const auto U = static_cast<uint16_t>(Samples[I]);
        Bytes[2 * I] = static_cast<uint8_t>(U);
        Bytes[2 * I + 1] = static_cast<uint8_t>(U >> 8);
    }
    auto Buffer = std::make_unique<TAudioBuffer>();
    Buffer->LoadFrom16BitPCM(Bytes.data(), RangeChecked<int32_t>(Bytes.size()), GameSpeechRate);
    return Buffer;
}

namespace {

// Scales back by the 32768 that 16-bit loading divides by, so unnormalised 16-bit samples return
// unchanged. 1.0 gives 32768 and is clipped to 32767, while -1.0 gives -32768 exactly.
std::vector<int16_t> Rounded(const std::vector<double>& Samples) {
    std::vector<int16_t> Out(Samples.size());
    for (size_t I = 0; I < Samples.size(); ++I)
        Out[I] = static_cast<int16_t>(std::clamp(std::lround(Samples[I] * 32768.0), -32768L, 32767L));
    return Out;
}

std::vector<double> AllSamples(const TAudioBuffer& Buffer) {
    std::vector<double> Samples(static_cast<size_t>(Buffer.SampleCount()));
    for (int32_t I = 0; I < Buffer.SampleCount(); ++I) Samples[static_cast<size_t>(I)] = Buffer.Samples(I);
    return Samples;
}

}  // namespace

std::vector<int16_t> SixteenBitSamples(const TAudioBuffer& Buffer) { return Rounded(AllSamples(Buffer)); }

std::vector<int16_t> SpeechSamplesFor(const TAudioBuffer& Buffer) {
    std::vector<double> Samples = AllSamples(Buffer);
    // At the game's rate the resampler is skipped, so unnormalised 16-bit speech passes through
    // exactly. Rounding comes last, so the resampler works on doubles.
    if (Buffer.SampleRate() != GameSpeechRate)
        Samples = TResampler(Buffer.SampleRate(), GameSpeechRate).Process(Samples);
    return Rounded(Samples);
}

std::vector<uint8_t> MonoWavBytes(const std::vector<int16_t>& Samples, uint32_t SampleRate) {
    // The RIFF size field counts in 32 bits; beyond it the size would wrap around.
    if (Samples.size() > (0xFFFFFFFFu - 36) / 2)
        throw Exception(Format("Cannot write %s samples as one WAV file: it would be over 4 GiB",
                               {std::to_string(Samples.size())}));
    std::vector<uint8_t> B;
    B.reserve(44 + Samples.size() * 2);
    auto U32 = [&](uint32_t V) {
        for (int I = 0; I < 4; ++I) B.push_back(static_cast<uint8_t>(V >> (8 * I)));
    };
    auto U16 = [&](uint32_t V) {
        B.push_back(static_cast<uint8_t>(V));
        B.push_back(static_cast<uint8_t>(V >> 8));
    };
    auto Id = [&](const char* S) {
        for (int I = 0; I < 4; ++I) B.push_back(static_cast<uint8_t>(S[I]));
    };
    // Cannot wrap, given the limit above: the largest allowed count, 2147483629, gives a Size of
    // 4294967258 and a RIFF field of 4294967294.
    const auto Size = static_cast<uint32_t>(Samples.size() * 2);
    Id("RIFF");
    // Bytes after this field: 4 for WAVE, 24 for the fmt chunk, 8 for the data header, then the
    // samples. 100 samples give 236 in a 244-byte file.
    U32(36 + Size);
    Id("WAVE");
    Id("fmt ");
    U32(16);
    U16(1);  // PCM
    U16(1);  // mono
    U32(SampleRate);
    U32(SampleRate * 2);
    U16(2);
    U16(16);
    Id("data");
    U32(Size);
    for (const int16_t S : Samples) U16(static_cast<uint16_t>(S));
    return B;
}

void SilenceAcmStart(TAudioBuffer& Buffer) {
    // A buffer shorter than the artefact is silenced whole. The first SetSamples call also
    // switches a compact buffer to doubles, and it stays so until the next load.
    const int32_t End = std::min(AcmStartArtefactSamples, Buffer.SampleCount());
    for (int32_t I = 0; I < End; ++I) Buffer.SetSamples(I, 0.0);
}

}  // namespace quorvane
