/*
 * Runs an editor for a lip-sync track laid beside a sound recording: user actions arrive as method
 * calls, and what they change goes out through the view interface. Edits go through FHistory,
 * which works on the one FDocument, and AfterEdit then repairs the selection and refreshes the
 * window; loading ends in AfterOpen instead. A segment, a run of words and a marked time range
 * exclude one another as selections, and SelectionRange turns the present one into seconds.
 * Generated segments are put into a copy of the track, so each result enters the history as one
 * step. The preview export works on a second thread while the calling thread keeps handling window
 * events, so other calls can arrive before it returns.
 */
#include "ui/editor/uLipEditorLogic.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>

#include "analysis/uAlignedLipSync.h"
#include "analysis/uLanguageRules.h"
#include "audio/uRecordingReader.h"
#include "audio/uWavReader.h"
#include "base/DelphiFormat.h"
#include "base/FileIdentity.h"
#include "base/PathRules.h"
#include "base/Platform.h"
#include "base/StringUtils.h"
#include "engine/uGenerateJob.h"
#include "engine/uRecordingPipeline.h"
#include "gamedata/uGameFolder.h"
#include "ui/editor/uLipEditorTexts.h"
#include "ui/editor/uPhonemeCodes.h"

namespace quorvane {

namespace {

// Wheel deltas count 120 to a notch. MouseWheel multiplies first and divides by this last, so a
// device that reports parts of a notch still scrolls a part of the distance.
constexpr int32_t WheelNotch = 120;
// A press on the ruler that moves less than this is a click, not a range.
constexpr int32_t RangeDragPixels = 3;
// The constructor reads the folder under this key and SetGameFolder writes it. With another key
// the folder stored earlier would no longer be found.
constexpr const char* KeyEditorGameFolder = "EditorGameFolder";

// The field is one line: a text file's line breaks read as the spaces between words.
std::string OneLine(const std::string& Text) {
    std::string Out;
    Out.reserve(Text.size());
    for (const char C : Trim(Text)) {
        // A run of blanks adds one space, and only after a character that is not a space, so
        // "Hello\r\n  there" gives "Hello there".
        const bool Blank = C == ' ' || C == '\r' || C == '\n' || C == '\t';
        if (!Blank)
            Out += C;
        else if (!Out.empty() && Out.back() != ' ')
            Out += ' ';
    }
    return Out;
}

// The ACM file beside the LIP file, without extension: the recording when it
// is an ACM file there, else the one of the LIP file's name (any case); empty
// when there is none.
std::string AcmBesideLip(const std::string& LipFile, const std::string& Recording) {
    if (LipFile.empty()) return {};
    // A bare file name has no parent path. Reading that as "." lets the two folders be compared
    // even when one file was given without a folder.
    const auto FolderOf = [](const std::filesystem::path& P) {
        return P.has_parent_path() ? P.parent_path() : std::filesystem::path(".");
    };
    const std::filesystem::path Lip = PathFromUtf8(LipFile);
    const std::filesystem::path Folder = FolderOf(Lip);
    // An ACM recording from another folder does not count, even when it is the one loaded: the
    // search then goes on for a file with the LIP file's own name.
    if (!Recording.empty() && HasFileExt(Recording, ".acm")) {
        const std::filesystem::path Acm = PathFromUtf8(Recording);
        if (SameFile(PathToUtf8(FolderOf(Acm)), PathToUtf8(Folder))) return PathToUtf8(Acm.stem());
    }
    const std::string Own = FindLooseFile(PathToUtf8(Folder), PathToUtf8(Lip.stem()) + ".acm");
    return Own.empty() ? std::string() : PathToUtf8(PathFromUtf8(Own).stem());
}

// "word word word", as the line says them.
std::string WordList(const TEditorWords& Words) {
    std::string Out;
    for (const TEditorWord& W : Words) Out += (Out.empty() ? "" : " ") + W.Text();
    return Out;
}

// Each problem ends with its own line break, so the text can stand in front of the question's next
// line, and an empty list gives an empty string.
std::string JoinProblems(const std::vector<std::string>& Problems) {
    std::string Out;
    for (const std::string& P : Problems) Out += "- " + P + "\r\n";
    return Out;
}

}  // namespace

// Throws instead of returning null, so callers can hand the buffer on without a check. Their catch
// blocks show this message like any other loading error.
std::unique_ptr<TAudioBuffer> LoadEditorRecording(const std::string& FileName) {
    TRecording Recording = LoadRecording(FileName);
    auto Buffer = std::move(Recording.Buffer);
    if (!Buffer) throw EWavReadError(Format("Cannot read the samples of %s", {FileName}));
    return Buffer;
}

const char* EditorRecordingFilter() { return editortexts::RecordingFilter; }

// The history is bound to the document object itself, so FDocument has to be constructed before
// FHistory and must not be swapped for another object later. Loading therefore fills the existing
// document. Settings may be null; the game folder is then neither read nor remembered.
TLipEditorLogic::TLipEditorLogic(ILipEditorView& View, IPlaybackClock& Clock, IMainFormSettings* Settings)
    : FView(View),
      FSettings(Settings),
      FHeadPreview(std::make_unique<THeadPreview>()),
      FDocument(std::make_unique<TLipDocument>()),
      FHistory(std::make_unique<TLipEditHistory>(*FDocument)),
      FPlayback(Clock) {
    // Only the archives' indexes are read: cheap enough at start.
    if (FSettings)
        if (const auto Folder = FSettings->ReadText(KeyEditorGameFolder)) FHeadPreview->SetGameFolder(*Folder);
}

// The playback was given a plain pointer to the recording's samples, so it is stopped while those
// samples still exist.
TLipEditorLogic::~TLipEditorLogic() { FPlayback.Stop(); }

// ---- Start-up and files ----

void TLipEditorLogic::FormShow() {
    // The viewport gets its width first, because UpdateAll passes that width and the scroll range
    // on to the scroll bar.
    Resized();
    UpdateAll();
    UpdateHeadPanel();
    SetStatus(editortexts::Ready);
}

// With both files given, the LIP file leads and the recording is only the partner LoadLip falls
// back on. The result is false when the user keeps the present track or a load fails. The main
// window's language and text are taken over even after a failed load.
bool TLipEditorLogic::OpenFiles(const std::string& RecordingFile, const std::string& LipFile,
                                const std::optional<TMainWindowText>& FromMainWindow) {
    if (!MaySwitch()) return false;
    bool Opened = true;
    if (!LipFile.empty())
        Opened = LoadLip(LipFile, RecordingFile);
    else if (!RecordingFile.empty())
        Opened = LoadRecording(RecordingFile);
    if (FromMainWindow) {
        FView.SetLanguage(FromMainWindow->Language);
        const std::string Text = OneLine(FromMainWindow->DialogText);
        if (!Text.empty()) {
            FView.SetDialogText(Text);
            // It belongs to the main window's recording: another recording opened here replaces it.
            FFilledDialogText = Text;
        }
        // The words in the main window's text and language, in place of those found while loading.
        if (Opened && !LipFile.empty()) {
            FindWordsFromText();
            // FOpenedStatus holds the loading message without any list of unplaced words. Building
            // on it reports the words of the new text, where the status now shown could still name
            // words of the old one.
            SetStatus(WithLengthDifference(WithUnplacedWords(FOpenedStatus)));
        }
    }
    return Opened;
}

// No question about unsaved changes is needed here: LoadRecording starts a new track only when the
// document is empty and leaves an existing one alone.
void TLipEditorLogic::actOpenRecordingExecute() {
    TFileDialogRequest Request{EditorRecordingFilter(), editortexts::OpenRecordingTitle, FRecordingFileName};
    std::string FileName;
    if (!FView.ExecuteOpenDialog(Request, FileName)) return;
    LoadRecording(FileName);
}

// The question comes before the dialog, so a user who decides to keep the present track does not
// first have to pick a file.
void TLipEditorLogic::actOpenLipExecute() {
    if (!MaySwitch()) return;
    TFileDialogRequest Request{editortexts::LipFilter, editortexts::OpenLipTitle, FDocument->FileName()};
    std::string FileName;
    if (!FView.ExecuteOpenDialog(Request, FileName)) return;
    LoadLip(FileName, "");
}

void TLipEditorLogic::actDialogueFileExecute() {
    TFileDialogRequest Request{editortexts::MsgFilter, editortexts::DialogueFileTitle, FDialogueFile};
    std::string FileName;
    if (!FView.ExecuteOpenDialog(Request, FileName) || !UseDialogueFile(FileName, FView.Language())) return;
    // Counts the entries that name a sound, not all entries: three entries of which one has an
    // empty Audio are reported as two.
    int32_t Speech = 0;
    for (const TMsgEntry& E : FDialogue->Entries()) Speech += E.Audio.empty() ? 0 : 1;
    std::string Status = Format(editortexts::DialogueRead, {ExtractFileName(FileName), Speech});
    if (!FDocument->FileName().empty()) {
        if (const TMsgEntry* Entry = FillDialogTextFromDialogue()) {
            Status = Format(editortexts::TextFromDialogue, {Status, ExtractFileName(FileName), Entry->Number});
            // The text field has just changed, so the words are looked up on the track again. The
            // list of unplaced words must come after that, as it is read from the history.
            FindWordsFromText();
            Status = WithUnplacedWords(Status);
        } else
            Status = Format(editortexts::NoLineInDialogue,
                            {Status, ExtractFileName(FileName), ExtractFileName(FDocument->FileName())});
    }
    SetStatus(Status);
}

// The dialogue is replaced only when reading succeeds. After an error the former dialogue, its
// file name and its head all stay in use together.
bool TLipEditorLogic::UseDialogueFile(const std::string& MsgFile, TLanguage Language, const std::string& Head) {
    try {
        FDialogue = ReadDialogueFile(MsgFile, Language);
    } catch (const std::exception& E) {
        ShowError(Format(editortexts::ErrorReadingDialogue, {E.what()}));
        return false;
    }
    // A head given by the caller is taken. Without one, the remembered head survives only a new
    // reading of the same file; changing to another dialogue file clears it, because the head
    // belongs to the former dialogue.
    if (!Head.empty() || FDialogueFile.empty() || !SameFile(MsgFile, FDialogueFile)) FDialogueHead = Head;
    FDialogueFile = MsgFile;
    UpdateHeadSource();
    UpdateHeadPanel();
    UpdateActions();
    return true;
}

// Null means that the field was left alone: there is no dialogue, it has no entry for this LIP
// file, or the field holds text of the user's own.
const TMsgEntry* TLipEditorLogic::FillDialogTextFromDialogue() {
    if (!FDialogue) return nullptr;
    const TMsgEntry* Entry = DialogueEntryForLip(*FDialogue, FDocument->FileName());
    if (!Entry) return nullptr;
    const std::string Current = FView.DialogText();
    // Text counts as filled in while it still equals what was last put there. One changed
    // character makes it the user's, and from then on it is not overwritten.
    const bool Filled = !FFilledDialogText.empty() && Current == FFilledDialogText;
    if (!Trim(Current).empty() && !Filled) return nullptr;
    const std::string Text = OneLine(Entry->Text);
    FView.SetDialogText(Text);
    FFilledDialogText = Text;
    return Entry;
}

// One file of each kind is used. With several LIP files the last in the list wins, and likewise
// the last file of any other kind is taken as the recording.
void TLipEditorLogic::FilesDropped(const std::vector<std::string>& FileNames) {
    std::string Recording;
    std::string Lip;
    for (const std::string& F : FileNames) {
        if (IsLipFileName(F))
            Lip = F;
        else if (!F.empty())
            Recording = F;
    }
    if (Lip.empty()) {
        if (!Recording.empty()) LoadRecording(Recording);
        return;
    }
    // Only a dropped LIP file replaces the track, so only this way asks about unsaved changes. A
    // recording dropped with it serves as the fallback partner.
    if (MaySwitch()) LoadLip(Lip, Recording);
}

// True means the track is on disk as it stands and the caller may go on; MaySwitch relies on this.
// An empty document, a cancelled dialog and a failed save all give false.
bool TLipEditorLogic::actSaveExecute() {
    if (FDocument->Empty()) return false;
    // A file of another form (LIP V1, little-endian) is not replaced unasked: Save As proposes its name.
    if (FDocument->FileName().empty() || FDocument->Converted()) return actSaveAsExecute();
    // When the user chose to reload, the edits this save was meant for are gone, so there is
    // nothing left to write.
    if (!KeepOrReload()) return false;
    // Nothing changed here nor there: the file stays untouched.
    if (!Modified() && FileExists(FDocument->FileName())) {
        SetStatus(Format(editortexts::NothingToSave, {ExtractFileName(FDocument->FileName())}));
        return true;
    }
    return SaveTo(FDocument->FileName());
}

void TLipEditorLogic::WindowActivated() {
    // Showing the question can itself activate the window again when it closes. Without this guard
    // the same question could open on top of itself.
    if (FAskingReload) return;
    KeepOrReload();
}

// True lets the caller go on with the track in memory. False follows whenever the user chose to
// reload, even if the reload then failed, so a save never runs on after that choice.
bool TLipEditorLogic::KeepOrReload() {
    if (FAskingReload || !FDocument->ChangedOnDisk()) return true;
    // A copy, because loading changes the document whose name this is while LoadLip still reads
    // its argument.
    const std::string FileName = FDocument->FileName();
    FAskingReload = true;
    const bool Reload =
        FView.AskReloadChangedFile(Format(editortexts::ChangedOnDiskQuestion, {ExtractFileName(FileName)}));
    FAskingReload = false;
    if (Reload) {
        if (LoadLip(FileName, FRecordingFileName)) SetStatus(Format(editortexts::Reloaded, {FileName}));
        return false;
    }
    // Accepting the disk content settles this change, so the next activation does not ask about it
    // again. The kept track no longer matches the file, so it is marked unsaved; otherwise
    // actSaveExecute would report that there is nothing to save.
    FDocument->AcceptDiskContent();
    FHistory->MarkUnsaved();
    UpdateTitle();
    SetStatus(Format(editortexts::KeptMine, {ExtractFileName(FileName)}));
    return true;
}

bool TLipEditorLogic::actSaveAsExecute() {
    if (FDocument->Empty()) return false;
    // The document's own name is proposed first. A track made for a recording takes that
    // recording's name, so "talk.wav" leads to "talk" with the LIP extension in the same folder.
    std::string Proposal = FDocument->FileName();
    if (Proposal.empty() && !FRecordingFileName.empty())
        Proposal = ChangeFileExt(FRecordingFileName, editortexts::LipExtension);
    TFileDialogRequest Request{editortexts::LipFilter, editortexts::SaveLipTitle, Proposal};
    std::string FileName;
    if (!FView.ExecuteSaveDialog(Request, FileName)) {
        SetStatus(editortexts::SaveCancelled);
        return false;
    }
    return SaveTo(FileName);
}

bool TLipEditorLogic::CloseQuery() {
    // The export's loop runs below this call: the window closes when it has stopped.
    if (FExporting) {
        // Closing is refused now and asked for again by actExportPreviewExecute once the export's
        // loop has returned. Closing at once would take away objects that the loop below is still
        // using.
        FCloseAfterExport = true;
        FStopExport = true;
        SetStatus(editortexts::ClosingAfterExport);
        return false;
    }
    if (!MaySwitch()) return false;
    StopPlayback();
    return true;
}

// True when the present track may be given up: it has no unsaved changes, it was saved, or the
// user discards it. Choosing to save and then cancelling the Save As dialog counts as a refusal,
// so no edit is lost that way.
bool TLipEditorLogic::MaySwitch() {
    if (!Modified()) return true;
    const std::string Name =
        FDocument->FileName().empty() ? std::string(editortexts::Untitled) : ExtractFileName(FDocument->FileName());
    switch (FView.AskUnsavedChanges(Format(editortexts::UnsavedQuestion, {Name}))) {
        case uaSave:
            return actSaveExecute();
        case uaDiscard:
            return true;
        case uaCancel:
            break;
    }
    return false;
}

// A null buffer means no recording, and the name is then emptied whatever was passed. Playback
// stops first because the assignment below frees the samples it was reading.
void TLipEditorLogic::SetRecording(std::unique_ptr<TAudioBuffer> Buffer, const std::string& FileName) {
    StopPlayback();
    FRecording = std::move(Buffer);
    FPeaks = FRecording ? TWaveformPeaks(*FRecording) : TWaveformPeaks();
    const std::string Before = FRecordingFileName;
    FRecordingFileName = FRecording ? FileName : std::string();
    // The old pointer is dead after the assignment above, so the playback must get the new one, or
    // null, before anything plays again.
    FPlayback.SetRecording(FRecording.get());
    // As the engine does: the burst the game's encoder left at the start of its speech is no voice.
    FPrepared.reset();
    // Only the analysis reads this copy, through GenerationSource. The waveform and the playback
    // keep the recording as it was loaded.
    if (FRecording && IsAcmRecording(FRecordingFileName))
        FPrepared = PreparedCopy(*FRecording, TRecordingKind::rkAcm, false);
    // Loading the same file again leaves the text field as it is. Only another recording, or none,
    // brings another text.
    if (FRecordingFileName != Before) FillDialogTextBeside(FRecordingFileName);
}

// Fills the field from a text file beside the recording, under the same rule as the dialogue: text
// the user typed stays. FFilledDialogText remembers what was put in, so that the next recording
// can replace it.
void TLipEditorLogic::FillDialogTextBeside(const std::string& Recording) {
    const std::string Current = FView.DialogText();
    const bool Filled = !FFilledDialogText.empty() && Current == FFilledDialogText;
    if (!Trim(Current).empty() && !Filled) return;
    std::string Text;
    if (const std::string TextFile = Recording.empty() ? std::string() : DialogTextFileBeside(Recording);
        !TextFile.empty()) {
        try {
            Text = OneLine(ReadTextFile(TextFile));
        } catch (const std::exception&) {
            // Unreadable: as if there were none.
        }
    }
    // With no text found, a field filled for the former recording is emptied, since its text
    // belongs to that recording. A field that was empty anyway is not touched.
    if (Text.empty() && !Filled) return;
    FView.SetDialogText(Text);
    FFilledDialogText = Text;
}

// Zero stands for no recording, which lets SetRange take the larger of this and the track's end
// without a separate case.
TLipPosition TLipEditorLogic::RecordingEnd() const {
    return FRecording ? RecordingEndPosition(FRecording->SampleCount(), FRecording->SampleRate()) : 0;
}

// Adds a note to the status only when both a recording and a track are there and their ends
// differ; otherwise the text comes back unchanged.
std::string TLipEditorLogic::WithLengthDifference(const std::string& Status) const {
    if (!FRecording || FDocument->Empty() || FDocument->End() == RecordingEnd()) return Status;
    return Format(editortexts::LengthDiffers,
                  {Status, PositionToSeconds(FDocument->End()), PositionToSeconds(RecordingEnd())});
}

bool TLipEditorLogic::LoadRecording(const std::string& FileName) {
    try {
        // The file is read completely before SetRecording is entered, so an unreadable file leaves
        // the former recording in place.
        SetRecording(LoadEditorRecording(FileName), FileName);
        // A track of another length stays as it is: Fit to recording moves its end when asked.
        if (FDocument->Empty()) {
            // The new track replaces an empty one, so the history and both selections start
            // afresh: their entries and indexes would refer to the former content.
            FDocument->NewForRecording(RecordingEnd());
            FHistory->Clear();
            FSelected = -1;
            ClearWordSelection();
        }
        AfterOpen();
        SetStatus(WithLengthDifference(Format(editortexts::LoadedRecording, {FileName, FRecording->Duration()})));
        return true;
    } catch (const std::exception& E) {
        ShowError(Format(editortexts::ErrorLoadingRecording, {E.what()}));
        return false;
    }
}

// The LIP file is loaded first and its recording after it. A LIP file that fails leaves the former
// track and recording; a recording that fails leaves the new track without sound, and the result
// is false in both cases.
bool TLipEditorLogic::LoadLip(const std::string& FileName, const std::string& Partner) {
    try {
        StopPlayback();
        // Into the document the history holds; a failed load leaves it as it was.
        FDocument->LoadFromFile(FileName);
        // A track that already differs from its file after loading, as one that was converted may,
        // starts as modified, so closing asks about it.
        FHistory->Clear(FDocument->DiffersFromFile());
        FSelected = -1;
    } catch (const std::exception& E) {
        ShowError(Format(editortexts::ErrorLoadingLip, {E.what()}));
        return false;
    }
    std::string Status = Format(FDocument->Converted() ? editortexts::LoadedLipConverted : editortexts::LoadedLip,
                                {FileName, FDocument->SegmentCount()});
    // Its own recording, the one of its name beside it; else the one it was opened with; else none.
    std::string Recording = RecordingBesideLip(FileName);
    // A recording beside the LIP file goes before the one handed in. On a reload the recording
    // open now is the partner, so it stays when no other lies beside the file.
    if (Recording.empty()) Recording = Partner;
    if (Recording.empty()) {
        // The former recording is dropped, so the new track is not shown, played or generated
        // against the sound of another line.
        SetRecording(nullptr, "");
    } else if (Recording != FRecordingFileName || !FRecording) {
        // Caught apart from the LIP file's errors because the document has already changed by now.
        // The window is brought up to date with AfterOpen before the error box appears, so it
        // shows the new track behind the box.
        try {
            SetRecording(LoadEditorRecording(Recording), Recording);
        } catch (const std::exception& E) {
            SetRecording(nullptr, "");
            AfterOpen();
            ShowError(Format(editortexts::ErrorLoadingRecording, {E.what()}));
            return false;
        }
    }
    // This has to follow SetRecording, which may have filled the field from a text file. Such
    // filled text may be replaced, so the dialogue's line wins over the text file.
    if (const TMsgEntry* Entry = FillDialogTextFromDialogue())
        Status = Format(editortexts::TextFromDialogue, {Status, ExtractFileName(FDialogueFile), Entry->Number});
    // The selected words are indexes into the list that the next line replaces, and that list
    // needs the final dialogue text.
    ClearWordSelection();
    FindWordsFromText();
    FOpenedStatus = Status;
    AfterOpen();
    SetStatus(WithLengthDifference(WithUnplacedWords(Status)));
    return true;
}

void TLipEditorLogic::AfterOpen() {
    ClearRange();
    // The duration has to be known before Fit, which chooses the zoom that shows the whole axis.
    FViewport.SetDuration(AxisDuration());
    FViewport.Fit();
    UpdateHeadSource();
    UpdateAll();
    UpdateHeadPanel();
}

void TLipEditorLogic::actFitToRecordingExecute() {
    if (!CanFitToRecording()) return;
    // The end is moved in a separate document and the finished track goes to the history as a
    // whole. The change is then a single undo step, and FDocument is not altered behind the
    // history's back.
    TLipDocument Fitted;
    Fitted.SetTrack(FDocument->Track());
    Fitted.SetEnd(RecordingEnd());
    const TLipPosition Before = FDocument->End();
    const bool Changed = FHistory->ReplaceAll(Fitted.Track(), editortexts::EditFitToRecording);
    // Moving the end forward can remove segments at the tail. With segment 9 selected and 7 left,
    // the selection moves to index 6, the last one.
    if (FSelected >= FDocument->SegmentCount()) FSelected = FDocument->SegmentCount() - 1;
    FViewport.SetDuration(AxisDuration());
    UpdateScrollBar();
    AfterEdit(Changed, KeepSelection);
    // Comes last because AfterEdit may write the selected segment's line into the same status
    // field.
    SetStatus(Format(editortexts::FittedToRecording, {PositionToSeconds(Before), PositionToSeconds(RecordingEnd())}));
}

bool TLipEditorLogic::CanFitToRecording() const {
    return FRecording && !FDocument->Empty() && FDocument->End() != RecordingEnd();
}

// The problems found for the game do not forbid saving; they lead to a question, and declining it
// ends like a cancelled dialog. Errors are shown here, so callers only need the result.
bool TLipEditorLogic::SaveTo(const std::string& FileName) {
    try {
        const std::vector<std::string> Problems = FDocument->GameCheck(FileName);
        if (!Problems.empty() &&
            !FView.AskSaveAnyway(Format(editortexts::GameCheckQuestion, {JoinProblems(Problems)}))) {
            SetStatus(editortexts::SaveCancelled);
            return false;
        }
        FDocument->SaveToFile(FileName);
        // Reached only when SaveToFile did not throw, so after a failed write the track still
        // counts as modified and closing asks again.
        FHistory->MarkSaved();
        UpdateTitle();
        // Another name or folder: another head or ACM file, and the sound the file names may have changed.
        UpdateHeadSource();
        UpdateHeadPanel();
        UpdateActions();
        SetStatus(Format(editortexts::Saved, {FileName}));
        return true;
    } catch (const std::exception& E) {
        ShowError(Format(editortexts::ErrorSaving, {E.what()}));
        return false;
    }
}

// ---- Edits ----

void TLipEditorLogic::actUndoExecute() {
    // The name is read first: after Undo the history would answer with the name of the step before
    // it. An empty name means there is nothing to undo.
    const std::string Name = FHistory->UndoName();
    if (Name.empty()) return;
    const int32_t Segment = FHistory->Undo();
    AfterEdit(true, Segment);
    SetStatus(Format(editortexts::UndoDone, {Name}));
}

void TLipEditorLogic::actRedoExecute() {
    const std::string Name = FHistory->RedoName();
    if (Name.empty()) return;
    const int32_t Segment = FHistory->Redo();
    AfterEdit(true, Segment);
    SetStatus(Format(editortexts::RedoDone, {Name}));
}

void TLipEditorLogic::actSplitExecute() {
    const bool Changed = FHistory->SplitAt(SecondsToPosition(FPlayback.Cursor()));
    // Splitting changes the numbers of the segments, so the cursor's segment is looked up again
    // afterwards. When nothing was split, the selection stays.
    AfterEdit(Changed, Changed ? FDocument->SegmentAt(SecondsToPosition(FPlayback.Cursor())) : KeepSelection);
}

void TLipEditorLogic::actDeleteExecute() {
    if (FSelected < 0) return;
    const int32_t Selected = FSelected;
    const bool Changed = FHistory->DeleteSegment(Selected);
    // The segment before the deleted one is selected: deleting index 3 selects 2, and deleting
    // index 0 selects 0, the one that moved up into its place.
    AfterEdit(Changed, Changed ? std::max(Selected - 1, 0) : KeepSelection);
}

void TLipEditorLogic::actInsertRestExecute() {
    const TLipPosition At = SecondsToPosition(FPlayback.Cursor());
    const bool Changed = FHistory->InsertRest(At);
    // The rest is looked up at the later of the cursor and its grid place. If snapping rounds up,
    // the cursor itself still lies before the rest; if it rounds down, the cursor lies after the
    // rest's start.
    AfterEdit(Changed, Changed ? FDocument->SegmentAt(std::max(SnapPosition(At), At)) : KeepSelection);
}

// Generates the track from the recording and the dialogue text. When the text changed and some
// words can keep their places, only the gaps between those words are made anew; otherwise the
// whole track is. Without any text the analysis runs with an empty word list.
void TLipEditorLogic::actGenerateExecute() {
    if (!FRecording) {
        SetStatus(editortexts::NoRecording);
        return;
    }
    try {
        const std::string Text = Trim(FView.DialogText());
        const TLipPosition End = RecordingEndPosition(FRecording->SampleCount(), FRecording->SampleRate());
        const TAudioBuffer& Source = GenerationSource();
        TTextReading Reading;
        if (!Text.empty()) Reading = ReadDialogText(Text, FView.Language());
        const TEditorWords& Old = FHistory->Words();
        // Only an edited text leads to the partial way, and only if at least one old word has a
        // place. Generating twice with the same text makes the whole track again, so moved words
        // return to where the analysis puts them.
        const bool TextChanged =
            std::any_of(Old.begin(), Old.end(), [](const TEditorWord& W) { return W.Placed; }) &&
            !std::equal(Old.begin(), Old.end(), Reading.Words.begin(), Reading.Words.end(),
                        [](const TEditorWord& A, const TSpokenWord& B) { return A.Spoken.Text == B.Text; });
        // One number for each new word: the index of the old word whose place it keeps, or -1. For
        // example {0, -1, 2} keeps the first and third words and has the second placed again.
        const std::vector<int32_t> Kept = TextChanged ? WordsKeptAfterEdit(Old, Reading.Words) : std::vector<int32_t>();
        const bool Keeping = std::any_of(Kept.begin(), Kept.end(), [](int32_t K) { return K >= 0; });
        if (FDocument->Empty()) FDocument->NewForRecording(End);
        if (Keeping) {
            // Between the words that kept their places, the others are placed again on the voice there.
            TLipTrack Track = FDocument->Track();
            // Without spans this only builds the list in the order of the new text. The places
            // come from the old words below or from the alignment of each gap.
            TEditorWords Words = WordsFromSpans(Reading.Words, {}, Source.SampleRate());
            const size_t N = Words.size();
            int32_t Again = 0;
            for (size_t I = 0; I < N; ++I)
                if (Kept[I] >= 0) {
                    const TEditorWord& W = Old[static_cast<size_t>(Kept[I])];
                    Words[I].Placed = true;
                    Words[I].Start = W.Start;
                    Words[I].End = W.End;
                }
            // Each pass takes the longest run of words without a kept place. With Kept {0, -1, -1,
            // 3}, A is 1 and B is 3, so words 1 and 2 are placed between the end of word 0 and the
            // start of word 3.
            for (size_t A = 0; A < N;) {
                if (Kept[A] >= 0) {
                    ++A;
                    continue;
                }
                size_t B = A;
                while (B < N && Kept[B] < 0) ++B;
                // The run is as long as it can be, so the words on both sides of it have their
                // kept places. A run at the beginning starts at 0, and one at the end reaches to
                // the track's end.
                const TLipPosition From = A > 0 ? Words[A - 1].End : 0;
                const TLipPosition To = B < N ? Words[B].Start : Track.End;
                const std::vector<TSpokenWord> Part(Reading.Words.begin() + static_cast<std::ptrdiff_t>(A),
                                                    Reading.Words.begin() + static_cast<std::ptrdiff_t>(B));
                Again += static_cast<int32_t>(B - A);
                // Kept words may touch, leaving no room between them. The words of such a run then
                // stay without a place but still count in Again, and the status names them as not
                // placed.
                if (From < To) {
                    const TAlignedLipSync Aligned =
                        GenerateAlignedIn(Source, Part, PositionToSeconds(From), PositionToSeconds(To));
                    // Only the stretch between the two kept words is exchanged, so hand edits to
                    // the segments elsewhere survive. Each gap works on the track left by the one
                    // before it.
                    Track = SpliceTrack(Track, From, To, SegmentsBetween(Aligned.Segments, From, To));
                    const TEditorWords Placed = WordsFromSpans(Part, Aligned.Words, Source.SampleRate());
                    // Placed must have one entry for each word of Part; more than that would
                    // overwrite the kept word that follows the gap.
                    std::copy(Placed.begin(), Placed.end(), Words.begin() + static_cast<std::ptrdiff_t>(A));
                }
                A = B;
            }
            // Old refers to the history's own list, so it must not be read any more after this
            // call. Track and words go in together so that one undo brings both back.
            const bool Changed = FHistory->ReplaceAll(std::move(Track), std::move(Words), editortexts::EditGenerate);
            ClearWordSelection();
            AfterEdit(Changed, -1);
            SetStatus(WithUnplacedWords(
                Format(editortexts::GeneratedKeepingWords, {Again, static_cast<int32_t>(N) - Again})));
            return;
        }
        // The full way: every segment and word place comes from this alignment, and the new track
        // ends where the recording ends, whatever the old track's length was.
        const TAlignedLipSync Aligned = GenerateAligned(Source, Reading.Words);
        TLipTrack Track = TLipDocument::TrackFromPhonemeSegments(Aligned.Segments, End);
        TEditorWords Words = WordsFromSpans(Reading.Words, Aligned.Words, Source.SampleRate());
        const bool Changed = FHistory->ReplaceAll(std::move(Track), std::move(Words), editortexts::EditGenerate);
        ClearWordSelection();
        AfterEdit(Changed, -1);
        const std::string ReadIn = std::string(LanguageName(Reading.Language));
        // Without text no language was used in the reading, so the message leaves that part out.
        const std::string From = Text.empty() ? std::string() : Format(editortexts::GeneratedWithText, {ReadIn});
        if (Reading.Warnings.empty()) {
            SetStatus(Format(editortexts::Generated, {FDocument->SegmentCount(), From}));
            return;
        }
        // The status line has room for the number of warnings and the first one. The box below
        // lists them all, and the status remains after the box is closed.
        SetStatus(Format(editortexts::GeneratedWithWarnings,
                         {FDocument->SegmentCount(), From, static_cast<int32_t>(Reading.Warnings.size()),
                          Reading.Warnings.front()}));
        std::string Message = Format(editortexts::LanguageLine, {ReadIn}) + "\r\n" + editortexts::WarningsHeading;
        for (const std::string& W : Reading.Warnings) Message += "\r\n" + W;
        FView.ShowMessageBox(Message);
    } catch (const std::exception& E) {
        ShowError(Format(editortexts::GenerationFailed, {E.what()}));
    }
}

// Places words again within fixed limits. A marked range goes first; otherwise the selected words
// are used, from the start of the first placed one to the end of the last placed one. Everything
// outside those limits keeps its segments.
void TLipEditorLogic::actRealignExecute() {
    if (!FRecording) {
        SetStatus(editortexts::NoRecording);
        return;
    }
    if (HasRange()) {
        RealignRange();
        return;
    }
    // Without a range in seconds there is nothing to search, as when none of the selected words
    // has a place. That case gets the same message as having no words selected.
    const auto Range = SelectionRange();
    if (FFirstWord < 0 || !Range) {
        SetStatus(editortexts::SelectWordsFirst);
        return;
    }
    try {
        const TLipPosition From = SecondsToPosition(Range->Start);
        const TLipPosition To = SecondsToPosition(Range->End);
        const TEditorWords& Old = FHistory->Words();
        std::vector<TSpokenWord> Part;
        for (int32_t I = FFirstWord; I <= FLastWord; ++I) Part.push_back(Old[static_cast<size_t>(I)].Spoken);
        const TAudioBuffer& Source = GenerationSource();
        const TAlignedLipSync Aligned = GenerateAlignedIn(Source, Part, Range->Start, Range->End);
        // A copy of the whole list, in which only the selected words are overwritten. The number
        // of words stays the same, so the selection's indexes remain right after the edit.
        TEditorWords Words = Old;
        const TEditorWords Placed = WordsFromSpans(Part, Aligned.Words, Source.SampleRate());
        std::copy(Placed.begin(), Placed.end(), Words.begin() + FFirstWord);
        const bool Changed =
            FHistory->ReplaceAll(SpliceTrack(FDocument->Track(), From, To, SegmentsBetween(Aligned.Segments, From, To)),
                                 std::move(Words), editortexts::EditRealign);
        AfterEdit(Changed, KeepSelection);
        std::string Status =
            Format(editortexts::Realigned, {static_cast<int32_t>(Part.size()), Range->Start, Range->End});
        // Only words from this run are named; others that had no place before are not this
        // command's result.
        if (const std::string Unplaced = UnplacedWordList(Placed); !Unplaced.empty())
            Status = Format(editortexts::WordsNotPlaced, {Status, Unplaced});
        SetStatus(Status);
    } catch (const std::exception& E) {
        ShowError(Format(editortexts::GenerationFailed, {E.what()}));
    }
}

void TLipEditorLogic::RealignRange() {
    // No voice past the recording's end, no track past its own.
    const TLipPosition From = FRangeFrom;
    // With a range from 500 to 700 and an axis ending at 400, To becomes 400 and lies before From.
    // The run then stays empty, and the message shows 500 for both ends instead of a reversed
    // range.
    const TLipPosition To = std::min(FRangeTo, AxisEnd());
    const TEditorWords& Old = FHistory->Words();
    const TWordRun Run = From < To ? WordsInRange(Old, From, To) : TWordRun{};
    if (Run.Empty()) {
        SetStatus(Format(editortexts::NoWordInRange, {PositionToSeconds(From), PositionToSeconds(std::max(From, To))}));
        return;
    }
    try {
        std::vector<TSpokenWord> Part;
        for (int32_t I = Run.First; I <= Run.Last; ++I) Part.push_back(Old[static_cast<size_t>(I)].Spoken);
        const TAudioBuffer& Source = GenerationSource();
        const TAlignedLipSync Aligned = GenerateAlignedIn(Source, Part, PositionToSeconds(From), PositionToSeconds(To));
        const TEditorWords Placed = WordsFromSpans(Part, Aligned.Words, Source.SampleRate());
        // Unlike the realignment of selected words, the limits are passed on too: the marked range
        // need not begin or end at a word, so words beside the run may matter.
        TEditorWords Words = WordsAfterRangeRealign(Old, Run, Placed, From, To);
        const bool Changed =
            FHistory->ReplaceAll(SpliceTrack(FDocument->Track(), From, To, SegmentsBetween(Aligned.Segments, From, To)),
                                 std::move(Words), editortexts::EditRealign);
        AfterEdit(Changed, KeepSelection);
        std::string Status = Format(
            editortexts::RealignedRange,
            {static_cast<int32_t>(Part.size()), PositionToSeconds(From), PositionToSeconds(To), WordList(Placed)});
        if (const std::string Unplaced = UnplacedWordList(Placed); !Unplaced.empty())
            Status = Format(editortexts::WordsNotPlaced, {Status, Unplaced});
        SetStatus(Status);
    } catch (const std::exception& E) {
        ShowError(Format(editortexts::GenerationFailed, {E.what()}));
    }
}

// Needs a loaded recording, which each caller checks first. The reference points into FPrepared or
// FRecording, so it must not be kept beyond the next SetRecording.
const TAudioBuffer& TLipEditorLogic::GenerationSource() const { return FPrepared ? *FPrepared : *FRecording; }

// Looks the words up on the track as it is, without listening to the recording. Empty text or an
// empty track clears the list, so words of a former text do not linger in the pane.
void TLipEditorLogic::FindWordsFromText() {
    const std::string Text = Trim(FView.DialogText());
    if (Text.empty() || FDocument->Empty())
        FHistory->SetWords({});
    else
        FHistory->SetWords(FindWordsOnTrack(ReadDialogText(Text, FView.Language()).Words, FDocument->Track()));
    FView.Repaint(epWords);
}

std::string TLipEditorLogic::WithUnplacedWords(const std::string& Status) const {
    const std::string Unplaced = UnplacedWordList(FHistory->Words());
    return Unplaced.empty() ? Status : Format(editortexts::WordsNotPlaced, {Status, Unplaced});
}

// While a word is being dragged the moved copy is shown. The history keeps the original list until
// the button is released, so a drag that comes to nothing has nothing to undo.
const TEditorWords& TLipEditorLogic::Words() const { return FWordDrag.Moved ? FWordDrag.Live : FHistory->Words(); }

void TLipEditorLogic::SetSelectedSegmentCode(uint8_t Code) {
    if (FSelected < 0) {
        SetStatus(editortexts::SelectSegmentFirst);
        return;
    }
    AfterEdit(FHistory->SetCode(FSelected, Code), FSelected);
}

void TLipEditorLogic::SelectSegment(int32_t Index) {
    // Any index outside the track becomes -1, so callers can pass -1 to deselect. Words and range
    // are cleared in either case, because only one kind of selection may exist.
    FSelected = Index >= 0 && Index < FDocument->SegmentCount() ? Index : -1;
    ClearWordSelection();
    ClearRange();
    FView.SetSelectedCode(FSelected >= 0 ? FDocument->Segments()[static_cast<size_t>(FSelected)].Code : -1);
    UpdateActions();
    ShowSegmentStatus();
    RepaintAll();
}

// Brings selection and window in line after a change to the track. Select is a segment index, -1
// for none, or KeepSelection. Without a change nothing is refreshed, so callers that drew
// something temporary must repaint themselves.
void TLipEditorLogic::AfterEdit(bool Changed, int32_t Select) {
    if (!Changed) return;
    if (FViewport.Duration() != AxisDuration()) {
        FViewport.SetDuration(AxisDuration());
        UpdateScrollBar();
    }
    if (Select != KeepSelection) FSelected = Select;
    // A selected segment excludes selected words. The words also go when the new list has become
    // too short for them: words 4 to 6 do not survive a list of 5.
    if (FSelected >= 0 || FLastWord >= static_cast<int32_t>(FHistory->Words().size())) ClearWordSelection();
    if (FSelected >= 0) ClearRange();
    // Undo, redo or a replaced track can leave fewer segments than before. This must come before
    // the next line, which uses FSelected as an index.
    if (FSelected >= FDocument->SegmentCount()) FSelected = FDocument->SegmentCount() - 1;
    FView.SetSelectedCode(FSelected >= 0 ? FDocument->Segments()[static_cast<size_t>(FSelected)].Code : -1);
    UpdateTitle();
    UpdateActions();
    ShowSegmentStatus();
    // Each of the two status calls returns at once when its kind is not selected, so they do not
    // overwrite each other.
    ShowWordStatus();
    // The problems in the game follow the track.
    UpdateHeadPanel();
    RepaintAll();
}

void TLipEditorLogic::ShowSegmentStatus() {
    // Callers need not check for a selection. The segment number is shown counted from one, while
    // FSelected counts from zero.
    if (FSelected < 0) return;
    const TLipSegment& S = FDocument->Segments()[static_cast<size_t>(FSelected)];
    const int32_t Frame = HeadFrameOfCode(S.Code);
    SetStatus(Format(editortexts::SegmentStatus,
                     {FSelected + 1, FDocument->SegmentCount(), PhonemeLabel(S.Code), PositionToSeconds(S.Start),
                      PositionToSeconds(FDocument->SegmentEnd(FSelected)), Frame, HeadFrameName(Frame)}));
}

// ---- The talking head ----

void TLipEditorLogic::actGameFolderExecute() {
    TFileDialogRequest Request{"", editortexts::GameFolderTitle, FHeadPreview->GameFolder()};
    std::string Folder;
    if (!FView.ExecuteFolderDialog(Request, Folder)) return;
    SetGameFolder(Folder);
}

// An empty folder is a valid choice: it is stored like any other and reported as cleared.
void TLipEditorLogic::SetGameFolder(const std::string& Folder) {
    FHeadPreview->SetGameFolder(Folder);
    // Remembered even when it cannot be used now: a drive that is not mounted yet comes back.
    if (FSettings) FSettings->WriteText(KeyEditorGameFolder, Folder);
    UpdateHeadPanel();
    UpdateActions();
    SetStatus(Folder.empty() ? std::string(editortexts::GameFolderCleared)
                             : Format(editortexts::GameFolderSet, {Folder}));
}

void TLipEditorLogic::SetHead(const std::string& Choice) {
    // The full choice is kept for the panel, which has to find it among its entries again; the
    // preview gets only the part before the space.
    FHeadChoice = Choice;
    // "3 elder": the number finds it, whatever the stem's case.
    const size_t Space = Choice.find(' ');
    FHeadPreview->SetHead(Space == std::string::npos ? Choice : Choice.substr(0, Space));
    UpdateHeadPanel();
    UpdateActions();
}

void TLipEditorLogic::SetHeadMood(THeadMood Mood) {
    FHeadPreview->SetMood(Mood);
    UpdateHeadPanel();
    UpdateActions();
}

void TLipEditorLogic::SetHeadScale(int32_t Scale) {
    // Only whole sizes 1 and 2 exist: 0 becomes 1 and 5 becomes 2. UpdateHeadPanel multiplies the
    // head area by this number, so it must stay in step with the preview's own scale.
    FHeadScale = std::clamp(Scale, 1, 2);
    FHeadPreview->SetScale(FHeadScale);
    UpdateHeadPanel();
}

void TLipEditorLogic::SetHeadIgnoreOffsets(bool Ignore) {
    FHeadPreview->SetIgnoreOffsets(Ignore);
    UpdateHeadPanel();
}

// Has to run whenever the LIP file's name, the recording or the dialogue changes, since all three
// decide the result. The dialogue's head is passed on only when this LIP file is a line of that
// dialogue, so an unrelated file does not get its speaker.
void TLipEditorLogic::UpdateHeadSource() {
    const std::string& Lip = FDocument->FileName();
    const bool Line = FDialogue && !FDialogueHead.empty() && !Lip.empty() && DialogueEntryForLip(*FDialogue, Lip);
    FHeadPreview->SetLipFile(Lip, Line ? FDialogueHead : std::string());
    FAcmBeside = AcmBesideLip(Lip, FRecordingFileName);
}

// An empty image means there is nothing to draw. Otherwise the frame follows the playhead, so
// repainting during playback is enough to move the mouth.
TRgbImage TLipEditorLogic::HeadImageNow() const {
    if (!FHeadPreview->HasHead() || FDocument->Empty()) return {};
    return FHeadPreview->FrameAt(FDocument->Track(), FPlayback.Playhead());
}

void TLipEditorLogic::UpdateHeadPanel() {
    THeadPanel Panel;
    Panel.Choices = FHeadPreview->HeadChoices();
    Panel.Chosen = FHeadChoice;
    Panel.Mood = FHeadPreview->Mood();
    Panel.Scale = FHeadScale;
    Panel.IgnoreOffsets = FHeadPreview->IgnoreOffsets();
    Panel.HasHead = FHeadPreview->HasHead();
    // Without a head the width and height keep the panel's defaults, while the status text is
    // still sent so the user sees why no head is shown.
    if (Panel.HasHead) {
        Panel.Width = HeadAreaWidth * FHeadScale;
        Panel.Height = HeadAreaHeight * FHeadScale;
    }
    Panel.Text = FHeadPreview->StatusText();
    if (Panel.HasHead && !FDocument->Empty()) {
        // These depend on the segments themselves, which is why AfterEdit rebuilds the panel after
        // every change and not only after loading.
        const std::vector<std::string> Problems =
            FHeadPreview->Problems(FDocument->Track(), FDocument->AcmName(), FAcmBeside);
        if (!Problems.empty()) Panel.Text += std::string("\r\n") + editortexts::HeadProblemsHeading;
        for (const std::string& P : Problems) Panel.Text += "\r\n- " + P;
    }
    FView.SetHeadPanel(Panel);
    FView.Repaint(epHead);
}

void TLipEditorLogic::actExportPreviewExecute() {
    if (FExporting) return;
    if (!FRecording) {
        SetStatus(editortexts::NoRecording);
        return;
    }
    if (!FHeadPreview->HasHead() || FDocument->Empty()) {
        SetStatus(FHeadPreview->StatusText());
        return;
    }
    // The LIP file gives folder and name, and an unsaved track borrows them from its recording.
    // The proposed folder lies beside that file and is its name without extension plus the suffix.
    const std::string Source = FDocument->FileName().empty() ? FRecordingFileName : FDocument->FileName();
    const std::string Name = PathToUtf8(PathFromUtf8(Source).stem());
    const std::string Proposal =
        PathToUtf8(PathFromUtf8(Source).parent_path() / PathFromUtf8(Name + editortexts::ExportFolderSuffix));
    TFileDialogRequest Request{"", editortexts::ExportPreviewTitle, Proposal};
    std::string Folder;
    if (!FView.ExecuteFolderDialog(Request, Folder)) return;
    StopPlayback();
    try {
        const std::unique_ptr<TPreviewExportJob> Job =
            FHeadPreview->ExportJob(FDocument->Track(), *FRecording, Folder, Name, editortexts::PreviewFps);
        // No result means the user stopped the export, and RunExport has then already written the
        // status. Failures come as exceptions instead.
        if (const std::optional<TPreviewExportResult> R = RunExport(*Job)) {
            const auto Frames = static_cast<int64_t>(R->FrameCount);
            SetStatus(Format(editortexts::PreviewExportedStatus, {Frames, Folder}));
            // Closing: no box to wait for.
            if (!FCloseAfterExport)
                FView.ShowMessageBox(
                    Format(editortexts::PreviewExported,
                           {Frames, editortexts::PreviewFps, ExtractFileName(R->WavFile), Folder, R->Command}));
        }
    } catch (const std::exception& E) {
        ShowError(Format(editortexts::ErrorExportingPreview, {E.what()}));
    }
    // A close asked for during the export is carried out here. RunExport has cleared FExporting by
    // now, so CloseQuery goes on to the question about unsaved changes; cancelling it leaves the
    // window open with the request forgotten.
    if (FCloseAfterExport) {
        FCloseAfterExport = false;
        if (CloseQuery()) FView.CloseWindow();
    }
}

// Runs the job on a worker thread and returns its result, nothing after a stop, or throws the
// job's own error. This thread meanwhile shows progress and handles window events, so the view is
// called from here and not from the worker.
std::optional<TPreviewExportResult> TLipEditorLogic::RunExport(const TPreviewExportJob& Job) {
    // The state both threads share. It is declared outside the worker's block, so the thread has
    // been joined before any of it is destroyed.
    struct TShared {
        std::mutex Lock;
        std::condition_variable Signal;
        uint64_t Written = 0;
        bool Done = false;
        TPreviewExportResult Result;
        std::exception_ptr Error;
    } Shared;
    const auto ShowProgress = [&](uint64_t Written) {
        // Once a stop was asked for, late progress would replace the message saying that the
        // export is stopping.
        if (FStopExport) return;
        SetStatus(Format(editortexts::ExportingPreview,
                         {static_cast<int64_t>(Written), static_cast<int64_t>(Job.FrameCount), Job.Folder}));
    };
    // Both flags are set before the first events are handled. A stop pressed at that moment then
    // finds an export running, and its request is not reset afterwards.
    FExporting = true;
    FStopExport = false;
    UpdateActions();
    ShowProgress(0);
    // The window shows that it exports before the first frame: a stop asked for at once writes none.
    FView.ProcessPendingEvents();
    {
        // Left by an exception, the thread is asked to stop before it is joined.
        std::jthread Worker([&](const std::stop_token& Abandoned) {
            // An exception that leaves a thread's function ends the program, so everything is
            // caught here and handed to the waiting thread as Error.
            try {
                // This callback runs on the worker. It reports progress under the lock and returns
                // true to stop, which can come from the user through FStopExport or from a wait
                // loop that was left by an exception.
                TPreviewExportResult R = Job.Run([&](uint64_t Written, uint64_t) {
                    const std::lock_guard Lock(Shared.Lock);
                    Shared.Written = Written;
                    return FStopExport.load() || Abandoned.stop_requested();
                });
                const std::lock_guard Lock(Shared.Lock);
                Shared.Result = std::move(R);
            } catch (...) {
                const std::lock_guard Lock(Shared.Lock);
                Shared.Error = std::current_exception();
            }
            // The locks taken above ended with their blocks; a std::mutex must not be locked twice
            // by one thread. Done is set under the lock, after the result or the error, so a
            // waiting thread that sees it finds those complete.
            const std::lock_guard Lock(Shared.Lock);
            Shared.Done = true;
            Shared.Signal.notify_one();
        });
        try {
            uint64_t Shown = 0;
            std::unique_lock Lock(Shared.Lock);
            while (!Shared.Done) {
                const uint64_t Written = Shared.Written;
                // Painting and event handling run without the lock. Holding it would block the
                // worker at its next progress report for as long as a handler takes.
                Lock.unlock();
                if (Written != Shown) ShowProgress(Shown = Written);
                FView.ProcessPendingEvents();
                Lock.lock();
                // Waits at most 20 ms, so events are handled about fifty times a second even when
                // no frame is finished. The condition ends the wait at once when the job is done,
                // and also covers a signal sent before the wait began.
                Shared.Signal.wait_for(Lock, std::chrono::milliseconds(20), [&] { return Shared.Done; });
            }
        } catch (...) {
            // An exception from the view comes here while the worker still runs. It is stopped and
            // joined before the flags are cleared, so no new export can begin beside it.
            Worker.request_stop();
            Worker.join();
            FExporting = false;
            FStopExport = false;
            UpdateActions();
            throw;
        }
    }  // joins
    // The worker has been joined, so from here on Shared is read without the lock.
    FExporting = false;
    UpdateActions();
    // Reads the request and clears it in one step. If the job had already finished when the stop
    // came, its result still counts; an error after a stop is taken as the stop, and any other
    // error is thrown on.
    const bool Stopped = FStopExport.exchange(false);
    if (!Shared.Error) return std::move(Shared.Result);
    if (!Stopped) std::rethrow_exception(Shared.Error);
    SetStatus(Format(editortexts::PreviewExportStopped,
                     {static_cast<int64_t>(Shared.Written), static_cast<int64_t>(Job.FrameCount), Job.Folder}));
    return std::nullopt;
}

void TLipEditorLogic::actStopExportExecute() {
    // A second request changes nothing. This only sets the flag: the worker reads it at its next
    // progress report, and RunExport writes the final message.
    if (!FExporting || FStopExport) return;
    FStopExport = true;
    SetStatus(editortexts::StoppingExport);
}

// ---- View ----

int32_t TLipEditorLogic::ZoomAnchor() const {
    // Zooming keeps the playhead in its place while it is in view. When it is scrolled out, the
    // middle serves instead, such as pixel 400 of 800.
    const int32_t X = FViewport.TimeToX(FPlayback.Playhead());
    return X >= 0 && X <= FViewport.Width() ? X : FViewport.Width() / 2;
}

void TLipEditorLogic::actZoomInExecute() {
    FViewport.ZoomIn(ZoomAnchor());
    ViewChanged();
}

void TLipEditorLogic::actZoomOutExecute() {
    FViewport.ZoomOut(ZoomAnchor());
    ViewChanged();
}

void TLipEditorLogic::actFitExecute() {
    FViewport.Fit();
    ViewChanged();
}

void TLipEditorLogic::ScrollBarMoved(int32_t Position) {
    // The bar is already where the user moved it, so only the panes are redrawn and no position is
    // sent back to it.
    FViewport.SetScrollPixels(Position);
    RepaintAxis();
}

void TLipEditorLogic::MouseWheel(int32_t Delta, bool Ctrl, int32_t X) {
    // With Ctrl the point under the mouse stays in place while zooming. Otherwise a view 800
    // pixels wide scrolls 80 for a full notch and 20 for a delta of 30; a positive delta moves
    // toward the start.
    if (Ctrl) {
        if (Delta > 0) FViewport.ZoomIn(X);
        if (Delta < 0) FViewport.ZoomOut(X);
    } else {
        // A notch scrolls a tenth of the view.
        FViewport.SetScrollPixels(FViewport.ScrollPixels() - Delta * std::max(FViewport.Width() / 10, 1) / WheelNotch);
    }
    ViewChanged();
}

void TLipEditorLogic::Resized() {
    // Asked before the width changes, since the fitting zoom depends on it. A view that showed the
    // whole axis goes on doing so, while a zoomed view keeps its scale.
    const bool WasFit = FViewport.PixelsPerSecond() <= FViewport.FitPixelsPerSecond();
    FViewport.SetWidth(FView.PaneSize(epTrack).Width);
    if (WasFit) FViewport.Fit();
    ViewChanged();
}

void TLipEditorLogic::ViewChanged() {
    UpdateScrollBar();
    RepaintAxis();
}

// ---- Playback ----

void TLipEditorLogic::actPlayPauseExecute() {
    if (!FRecording) {
        SetStatus(editortexts::NoRecording);
        return;
    }
    // The same command pauses and plays. The timer is what calls PlaybackTick, so it is switched
    // together with the playing state in both branches.
    if (FPlayback.Playing()) {
        FPlayback.Pause();
        FView.SetPlaybackTimerActive(false);
        SetStatus(Format(editortexts::Paused, {FPlayback.Cursor()}));
    } else if (FPlayback.TogglePlay(SelectionRange())) {
        FView.SetPlaybackTimerActive(true);
        if (FPlayback.TakeNoOutputNotice())
            SetStatus(editortexts::NoAudioOutput);
        else
            SetStatus(Format(editortexts::Playing, {FPlayback.Range().Start, FPlayback.Range().End}));
    }
    RepaintAll();
}

void TLipEditorLogic::actPlaySelectionExecute() {
    if (!FRecording) {
        SetStatus(editortexts::NoRecording);
        return;
    }
    // Without a selection the segment under the cursor is played. With neither a selection nor a
    // track the range stays empty and nothing starts.
    std::optional<TTimeRange> Range = SelectionRange();
    if (!Range && !FDocument->Empty()) {
        const int32_t At = FDocument->SegmentAt(SecondsToPosition(FPlayback.Cursor()));
        Range = TTimeRange{PositionToSeconds(FDocument->Segments()[static_cast<size_t>(At)].Start),
                           PositionToSeconds(FDocument->SegmentEnd(At))};
    }
    if (Range) StartPlaying(*Range, false);
}

void TLipEditorLogic::actLoopSelectionExecute() {
    // Checked before everything else, so the command can end a loop whatever is selected by now.
    if (FPlayback.Looping()) {
        StopPlayback();
        SetStatus(Format(editortexts::Played, {FPlayback.Range().Start, FPlayback.Range().End}));
        RepaintAll();
        return;
    }
    if (!FRecording) {
        SetStatus(editortexts::NoRecording);
        return;
    }
    if (const auto Range = SelectionRange())
        StartPlaying(*Range, true);
    else
        SetStatus(editortexts::SelectSegmentFirst);
}

// What plays now is stopped first, so a new range takes its place. If the playback refuses the
// range, the timer stays off and the status is left as it was.
void TLipEditorLogic::StartPlaying(TTimeRange Range, bool Loop) {
    StopPlayback();
    if (!FPlayback.PlaySelection(Range, Loop)) return;
    FView.SetPlaybackTimerActive(true);
    if (FPlayback.TakeNoOutputNotice())
        SetStatus(editortexts::NoAudioOutput);
    else
        SetStatus(Format(Loop ? editortexts::Looping : editortexts::Playing,
                         {FPlayback.Range().Start, FPlayback.Range().End}));
    RepaintAll();
}

void TLipEditorLogic::actHalfSpeedExecute() {
    // The speed set here is 1.0 or 0.5, and both are exact as doubles, so comparing with == is
    // reliable.
    const bool Half = FPlayback.Speed() == 1.0;
    FPlayback.SetSpeed(Half ? 0.5 : 1.0);
    FView.SetActionChecked(eaHalfSpeed, Half);
    SetStatus(Half ? editortexts::HalfSpeedOn : editortexts::HalfSpeedOff);
}

void TLipEditorLogic::PlaybackTick() {
    // State and range are taken before Tick, which may end the playback. Having played before and
    // not after means that the end was just reached, and the finished range is reported once.
    const bool WasPlaying = FPlayback.Playing();
    const TTimeRange Range = FPlayback.Range();
    const bool Playing = FPlayback.Tick();
    if (!Playing) FView.SetPlaybackTimerActive(false);
    if (WasPlaying && !Playing) SetStatus(Format(editortexts::Played, {Range.Start, Range.End}));
    // The view follows the playhead only while playing, and the scroll bar is updated only when
    // that really moved the view.
    if (Playing && FViewport.Follow(FPlayback.Playhead())) UpdateScrollBar();
    RepaintAll();
}

void TLipEditorLogic::StopPlayback() {
    // Callers may use this at any time: when nothing plays, neither the playback nor the timer is
    // touched.
    if (!FPlayback.Playing()) return;
    FPlayback.Stop();
    FView.SetPlaybackTimerActive(false);
}

// ---- Mouse ----

void TLipEditorLogic::TrackMouseDown(int32_t X, int32_t /*Y*/) {
    const THitResult Hit = FViewport.HitTest(FDocument->Segments(), FDocument->End(), X);
    if (Hit.Kind == hkBoundary) {
        // Pressing a boundary only begins the drag and leaves the cursor and selection alone. The
        // history follows the moves and makes one step of them in EndDrag.
        FHistory->BeginDrag(Hit.Index);
        FDragging = true;
        FDragOriginX = X;
        FDragMoved = false;
        return;
    }
    if (Hit.Kind == hkSegment) {
        MoveCursor(FViewport.XToTime(X));
        SelectSegment(Hit.Index);
    }
}

void TLipEditorLogic::TrackMouseMove(int32_t X, int32_t /*Y*/, bool ButtonDown) {
    if (FDragging && ButtonDown) {
        // A click on a boundary selects nothing and must not snap it to the grid.
        if (!FDragMoved && X == FDragOriginX) return;
        FDragMoved = true;
        FHistory->DragTo(FViewport.XToPosition(X));
        FView.Repaint(epTrack);
        FView.Repaint(epMouth);
        FView.Repaint(epHead);
        return;
    }
    // With no drag going on, a move only changes which boundary is highlighted. The track is
    // redrawn when that boundary changes, not at every mouse move.
    const THitResult Hit = FViewport.HitTest(FDocument->Segments(), FDocument->End(), X);
    const int32_t Hover = Hit.Kind == hkBoundary ? Hit.Index : -1;
    if (Hover != FHoverBoundary) {
        FHoverBoundary = Hover;
        FView.Repaint(epTrack);
    }
}

void TLipEditorLogic::TrackMouseUp(int32_t X, int32_t Y) {
    if (!FDragging) return;
    // The release point may differ from the last move reported, so it is applied first. A plain
    // click is still ignored there, because the mouse has not left its origin.
    TrackMouseMove(X, Y, true);
    FDragging = false;
    AfterEdit(FHistory->EndDrag(), KeepSelection);
    // AfterEdit does nothing when the boundary ended where it began, and the panes would still
    // show the last dragged state.
    RepaintAll();
}

void TLipEditorLogic::RulerMouseDown(int32_t X, bool Shift) {
    const TLipPosition At = SnapPosition(FViewport.XToPosition(X));
    if (Shift) {
        // From the cursor; a marked range keeps its farther edge and the nearer one follows the mouse.
        TLipPosition Anchor = SnapPosition(SecondsToPosition(FPlayback.Cursor()));
        // With a range from 100 to 300, Shift and a press at 250 keep 100 and give 100 to 250; a
        // press at 120 keeps 300 and gives 120 to 300. At equal distances the start is kept.
        if (HasRange()) Anchor = At - FRangeFrom < FRangeTo - At ? FRangeTo : FRangeFrom;
        StopPlayback();
        // A Shift press counts as moved from the beginning, so the range follows even the first
        // pixel instead of waiting for the drag threshold.
        FRangeDrag = TRangeDrag{true, Anchor, X, true};
        SetRange(Anchor, At);
        return;
    }
    // Remembered before the playback stops. The selections are cleared before it is started again,
    // so it goes on from the clicked place and is not bound to a former selection.
    const bool WasPlaying = FPlayback.Playing();
    StopPlayback();
    FSelected = -1;
    ClearWordSelection();
    ClearRange();
    FView.SetSelectedCode(-1);
    MoveCursor(FViewport.XToTime(X));
    UpdateActions();
    FRangeDrag = TRangeDrag{true, At, X, false};
    // While playing, the line goes on from the new place.
    if (WasPlaying) actPlayPauseExecute();
    RepaintAll();
}

void TLipEditorLogic::RulerMouseMove(int32_t X, bool ButtonDown) {
    if (!FRangeDrag.Active || !ButtonDown) return;
    if (!FRangeDrag.Moved) {
        // With a threshold of 3, a shift of 2 pixels still counts as a click and one of 3 begins a
        // range. Once begun, the drag goes on even if the mouse returns to its origin.
        if (std::abs(X - FRangeDrag.OriginX) < RangeDragPixels) return;
        FRangeDrag.Moved = true;
        // What a click started playing gives way to the range.
        StopPlayback();
    }
    SetRange(FRangeDrag.Anchor, SnapPosition(FViewport.XToPosition(X)));
}

void TLipEditorLogic::RulerMouseUp(int32_t X) {
    if (!FRangeDrag.Active) return;
    // The release point sets the final edge and must be applied before the drag's state, with its
    // anchor, is reset. A plain click stays below the threshold and marks nothing.
    RulerMouseMove(X, true);
    FRangeDrag = TRangeDrag{};
}

void TLipEditorLogic::WaveformMouseDown(int32_t X, bool Shift) { RulerMouseDown(X, Shift); }

void TLipEditorLogic::WaveformMouseMove(int32_t X, bool ButtonDown) { RulerMouseMove(X, ButtonDown); }

void TLipEditorLogic::WaveformMouseUp(int32_t X) { RulerMouseUp(X); }

std::optional<TTimeRange> TLipEditorLogic::MarkedRange() const {
    if (!HasRange()) return std::nullopt;
    return TTimeRange{PositionToSeconds(FRangeFrom), PositionToSeconds(FRangeTo)};
}

void TLipEditorLogic::MarkRange(double FromSeconds, double ToSeconds) {
    SetRange(SnapPosition(SecondsToPosition(FromSeconds)), SnapPosition(SecondsToPosition(ToSeconds)));
}

// Anchor and At may come in either order. Both edges are kept between 0 and the longer of
// recording and track, so a drag beyond the pane ends at the last position. Segment and word
// selection give way to the range.
void TLipEditorLogic::SetRange(TLipPosition Anchor, TLipPosition At) {
    const TLipPosition Limit = std::max(RecordingEnd(), FDocument->End());
    FRangeFrom = std::clamp<TLipPosition>(std::min(Anchor, At), 0, Limit);
    FRangeTo = std::clamp<TLipPosition>(std::max(Anchor, At), 0, Limit);
    FSelected = -1;
    ClearWordSelection();
    FView.SetSelectedCode(-1);
    // The cursor goes to the start of the range, so after a drag to the left it does not stay at
    // the edge where the drag began.
    if (HasRange()) FPlayback.SetCursor(PositionToSeconds(FRangeFrom));
    UpdateActions();
    ShowRangeStatus();
    RepaintAll();
}

// Only resets the two edges. Callers have to repaint and update the actions themselves.
void TLipEditorLogic::ClearRange() {
    FRangeFrom = 0;
    FRangeTo = 0;
}

void TLipEditorLogic::ShowRangeStatus() {
    if (!HasRange()) return;
    const double From = PositionToSeconds(FRangeFrom);
    const double To = PositionToSeconds(FRangeTo);
    const TWordRun Run = WordsInRange(FHistory->Words(), FRangeFrom, FRangeTo);
    if (Run.Empty()) {
        SetStatus(Format(editortexts::RangeWithoutWords, {From, To}));
        return;
    }
    const TEditorWords& Words = FHistory->Words();
    // Run.Last is part of the run, hence the 1 added for the end iterator: a run from 2 to 4
    // copies three words.
    const TEditorWords In(Words.begin() + Run.First, Words.begin() + Run.Last + 1);
    SetStatus(Format(editortexts::RangeStatus, {From, To, WordList(In)}));
}

void TLipEditorLogic::WordsMouseDown(int32_t X, int32_t /*Y*/, bool Shift) {
    const TWordHit Hit = FViewport.HitTestWords(FHistory->Words(), X);
    if (Hit.Grip == wgNone) return;
    // The drag keeps its own copy of the words, which moves with the mouse. Gripping an edge
    // changes neither the cursor nor the selection; only a press on the word itself goes on below.
    FWordDrag = TWordDrag{Hit.Index, Hit.Grip, X, false, FHistory->Words()};
    if (Hit.Grip != wgWhole) return;
    const TEditorWord& W = FHistory->Words()[static_cast<size_t>(Hit.Index)];
    MoveCursor(PositionToSeconds(W.Start));
    // Shift widens the selection to include the word: with words 2 to 3 selected, word 6 gives 2
    // to 6. A word inside the selection leaves it as it is.
    if (Shift && FFirstWord >= 0)
        SelectWords(std::min(FFirstWord, Hit.Index), std::max(FLastWord, Hit.Index));
    else
        SelectWords(Hit.Index, Hit.Index);
}

void TLipEditorLogic::WordsMouseMove(int32_t X, int32_t /*Y*/, bool ButtonDown) {
    if (FWordDrag.Index < 0 || !ButtonDown) return;
    // A click selects; only a move drags.
    if (!FWordDrag.Moved && X == FWordDrag.OriginX) return;
    FWordDrag.Moved = true;
    // The distance is measured from the press, not from the last move, and applied to the original
    // words. Rounding therefore does not add up over many small moves: 30 pixels at 100 pixels a
    // second is 0.3 seconds however they were reached.
    const auto Delta = static_cast<TLipPosition>(
        std::llround((X - FWordDrag.OriginX) / FViewport.PixelsPerSecond() * LipGamePositionsPerSecond));
    FWordDrag.Live = DraggedWords(FHistory->Words(), FWordDrag.Index, FWordDrag.Grip, Delta, AxisEnd());
    FView.Repaint(epWords);
}

void TLipEditorLogic::WordsMouseUp(int32_t X, int32_t Y) {
    if (FWordDrag.Index < 0) return;
    WordsMouseMove(X, Y, true);
    // The drag's state is taken out and reset before any repaint, so Words shows the history's
    // list again. The moved words live on in Drag only until they are put into the track.
    const TWordDrag Drag = std::move(FWordDrag);
    FWordDrag = TWordDrag{};
    if (!Drag.Moved || Drag.Live == FHistory->Words()) {
        RepaintAll();
        return;
    }
    // Moving a word makes new segments from the sound. Without a recording the moved copy is
    // dropped and the word jumps back to its place.
    if (!FRecording) {
        SetStatus(editortexts::NoRecording);
        RepaintAll();
        return;
    }
    const TAudioBuffer& Source = GenerationSource();
    // Called back for each stretch that needs new segments. Source is held by reference, which is
    // enough because the function is used only during the next call.
    const TWordPlacer Place = [&Source](const std::vector<TSpokenWord>& Words, TLipPosition From, TLipPosition To) {
        return SegmentsBetween(PlaceWordsInSpan(Source, Words, PositionToSeconds(From), PositionToSeconds(To)).Segments,
                               From, To);
    };
    TLipTrack Track = TrackWithMovedWords(FDocument->Track(), FHistory->Words(), Drag.Live, Place);
    const bool Changed = FHistory->ReplaceAll(std::move(Track), Drag.Live, editortexts::EditMoveWord);
    AfterEdit(Changed, KeepSelection);
    // Read from the history again, because ReplaceAll has exchanged the list and AfterEdit may
    // have written another status meanwhile.
    const TEditorWord& W = FHistory->Words()[static_cast<size_t>(Drag.Index)];
    SetStatus(Format(editortexts::MovedWord, {W.Text(), PositionToSeconds(W.Start), PositionToSeconds(W.End)}));
}

bool TLipEditorLogic::OverWordEdge(int32_t X) const {
    const TWordGrip Grip = FViewport.HitTestWords(FHistory->Words(), X).Grip;
    return Grip == wgStart || Grip == wgEnd;
}

TLipPosition TLipEditorLogic::AxisEnd() const {
    // A word stays inside the recording and the track.
    return FRecording && !FDocument->Empty() ? std::min(FDocument->End(), RecordingEnd()) : FDocument->End();
}

// First and Last are both included and must lie inside the list. An impossible run, such as one
// beyond a shortened list, clears the words instead of being trimmed.
void TLipEditorLogic::SelectWords(int32_t First, int32_t Last) {
    const auto Count = static_cast<int32_t>(FHistory->Words().size());
    if (First < 0 || Last < First || Last >= Count) {
        ClearWordSelection();
    } else {
        FFirstWord = First;
        FLastWord = Last;
        FSelected = -1;
        ClearRange();
        FView.SetSelectedCode(-1);
    }
    UpdateActions();
    ShowWordStatus();
    RepaintAll();
}

void TLipEditorLogic::ClearWordSelection() {
    FFirstWord = -1;
    FLastWord = -1;
}

void TLipEditorLogic::ShowWordStatus() {
    const auto Range = SelectionRange();
    // Selected words without any place have no times to show, so the status keeps its former text.
    if (FFirstWord < 0 || !Range) return;
    const TEditorWords& Words = FHistory->Words();
    const auto Count = static_cast<int32_t>(Words.size());
    if (FFirstWord == FLastWord) {
        SetStatus(Format(editortexts::WordStatus, {FFirstWord + 1, Count, Words[static_cast<size_t>(FFirstWord)].Text(),
                                                   Range->Start, Range->End}));
        return;
    }
    std::string Text;
    for (int32_t I = FFirstWord; I <= FLastWord; ++I)
        Text += (Text.empty() ? "" : " ") + Words[static_cast<size_t>(I)].Text();
    SetStatus(Format(editortexts::WordsStatus, {FFirstWord + 1, FLastWord + 1, Count, Text, Range->Start, Range->End}));
}

bool TLipEditorLogic::OverBoundary(int32_t X) const {
    return FViewport.HitTest(FDocument->Segments(), FDocument->End(), X).Kind == hkBoundary;
}

void TLipEditorLogic::MoveCursor(double Seconds) {
    FPlayback.SetCursor(Seconds);
    RepaintAll();
}

// ---- Keys ----

bool TLipEditorLogic::KeyDown(const TEditorKeyPress& Press) {
    // False is returned only when the key means no command here. A command that could do nothing,
    // such as undo with an empty history, still counts as handled.
    const TEditorKeyDecision D = DecideEditorKey(Press);
    switch (D.Command) {
        case ecNone:
            return false;
        case ecPlayPause:
            actPlayPauseExecute();
            break;
        case ecUndo:
            actUndoExecute();
            break;
        case ecRedo:
            actRedoExecute();
            break;
        case ecSave:
            actSaveExecute();
            break;
        case ecSaveAs:
            actSaveAsExecute();
            break;
        case ecOpenLip:
            actOpenLipExecute();
            break;
        case ecZoomIn:
            actZoomInExecute();
            break;
        case ecZoomOut:
            actZoomOutExecute();
            break;
        case ecFit:
            actFitExecute();
            break;
        case ecDelete:
            actDeleteExecute();
            break;
        case ecSplit:
            actSplitExecute();
            break;
        case ecInsertRest:
            actInsertRestExecute();
            break;
        case ecSetCode:
            SetSelectedSegmentCode(D.Code);
            break;
        case ecPrevSegment:
        case ecNextSegment: {
            if (FDocument->Empty()) break;
            // Starts from the selected segment, or from the one under the cursor when none is
            // selected. At either end the step stays where it is: going back from index 0 selects
            // 0 again.
            const int32_t From =
                FSelected >= 0 ? FSelected : FDocument->SegmentAt(SecondsToPosition(FPlayback.Cursor()));
            const int32_t To =
                std::clamp(From + (D.Command == ecNextSegment ? 1 : -1), 0, FDocument->SegmentCount() - 1);
            FPlayback.SetCursor(PositionToSeconds(FDocument->Segments()[static_cast<size_t>(To)].Start));
            if (FViewport.Follow(FPlayback.Cursor())) UpdateScrollBar();
            SelectSegment(To);
            break;
        }
        case ecPrevBoundary:
        case ecNextBoundary:
            StepToBoundary(D.Command == ecNextBoundary);
            break;
        case ecPlaySelection:
            actPlaySelectionExecute();
            break;
        case ecLoopSelection:
            actLoopSelectionExecute();
            break;
        case ecHome:
            MoveCursor(0);
            if (FViewport.Follow(0)) UpdateScrollBar();
            RepaintAll();
            break;
        case ecEnd:
            MoveCursor(AxisDuration());
            FViewport.SetScrollSeconds(AxisDuration());
            UpdateScrollBar();
            RepaintAll();
            break;
        case ecDeselect:
            // An index outside the track clears the segment, the words and the marked range
            // together.
            SelectSegment(-1);
            break;
    }
    return true;
}

void TLipEditorLogic::StepToBoundary(bool Forward) {
    if (FDocument->Empty()) return;
    const TLipPosition Cursor = SecondsToPosition(FPlayback.Cursor());
    // The segments' starts and the track's end, the nearest one past the cursor.
    TLipPosition To = Forward ? FDocument->End() : 0;
    // Relies on segments in order of their starts. With starts 0, 100 and 250, an end at 400 and
    // the cursor at 100, forward goes to 250 and back goes to 0. Forward takes the first later
    // start; backward keeps the last earlier one.
    for (const TLipSegment& S : FDocument->Segments()) {
        if (Forward && S.Start > Cursor) {
            To = S.Start;
            break;
        }
        if (!Forward && S.Start < Cursor) To = S.Start;
    }
    MoveCursor(PositionToSeconds(To));
    if (FViewport.Follow(FPlayback.Cursor())) UpdateScrollBar();
    RepaintAll();
}

// ---- Painting ----

TPaintOps TLipEditorLogic::PaintWaveform() const {
    // The recording as loaded is drawn, not the copy prepared for the analysis. The pointer is
    // null when there is no recording.
    return PaintEditorWaveform(FRecording.get(), FViewport, FView.PaneSize(epWaveform).Height, Marks(), &FPeaks);
}

TPaintOps TLipEditorLogic::PaintRuler() const {
    return PaintEditorRuler(FViewport, FView.PaneSize(epRuler).Height, Marks());
}

TPaintOps TLipEditorLogic::PaintTrack() const {
    return PaintPhonemeTrack(*FDocument, FViewport, FView.PaneSize(epTrack).Height, Marks());
}

TPaintOps TLipEditorLogic::PaintWords() const {
    // Takes the words from Words, not from the history, so a word being dragged is drawn where the
    // mouse has it.
    return PaintWordsTrack(Words(), FViewport, FView.PaneSize(epWords).Height, Marks());
}

TPaintOps TLipEditorLogic::PaintMouth() const {
    const TBoxSize Size = FView.PaneSize(epMouth);
    const TMouthAtTime Mouth = MouthNow();
    const std::string Caption =
        Mouth.Segment >= 0 ? Mouth.Name + " - " + HeadFrameName(Mouth.HeadFrame) : std::string();
    return PaintMouthShape(Mouth.HeadFrame, Size.Width, Size.Height, Caption);
}

TMouthAtTime TLipEditorLogic::MouthNow() const { return MouthAt(*FDocument, FPlayback.Playhead()); }

TEditorMarks TLipEditorLogic::Marks() const {
    TEditorMarks M;
    M.Cursor = FPlayback.Cursor();
    // The playhead is set only while playing; at rest the cursor alone marks the place.
    if (FPlayback.Playing()) M.Playhead = FPlayback.Playhead();
    M.Selected = FSelected;
    // During a drag the history tells which boundary is held, since hovering is not followed then.
    M.HoverBoundary = FDragging ? FHistory->DraggedBoundary() : FHoverBoundary;
    // One pair of limits is filled at most: a marked range goes into its own fields, and anything
    // else selected into the others, so the two can be drawn differently.
    if (const auto Range = MarkedRange()) {
        M.RangeStart = Range->Start;
        M.RangeEnd = Range->End;
    } else if (const auto Selection = SelectionRange()) {
        M.SelectionStart = Selection->Start;
        M.SelectionEnd = Selection->End;
    }
    M.FirstWord = FFirstWord;
    M.LastWord = FLastWord;
    return M;
}

// The order is marked range, then words, then segment. Playback, looping and realignment all ask
// here, so they agree on what is selected.
std::optional<TTimeRange> TLipEditorLogic::SelectionRange() const {
    if (HasRange()) return MarkedRange();
    if (FFirstWord >= 0) {
        // From the first placed word of the selection to the end of the last.
        std::optional<TTimeRange> Range;
        const TEditorWords& Words = FHistory->Words();
        // Words without a place are passed over: with words 2 to 4 selected and 3 unplaced, the
        // range runs from the start of 2 to the end of 4. If none has a place the result is empty
        // and no segment is used instead.
        for (int32_t I = FFirstWord; I <= FLastWord && I < static_cast<int32_t>(Words.size()); ++I) {
            const TEditorWord& W = Words[static_cast<size_t>(I)];
            if (!W.Placed) continue;
            // The end of 0 does not last: the next line sets it in the same pass, and each later
            // placed word moves it on.
            if (!Range) Range = TTimeRange{PositionToSeconds(W.Start), 0};
            Range->End = PositionToSeconds(W.End);
        }
        return Range;
    }
    if (FSelected < 0 || FSelected >= FDocument->SegmentCount()) return std::nullopt;
    return TTimeRange{PositionToSeconds(FDocument->Segments()[static_cast<size_t>(FSelected)].Start),
                      PositionToSeconds(FDocument->SegmentEnd(FSelected))};
}

// ---- State ----

std::string TLipEditorLogic::Title() const {
    // The plain title is for an editor with neither track nor recording. Once either is there, the
    // file's name or the word for an untitled one appears.
    if (FDocument->Empty() && !FRecording) return editortexts::Title;
    const std::string Name =
        FDocument->FileName().empty() ? std::string(editortexts::Untitled) : ExtractFileName(FDocument->FileName());
    return Format(editortexts::TitleWithFile, {Name, Modified() ? editortexts::UnsavedMark : ""});
}

bool TLipEditorLogic::Modified() const { return FHistory->Modified(); }

// The longer of recording and track, where AxisEnd takes the shorter. With 4 seconds of sound and
// a track of 5, the view covers 5 seconds but words can be moved only up to 4.
double TLipEditorLogic::AxisDuration() const {
    // A track longer than its recording is shown whole.
    const double Track = FDocument->Empty() ? 0.0 : PositionToSeconds(FDocument->End());
    return FRecording ? std::max(FRecording->Duration(), Track) : Track;
}

// Also passes the axis length to the playback, so it has to run after a load. The head panel is
// not included and is refreshed separately.
void TLipEditorLogic::UpdateAll() {
    FPlayback.SetDuration(AxisDuration());
    UpdateTitle();
    UpdateActions();
    UpdateScrollBar();
    FView.SetSelectedCode(FSelected >= 0 ? FDocument->Segments()[static_cast<size_t>(FSelected)].Code : -1);
    RepaintAll();
}

void TLipEditorLogic::UpdateTitle() { FView.SetTitle(Title()); }

// Nothing calls this on its own, so each change of selection, track, recording, head or export
// state has to. Several commands still check their conditions themselves, because keys reach them
// without passing through these switches.
void TLipEditorLogic::UpdateActions() {
    const bool Track = !FDocument->Empty();
    const bool Selected = FSelected >= 0;
    FView.SetActionEnabled(eaSave, Track);
    FView.SetActionEnabled(eaSaveAs, Track);
    FView.SetActionEnabled(eaUndo, FHistory->CanUndo());
    FView.SetActionEnabled(eaRedo, FHistory->CanRedo());
    FView.SetActionEnabled(eaPlayPause, FRecording != nullptr);
    FView.SetActionEnabled(eaSplit, Track);
    // The last remaining segment cannot be deleted, since a track that is not empty needs at least
    // one.
    FView.SetActionEnabled(eaDelete, Selected && FDocument->SegmentCount() > 1);
    FView.SetActionEnabled(eaInsertRest, Track);
    FView.SetActionEnabled(eaSetCode, Selected);
    FView.SetActionEnabled(eaGenerate, FRecording != nullptr);
    FView.SetActionEnabled(eaFitToRecording, CanFitToRecording());
    const bool Axis = AxisDuration() > 0;
    FView.SetActionEnabled(eaZoomIn, Axis);
    FView.SetActionEnabled(eaZoomOut, Axis);
    FView.SetActionEnabled(eaFit, Axis);
    FView.SetActionEnabled(eaExportPreview, FRecording != nullptr && Track && FHeadPreview->HasHead() && !FExporting);
    FView.SetActionEnabled(eaStopExport, FExporting);
    FView.SetActionEnabled(eaPlaySelection, FRecording != nullptr && Track);
    FView.SetActionEnabled(eaLoopSelection, FRecording != nullptr && (Selected || FFirstWord >= 0 || HasRange()));
    FView.SetActionEnabled(eaHalfSpeed, true);
    FView.SetActionEnabled(eaRealign, FRecording != nullptr && (FFirstWord >= 0 || HasRange()));
}

void TLipEditorLogic::UpdateScrollBar() {
    FView.SetScrollBar(FViewport.ScrollMaximum(), FViewport.Width(), FViewport.ScrollPixels());
}

// Redraws the panes that share the time axis. Scrolling and zooming need no more, because the
// mouth and the head depend on the playhead and not on the visible part.
void TLipEditorLogic::RepaintAxis() {
    UpdateCursorTime();
    FView.Repaint(epWaveform);
    FView.Repaint(epRuler);
    FView.Repaint(epWords);
    FView.Repaint(epTrack);
}

void TLipEditorLogic::RepaintAll() {
    RepaintAxis();
    FView.Repaint(epMouth);
    FView.Repaint(epHead);
}

void TLipEditorLogic::UpdateCursorTime() {
    std::string Text = Format(editortexts::CursorTime, {FPlayback.Cursor()});
    // Compared as formatted text, so the view is called only when the shown digits change and not
    // at every repaint during playback.
    if (Text == FCursorTime) return;
    FCursorTime = std::move(Text);
    FView.SetCursorTime(FCursorTime);
}

void TLipEditorLogic::SetStatus(const std::string& Text) { FView.SetStatus(Text); }

void TLipEditorLogic::ShowError(const std::string& Message) {
    // The box comes first and the status line afterwards, so the message can still be read when
    // the box has been closed.
    FView.ShowErrorBox(Message);
    SetStatus(Format(editortexts::ErrorStatus, {Message}));
}

}  // namespace quorvane
