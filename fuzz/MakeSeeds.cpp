// Writes small valid files as seed corpora: fuzz_make_seeds <corpus root>.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "audio/uAcmBits.h"
#include "audio/uAcmEncoder.h"
#include "support/GameDataBytes.h"
#include "support/LipBytes.h"
#include "support/WavBytes.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

// A file that cannot be opened is skipped without stopping the run, so main creates the folders
// before the first call.
void Put(const std::filesystem::path& P, const std::vector<uint8_t>& Bytes) {
    std::FILE* F = std::fopen(P.string().c_str(), "wb");
    if (!F) return;
    std::fwrite(Bytes.data(), 1, Bytes.size(), F);
    std::fclose(F);
}

std::vector<uint8_t> Wav(uint16_t Channels, uint16_t Bits, uint32_t Rate, const std::vector<uint8_t>& Data) {
    return test::WavBytes({.Channels = Channels, .SampleRate = Rate, .Bits = Bits}, Data);
}

// The layouts real producers write, each around the same samples.
void PutWavLayouts(const std::filesystem::path& Dir, const std::vector<uint8_t>& Pcm16) {
    using namespace test;
    std::vector<double> Values;
    // Joins the bytes low first and scales by 32768: 0x80, 0xC1 is -16000, which becomes
    // -0.48828125. Testing I + 1 drops an odd last byte and also copes with empty input.
    for (size_t I = 0; I + 1 < Pcm16.size(); I += 2)
        Values.push_back(static_cast<int16_t>(Pcm16[I] | (Pcm16[I + 1] << 8)) / 32768.0);
    const TBytes Fmt = FmtChunk({});
    const auto Size = static_cast<uint32_t>(Pcm16.size());
    TBytes Fact;
    PutLE(Fact, Values.size(), 4);
    Put(Dir / "ffmpeg-list.wav", RiffFile({Fmt, InfoList("ISFT", "Lavf59.27.100"), Chunk("data", Pcm16)}));
    // A producer writing to a pipe cannot go back to fill in the sizes, so both are all ones here.
    Put(Dir / "ffmpeg-pipe.wav",
        RiffFile({Fmt, InfoList("ISFT", "Lavf59.27.100"), Chunk("data", Pcm16, 0xFFFFFFFF)}, "RIFF", 0xFFFFFFFF));
    Put(Dir / "bwf-bext.wav", RiffFile({Chunk("bext", TBytes(602, 0)), Fmt, Chunk("data", Pcm16)}));
    Put(Dir / "sndfile-title.wav", RiffFile({Fmt, InfoList("INAM", "Line 12"), Chunk("data", Pcm16)}));
    // A 40-byte fmt chunk is the extensible form; mask 3 means front left and front right.
    Put(Dir / "sox-ext-24-stereo.wav",
        RiffFile({FmtChunk({.Channels = 2, .Bits = 24, .Size = 40, .ChannelMask = 3}), Chunk("fact", Fact),
                  Chunk("data", EncodeSamples(Values, 24, false, 2))}));
    Put(Dir / "sox-ext-float.wav", RiffFile({FmtChunk({.Tag = 3, .Bits = 32, .Size = 40}), Chunk("fact", Fact),
                                             Chunk("data", EncodeSamples(Values, 32, true))}));
    Put(Dir / "float64-fmt18.wav", RiffFile({FmtChunk({.Tag = 3, .Bits = 64, .Size = 18}), Chunk("fact", Fact),
                                             Chunk("data", EncodeSamples(Values, 64, true))}));
    Put(Dir / "pcm32-6ch.wav",
        RiffFile({FmtChunk({.Channels = 6, .Bits = 32}), Chunk("data", EncodeSamples(Values, 32, false, 6))}));
    Put(Dir / "pcm8-stereo.wav",
        RiffFile({FmtChunk({.Channels = 2, .Bits = 8}), Chunk("data", EncodeSamples(Values, 8, false, 2))}));
    // In RF64 the 32-bit sizes are all ones and the real lengths stand in ds64, so that chunk has
    // to come before the data.
    Put(Dir / "junk-rf64.wav", RiffFile({Ds64Chunk(Size + 100, Size, Values.size()), Chunk("JUNK", TBytes(28, 0)), Fmt,
                                         Chunk("data", Pcm16, 0xFFFFFFFF)},
                                        "RF64", 0xFFFFFFFF));
    // RIFF pads chunks to an even length. This three-byte chunk has its pad byte; the next file
    // leaves it out, so its data chunk starts one byte earlier.
    Put(Dir / "odd-chunk-pad.wav", RiffFile({Fmt, Chunk("odd ", {1, 2, 3}), Chunk("data", Pcm16)}));
    Put(Dir / "odd-chunk-no-pad.wav", RiffFile({Fmt, Chunk("odd ", {1, 2, 3}, -1, false), Chunk("data", Pcm16)}));
    Put(Dir / "cue-list-after.wav",
        RiffFile({Fmt, Chunk("data", Pcm16), Chunk("cue ", TBytes(28, 0)), InfoList("INAM", "Take 3")}));
    // The RIFF size is 0x24 (36) above the data size: 4 bytes of form type, 24 of a plain fmt
    // chunk and 8 of the data chunk's header.
    Put(Dir / "espeak-placeholder.wav", RiffFile({Fmt, Chunk("data", Pcm16, 0x7FFFF000)}, "RIFF", 0x7FFFF024));
    const TBytes Whole = RiffFile({Fmt, Chunk("data", Pcm16)}, "RIFF", 0);
    // Cutting 37 bytes leaves 91 of main's 128 sample bytes, so the file ends in the middle of a
    // 16-bit sample.
    Put(Dir / "truncated.wav", TBytes(Whole.begin(), Whole.end() - 37));
    Put(Dir / "riff-size-all-ones.wav", RiffFile({Fmt, Chunk("data", Pcm16)}, "RIFF", 0xFFFFFFFF));
    Put(Dir / "alaw.wav", RiffFile({FmtChunk({.Tag = 6, .Bits = 8, .Size = 18}), Chunk("data", TBytes(64, 0xD5))}));
    // The samples come before the format that tells how to read them.
    Put(Dir / "data-before-fmt.wav", RiffFile({Chunk("data", Pcm16), Fmt}));
}

}  // namespace

int main(int Argc, char** Argv) {
    if (Argc < 2) return 2;
    const std::filesystem::path Root = Argv[1];
    for (const char* Dir : {"WavReader", "LipV1", "LipV2", "LipDetect", "AcmDecoder", "MsgFile", "DatArchive", "Frm",
                            "Palette", "HeadList"})
        std::filesystem::create_directories(Root / Dir);

    std::vector<uint8_t> Pcm16, Pcm8;
    // A ramp of 16 steps, repeated four times: -16000 to 14000 in 16 bits, low byte first, and 32
    // to 212 in unsigned 8 bits, where 128 is silence.
    for (int I = 0; I < 64; ++I) {
        const int V = (I % 16 - 8) * 2000;
        Pcm16.push_back(static_cast<uint8_t>(V));
        Pcm16.push_back(static_cast<uint8_t>(V >> 8));
        Pcm8.push_back(static_cast<uint8_t>(128 + (I % 16 - 8) * 12));
    }
    Put(Root / "WavReader" / "mono16.wav", Wav(1, 16, 22050, Pcm16));
    Put(Root / "WavReader" / "mono8.wav", Wav(1, 8, 11025, Pcm8));
    // The same 128 bytes make 32 stereo frames here instead of 64 mono ones.
    Put(Root / "WavReader" / "stereo16.wav", Wav(2, 16, 44100, Pcm16));
    PutWavLayouts(Root / "WavReader", Pcm16);

    // Seven frames of every mouth state at 12 per second.
    const TBytes V1 = LipV1Bytes(
        {.Duration = 583,
         .Frames = {
             {0, 0, 128}, {83, 1, 128}, {167, 2, 128}, {250, 3, 128}, {333, 3, 128}, {417, 0, 128}, {500, 1, 128}}});
    Put(Root / "LipV1" / "frames.lip", V1);
    const TBytes Game = RealGameLip();
    Put(Root / "LipV2" / "game-order.lip", Game);
    TLipV2Fields LegacyFields = RealGameLipFields();
    // Only the byte order changes; the other fields stay those of the game's file.
    LegacyFields.BigEndian = false;
    const TBytes Legacy = LipV2Bytes(LegacyFields);
    Put(Root / "LipV2" / "little-endian.lip", Legacy);

    // The engine tells formats apart by the first four bytes: one file of each
    // kind it knows, one it does not, and one too short to tell.
    Put(Root / "LipDetect" / "v1.lip", V1);
    Put(Root / "LipDetect" / "v2-game-order.lip", Game);
    Put(Root / "LipDetect" / "v2-little-endian.lip", Legacy);
    Put(Root / "LipDetect" / "wave.wav", Wav(1, 8, 11025, Pcm8));
    Put(Root / "LipDetect" / "short.lip", {'L', 'I', 'P'});

    // ACM: what the encoder writes (linear and zero-run columns), and a small
    // hand-made stream with the other packing modes.
    std::vector<int16_t> Voice(3000);
    // 600 samples of silence, then 150 loud ones (-4000 to 3960) and 150 quiet ones (-300 to 297)
    // in turn. The arithmetic is unsigned and wraps below zero; the cast to 16 bits brings the
    // signed value back, as at I = 600, which gives -4000.
    for (size_t I = 600; I < Voice.size(); ++I)
        Voice[I] = static_cast<int16_t>(((I * 37) % 200 - 100) * (I % 300 < 150 ? 40 : 3));
    Put(Root / "AcmDecoder" / "encoded.acm", TAcmEncoder().Encode(Voice).Bytes);
    Put(Root / "AcmDecoder" / "encoded-coarse.acm", TAcmEncoder({TAcmQualityKind::qkStep, 200}).Encode(Voice).Bytes);
    const int Modes[] = {0, 3, 8, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 27, 29};
    // 32 samples, 2 levels, 4 rows
    std::vector<uint8_t> Modal = {0x97, 0x28, 0x03, 0x01, 32, 0, 0, 0, 1, 0, 0x22, 0x56, 0x42, 0x00};
    TAcmBitWriter Bits(Modal);
    // The fixed start value makes the seed the same on every run.
    uint32_t R = 7;
    // Two levels make 4 columns, and 4 columns of 4 rows hold 16 samples, so two blocks cover the
    // 32 that the header announces.
    for (int Block = 0; Block < 2; ++Block) {
        Bits.Write(15, 4);
        Bits.Write(3, 16);
        for (int C = 0; C < 4; ++C) {
            // Steps of two through the 15 modes reach a different one in each of the eight
            // columns: 0, 8, 17 and 19 in the first block, then 21, 23, 26 and 29.
            Bits.Write(static_cast<uint32_t>(Modes[(Block * 4 + C) * 2 % 15]), 5);
            for (int Field = 0; Field < 8; ++Field) {
                R = R * 1103515245u + 12345u;
                // Takes bit 16, because the lowest bits of such a generator repeat after very few
                // steps.
                Bits.Write((R >> 16) & 1, 1);
            }
        }
    }
    // The bits must all have reached Modal before it is written out.
    Bits.Flush();
    Put(Root / "AcmDecoder" / "modes.acm", Modal);

    // Message files: the first byte chooses the code page, UTF-8 detection and gender side.
    auto Text = [](std::string_view S) { return std::vector<uint8_t>(S.begin(), S.end()); };
    Put(Root / "MsgFile" / "english.msg",
        Text("\x02{100}{}{Bye.}\r\n# note\r\n{101}{Gen_1}{Hello <sir^madam>, \r\nwelcome.}\r\n{101}{G.ACM}{x}"));
    Put(Root / "MsgFile" / "russian.msg", Text("\x01{1}{RU_1}{\xCF\xF0\xE8\xE2\xE5\xF2}{+}{a{b}{c}"));
    // Choice byte 6 gives code page 2 (6 % 4), turns UTF-8 detection on (6 & 4) and gives gender
    // side 0.
    Put(Root / "MsgFile" / "utf8.msg", Text("\x06\xEF\xBB\xBF{1}{A}{\xD0\x9F\xD1\x80}"));
    // Choice byte 8 gives code page 0 without detection and gender side 1 (8 >> 3).
    Put(Root / "MsgFile" / "broken.msg", Text("\x08{1}{}{a}\n}{ 2}{}{b"));

    // Game data: small archives of both games with every kind of entry, the
    // synthetic head's art, a palette and a head list.
    TBytes Packable(1200);
    // Of every 97 bytes the first 60 cycle through five letters and the other 37 count upwards, so
    // a packer meets both repeats and plain runs.
    for (size_t I = 0; I < Packable.size(); ++I) Packable[I] = static_cast<uint8_t>(I % 97 < 60 ? 'a' + I % 5 : I);
    const std::vector<TDatFile> Files = {{"art\\heads\\xnp.frm", Packable, TDatPack::LzssBlocks},
                                         {"color.pal", TBytes(40, 3), TDatPack::Stored},
                                         {"text\\a.txt", Packable, TDatPack::StoredBlocks}};
    Put(Root / "DatArchive" / "fallout1.dat", Dat1Bytes(Files));
    std::vector<TDatFile> Files2 = Files;
    // The entries are changed by position, so these two lines depend on the order of Files. Entry
    // 1 stays stored.
    Files2[0].Pack = TDatPack::Zlib;
    Files2[2].Pack = TDatPack::Stored;
    Put(Root / "DatArchive" / "fallout2.dat", Dat2Bytes(Files2));
    TFrmFields Frm;
    Frm.ShiftX = 3;
    // Nine frames, one for each mouth frame, with offsets from -4 to 4 so that both directions
    // occur.
    for (int I = 0; I < 9; ++I) Frm.Frames.push_back(SolidFrame(6, 4, HeadIndex(I), static_cast<int16_t>(I - 4)));
    Put(Root / "Frm" / "head.frm", FrmBytes(Frm));
    const TBytes Palette = PaletteBytes();
    // 800 bytes are 32 more than the 768 that FuzzFrmOne gives the palette reader, so the seed
    // carries data past the colours. PaletteBytes has to return at least 800.
    Put(Root / "Palette" / "color.pal", TBytes(Palette.begin(), Palette.begin() + 800));
    // Mixes the line forms: a bare name, numbers after a comma or a space, an empty line, text
    // after a semicolon, and both line endings.
    const std::string List = "reser\r\nmrcus,3,3,3\r\n\r\nelder 2,2,2;x\n";
    Put(Root / "HeadList" / "heads.lst", TBytes(List.begin(), List.end()));
    return 0;
}
