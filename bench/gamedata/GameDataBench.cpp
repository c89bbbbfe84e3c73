// Opening a game's archive and decoding a head's phoneme art from it, on
// synthetic archives shaped like the games' master.dat: 20,000 entries and
// 300 MB (the data the index points at is a sparse region of the file; only
// the head's own entry holds real bytes, packed as each game packs it).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gamedata/uDatArchive.h"
#include "gamedata/uFrmFile.h"
#include "support/GameDataBytes.h"

namespace quorvane {
namespace {

using namespace quorvane::test;

constexpr uint32_t EntryCount = 20000;
constexpr uint64_t ArchiveSize = 300ull << 20;
const char* const HeadPath = "art\\heads\\eldernp.frm";

// Nine frames of 250 x 200 with the texture of painted art: runs of a few
// colours with noise, so LZSS and zlib pack it about as they pack real heads.
TBytes HeadArt() {
    TFrmFields F;
    uint32_t R = 12345;
    for (int Frame = 0; Frame < 9; ++Frame) {
        TFrmFrameFields Fr{250, 200, 0, 0, TBytes(250 * 200)};
        for (size_t I = 0; I < Fr.Pixels.size(); ++I) {
            R = R * 1103515245u + 12345u;
            Fr.Pixels[I] = static_cast<uint8_t>((I / 7 + Frame) % 40 + ((R >> 16) % 4));
        }
        F.Frames.push_back(std::move(Fr));
    }
    return FrmBytes(F);
}

// The other entries' names, spread over folders as the games' are.
std::string EntryName(uint32_t I) {
    static const char* const Folders[] = {"art\\critters\\", "art\\tiles\\",   "art\\items\\",           "sound\\sfx\\",
                                          "maps\\",          "proto\\items\\", "text\\english\\dialog\\"};
    char Name[32];
    std::snprintf(Name, sizeof Name, "f%05u.dat", I);
    return std::string(Folders[I % 7]) + Name;
}

void Write(const std::filesystem::path& P, const TBytes& Front, uint64_t Size, const TBytes& Back) {
    std::ofstream F(P, std::ios::binary | std::ios::trunc);
    F.write(reinterpret_cast<const char*>(Front.data()), static_cast<std::streamsize>(Front.size()));
    F.seekp(static_cast<std::streamoff>(Size - Back.size()));
    F.write(reinterpret_cast<const char*>(Back.data()), static_cast<std::streamsize>(Back.size()));
}

// Fallout 2: the head's zlib entry first, the rest in the sparse middle, the index at the end.
std::string Fallout2Archive(const std::filesystem::path& Folder) {
    const TBytes Packed = ZlibBytes(HeadArt());
    TBytes Index;
    PutU32LE(Index, EntryCount);
    const auto Add = [&](const std::string& Name, bool Zlib, uint32_t Size, uint32_t Stored, uint64_t Offset) {
        PutU32LE(Index, static_cast<uint32_t>(Name.size()));
        Index.insert(Index.end(), Name.begin(), Name.end());
        Index.push_back(Zlib ? 1 : 0);
        PutU32LE(Index, Size);
        PutU32LE(Index, Stored);
        PutU32LE(Index, static_cast<uint32_t>(Offset));
    };
    Add(HeadPath, true, static_cast<uint32_t>(HeadArt().size()), static_cast<uint32_t>(Packed.size()), 0);
    const uint64_t Span = (ArchiveSize - (2u << 20) - Packed.size()) / EntryCount;
    for (uint32_t I = 1; I < EntryCount; ++I)
        Add(EntryName(I), false, static_cast<uint32_t>(Span), static_cast<uint32_t>(Span), Packed.size() + I * Span);
    const uint64_t Size = ArchiveSize - (2u << 20) + Index.size() + 8;
    PutU32LE(Index, static_cast<uint32_t>(Index.size()));
    PutU32LE(Index, static_cast<uint32_t>(Size));
    const auto P = Folder / "master2.dat";
    Write(P, Packed, Size, Index);
    return P.string();
}

// Fallout 1: the directory first, then the head's LZSS blocks, the rest sparse.
std::string Fallout1Archive(const std::filesystem::path& Folder) {
    const TBytes Head = HeadArt();
    const TBytes Packed = Dat1Blocks(Head, false);
    std::vector<TDat1Record> Records;
    Records.reserve(EntryCount);
    Records.push_back({HeadPath, 0x40, 0, static_cast<uint32_t>(Head.size()), static_cast<uint32_t>(Packed.size())});
    for (uint32_t I = 1; I < EntryCount; ++I) Records.push_back({EntryName(I)});
    const size_t DirectorySize = Dat1Directory(Records).size();
    const uint64_t Span = (ArchiveSize - DirectorySize - Packed.size()) / EntryCount;
    Records[0].Offset = static_cast<uint32_t>(DirectorySize);
    for (uint32_t I = 1; I < EntryCount; ++I) {
        Records[I].Offset = static_cast<uint32_t>(DirectorySize + Packed.size() + I * Span);
        Records[I].Unpacked = static_cast<uint32_t>(Span);
    }
    TBytes Front = Dat1Directory(Records);
    Front.insert(Front.end(), Packed.begin(), Packed.end());
    const auto P = Folder / "master1.dat";
    Write(P, Front, ArchiveSize, {0});
    return P.string();
}

struct TArchives {
    std::filesystem::path Folder = std::filesystem::temp_directory_path() / "quorvane-bench-gamedata";
    std::string Fallout1, Fallout2;
    TArchives() {
        std::filesystem::create_directories(Folder);
        Fallout1 = Fallout1Archive(Folder);
        Fallout2 = Fallout2Archive(Folder);
    }
    ~TArchives() {
        std::error_code Ec;
        std::filesystem::remove_all(Folder, Ec);
    }
};

const TArchives& Archives() {
    static const TArchives A;
    return A;
}

const std::string& ArchiveOf(const benchmark::State& State) {
    return State.range(0) == 1 ? Archives().Fallout1 : Archives().Fallout2;
}

void BM_OpenIndex(benchmark::State& State) {
    const std::string& File = ArchiveOf(State);
    for (auto _ : State) {
        auto A = TDatArchive::Open(File);
        if (A->Entries().size() != EntryCount) State.SkipWithError("the archive lost entries");
        benchmark::DoNotOptimize(A);
    }
}
BENCHMARK(BM_OpenIndex)->Arg(1)->Arg(2)->ArgName("fallout")->Unit(benchmark::kMillisecond);

void BM_DecodeHeadPhonemes(benchmark::State& State) {
    auto A = TDatArchive::Open(ArchiveOf(State));
    const TDatEntry* E = A->Find(HeadPath);
    for (auto _ : State) {
        const TFrmFile F = TFrmFile::FromBytes(A->Read(*E), HeadPath);
        if (F.FrameCount() != 9) State.SkipWithError("the head lost frames");
        benchmark::DoNotOptimize(F);
    }
}
BENCHMARK(BM_DecodeHeadPhonemes)->Arg(1)->Arg(2)->ArgName("fallout")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvane

BENCHMARK_MAIN();
