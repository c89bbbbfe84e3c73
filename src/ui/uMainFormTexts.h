/*
 * Fixed texts and small defaults that the window's logic fills in and hands to the view. Entries
 * with % marks are formats: the caller must pass arguments of the matching kind in the order in
 * which the marks stand, so rewording one must not reorder them. All but VersionText are
 * compile-time constants; that one is a std::string built at program start. Filter entries follow
 * the description|patterns form that SplitFileFilter takes apart, and the FPS and threshold
 * fallbacks are what ParseFPSText and ParseThresholdText return for unreadable input.
 */
#pragma once

// The texts the main window shows: captions, panel values, status lines,
// error reports and dialog settings.

#include <cstdint>
#include <string>

#include "base/Version.h"
#include "engine/uCompatibilityOptions.h"

namespace quorvane::texts {

// AboutText and ReadmeNotFound spell this name out themselves, so a change here does not reach
// them.
inline constexpr const char* AppTitle = "Quorvane";
// The label carries the one version the build sets, as --version and the packages do.
inline const std::string VersionText = std::string("Version ") + QuorvaneVersion;
inline constexpr const char* Ready = "Ready";
inline constexpr const char* ErrorStatus = "Error: %s";
inline constexpr const char* NoFileLoaded = "No file loaded";
// Stands in an info panel for a value there is none of, in place of a filled format such as
// HzValue.
inline constexpr const char* NoValue = "--";

// The drop-down's choices, in order; the second is selected at start.
inline constexpr const char* FPSChoices[] = {"10 FPS", "12 FPS", "15 FPS"};
// Counts from 0, so 1 picks "12 FPS". Keep it in step with FPSFallback: ParseFPSText reads that
// choice as 12, the same number it returns for unreadable text. Reordering FPSChoices means
// changing this too.
inline constexpr int FPSDefaultIndex = 1;
inline constexpr int32_t FPSFallback = 12;
// The threshold is kept for compatibility (engine/uCompatibilityOptions.h).
inline constexpr const char* ThresholdDefault = compat::ThresholdDefaultText;
// The number belonging to the text in ThresholdDefault. Both come from the compat header, so what
// the field shows at first and what an unreadable entry falls back to are changed there, together.
inline constexpr double ThresholdFallback = compat::ThresholdDefault;
inline constexpr const char* ThresholdLabel = "Threshold: %s";

// Info panels.
inline constexpr const char* SecondsValue = "%.3f seconds";
inline constexpr const char* HzValue = "%d Hz";
inline constexpr const char* BitsValue = "%d bits";
// One wording serves both 1 and 2 channels, so no caller has to choose between singular and
// plural.
inline constexpr const char* ChannelsValue = "%d channel(s)";
inline constexpr const char* PhonemesValue = "%d phonemes";
inline constexpr const char* FramesValue = "%d frames";
inline constexpr const char* FPSValue = "%d FPS";
inline constexpr const char* V2Value = "V2";

// Loading.
inline constexpr const char* WavFilter =
    "Recordings (*.wav *.acm)|*.wav;*.acm|WAV files (*.wav)|*.wav|ACM files (*.acm)|*.acm|All files (*.*)|*.*";
inline constexpr const char* WavDialogTitle = "Load WAV File";
// SplitFileFilter turns this into two pairs: "LIP files (*.lip)" with *.lip, and "All files (*.*)"
// with *.*. The bars must keep descriptions and patterns alternating, or the pairs shift.
inline constexpr const char* LipFilter = "LIP files (*.lip)|*.lip|All files (*.*)|*.*";
inline constexpr const char* LipDialogTitle = "Load LIP File";
inline constexpr const char* ErrorLoadingWav = "Error loading WAV file: %s";
// Name first, then the length: 2.5 seconds shows as "(2.500 seconds)".
inline constexpr const char* LoadedWav = "Loaded WAV file: %s (%.3f seconds)";
inline constexpr const char* FailedToLoadLip = "Failed to load LIP file";
inline constexpr const char* InvalidLipFormat = "Invalid LIP file format";
inline constexpr const char* ErrorLoadingLip = "Error loading LIP file: %s";
inline constexpr const char* LoadedLipV2 = "Loaded LIP file: %s (%d phonemes)";
// Differs from LoadedLipV2 in what it counts: frames here, phonemes there. The number passed has
// to fit the format version that was loaded.
inline constexpr const char* LoadedLipV1 = "Loaded LIP file: %s (%d frames)";
inline constexpr const char* NotALipFile =
    "%s is not a LIP file: it begins neither with \"LIP\" (LIP V1) nor with the version number 2 (LIP V2)";
// The first %s can take a finished status line, so this and WithDialogText can be wrapped around
// one another: "..., with its recording a.wav, dialog text from a.txt".
inline constexpr const char* WithRecording = "%s, with its recording %s";
inline constexpr const char* WithDialogText = "%s, dialog text from %s";
// Why the LIP Info panel and the timeline may not describe what is on screen otherwise.
inline constexpr const char* NotTheOutputLip = "%s (not the Output LIP)";
inline constexpr const char* StaleLipNotice = "LIP Info and the timeline show %s, not the Output LIP %s";
// Starts in lower case because it reads as a continuation, for instance as the second part of
// StatusWithNotice. The recording's length comes first; both marks are %.3f, so swapped arguments
// would format without complaint and tell the opposite.
inline constexpr const char* LengthNotice = "the recording lasts %.3f seconds, the LIP file %.3f seconds";
inline constexpr const char* StatusWithNotice = "%s - %s";
// The extensions here include their dot, so they are appended to a bare name as they are.
inline constexpr const char* LipExtension = ".lip";
inline constexpr const char* WavExtension = ".wav";

// The game's ACM speech.
inline constexpr const char* AcmWritten = "%s - ACM file written: %s";
inline constexpr const char* AcmFilter = "ACM files (*.acm)|*.acm|All files (*.*)|*.*";
// Unlike WavFilter, which opens recordings of both kinds, this one offers no *.acm, since the file
// being saved is a WAV.
inline constexpr const char* WavSaveFilter = "WAV files (*.wav)|*.wav|All files (*.*)|*.*";
inline constexpr const char* AcmExported = "ACM file exported to: %s";
inline constexpr const char* WavExported = "WAV file exported to: %s";
inline constexpr const char* NoRecording = "No recording loaded. Load a WAV or ACM file first.";
inline constexpr const char* ExportFailed = "Export failed: %s";

// Generation and batch.
inline constexpr const char* Generated =
    "LIP file generated successfully!\r\nFrames: %d\r\nDuration: %.3f seconds\r\nProcessing time: %.3f seconds";
inline constexpr const char* GenerationFailed = "Generation failed: %s";
inline constexpr const char* ReadyLanguage = "Ready (dialog text read as %s)";
inline constexpr const char* LanguageLine = "Dialog text read as %s.";
// Holds two dots. Code that looks for the last dot of such a name finds only ".txt", so stripping
// one extension leaves ".debug" behind.
inline constexpr const char* DebugExtension = ".debug.txt";
inline constexpr const char* DebugSaved = "Debug info saved to: %s";
inline constexpr const char* BatchEntry = "%s -> %s";
inline constexpr const char* AddedToBatch = "Added to batch: %s";
// Done comes before failed here and in the two variants below, which add a third count. All of
// them are %d, so a wrong order shows up only as wrong numbers.
inline constexpr const char* BatchSummary = "Batch processing finished: %d done, %d failed.";
inline constexpr const char* BatchFailure = "%s: %s";
inline constexpr const char* BatchWarning = "%s: warning: %s";
inline constexpr const char* AlreadyInBatch = "Already in the batch: %s";
inline constexpr const char* BatchComplete = "Batch complete.";
inline constexpr const char* BatchItemProgress = "Batch processing: %s";
// Asked before files that this window did not write in this run are replaced.
inline constexpr const char* ReplaceQuestion = "Replace %s?";
// The count comes first, then the list of names. The line breaks around %s are already here, so
// the list needs breaks only between its own entries.
inline constexpr const char* ReplaceManyQuestion = "These %d files exist already:\r\n%s\r\nReplace them?";
// Closes a list cut at ReplaceListLength: of 13 files, 10 are named and this line reads "and 3
// more".
inline constexpr const char* ReplaceListMore = "and %d more";
inline constexpr int32_t ReplaceListLength = 10;
inline constexpr const char* ReplaceYes = "Yes";
// Two captions for the one answer raSkip, for a single file and for several. It is the answer
// Enter gives, so the wording must make clear that the files are kept.
inline constexpr const char* ReplaceSkipOne = "Skip it";
inline constexpr const char* ReplaceSkipMany = "Skip those";
inline constexpr const char* ReplaceCancel = "Cancel";
inline constexpr const char* KeptFile = "Nothing generated: %s was kept.";
inline constexpr const char* KeptFiles = "Nothing generated: the existing files were kept.";
inline constexpr const char* BatchSummaryInterrupted = "Batch processing interrupted: %d done, %d failed, %d not run.";
// The third count is of items left out because their existing files were kept; in
// BatchSummaryInterrupted it is of items never reached.
inline constexpr const char* BatchSummarySkipped = "Batch processing finished: %d done, %d failed, %d skipped.";
inline constexpr const char* BatchSkipped = "%s: skipped, %s kept";
inline constexpr const char* BatchPairWritten = "%s: wrote %s and %s";
// Write ACM: the pair the game looks up, named as the command line's --acm names it.
inline constexpr const char* PairWritten = "%s - wrote %s and %s";
// A sentence of its own with a full stop, for text made of lines; PairWritten instead hangs the
// same news on a status line.
inline constexpr const char* PairWrittenLine = "Wrote %s and %s.";
// Ends in a colon because the warnings follow it. It says first that the file exists, so that
// warnings are not taken for a failure.
inline constexpr const char* WarningsHeading = "The LIP file was written, with these warnings:";
inline constexpr const char* WarningsStatus = "Done, with %d warning(s): %s";

// A whole dialogue into the batch.
inline constexpr const char* MsgFilter = "Dialogue files (*.msg)|*.msg|All files (*.*)|*.*";
inline constexpr const char* ImportDialogTitle = "Import Dialogue File";
inline constexpr const char* RecordingsFolderTitle = "Folder of the recordings (AUDIO.wav or AUDIO.acm)";
inline constexpr const char* DataFolderTitle = "The game's data folder (the pairs go to sound/speech/HEAD below it)";
inline constexpr const char* HeadQuestion =
    "The talking head's name as art/heads/heads.lst lists it (e.g. elder).\r\nThe pairs go to %s";
inline constexpr const char* ImportFailed = "Cannot import the dialogue: %s";
// Three parts where BatchEntry has two.
inline constexpr const char* DialogueBatchEntry = "%s -> %s: %s";
// Takes two texts and then five counts, in this order: queued, without recording, refused,
// recordings no line names, text only. With seven arguments, check each position when a count is
// added or moved.
inline constexpr const char* DialogueImported =
    "Dialogue %s -> %s: %d queued, %d without recording, %d refused, %d recordings no line names, %d text only";

// Validate, compare, export.
inline constexpr const char* NoLipFile = "Please generate or load a LIP file first";
inline constexpr const char* ValidationPassed = "LIP file validation: PASSED";
inline constexpr const char* ValidationFailed = "LIP file validation: FAILED";
// A heading for findings, separate from ValidationPassed and ValidationFailed: it speaks of how
// the game plays the file, not of the file's validity.
inline constexpr const char* GameCheckHeading = "The game may not play this LIP file as intended:";
inline constexpr const char* CompareTitle = "Select LIP file to compare";
inline constexpr const char* JsonFilter = "JSON files (*.json)|*.json|All files (*.*)|*.*";
inline constexpr const char* JsonExtension = ".json";
inline constexpr const char* JsonExported = "JSON exported to: %s";
inline constexpr const char* TextFilter = "Text files (*.txt)|*.txt|All files (*.*)|*.*";

// Help > About and the options' tooltips.
inline constexpr const char* AboutText =
    "Quorvane\r\n%s\r\n\r\nMakes LIP files, the lip sync of the talking heads of Fallout 1 and 2, from voice "
    "recordings.\r\n\r\nKeyboard:\r\n%s\r\nThe README tells how to use the window and the command line:\r\n%s";
// The tab sets the two parts of a shortcut in columns. Such lines, joined, fill the second %s of
// AboutText, between the version and the README's place.
inline constexpr const char* AboutShortcut = "%s\t%s";
// Fits the last %s of AboutText when there is no path to show, so the sentence before it still
// ends in something useful.
inline constexpr const char* ReadmeNotFound = "README.md in the Quorvane source folder";
inline constexpr const char* NoSoundOutputNote =
    "This build has no sound output: the Lip Editor's playhead runs silently.";
// Repeats the numbers of FPSChoices in prose, so a new choice has to be added here as well.
inline constexpr const char* FPSToolTip =
    "Lip frames per second of the standard generation: 10, 12 or 15.\n"
    "It does not apply to the aligned mode (Align to text), which places each sound at its own time.";
inline constexpr const char* ThresholdToolTip = compat::ThresholdToolTip;
inline constexpr const char* NormalizeToolTip =
    "Scale the recording to full loudness before it is analysed. Read when a recording is loaded (for the waveform) "
    "and when Generate starts.";
inline constexpr const char* ExtendedDataToolTip = compat::ExtendedDataToolTip;
inline constexpr const char* DebugToolTip =
    "Write the generation's debug lines to the debug channel, and the written file's debug report beside it as "
    ".debug.txt.";
inline constexpr const char* AlignToTextToolTip =
    "Aligned mode: the dialog text's sounds are placed where they are heard in the recording, as the game's own "
    "phonemes, with rest in the pauses; without text the voice alone opens and closes the mouth.\n"
    "FPS and Threshold do not apply to it.";
inline constexpr const char* WriteAcmToolTip =
    "Generate and Process Batch write the pair the game looks up, NAME.LIP and NAME.ACM, in Output LIP's folder: "
    "NAME is Output LIP's name in capitals, cut to 8 characters (as the command line's --acm names them). The LIP "
    "file is made from exactly the samples in the ACM.";
// Contains letters outside ASCII, so the source must be saved in the encoding the compiler
// expects, or the tooltip shows wrong characters.
inline constexpr const char* LanguageToolTip =
    "Language of the dialog text for the aligned mode. Auto decides from the text: Cyrillic is Russian, letters "
    "such as ł, ř, ß, ñ or ç tell the others, then frequent short words; English when nothing tells.";
inline constexpr const char* DialogTextToolTip =
    "The spoken line (optional); it guides the mouth shapes. Tab moves on to the next control.";

// Timeline legend.
inline constexpr const char* LipSyncLegend = "Gray=Closed, Green=Small, Yellow=Medium, Red=Wide (Click to edit)";

}  // namespace quorvane::texts
