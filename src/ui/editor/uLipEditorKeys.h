#pragma once

// Which editor command a key press means, decided without the toolkit: the
// window forwards every key press here.

#include <cstdint>

namespace quorvane {

// Keys the window forwards: printable keys as their upper-case ASCII
// character (' ', '+', '-', '=', 'A'..'Z', '0'..'9'), the others as these.
enum TEditorKeyCode : int32_t {
    ekNone = 0,
    ekDelete = 0x100,
    ekBackspace,
    ekLeft,
    ekRight,
    ekHome,
    ekEnd,
    ekEscape,
    ekEnter,  // Return or the keypad's Enter
};

struct TEditorKeyPress {
    int32_t Key = ekNone;
    bool Ctrl = false;
    bool Shift = false;
    bool Alt = false;
};

enum TEditorCommand : uint8_t {
    ecNone,
    ecPlayPause,      // Space
    ecUndo,           // Ctrl+Z
    ecRedo,           // Ctrl+Shift+Z, Ctrl+Y
    ecSave,           // Ctrl+S
    ecSaveAs,         // Ctrl+Shift+S
    ecOpenLip,        // Ctrl+O
    ecZoomIn,         // + (or =), Ctrl++
    ecZoomOut,        // -, Ctrl+-
    ecFit,            // Ctrl+0
    ecDelete,         // Delete, Backspace
    ecSplit,          // Ctrl+K
    ecInsertRest,     // Ctrl+R
    ecSetCode,        // a code's letter or digit (TEditorKeyDecision::Code)
    ecPrevSegment,    // Left
    ecNextSegment,    // Right
    ecPrevBoundary,   // Shift+Left: the cursor to the boundary before it
    ecNextBoundary,   // Shift+Right
    ecPlaySelection,  // Enter: the selected words or segment, else the segment at the cursor
    ecLoopSelection,  // Ctrl+L: the same again and again until stopped
    ecHome,           // Home: cursor to 0
    ecEnd,            // End: cursor to the end
    ecDeselect,       // Escape
};

struct TEditorKeyDecision {
    TEditorCommand Command = ecNone;
    uint8_t Code = 0;  // for ecSetCode
};

[[nodiscard]] TEditorKeyDecision DecideEditorKey(const TEditorKeyPress& Press);

}  // namespace quorvane
