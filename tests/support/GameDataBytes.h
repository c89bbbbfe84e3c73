#pragma once

// The game's data as bytes, for the tests, the benchmark and the fuzz seeds:
// DAT archives of both games (LZSS and zlib entries), FRM art, palettes,
// heads.lst, and a whole synthetic game folder with one talking head whose
// nine phoneme frames each have their own colour.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace quorvane::test {

inline void PutU32LE(TBytes& B, uint32_t V) {
    for (int I = 0; I < 4; ++I) B.push_back(static_cast<uint8_t>(V >> (8 * I)));
}
inline void PutU32BE(TBytes& B, uint32_t V) {
    for (int I = 3; I >= 0; --I) B.push_back(static_cast<uint8_t>(V >> (8 * I)));
}
inline void PutU16BE(TBytes& B, uint32_t V) {
    B.push_back(static_cast<uint8_t>(V >> 8));
    B.push_back(static_cast<uint8_t>(V));
}

// ---- LZSS as Fallout 1 packs it ----

// Greedy: the longest earlier run (3 to 18 bytes) that does not overlap what
// it writes, searched among the last Window ring positions.
inline TBytes LzssEncode(const TBytes& In, size_t Window = 1024) {
    std::vector<uint8_t> Ring(4096, ' ');
    size_t R = 4078;
    TBytes Out;
    size_t P = 0;
    while (P < In.size()) {
        const size_t FlagAt = Out.size();
        Out.push_back(0);
        for (int Bit = 0; Bit < 8 && P < In.size(); ++Bit) {
            size_t Best = 0, BestPos = 0;
            const size_t Max = std::min<size_t>(18, In.size() - P);
            for (size_t Back = Max; Back <= Window; ++Back) {
                const size_t Pos = (R + 4096 - Back) & 4095;
                size_t L = 0;
                while (L < Max && Ring[(Pos + L) & 4095] == In[P + L]) ++L;
                if (L > Best) {
                    Best = L;
                    BestPos = Pos;
                    if (L == Max) break;
                }
            }
            const auto Put = [&](uint8_t B) {
                Ring[R] = B;
                R = (R + 1) & 4095;
            };
            if (Best >= 3) {
                Out.push_back(static_cast<uint8_t>(BestPos & 0xFF));
                Out.push_back(static_cast<uint8_t>(((BestPos >> 4) & 0xF0) | (Best - 3)));
                for (size_t I = 0; I < Best; ++I) Put(In[P + I]);
                P += Best;
            } else {
                Out[FlagAt] = static_cast<uint8_t>(Out[FlagAt] | (1u << Bit));
                Out.push_back(In[P]);
                Put(In[P]);
                ++P;
            }
        }
    }
    return Out;
}

// ---- Archives ----

enum class TDatPack : uint8_t {
    Stored,        // Fallout 1 flag 0x20 / Fallout 2 flag 0
    LzssBlocks,    // Fallout 1 flag 0x40, blocks of up to 16384 bytes packed with LZSS
    StoredBlocks,  // Fallout 1 flag 0x40, every block stored (high bit set)
    Zlib,          // Fallout 2 flag 1
};

struct TDatFile {
    std::string Path;  // '\' between folders
    TBytes Data;
    TDatPack Pack = TDatPack::Stored;
};

inline TBytes ZlibBytes(const TBytes& In) {
    uLongf Size = compressBound(static_cast<uLong>(In.size()));
    TBytes Out(Size);
    compress2(Out.data(), &Size, In.data(), static_cast<uLong>(In.size()), 9);
    Out.resize(Size);
    return Out;
}

// Fallout 1's block framing for flag 0x40.
inline TBytes Dat1Blocks(const TBytes& Data, bool Stored) {
    TBytes Out;
    for (size_t At = 0; At < Data.size(); At += 16384) {
        const TBytes Block(Data.begin() + static_cast<ptrdiff_t>(At),
                           Data.begin() + static_cast<ptrdiff_t>(std::min(Data.size(), At + 16384)));
        const TBytes Packed = Stored ? Block : LzssEncode(Block);
        PutU16BE(Out, Stored ? 0x8000u | static_cast<uint32_t>(Block.size()) : static_cast<uint32_t>(Packed.size()));
        Out.insert(Out.end(), Packed.begin(), Packed.end());
    }
    return Out;
}

// One entry of a Fallout 1 directory, its data wherever the caller puts it.
struct TDat1Record {
    std::string Path;  // '\\' between folders
    uint32_t Flags = 0x20;
    uint32_t Offset = 0;
    uint32_t Unpacked = 0;
    uint32_t Packed = 0;
};

// The directory: folders upper-cased and sorted as the game's own archives
// hold them, the root "." first; each folder's files in the order given.
inline TBytes Dat1Directory(const std::vector<TDat1Record>& Records) {
    const auto Upper = [](std::string S) {
        for (char& C : S) C = static_cast<char>(C >= 'a' && C <= 'z' ? C - 32 : C);
        return S;
    };
    std::map<std::string, std::vector<const TDat1Record*>> Dirs{{".", {}}};
    for (const TDat1Record& R : Records) {
        const size_t Cut = R.Path.rfind('\\');
        Dirs[Cut == std::string::npos ? "." : Upper(R.Path.substr(0, Cut))].push_back(&R);
    }
    TBytes B;
    PutU32BE(B, static_cast<uint32_t>(Dirs.size()));
    PutU32BE(B, static_cast<uint32_t>(Dirs.size()));
    PutU32BE(B, 0);
    PutU32BE(B, 0);
    for (const auto& [Name, List] : Dirs) {
        B.push_back(static_cast<uint8_t>(Name.size()));
        B.insert(B.end(), Name.begin(), Name.end());
    }
    for (const auto& [Name, List] : Dirs) {
        PutU32BE(B, static_cast<uint32_t>(List.size()));
        PutU32BE(B, static_cast<uint32_t>(List.size()));
        PutU32BE(B, 16);
        PutU32BE(B, 0);
        for (const TDat1Record* R : List) {
            const size_t Cut = R->Path.rfind('\\');
            const std::string File = Upper(Cut == std::string::npos ? R->Path : R->Path.substr(Cut + 1));
            B.push_back(static_cast<uint8_t>(File.size()));
            B.insert(B.end(), File.begin(), File.end());
            PutU32BE(B, R->Flags);
            PutU32BE(B, R->Offset);
            PutU32BE(B, R->Unpacked);
            PutU32BE(B, R->Packed);
        }
    }
    return B;
}

inline TBytes Dat1Bytes(const std::vector<TDatFile>& Files) {
    std::vector<TDat1Record> Records;
    std::vector<TBytes> Stored;
    for (const TDatFile& F : Files) {
        const bool Plain = F.Pack == TDatPack::Stored;
        Stored.push_back(Plain ? F.Data : Dat1Blocks(F.Data, F.Pack == TDatPack::StoredBlocks));
        Records.push_back({F.Path, Plain ? 0x20u : 0x40u, 0, static_cast<uint32_t>(F.Data.size()),
                           Plain ? 0u : static_cast<uint32_t>(Stored.back().size())});
    }
    auto At = static_cast<uint32_t>(Dat1Directory(Records).size());
    for (size_t I = 0; I < Records.size(); ++I) {
        Records[I].Offset = At;
        At += static_cast<uint32_t>(Stored[I].size());
    }
    TBytes B = Dat1Directory(Records);
    for (const TBytes& S : Stored) B.insert(B.end(), S.begin(), S.end());
    return B;
}

inline TBytes Dat2Bytes(const std::vector<TDatFile>& Files) {
    TBytes B, Index;
    PutU32LE(Index, static_cast<uint32_t>(Files.size()));
    for (const TDatFile& F : Files) {
        const TBytes Stored = F.Pack == TDatPack::Zlib ? ZlibBytes(F.Data) : F.Data;
        PutU32LE(Index, static_cast<uint32_t>(F.Path.size()));
        Index.insert(Index.end(), F.Path.begin(), F.Path.end());
        Index.push_back(F.Pack == TDatPack::Zlib ? 1 : 0);
        PutU32LE(Index, static_cast<uint32_t>(F.Data.size()));
        PutU32LE(Index, static_cast<uint32_t>(Stored.size()));
        PutU32LE(Index, static_cast<uint32_t>(B.size()));
        B.insert(B.end(), Stored.begin(), Stored.end());
    }
    B.insert(B.end(), Index.begin(), Index.end());
    PutU32LE(B, static_cast<uint32_t>(Index.size()));
    PutU32LE(B, static_cast<uint32_t>(B.size() + 4));
    return B;
}

// ---- Art ----

struct TFrmFrameFields {
    uint16_t Width = 0;
    uint16_t Height = 0;
    int16_t OffsetX = 0;
    int16_t OffsetY = 0;
    TBytes Pixels{};          // Width x Height unless set otherwise
    int64_t PixelCount = -1;  // the frame's stored count; -1: the size of Pixels
};

struct TFrmFields {
    uint16_t Fps = 10;
    int16_t ShiftX = 0;
    int16_t ShiftY = 0;
    int64_t FrameCount = -1;  // -1: the number of Frames
    std::vector<TFrmFrameFields> Frames{};
};

inline TBytes FrmBytes(const TFrmFields& F) {
    TBytes B;
    PutU32BE(B, 4);
    PutU16BE(B, F.Fps);
    PutU16BE(B, 0);
    PutU16BE(B, static_cast<uint32_t>(F.FrameCount >= 0 ? F.FrameCount : static_cast<int64_t>(F.Frames.size())));
    for (int I = 0; I < 6; ++I) PutU16BE(B, static_cast<uint16_t>(F.ShiftX));
    for (int I = 0; I < 6; ++I) PutU16BE(B, static_cast<uint16_t>(F.ShiftY));
    for (int I = 0; I < 6; ++I) PutU32BE(B, 0);
    const size_t SizeAt = B.size();
    PutU32BE(B, 0);
    for (const TFrmFrameFields& Fr : F.Frames) {
        PutU16BE(B, Fr.Width);
        PutU16BE(B, Fr.Height);
        PutU32BE(B, static_cast<uint32_t>(Fr.PixelCount >= 0 ? Fr.PixelCount : static_cast<int64_t>(Fr.Pixels.size())));
        PutU16BE(B, static_cast<uint16_t>(Fr.OffsetX));
        PutU16BE(B, static_cast<uint16_t>(Fr.OffsetY));
        B.insert(B.end(), Fr.Pixels.begin(), Fr.Pixels.end());
    }
    const auto Size = static_cast<uint32_t>(B.size() - 62);
    for (int I = 0; I < 4; ++I) B[SizeAt + static_cast<size_t>(I)] = static_cast<uint8_t>(Size >> (8 * (3 - I)));
    return B;
}

// A frame of one palette index, with a transparent border of one pixel.
inline TFrmFrameFields SolidFrame(uint16_t Width, uint16_t Height, uint8_t Index, int16_t OffsetX = 0) {
    TFrmFrameFields Fr{Width, Height, OffsetX, 0, TBytes(size_t{Width} * Height, Index)};
    for (uint16_t Y = 0; Y < Height; ++Y)
        for (uint16_t X = 0; X < Width; ++X)
            if (X == 0 || Y == 0 || X + 1 == Width || Y + 1 == Height) Fr.Pixels[size_t{Y} * Width + X] = 0;
    return Fr;
}

// The synthetic head's phoneme frame F is drawn in palette index HeadIndex(F).
inline uint8_t HeadIndex(int Frame) { return static_cast<uint8_t>(20 + Frame); }
inline constexpr uint16_t HeadWidth = 120;
inline constexpr uint16_t HeadHeight = 150;

// Nine frames (or Count), each its own index; OffsetX on every frame.
inline TBytes HeadPhonemeFrm(int Count = 9, int16_t OffsetX = 0) {
    TFrmFields F;
    for (int I = 0; I < Count; ++I) F.Frames.push_back(SolidFrame(HeadWidth, HeadHeight, HeadIndex(I), OffsetX));
    return FrmBytes(F);
}

// Palette index I on the 0-63 scale; entries 20..28 are far apart.
inline uint8_t PaletteChannel(int Index, int Channel) {
    return static_cast<uint8_t>((Index * (7 + 13 * Channel) + 11 * Channel) % 64);
}
inline TBytes PaletteBytes() {
    TBytes B;
    for (int I = 0; I < 256; ++I)
        for (int C = 0; C < 3; ++C) B.push_back(I == 0 ? 0 : PaletteChannel(I, C));
    B.resize(768 + 32768, 0);
    return B;
}

// ---- A whole game ----

enum class TGameLayout : uint8_t {
    Fallout1Archives,  // master.dat (DAT1, LZSS), critter.dat
    Fallout2Archives,  // master.dat (DAT2, zlib), critter.dat, patch000.dat
    LooseData,         // a mod's data folder alone
};

// heads.lst with "reser" and the synthetic head "tester" (number 1) with one
// fidget per mood, whose art and the palette the game data holds.
inline std::vector<TDatFile> SyntheticHeadFiles(int Frames = 9, int16_t OffsetX = 0) {
    return {{"art\\heads\\heads.lst", {'r', 'e', 's', 'e', 'r', '\r', '\n', 't', 'e',  's', 't',
                                       'e', 'r', ',', '1', ',', '1',  ',',  '1', '\r', '\n'}},
            {"art\\heads\\testergp.frm", HeadPhonemeFrm(Frames, OffsetX)},
            {"art\\heads\\testernp.frm", HeadPhonemeFrm(Frames, OffsetX)},
            {"art\\heads\\testerbp.frm", HeadPhonemeFrm(Frames, OffsetX)},
            {"art\\heads\\testergf1.frm", HeadPhonemeFrm(1)},
            {"art\\heads\\testernf1.frm", HeadPhonemeFrm(1)},
            {"art\\heads\\testerbf1.frm", HeadPhonemeFrm(1)},
            {"color.pal", PaletteBytes()}};
}

// Writes the game folder; the loose layout writes its files with mixed-case names.
inline void WriteGameFolder(const std::filesystem::path& Folder, TGameLayout Layout,
                            std::vector<TDatFile> Files = SyntheticHeadFiles()) {
    std::filesystem::create_directories(Folder);
    if (Layout == TGameLayout::LooseData) {
        for (const TDatFile& F : Files) {
            std::string Rel = F.Path;
            std::replace(Rel.begin(), Rel.end(), '\\', '/');
            if (Rel.starts_with("art/")) Rel = "ART/" + Rel.substr(4);
            const std::filesystem::path P = Folder / Rel;
            std::filesystem::create_directories(P.parent_path());
            WriteBytes(P, F.Data);
        }
        return;
    }
    const bool One = Layout == TGameLayout::Fallout1Archives;
    for (TDatFile& F : Files) F.Pack = One ? TDatPack::LzssBlocks : TDatPack::Zlib;
    WriteBytes(Folder / "master.dat", One ? Dat1Bytes(Files) : Dat2Bytes(Files));
    const std::vector<TDatFile> Critter = {{"art\\critters\\hmjmpsaa.frm", HeadPhonemeFrm(1)}};
    WriteBytes(Folder / "critter.dat", One ? Dat1Bytes(Critter) : Dat2Bytes(Critter));
    if (!One)
        WriteBytes(Folder / "patch000.dat", Dat2Bytes({{"text\\english\\readme.txt", {'p', 'a', 't', 'c', 'h'}}}));
    std::filesystem::create_directories(Folder / "data");
}

}  // namespace quorvane::test
