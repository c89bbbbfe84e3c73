// The game data readers: archives of both games (index, then every entry),
// FRM art, the palette and heads.lst, each refusing damage with our own
// exception only.
#include "FuzzCommon.h"
#include "FuzzTargets.h"
#include "gamedata/uDatArchive.h"
#include "gamedata/uFrmFile.h"
#include "gamedata/uHeadList.h"
#include "gamedata/uPalette.h"
#include "gamedata/uTalkingHead.h"

namespace quorvane::fuzz {

void FuzzDatArchiveOne(const uint8_t* Data, size_t Size) {
    Tolerate([&] {
        auto Archive = TDatArchive::FromBytes(std::vector<uint8_t>(Data, Data + Size), "fuzz.dat");
        for (const TDatEntry& E : Archive->Entries()) {
            Tolerate([&] { (void)Archive->Read(E); });
            (void)Archive->Find(E.Path);
        }
    });
}

void FuzzFrmOne(const uint8_t* Data, size_t Size) {
    Tolerate([&] {
        const TFrmFile Frm = TFrmFile::FromBytes(std::vector<uint8_t>(Data, Data + Size), "fuzz.frm");
        // Drawn as a head, every frame, with the offsets it carries.
        const TPalette Palette = TPalette::FromBytes(std::vector<uint8_t>(768, 7), "fuzz.pal");
        const TLipTimeline Lip{{0, 2, 19, 1, 23, 25, 17, 8, 9}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}};
        for (uint64_t Position = 0; Position <= 10; ++Position)
            (void)ComposeHead(Frm, Palette, HeadFrameAt(Lip, Position).Frame, HeadOffsetAt(Lip, Frm, Position), 2);
    });
}

void FuzzPaletteOne(const uint8_t* Data, size_t Size) {
    Tolerate([&] { (void)TPalette::FromBytes(std::vector<uint8_t>(Data, Data + Size), "fuzz.pal"); });
}

void FuzzHeadListOne(const uint8_t* Data, size_t Size) {
    Tolerate([&] {
        const auto Heads = ParseHeadList(std::string_view(reinterpret_cast<const char*>(Data), Size), "heads.lst");
        if (!Heads.empty()) (void)FindHead(Heads, Heads.back().Stem);
    });
}

}  // namespace quorvane::fuzz
