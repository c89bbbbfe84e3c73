/*
 * Applies edits to the document's track and keeps them as undo steps. An edit changes a copy of
 * the track and passes it to Record, which drops it if nothing differs, and otherwise stores whole
 * snapshots from before and after and installs the new one. FIndex divides the steps already done
 * from those that can be redone, and Modified compares it with the index at the last save. A drag
 * writes to the document directly and becomes a step only in EndDrag. The document is held by
 * reference and must outlive the history.
 */
#include "ui/editor/uLipEditHistory.h"

#include "ui/editor/uLipEditorTexts.h"
#include "ui/editor/uPhonemeCodes.h"

namespace quorvane {

namespace {

// Position snapped to the grid when that stays strictly inside (Low, High), else
// Position itself when inside; -1 when neither is.
TLipPosition PlaceInside(TLipPosition Position, TLipPosition Low, TLipPosition High) {
    const TLipPosition Snapped = SnapPosition(Position);
    if (Snapped > Low && Snapped < High) return Snapped;
    // In a segment from 0 to 400, position 300 snaps to 441, which is outside, so 300 itself is
    // used.
    if (Position > Low && Position < High) return Position;
    return -1;
}

}  // namespace

TLipEditHistory::TLipEditHistory(TLipDocument& Document) : FDocument(Document) {}

bool TLipEditHistory::SetCode(int32_t Segment, uint8_t Code) {
    if (Segment < 0 || Segment >= FDocument.SegmentCount()) return false;
    TLipTrack After = FDocument.Track();
    After.Segments[static_cast<size_t>(Segment)].Code = Code;
    return Record(editortexts::EditSetCode, std::move(After), Segment);
}

// Between neighbours at 1000 and 3000, a drag to 500 gives 1323 and one to 5000 gives 2646, the
// outermost grid points inside. Between 450 and 800 there is no grid point, so the boundary stays
// where it is. An index that is not a movable boundary gives 0.
TLipPosition TLipEditHistory::ClampBoundary(int32_t Boundary, TLipPosition Position) const {
    const TLipSegmentArray& S = FDocument.Segments();
    if (Boundary < 1 || Boundary >= FDocument.SegmentCount()) return 0;
    const TLipPosition Current = S[static_cast<size_t>(Boundary)].Start;
    const TLipPosition Low = S[static_cast<size_t>(Boundary) - 1].Start;
    const TLipPosition High = FDocument.SegmentEnd(Boundary);
    // The nearest grid point inside the neighbours: a drag past one stops before it.
    TLipPosition P = SnapPosition(Position);
    if (P <= Low) P = (Low / LipSnapStep + 1) * LipSnapStep;
    // Subtracting 1 first keeps the result below High even when High is itself on the grid.
    if (P >= High) P = (High - 1) / LipSnapStep * LipSnapStep;
    return P > Low && P < High ? P : Current;
}

bool TLipEditHistory::MoveBoundary(int32_t Boundary, TLipPosition Position) {
    // Checked here too, because ClampBoundary's 0 for a bad index could not be told from a
    // position, and the index is used on the copy.
    if (Boundary < 1 || Boundary >= FDocument.SegmentCount()) return false;
    TLipTrack After = FDocument.Track();
    After.Segments[static_cast<size_t>(Boundary)].Start = ClampBoundary(Boundary, Position);
    return Record(editortexts::EditMoveBoundary, std::move(After), Boundary);
}

bool TLipEditHistory::SplitAt(TLipPosition Position) {
    const int32_t I = FDocument.SegmentAt(Position);
    if (I < 0) return false;
    const TLipPosition P =
        PlaceInside(Position, FDocument.Segments()[static_cast<size_t>(I)].Start, FDocument.SegmentEnd(I));
    if (P < 0) return false;
    TLipTrack After = FDocument.Track();
    const uint8_t Code = After.Segments[static_cast<size_t>(I)].Code;
    // The first half keeps its start and marker type; the new marker gets the default type.
    // PlaceInside made P lie strictly inside, so neither half is empty.
    After.Segments.insert(After.Segments.begin() + I + 1, TLipSegment{P, Code});
    return Record(editortexts::EditSplit, std::move(After), I + 1);
}

bool TLipEditHistory::DeleteSegment(int32_t Segment) {
    if (Segment < 0 || Segment >= FDocument.SegmentCount() || FDocument.SegmentCount() < 2) return false;
    TLipTrack After = FDocument.Track();
    // Saved before the erase, which removes the first marker's type along with its segment.
    const uint32_t FirstMarkerType = After.Segments.front().MarkerType;
    // No times need adjusting for a later segment: an end is the next segment's start, so the one
    // before simply reaches further.
    After.Segments.erase(After.Segments.begin() + Segment);
    // The first marker stays at 0: the next segment takes the time from the start.
    if (Segment == 0) {
        After.Segments.front().Start = 0;
        After.Segments.front().MarkerType = FirstMarkerType;
    }
    return Record(editortexts::EditDelete, std::move(After), Segment == 0 ? 0 : Segment - 1);
}

bool TLipEditHistory::InsertRest(TLipPosition Position) {
    const int32_t I = FDocument.SegmentAt(Position);
    if (I < 0) return false;
    const TLipSegment Old = FDocument.Segments()[static_cast<size_t>(I)];
    const TLipPosition SegEnd = FDocument.SegmentEnd(I);
    if (Old.Code == RestCode) return false;
    TLipPosition P = PlaceInside(Position, Old.Start, SegEnd);
    if (P < 0) P = Old.Start;  // at the segment's start: it becomes rest from there
    // A segment from 0 to 10000 with the cursor at 2205 gets rest from 2205 to 6615, and its old
    // code resumes at 6615.
    const TLipPosition RestEnd = std::min(P + InsertedRestLength, SegEnd);

    TLipTrack After = FDocument.Track();
    auto& S = After.Segments;
    int32_t RestIndex = I;
    if (P > Old.Start) {
        S.insert(S.begin() + I + 1, TLipSegment{P, RestCode});
        RestIndex = I + 1;
    } else {
        S[static_cast<size_t>(I)].Code = RestCode;
    }
    // Skipped when the rest reaches the segment's end, where a remainder would have no length.
    if (RestEnd < SegEnd) S.insert(S.begin() + RestIndex + 1, TLipSegment{RestEnd, Old.Code});
    return Record(editortexts::EditInsertRest, std::move(After), RestIndex);
}

bool TLipEditHistory::ReplaceAll(TLipTrack Track, const std::string& Name) {
    // An empty track is refused because the document's track needs at least one segment.
    if (Track.Segments.empty()) return false;
    return Record(Name, std::move(Track), -1);
}

bool TLipEditHistory::ReplaceAll(TLipTrack Track, TEditorWords Words, const std::string& Name) {
    if (Track.Segments.empty()) return false;
    return Record(Name, std::move(Track), std::move(Words), -1);
}

void TLipEditHistory::BeginDrag(int32_t Boundary) {
    if (Boundary < 1 || Boundary >= FDocument.SegmentCount()) return;
    FDragBoundary = Boundary;
    FDragStart = FDocument.Track();
}

void TLipEditHistory::DragTo(TLipPosition Position) {
    if (FDragBoundary < 0) return;
    TLipTrack Live = FDocument.Track();
    // The neighbours stay put during a drag, so the limits are the same on each call.
    Live.Segments[static_cast<size_t>(FDragBoundary)].Start = ClampBoundary(FDragBoundary, Position);
    FDocument.SetTrack(std::move(Live));
}

bool TLipEditHistory::EndDrag() {
    if (FDragBoundary < 0) return false;
    const int32_t Boundary = FDragBoundary;
    FDragBoundary = -1;
    TLipTrack After = FDocument.Track();
    // The track from before the drag goes back first: Record takes its before state from the
    // document, and would otherwise compare the dragged track with itself and record nothing.
    FDocument.SetTrack(std::move(FDragStart));
    FDragStart = TLipTrack{};
    return Record(editortexts::EditMoveBoundary, std::move(After), Boundary);
}

int32_t TLipEditHistory::Undo() {
    if (!CanUndo()) return -1;
    // With three steps done, FIndex is 3 and the step to take back is at 2; Redo reads that same
    // step before counting up.
    --FIndex;
    const TStep& Step = FSteps[static_cast<size_t>(FIndex)];
    FDocument.SetTrack(Step.Before);
    FWords = Step.WordsBefore;
    return Step.Segment;
}

int32_t TLipEditHistory::Redo() {
    if (!CanRedo()) return -1;
    const TStep& Step = FSteps[static_cast<size_t>(FIndex)];
    ++FIndex;
    FDocument.SetTrack(Step.After);
    FWords = Step.WordsAfter;
    return Step.Segment;
}

std::string TLipEditHistory::UndoName() const {
    return CanUndo() ? FSteps[static_cast<size_t>(FIndex) - 1].Name : std::string();
}

std::string TLipEditHistory::RedoName() const {
    return CanRedo() ? FSteps[static_cast<size_t>(FIndex)].Name : std::string();
}

// Undoing or redoing back to the saved index counts as unmodified again, unless the track already
// differed from its file when the history was cleared.
bool TLipEditHistory::Modified() const { return FSavedIndex != FIndex || FSavedDiffers; }

void TLipEditHistory::MarkSaved() {
    FSavedIndex = FIndex;
    FSavedDiffers = false;
}

// Leaves the document's track alone, so the new track has to be in place before or set separately.
void TLipEditHistory::Clear(bool DiffersFromFile) {
    FSteps.clear();
    FIndex = 0;
    FSavedIndex = 0;
    FSavedDiffers = DiffersFromFile;
    FDragBoundary = -1;
    FWords.clear();
}

bool TLipEditHistory::Record(std::string Name, TLipTrack After, int32_t Segment) {
    // The words stay where they are said.
    TEditorWords Words = FWords;
    return Record(std::move(Name), std::move(After), std::move(Words), Segment);
}

// If the save was at index 3 and two undos led to 1, a new edit sets FSavedIndex to -1; otherwise
// two further edits would reach 3 and pass for the saved state.
bool TLipEditHistory::Record(std::string Name, TLipTrack After, TEditorWords Words, int32_t Segment) {
    // A change to the words alone is a step too, and so counts as a modification.
    if (After == FDocument.Track() && Words == FWords) return false;
    // Redo steps go; a saved state among them can no longer be reached.
    if (FSavedIndex > FIndex) FSavedIndex = -1;
    FSteps.resize(static_cast<size_t>(FIndex));
    // Must come before SetTrack and the assignment to FWords, since it reads the old state from
    // both.
    FSteps.push_back(TStep{std::move(Name), FDocument.Track(), After, Segment, FWords, Words});
    ++FIndex;
    FDocument.SetTrack(std::move(After));
    FWords = std::move(Words);
    return true;
}

}  // namespace quorvane
