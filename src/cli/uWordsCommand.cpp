/*
 * Finds when the words of a dialogue text are spoken, using the phonemes of a LIP V2 file, and
 * prints them as TSV or JSON. A run reads and checks the LIP file first, then splits the text into
 * words, matches these against the phoneme track and prints the resulting spans. A word that finds
 * no place stays in the output without times and adds a warning; it does not make the run fail.
 */
#include "cli/uWordsCommand.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <ostream>

#include "analysis/uLanguage.h"
#include "base/DelphiFormat.h"
#include "base/TextFile.h"
#include "cli/uCliApp.h"
#include "engine/uGenerateJob.h"
#include "engine/uLipGenerator.h"
#include "engine/uWordFinder.h"
#include "lipformat/uAnyLipFile.h"

namespace quorvane {

CLI::App* AddWordsCommand(CLI::App& App, TWordsArgs& Args) {
    CLI::App* Cmd =
        App.add_subcommand("words", "Find the words of the dialogue text on a LIP file's phonemes: start, end, word");
    Cmd->add_option("LIP", Args.LipFile, "LIP V2 file")->required();
    CLI::Option* Text = Cmd->add_option("--text", Args.Text, "Dialogue text spoken in the LIP file's line");
    CLI::Option* TextFile = Cmd->add_option("--text-file", Args.TextFile, "File holding the dialogue text");
    Text->excludes(TextFile);
    std::vector<std::string> Codes;
    for (const TLanguage L : kLanguages) Codes.emplace_back(LanguageCode(L));
    Cmd->add_option("--lang", Args.Lang,
                    "Language of the dialogue text, read as the aligned mode reads it: auto (decided from the text), "
                    "en, de, fr, es, it, pl, cs or ru")
        ->check(CLI::IsMember(Codes))
        ->capture_default_str();
    Cmd->add_option("--format", Args.Format, "Output format")
        ->check(CLI::IsMember({"tsv", "json"}))
        ->capture_default_str();
    // Runs once this subcommand has been parsed, when the counts are final. The exclusion above
    // already bars giving both options, so the lack of both is what remains to reject. The option
    // pointers are captured by value because these locals are gone by then.
    Cmd->parse_complete_callback([&Args, Text, TextFile] {
        if (Text->count() == 0 && TextFile->count() == 0)
            throw CLI::ValidationError("words: one of --text or --text-file is required");
        // The count decides, not the string: an empty --text is still the chosen source and must
        // not lead to reading a file.
        Args.HasText = Text->count() > 0;
    });
    return Cmd;
}

std::string WordsToTsv(const std::vector<TWordSpan>& Words) {
    std::string Text;
    for (const TWordSpan& W : Words)
        Text += (W.Placed ? Format("%.3f\t%.3f\t", {W.StartSeconds, W.EndSeconds}, InvariantFormatSettings())
                          : std::string("\t\t")) +
                W.Text + '\n';
    return Text;
}

std::string WordsToJson(const std::vector<TWordSpan>& Words) {
    nlohmann::ordered_json List = nlohmann::ordered_json::array();
    for (const TWordSpan& W : Words) {
        nlohmann::ordered_json Item;
        Item["start"] = W.Placed ? nlohmann::ordered_json(W.StartSeconds) : nlohmann::ordered_json(nullptr);
        Item["end"] = W.Placed ? nlohmann::ordered_json(W.EndSeconds) : nlohmann::ordered_json(nullptr);
        Item["word"] = W.Text;
        List.push_back(Item);
    }
    // Non-ASCII letters stay as UTF-8 and invalid bytes are replaced; the library's default
    // handler would throw on them and lose the whole output.
    return List.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

int RunWords(const TWordsArgs& Args, std::ostream& Out, std::ostream& Err) {
    try {
        CheckFileToRead(Args.LipFile);
        const TLoadedLip File = ReadLipFile(Args.LipFile);
        if (const std::string Reason = TLipGenerator().NotLipFileReason(File); !Reason.empty()) throw Exception(Reason);
        if (File.Format != lfV2)
            throw Exception(Format("%s is a LIP V1 file: it keeps mouth states, not the phonemes words are found on",
                                   {Args.LipFile}));
        TFalloutLipFileV2 Lip;
        try {
            // Parses the bytes already read for the checks above, so the content checked is the
            // content used.
            Lip.LoadFromBytes(File.Bytes, Args.LipFile);
            Lip.SetFileName(Args.LipFile);
        } catch (const ELipReadError& E) {
            // As compare says it: the file's name leads a message that does not name it.
            if (E.Message().find(Args.LipFile) != std::string::npos) throw;
            throw ELipReadError(Args.LipFile + ": " + E.Message());
        }
        const std::string Text = Args.HasText ? Args.Text : ReadTextFile(Args.TextFile);
        // A code that names no known language falls back to automatic detection.
        const TTextReading Reading =
            ReadDialogTextFor(Text, LanguageFromText(Args.Lang).value_or(lgAuto), Lip.GetDuration());
        const std::vector<TWordSpan> Words = FindWords(Reading.Words, PhonemeTrackOf(Lip));
        Out << (Args.Format == "json" ? WordsToJson(Words) : WordsToTsv(Words));
        for (const std::string& W : Reading.Warnings) Err << "warning: " << W << '\n';
        // Word numbers in the warnings start at 1, so the entry at index 0 is reported as word 1.
        for (size_t I = 0; I < Words.size(); ++I)
            if (!Words[I].Placed)
                Err << "warning: "
                    << Format("word %d, \"%s\", is not on the LIP file's phonemes; it has no time",
                              {static_cast<int64_t>(I + 1), Words[I].Text})
                    << '\n';
        return ExitSuccess;
    } catch (const std::exception& E) {
        Err << "error: " << E.what() << '\n';
        return ExitFailure;
    }
}

}  // namespace quorvane
