/*
 * Runs one generation job, from paths and dialogue text to files on disk. RunGenerateJob compares
 * the file names and reads the text first, lets the engine fill an atomic save set, adds the
 * optional debug report to the same set and commits it last. That order keeps the old files in
 * place until everything new is ready. Errors caught on the way come back as a failed result with
 * a message.
 */
#include "engine/uGenerateJob.h"

#include "base/DelphiFormat.h"
#include "base/FileIdentity.h"
#include "base/PathRules.h"
#include "base/Platform.h"
#include "base/Streams.h"
#include "base/TextFile.h"

namespace quorvane {

std::string ReadTextFile(const std::string& FileName) { return LoadTextFile(FileName); }

namespace {

// The report is taken by value and extended. With lgAuto no language was settled, so the report
// stays as it came.
std::string WithLanguageLine(std::string Report, const TLipGenResult& Result) {
    if (Result.Language != lgAuto)
        Report += Format("Dialog text language: %s\r\n", {std::string(LanguageName(Result.Language))});
    return Report;
}

TLipGenResult FailedJob(const TGenerateJob& Job, const std::string& Message) {
    TLipGenResult Failed;
    Failed.InputFile = Job.Input;
    Failed.OutputFile = Job.Output;
    Failed.ErrorMessage = Message;
    return Failed;
}

}  // namespace

// Reads the LIP file back from disk, so it works only after the file was committed. RunGenerateJob
// builds its report from the bytes in memory instead.
std::string DebugReportText(TLipGenerator& Engine, const TLipGenResult& Result) {
    return WithLanguageLine(Engine.ExportDebugInfo(Result.OutputFile), Result);
}

std::string DebugReportPath(const std::string& OutputLip) { return ChangeFileExt(OutputLip, ".debug.txt"); }

std::string DialogTextFileBeside(const std::string& WavFile) {
    const std::string Text = ChangeFileExt(WavFile, ".txt");
    return FileExists(Text) ? Text : std::string();
}

TLipGenResult RunGenerateJob(TLipGenerator& Engine, const TGenerateJob& Job) {
    const bool WriteAcm = Engine.Options().WriteAcm;
    std::vector<TTaskFile> Inputs{{"recording", Job.Input}};
    // The same condition as the read below: a text file counts as an input only when it will be
    // read.
    if (!Job.HasText && !Job.TextFile.empty()) Inputs.push_back({"text file", Job.TextFile});
    std::vector<TTaskFile> Writes{{"LIP file", Job.Output}};
    // An ACM recording that is its own ACM: the engine decides by its content.
    if (WriteAcm && !SameFile(AcmPathForLip(Job.Output), Job.Input))
        Writes.push_back({"ACM file", AcmPathForLip(Job.Output)});
    if (Job.DebugReport) Writes.push_back({"debug report", DebugReportPath(Job.Output)});
    std::string Text;
    try {
        // Checked before the text is read and the engine starts, so a clash costs no analysis.
        if (const std::string Clash = OutputClash(Inputs, Writes); !Clash.empty()) return FailedJob(Job, Clash);
        if (Job.HasText)
            Text = Job.Text;
        else if (!Job.TextFile.empty())
            Text = ReadTextFile(Job.TextFile);
    } catch (const std::exception& E) {
        return FailedJob(Job, E.what());
    }
    TAtomicSaveSet Files;
    TGeneratedLip Generated = Engine.GenerateInto(Files, Job.Input, Job.Output, Text);
    TLipGenResult& Result = Generated.Result;
    if (Result.Success && !Job.NamedAfter.empty()) {
        // The warnings about the output's name give way to those about the source name. With
        // longvoice.wav and LONGVOIC.LIP the output's name raises none, while the source name is
        // still reported as too long.
        for (const std::string& Own : GameNameWarnings(Job.Output)) std::erase(Result.Warnings, Own);
        const std::vector<std::string> Named = GameNameWarnings(Job.NamedAfter);
        Result.Warnings.insert(Result.Warnings.begin(), Named.begin(), Named.end());
    }
    // Files goes out of scope uncommitted here, and no report is made of a failed generation.
    if (!Result.Success) return Result;
    try {
        if (Job.DebugReport)
            AddTextFile(Files, DebugReportPath(Job.Output),
                        WithLanguageLine(LipV2DebugInfo(Generated.LipBytes, Job.Output), Result));
        // The last moment to leave the old files as they are.
        if (CancelRequested()) {
            TLipGenResult Interrupted = FailedJob(Job, InterruptedMessage);
            Interrupted.Interrupted = true;
            return Interrupted;
        }
        Files.Commit();
    } catch (const std::exception& E) {
        return FailedJob(Job, E.what());
    }
    return Result;
}

}  // namespace quorvane
