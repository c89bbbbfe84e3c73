#pragma once

// A dialogue for the window's batch and the Lip Editor: the message file read
// as the game reads it, each line with its recording, the pair the game looks
// up and the line's own text.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/uLanguage.h"
#include "dialog/uDialogPlan.h"
#include "dialog/uMsgFile.h"

namespace quorvane {

struct TDialogImportItem {
    std::string Recording;
    std::string LipFile;  // SPEECH_FOLDER/NAME.LIP, its NAME.ACM beside it
    std::string Text;     // as spoken, UTF-8
};

struct TDialogImport {
    std::string MsgFile;
    std::string SpeechFolder;
    TLanguage Language = lgAuto;
    std::vector<TDialogImportItem> Items;
    // What cannot be made, as the command line's dialog lists it: lines without
    // a recording, refused names, recordings no line names, the file's warnings.
    std::vector<std::string> Notes;
    int32_t Missing = 0;
    int32_t Refused = 0;
    int32_t Unnamed = 0;
    int32_t TextOnly = 0;
};

inline constexpr const char* DialogueNotLoaded = "the game cannot load it:\r\n%s";

// Read with the code page of the language's edition (valid UTF-8 taken as
// UTF-8). Raises Exception when it cannot be read, or DialogueNotLoaded with
// msg-check's first error when the game could not load it.
[[nodiscard]] std::unique_ptr<TMsgFile> ReadDialogueFile(const std::string& MsgFile, TLanguage Language);

// The pairs go to DATA_FOLDER/sound/speech/HEAD (an existing folder of another
// case is used). Raises as ReadDialogueFile, for a head the game cannot use and
// for a recordings folder that cannot be read.
[[nodiscard]] TDialogImport ImportDialogue(const std::string& MsgFile, const std::string& RecordingsFolder,
                                           const std::string& DataFolder, const std::string& Head, TLanguage Language);

// The game's data folder a message file lies in (DATA/text/LANGUAGE/dialog/NAME.msg, any case); empty elsewhere.
[[nodiscard]] std::string DataFolderOfMessageFile(const std::string& MsgFile);

// The entry whose audio field names the LIP file (Gen_1 for GEN_1.LIP, as the
// game looks it up); nullptr when none does.
[[nodiscard]] const TMsgEntry* DialogueEntryForLip(const TMsgFile& Msg, const std::string& LipFile);

}  // namespace quorvane
