#pragma once

// The edited lip sync: phoneme segments on the game's position grid (44100 per
// second), segment i from its Start to the next one's (the last to End), each
// with the game's phoneme code. Loaded from a LIP V2 or V1 file, saved as LIP
// V2 in the game's form.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lipformat/uFalloutLipFormatV2.h"
#include "model/uPhonemeSegment.h"

namespace quorvane {

using TLipPosition = int64_t;

// 10 ms on the game's grid: boundaries snap to it.
inline constexpr TLipPosition LipSnapStep = LipGamePositionsPerSecond / 100;

// The game's files mark most changes with type 1 and some with 0; a marker
// keeps the type it was read with, and new ones get the common 1.
inline constexpr uint32_t NewMarkerType = 1;

struct TLipSegment {
    TLipPosition Start = 0;
    uint8_t Code = 0;
    uint32_t MarkerType = NewMarkerType;  // of the marker at Start
    friend bool operator==(const TLipSegment&, const TLipSegment&) = default;
};
using TLipSegmentArray = std::vector<TLipSegment>;

[[nodiscard]] double PositionToSeconds(TLipPosition Position);
// Rounded to the nearest position, halves to even; negative times give 0.
[[nodiscard]] TLipPosition SecondsToPosition(double Seconds);
// The nearest multiple of LipSnapStep.
[[nodiscard]] TLipPosition SnapPosition(TLipPosition Position);
// The end of a recording of that many samples at that rate, on the grid.
[[nodiscard]] TLipPosition RecordingEndPosition(int64_t SampleCount, int32_t SampleRate);

// The segments' content: a plain value, compared for "unchanged since load".
struct TLipTrack {
    TLipSegmentArray Segments;  // ascending Start, the first at 0, at least one
    TLipPosition End = 0;       // the recording's end; above every Start
    uint32_t EndMarkerType = NewMarkerType;
    friend bool operator==(const TLipTrack&, const TLipTrack&) = default;
};

class TLipDocument {
public:
    TLipDocument();
    ~TLipDocument();
    TLipDocument(const TLipDocument&) = delete;
    TLipDocument& operator=(const TLipDocument&) = delete;

    // ---- Loading ----
    // A LIP V2 file of either byte order or a LIP V1 file (its frames become
    // segments); load failures propagate as ELipReadError. RecordingEnd above 0
    // places the end there (the last segment grows or shrinks, segments behind
    // it go).
    void LoadFromFile(const std::string& FileName, TLipPosition RecordingEnd = 0);
    // One rest segment over the whole recording; no file.
    void NewForRecording(TLipPosition RecordingEnd);
    // Moves the end to a recording's end after loading (see LoadFromFile).
    void SetEnd(TLipPosition RecordingEnd);

    // ---- Content ----
    [[nodiscard]] const TLipTrack& Track() const { return FTrack; }
    // Replaces the content as it is (the edit history calls this).
    void SetTrack(TLipTrack Track) { FTrack = std::move(Track); }
    [[nodiscard]] const TLipSegmentArray& Segments() const { return FTrack.Segments; }
    [[nodiscard]] int32_t SegmentCount() const { return static_cast<int32_t>(FTrack.Segments.size()); }
    [[nodiscard]] TLipPosition End() const { return FTrack.End; }
    [[nodiscard]] TLipPosition SegmentEnd(int32_t Index) const;
    // The segment covering Position (the last one for End and beyond), -1 when empty.
    [[nodiscard]] int32_t SegmentAt(TLipPosition Position) const;
    [[nodiscard]] bool Empty() const { return FTrack.Segments.empty(); }

    // ---- Saving ----
    // The LIP V2 object a save to FileName writes: the file as loaded while
    // nothing changed since (its bytes stay) and FileName is its own or names
    // the same ACM, else the game's form with the ACM name from FileName.
    [[nodiscard]] std::unique_ptr<TFalloutLipFileV2> BuildLipFile(const std::string& FileName) const;
    // The game check's problems of what a save to FileName would write.
    [[nodiscard]] std::vector<std::string> GameCheck(const std::string& FileName) const;
    // Written atomically (temporary file and rename); failures propagate and
    // leave any old file whole.
    void SaveToFile(const std::string& FileName);

    // ---- The file on disk ----
    // Its bytes differ from those loaded or saved last (another program wrote it); false
    // without a file name or when the file is gone (a save puts it back).
    [[nodiscard]] bool ChangedOnDisk() const;
    // Takes the file's present bytes as known: no more ChangedOnDisk until it changes again.
    void AcceptDiskContent();

    // ---- Conversions ----
    [[nodiscard]] static TLipTrack TrackFromLipFile(const TFalloutLipFileV2& Lip);
    // Aligned generation's segments on the grid, in the game's form (equal
    // neighbours merged, segments from End on dropped).
    [[nodiscard]] static TLipTrack TrackFromPhonemeSegments(const TPhonemeSegmentArray& Segments, TLipPosition End);

    // ---- File ----
    [[nodiscard]] const std::string& FileName() const { return FFileName; }
    // True when a file was loaded but not in the game's V2 form (LIP V1, little-endian V2).
    [[nodiscard]] bool Converted() const { return FConverted; }
    // The sound the file names in its ACM name field, as loaded or saved last
    // (what the game opens); empty without a file or for a LIP V1 file.
    [[nodiscard]] const std::string& AcmName() const { return FAcmName; }
    // A file is named and the track is not what it holds (converted, fitted to the recording, edited).
    [[nodiscard]] bool DiffersFromFile() const { return !FFileName.empty() && (!FLoaded || FTrack != FLoadedTrack); }

private:
    TLipTrack FTrack;
    std::string FFileName;
    bool FConverted = false;
    std::string FAcmName;
    // The game-form file as loaded and its track: saved byte for byte while unchanged.
    std::unique_ptr<TFalloutLipFileV2> FLoaded;
    TLipTrack FLoadedTrack;
    // The file's bytes when loaded or saved (LIP files are small).
    std::vector<uint8_t> FDiskBytes;
};

}  // namespace quorvane
