/*
 * Maps one key press to an editor command from its key and modifiers alone, without any state. Alt
 * rules out a command, Ctrl combinations are settled in a block of their own that always returns,
 * and the plain keys follow. What is left is looked up as a phoneme code shortcut, so a code is
 * set only without modifiers.
 */
#include "ui/editor/uLipEditorKeys.h"

#include "ui/editor/uPhonemeCodes.h"

namespace quorvane {

TEditorKeyDecision DecideEditorKey(const TEditorKeyPress& Press) {
    const int32_t K = Press.Key;
    if (Press.Alt) return {};
    if (Press.Ctrl) {
        if (K == 'Z') return {Press.Shift ? ecRedo : ecUndo};
        if (K == 'Y' && !Press.Shift) return {ecRedo};
        if (K == 'S') return {Press.Shift ? ecSaveAs : ecSave};
        if (K == '+' || K == '=') return {ecZoomIn};
        if (K == '-') return {ecZoomOut};
        // Stands below the zoom keys because '+' may need Shift; the Ctrl shortcuts after it do
        // not accept Shift.
        if (Press.Shift) return {};
        if (K == 'O') return {ecOpenLip};
        if (K == '0') return {ecFit};
        if (K == 'K') return {ecSplit};
        if (K == 'R') return {ecInsertRest};
        // Ctrl: the letter keys set codes.
        if (K == 'L') return {ecLoopSelection};
        return {};
    }
    switch (K) {
        case ' ':
            return {ecPlayPause};
        case '+':
        case '=':
            return {ecZoomIn};
        case '-':
            return {ecZoomOut};
        case ekDelete:
        case ekBackspace:
            return {ecDelete};
        case ekLeft:
            return {Press.Shift ? ecPrevBoundary : ecPrevSegment};
        case ekRight:
            return {Press.Shift ? ecNextBoundary : ecNextSegment};
        case ekEnter:
            return {ecPlaySelection};
        case ekHome:
            return {ecHome};
        case ekEnd:
            return {ecEnd};
        case ekEscape:
            return {ecDeselect};
        default:
            break;
    }
    // Shift is how some layouts type '+'; letters with Shift are not codes.
    if (Press.Shift || K < 0 || K > 127) return {};
    // The range check above makes the cast to char lossless; a negative result means the key has
    // no code.
    const int32_t Code = CodeOfShortcutKey(static_cast<char>(K));
    if (Code < 0) return {};
    return {ecSetCode, static_cast<uint8_t>(Code)};
}

}  // namespace quorvane
