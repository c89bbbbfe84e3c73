/*
 * Turns a LIP file into an editable track of segments and back. Loading brings the accepted forms
 * to one game-form object and reads the track from it; the object is kept, beside a copy of that
 * track, unless the file had to be converted. Saving reuses the kept object while the track still
 * equals the copy, and otherwise builds a new file from the segments. Loading and saving also
 * remember the file's bytes, which ChangedOnDisk compares with the disk. These members describe
 * one file state, so code that changes one of them has to keep the others in step.
 */
#include "ui/editor/uLipDocument.h"

#include <algorithm>
#include <optional>

#include "base/DelphiFormat.h"
#include "base/Exceptions.h"
#include "base/Rounding.h"
#include "base/Streams.h"
#include "engine/uLipGenerator.h"
#include "lipformat/uAnyLipFile.h"
#include "ui/editor/uPhonemeCodes.h"

namespace quorvane {

double PositionToSeconds(TLipPosition Position) {
    return static_cast<double>(static_cast<long double>(Position) / LipGamePositionsPerSecond);
}

TLipPosition SecondsToPosition(double Seconds) {
    // Written as a negated comparison so that NaN gives 0 as well.
    if (!(Seconds > 0)) return 0;
    return RoundTo<TLipPosition>(static_cast<long double>(Seconds) * LipGamePositionsPerSecond);
}

TLipPosition SnapPosition(TLipPosition Position) {
    const TLipPosition Down = Position / LipSnapStep * LipSnapStep;
    // With a step of 441, position 1200 lies 318 above 882 and 123 below 1323, so it goes up; 1000
    // lies 118 above 882 and goes down.
    return Position - Down >= LipSnapStep - (Position - Down) ? Down + LipSnapStep : Down;
}

TLipPosition RecordingEndPosition(int64_t SampleCount, int32_t SampleRate) {
    if (SampleCount <= 0 || SampleRate <= 0) return 0;
    // The product is formed in long double, so a large sample count cannot overflow an integer;
    // 24000 samples at a rate of 48000 end at 22050.
    return RoundTo<TLipPosition>(static_cast<long double>(SampleCount) * LipGamePositionsPerSecond / SampleRate);
}

namespace {

// The file's bytes; nullopt when it cannot be read.
std::optional<std::vector<uint8_t>> DiskBytes(const std::string& FileName) {
    try {
        return ReadFileBytes(FileName);
    } catch (const Exception&) {
        // Kept apart from an empty vector: ChangedOnDisk takes nullopt as no change, while a file
        // of zero bytes is compared like any other content.
        return std::nullopt;
    }
}

}  // namespace

TLipDocument::TLipDocument() = default;
TLipDocument::~TLipDocument() = default;

void TLipDocument::LoadFromFile(const std::string& FileName, TLipPosition RecordingEnd) {
    TFalloutLipFile V1;
    auto V2 = std::make_unique<TFalloutLipFileV2>();
    const TLipFormat Format = LoadLipFileOfDetectedFormat(FileName, &V1, V2.get());
    if (Format == lfUnknown)
        throw ELipReadError(quorvane::Format(
            "%s is not a LIP file: it begins neither with \"LIP\" (LIP V1) nor with the version number 2 (LIP V2)",
            {FileName}));

    // Has to be read here, because V2 may be moved from below.
    std::string AcmName = Format == lfV1 ? std::string() : CharArrayToString(V2->Header().ACMFileName);
    std::unique_ptr<TFalloutLipFileV2> Loaded;
    bool Converted = true;
    // A LIP V1 file knows its length; the others end with their last frame.
    const double EndSeconds = RecordingEnd > 0 ? PositionToSeconds(RecordingEnd) : (Format == lfV1 ? V1.Duration() : 0);
    if (Format == lfV2 && V2->ByteOrder() == boBigEndian) {
        Loaded = std::move(V2);
        Converted = false;
    } else {
        // The older forms hold frames: the generator's conversion turns them into the game's form.
        const TLipFrameArray Frames = Format == lfV1 ? V1.ToLipFrames() : V2->ToLipFrames();
        Loaded = std::make_unique<TFalloutLipFileV2>();
        Loaded->FromLipFrames(Frames, AcmNameForOutput(FileName), EndSeconds);
    }

    // Reading and conversion worked on locals up to this point, so a file that fails there leaves
    // the document as it was.
    FTrack = TrackFromLipFile(*Loaded);
    FDiskBytes = DiskBytes(FileName).value_or(std::vector<uint8_t>());
    FFileName = FileName;
    FConverted = Converted;
    FAcmName = std::move(AcmName);
    FLoadedTrack = FTrack;
    FLoaded = Converted ? nullptr : std::move(Loaded);
    // Runs after the copy into FLoadedTrack: a track that the recording's end trims or stretches
    // then differs from the file, and a save builds it anew.
    SetEnd(RecordingEnd);
}

void TLipDocument::NewForRecording(TLipPosition RecordingEnd) {
    FTrack = TLipTrack{{TLipSegment{0, RestCode}}, std::max<TLipPosition>(RecordingEnd, 0)};
    FFileName.clear();
    FDiskBytes.clear();
    FAcmName.clear();
    FConverted = false;
    FLoaded.reset();
    FLoadedTrack = TLipTrack{};
}

// With starts 0, 4410 and 8820, an end of 8820 drops the third segment, which would have no
// length, and the second then runs to 8820. The first segment stays whatever the end is, and an
// end of 0 or less changes nothing.
void TLipDocument::SetEnd(TLipPosition RecordingEnd) {
    if (RecordingEnd <= 0 || FTrack.Segments.empty()) return;
    TLipSegmentArray& S = FTrack.Segments;
    while (S.size() > 1 && S.back().Start >= RecordingEnd) S.pop_back();
    FTrack.End = std::max(RecordingEnd, S.back().Start);
}

TLipPosition TLipDocument::SegmentEnd(int32_t Index) const {
    if (Index < 0 || Index >= SegmentCount()) return 0;
    return Index + 1 < SegmentCount() ? FTrack.Segments[static_cast<size_t>(Index) + 1].Start : FTrack.End;
}

int32_t TLipDocument::SegmentAt(TLipPosition Position) const {
    if (FTrack.Segments.empty()) return -1;
    // Finds the first segment starting after Position and steps back one, which relies on
    // ascending starts. With starts 0, 4410 and 8820, position 4410 gives index 1: a boundary
    // belongs to the segment it opens. A negative position gives the first segment.
    const auto It = std::upper_bound(FTrack.Segments.begin(), FTrack.Segments.end(), Position,
                                     [](TLipPosition P, const TLipSegment& S) { return P < S.Start; });
    return std::max<int32_t>(static_cast<int32_t>(It - FTrack.Segments.begin()) - 1, 0);
}

std::unique_ptr<TFalloutLipFileV2> TLipDocument::BuildLipFile(const std::string& FileName) const {
    // Unchanged since it was loaded or saved: the file as it was, byte for byte,
    // back in its place or under a name that names the same ACM.
    if (FLoaded && FTrack == FLoadedTrack &&
        (FileName == FFileName || CharArrayToString(FLoaded->Header().ACMFileName) == AcmNameForOutput(FileName)))
        return std::make_unique<TFalloutLipFileV2>(*FLoaded);
    std::vector<TPhonemeEntry> Codes;
    std::vector<uint32_t> Starts;
    Codes.reserve(FTrack.Segments.size());
    Starts.reserve(FTrack.Segments.size());
    for (const TLipSegment& S : FTrack.Segments) {
        Codes.push_back(TPhonemeEntry{S.Code});
        Starts.push_back(RangeChecked<uint32_t>(S.Start));
    }
    auto Lip = std::make_unique<TFalloutLipFileV2>();
    Lip->FromGamePositions(Codes, Starts, RangeChecked<uint32_t>(FTrack.End), AcmNameForOutput(FileName));
    // The markers the writer adds to reach the game's minimum are new ones.
    for (size_t I = 0; I < FTrack.Segments.size(); ++I)
        Lip->SetMarkerType(static_cast<int32_t>(I), FTrack.Segments[I].MarkerType);
    // The end marker is addressed as the last one, not by the segment count, since the writer may
    // have put markers of its own before it. TrackFromLipFile reads the end's type from the same
    // place.
    Lip->SetMarkerType(Lip->MarkerCount() - 1, FTrack.EndMarkerType);
    return Lip;
}

std::vector<std::string> TLipDocument::GameCheck(const std::string& FileName) const {
    return BuildLipFile(FileName)->GameCheck();
}

void TLipDocument::SaveToFile(const std::string& FileName) {
    auto Lip = BuildLipFile(FileName);
    Lip->SaveToFile(FileName);
    // The members change only once the write has returned, so a failed save leaves the document
    // tied to its former file and still counted as unsaved.
    FDiskBytes = DiskBytes(FileName).value_or(std::vector<uint8_t>());
    FFileName = FileName;
    FConverted = false;
    FAcmName = CharArrayToString(Lip->Header().ACMFileName);
    FLoadedTrack = FTrack;
    FLoaded = std::move(Lip);
}

bool TLipDocument::ChangedOnDisk() const {
    if (FFileName.empty()) return false;
    const std::optional<std::vector<uint8_t>> Bytes = DiskBytes(FFileName);
    return Bytes && *Bytes != FDiskBytes;
}

void TLipDocument::AcceptDiskContent() {
    // An unreadable file leaves the remembered bytes alone.
    if (std::optional<std::vector<uint8_t>> Bytes = DiskBytes(FFileName)) FDiskBytes = std::move(*Bytes);
}

TLipTrack TLipDocument::TrackFromLipFile(const TFalloutLipFileV2& Lip) {
    TLipTrack Track;
    // The last marker closes the track and opens no segment: 3 phonemes with 3 markers give 2
    // segments. Without markers the count is -1 and the loop does not run.
    const int32_t Count = std::min(Lip.PhonemeCount(), Lip.MarkerCount() - 1);
    TLipPosition Previous = 0;
    for (int32_t I = 0; I < Count; ++I) {
        // Foreign files may hold falling markers: a segment never starts before the one before it.
        const TLipPosition Start = I == 0 ? 0 : std::max<TLipPosition>(Lip.GetMarker(I).SampleOffset, Previous);
        Track.Segments.push_back(TLipSegment{Start, Lip.GetPhoneme(I).Code, Lip.GetMarker(I).MarkerType});
        Previous = Start;
    }
    // SegmentAt and SetEnd can do nothing useful with an empty track, so a file without segments
    // becomes one rest.
    if (Track.Segments.empty()) Track.Segments.push_back(TLipSegment{0, RestCode});
    const TLipPosition End = Lip.MarkerCount() > 0 ? Lip.GetMarker(Lip.MarkerCount() - 1).SampleOffset : 0;
    // An end marker lying before the last start is raised to it, so no segment gets a negative
    // length.
    Track.End = std::max(End, Previous);
    if (Lip.MarkerCount() > 0) Track.EndMarkerType = Lip.GetMarker(Lip.MarkerCount() - 1).MarkerType;
    return Track;
}

TLipTrack TLipDocument::TrackFromPhonemeSegments(const TPhonemeSegmentArray& Segments, TLipPosition End) {
    TFalloutLipFileV2 Lip;
    // Going through a temporary file object gives generated segments the same form as loaded ones.
    Lip.FromPhonemeSegments(Segments, "", PositionToSeconds(End));
    return TrackFromLipFile(Lip);
}

}  // namespace quorvane
