#pragma once

// The edits of a lip track, each undoable: every edit keeps the track before
// and after it (600 segments are a few kilobytes), and the words placed on
// it, so undo and redo restore exactly what was there.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/editor/uEditorWords.h"
#include "ui/editor/uLipDocument.h"

namespace quorvane {

// Rest that Insert rest puts at the cursor (100 ms, or less where the segment ends).
inline constexpr TLipPosition InsertedRestLength = 10 * LipSnapStep;

class TLipEditHistory {
public:
    explicit TLipEditHistory(TLipDocument& Document);

    // ---- Edits: each returns false (and records nothing) when it changes nothing ----
    bool SetCode(int32_t Segment, uint8_t Code);
    // Boundary i is the start of segment i (1 .. count - 1); the first and the
    // last marker never move. The new place snaps to 10 ms and stays strictly
    // between the neighbouring boundaries.
    bool MoveBoundary(int32_t Boundary, TLipPosition Position);
    // Where MoveBoundary would put the boundary (for a drag in progress).
    [[nodiscard]] TLipPosition ClampBoundary(int32_t Boundary, TLipPosition Position) const;
    // Splits the segment under Position (snapped) into two of the same code.
    bool SplitAt(TLipPosition Position);
    // The previous segment takes the time (the next one for the first); the
    // only segment stays.
    bool DeleteSegment(int32_t Segment);
    // Rest from Position (snapped) for InsertedRestLength, taken from the segment there.
    bool InsertRest(TLipPosition Position);
    // Everything at once (Generate).
    bool ReplaceAll(TLipTrack Track, const std::string& Name);
    // The track and the words on it (Generate, a word moved or placed again).
    bool ReplaceAll(TLipTrack Track, TEditorWords Words, const std::string& Name);

    // ---- The words on the track ----
    [[nodiscard]] const TEditorWords& Words() const { return FWords; }
    // Words found on the track as it is: no edit (the file does not change).
    void SetWords(TEditorWords Words) { FWords = std::move(Words); }

    // ---- A drag in progress: one undo step for the whole drag ----
    void BeginDrag(int32_t Boundary);
    // Moves the boundary live (no undo step yet).
    void DragTo(TLipPosition Position);
    // Records the drag as one step; false when the boundary is where it began.
    bool EndDrag();
    [[nodiscard]] int32_t DraggedBoundary() const { return FDragBoundary; }

    // ---- Undo ----
    [[nodiscard]] bool CanUndo() const { return FIndex > 0; }
    [[nodiscard]] bool CanRedo() const { return FIndex < static_cast<int32_t>(FSteps.size()); }
    // The segment the step touched, to select again; -1 when none.
    int32_t Undo();
    int32_t Redo();
    // "Move boundary", "Set code", ...; empty when there is nothing to undo/redo.
    [[nodiscard]] std::string UndoName() const;
    [[nodiscard]] std::string RedoName() const;

    // ---- Saved state ----
    // Unsaved edits: the track differs from the one saved or loaded last.
    [[nodiscard]] bool Modified() const;
    void MarkSaved();
    // The file no longer holds what the editor shows (it changed on disk and the user kept this).
    void MarkUnsaved() { FSavedIndex = -1; }
    // Forgets every step and the words (a new file was opened) and marks the state saved;
    // DiffersFromFile: the track is not what the file holds (converted, or
    // fitted to the recording), so it counts as unsaved until saved.
    void Clear(bool DiffersFromFile = false);

    [[nodiscard]] TLipDocument& Document() { return FDocument; }
    [[nodiscard]] const TLipDocument& Document() const { return FDocument; }

private:
    struct TStep {
        std::string Name;
        TLipTrack Before;
        TLipTrack After;
        int32_t Segment = -1;
        TEditorWords WordsBefore;
        TEditorWords WordsAfter;
    };
    bool Record(std::string Name, TLipTrack After, int32_t Segment);
    bool Record(std::string Name, TLipTrack After, TEditorWords Words, int32_t Segment);

    TLipDocument& FDocument;
    std::vector<TStep> FSteps;
    int32_t FIndex = 0;       // steps done
    int32_t FSavedIndex = 0;  // FIndex when saved; -1 when no step leads there
    bool FSavedDiffers = false;
    int32_t FDragBoundary = -1;
    TLipTrack FDragStart;
    TEditorWords FWords;
};

}  // namespace quorvane
