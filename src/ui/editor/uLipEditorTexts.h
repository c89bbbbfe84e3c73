/*
 * Holds the wording the editor shows as compile-time constants, so logic and wording can change
 * separately. Texts with % are printf-style patterns: the conversions fix the number, order and
 * type of the values a caller passes, so rewording one must keep them in place or change its
 * callers too. Some constants are fragments that fill a %s in another pattern. Being inline, the
 * constants can be included in many sources without duplicate definitions.
 */
#pragma once

// The texts the Lip Editor shows.

namespace quorvane::editortexts {

inline constexpr const char* Title = "Lip Editor";
// The file's name, "*" while unsaved, then the window's name.
inline constexpr const char* TitleWithFile = "%s%s - Lip Editor";
inline constexpr const char* Untitled = "Untitled";
// Fits the second %s of TitleWithFile: "Untitled" and "*" give "Untitled* - Lip Editor". With
// nothing unsaved that place still needs a string, an empty one.
inline constexpr const char* UnsavedMark = "*";

inline constexpr const char* Ready = "Ready";
inline constexpr const char* ErrorStatus = "Error: %s";
inline constexpr const char* NoAudioOutput = "No audio output device: playback runs silently.";
inline constexpr const char* NoRecording = "Open a recording first.";
inline constexpr const char* SelectSegmentFirst = "Click a segment first.";

// Pairs of label and pattern, split by bars; a semicolon joins patterns within one pair. The
// pattern in brackets is only label text, so a new file type has to be added in both halves.
inline constexpr const char* RecordingFilter = "Recordings (*.wav;*.acm)|*.wav;*.acm|All files (*.*)|*.*";
inline constexpr const char* OpenRecordingTitle = "Open Recording";
inline constexpr const char* LipFilter = "LIP files (*.lip)|*.lip|All files (*.*)|*.*";
inline constexpr const char* OpenLipTitle = "Open LIP";
inline constexpr const char* SaveLipTitle = "Save LIP As";
// Includes the dot, so code that appends it must not add another.
inline constexpr const char* LipExtension = ".lip";

inline constexpr const char* LoadedRecording = "Loaded recording: %s (%.3f seconds)";
inline constexpr const char* LoadedLip = "Loaded LIP file: %s (%d phonemes)";
// Takes the same values in the same order as LoadedLip, so one argument list serves either text.
inline constexpr const char* LoadedLipConverted = "Loaded LIP file: %s (%d phonemes), converted to LIP V2";
inline constexpr const char* ErrorLoadingRecording = "Error loading recording: %s";
inline constexpr const char* ErrorLoadingLip = "Error loading LIP file: %s";
// The LIP file's end comes before the recording's; swapped, the message would still look
// plausible. The menu path repeats the wording of EditFitToRecording, so the two should change
// together.
inline constexpr const char* LengthDiffers =
    "%s - the LIP file ends at %.3f s, the recording at %.3f s (Edit > Fit to recording moves its end there)";
inline constexpr const char* FittedToRecording = "Fit to recording: the end moved from %.3f s to %.3f s";
inline constexpr const char* Saved = "Saved: %s";
inline constexpr const char* ErrorSaving = "Error saving LIP file: %s";
inline constexpr const char* SaveCancelled = "Not saved.";
inline constexpr const char* NothingToSave = "No changes to save: %s is as it was.";
// "Reload" and "Keep mine" are the two answers of AskReloadChangedFile(), where true means reload;
// the text has to keep naming them the same way.
inline constexpr const char* ChangedOnDiskQuestion =
    "%s changed on disk: reload / keep mine?\r\n\r\nReload reads the file again (the editor's changes are lost). "
    "Keep mine keeps what the editor shows; Save then writes it over the file.";
inline constexpr const char* Reloaded = "Reloaded: %s";
inline constexpr const char* KeptMine = "Kept the editor's version of %s; Save writes it over the file.";

inline constexpr const char* UnsavedQuestion = "Save the changes to %s?";
inline constexpr const char* GameCheckQuestion =
    "The game may not play this LIP file as intended:\r\n%s\r\nSave anyway?";

// The %s sits directly before the full stop and takes either an empty string or a filled
// GeneratedWithText.
inline constexpr const char* Generated = "Generated %d phonemes from the recording%s.";
// Starts with a space because the patterns that take it have none before their %s. It must be
// formatted first: a %s inside an inserted argument is not expanded again.
inline constexpr const char* GeneratedWithText = " and the dialog text (read as %s)";
inline constexpr const char* GeneratedWithWarnings =
    "Generated %d phonemes from the recording%s, with %d warning(s): %s";
inline constexpr const char* LanguageLine = "Dialog text read as %s.";
inline constexpr const char* WarningsHeading = "The track was generated, with these warnings:";
inline constexpr const char* CursorTime = "Cursor %.3f s";
inline constexpr const char* GenerationFailed = "Generation failed: %s";

inline constexpr const char* MsgFilter = "Dialogue files (*.msg)|*.msg|All files (*.*)|*.*";
inline constexpr const char* DialogueFileTitle = "Dialogue File";
inline constexpr const char* ErrorReadingDialogue = "Cannot use the dialogue file: %s";
inline constexpr const char* DialogueRead = "Dialogue file %s: %d lines with speech";
inline constexpr const char* TextFromDialogue = "%s, dialog text from %s {%d}";
inline constexpr const char* NoLineInDialogue = "%s - %s has no line for %s";

inline constexpr const char* GameFolderTitle = "Game Folder (with master.dat, or a mod's data folder)";
inline constexpr const char* GameFolderSet = "Game folder: %s";
inline constexpr const char* GameFolderCleared = "No game folder: the schematic mouth shows.";
inline constexpr const char* HeadProblemsHeading = "In the game:";
inline constexpr const char* ExportPreviewTitle = "Export Preview Frames";
inline constexpr const char* ExportFolderSuffix = " frames";
// Two integers come first, then three strings; the last stands on a line of its own so that the
// command can be copied whole.
inline constexpr const char* PreviewExported =
    "Wrote %d frames (%d a second) and %s to %s.\r\n\r\nA video of them with ffmpeg:\r\n%s";
inline constexpr const char* PreviewExportedStatus = "Exported %d preview frames to %s";
inline constexpr const char* ErrorExportingPreview = "Error exporting the preview frames: %s";
inline constexpr const char* ExportingPreview =
    "Exporting preview frames: %d of %d written to %s (File > Stop Export stops it)";
inline constexpr const char* StoppingExport = "Stopping the export after the frame being written...";
inline constexpr const char* PreviewExportStopped = "Export stopped: %d of %d preview frames written to %s, no sound";
inline constexpr const char* ClosingAfterExport = "The window closes once the export has stopped.";
// Frames per second, so one frame spans 1/25 s = 40 ms, and 2 s of speech takes about 50 frames.
inline constexpr int PreviewFps = 25;

// Takes one of the Edit names below, for example "Undo: Move word".
inline constexpr const char* UndoDone = "Undo: %s";
inline constexpr const char* RedoDone = "Redo: %s";
// The first number reads as counted from 1, so a zero-based index needs 1 added: index 0 of 5
// segments is "Segment 1 of 5".
inline constexpr const char* SegmentStatus = "Segment %d of %d: %s, %.3f - %.3f s (frame %d: %s)";
inline constexpr const char* Playing = "Playing %.3f - %.3f s";
inline constexpr const char* Paused = "Paused at %.3f s";
inline constexpr const char* Played = "Played %.3f - %.3f s";
inline constexpr const char* Looping = "Looping %.3f - %.3f s (Space stops)";
// Halving the playback rate halves each frequency, for example 440 Hz to 220 Hz, which is one
// octave.
inline constexpr const char* HalfSpeedOn = "Half speed: the sound plays at half speed, an octave lower.";
inline constexpr const char* HalfSpeedOff = "Normal speed.";

// The words track.
inline constexpr const char* WordsNotPlaced = "%s - not placed: %s";
inline constexpr const char* WordStatus = "Word %d of %d: %s, %.3f - %.3f s";
inline constexpr const char* WordsStatus = "Words %d - %d of %d: %s, %.3f - %.3f s";
inline constexpr const char* MovedWord = "Moved \"%s\" to %.3f - %.3f s; its sounds were placed again there.";
inline constexpr const char* SelectWordsFirst = "Click a word first (Shift+click adds the words up to another).";
inline constexpr const char* Realigned = "Re-aligned %d word(s) in %.3f - %.3f s.";
// A time range marked on the ruler or the waveform.
inline constexpr const char* RangeStatus = "Range %.3f - %.3f s: %s";
inline constexpr const char* RangeWithoutWords = "Range %.3f - %.3f s: no word lies in it";
inline constexpr const char* RealignedRange = "Re-aligned %d word(s) in %.3f - %.3f s: %s";
// By the rule in brackets, a word at 1.0 - 1.4 s belongs to the range 1.2 - 2.0 s, as 0.2 of its
// 0.4 s lie inside. The wording must follow the test that picks the words.
inline constexpr const char* NoWordInRange =
    "No word lies in %.3f - %.3f s (a word belongs to the range when at least half of it lies inside).";
inline constexpr const char* GeneratedKeepingWords =
    "Generated again where the text changed: %d word(s) placed again, %d kept their places.";

// Names of the edits, shown with Undo and Redo.
inline constexpr const char* EditSetCode = "Set code";
inline constexpr const char* EditMoveBoundary = "Move boundary";
inline constexpr const char* EditSplit = "Split segment";
inline constexpr const char* EditDelete = "Delete segment";
inline constexpr const char* EditInsertRest = "Insert rest";
inline constexpr const char* EditGenerate = "Generate";
inline constexpr const char* EditFitToRecording = "Fit to recording";
inline constexpr const char* EditMoveWord = "Move word";
inline constexpr const char* EditRealign = "Re-align words";

}  // namespace quorvane::editortexts
