#include "engine/uGenerateJob.h"

#include "base/DelphiFormat.h"
#include "base/PathRules.h"
#include "base/Streams.h"
#include "base/TextFile.h"

namespace quorvane {

std::string ReadTextFile(const std::string& FileName) { return LoadTextFile(FileName); }

std::string DebugReportText(TLipGenerator& Engine, const TLipGenResult& Result) {
    std::string Report = Engine.ExportDebugInfo(Result.OutputFile);
    if (Result.Language != lgAuto)
        Report += Format("Dialog text language: %s\r\n", {std::string(LanguageName(Result.Language))});
    return Report;
}

std::string DebugReportPath(const std::string& OutputLip) { return ChangeFileExt(OutputLip, ".debug.txt"); }

std::string DialogTextFileBeside(const std::string& WavFile) {
    const std::string Text = ChangeFileExt(WavFile, ".txt");
    return FileExists(Text) ? Text : std::string();
}

TLipGenResult RunGenerateJob(TLipGenerator& Engine, const TGenerateJob& Job) {
    std::string Text;
    try {
        if (Job.HasText)
            Text = Job.Text;
        else if (!Job.TextFile.empty())
            Text = ReadTextFile(Job.TextFile);
    } catch (const std::exception& E) {
        TLipGenResult Failed;
        Failed.InputFile = Job.Input;
        Failed.OutputFile = Job.Output;
        Failed.ErrorMessage = E.what();
        return Failed;
    }
    TLipGenResult Result = Engine.Generate(Job.Input, Job.Output, Text);
    if (Result.Success && !Job.NamedAfter.empty()) {
        for (const std::string& Own : GameNameWarnings(Job.Output)) std::erase(Result.Warnings, Own);
        const std::vector<std::string> Named = GameNameWarnings(Job.NamedAfter);
        Result.Warnings.insert(Result.Warnings.begin(), Named.begin(), Named.end());
    }
    if (Result.Success && Job.DebugReport) {
        try {
            SaveTextFile(DebugReportPath(Job.Output), DebugReportText(Engine, Result));
        } catch (const std::exception& E) {
            Result.Success = false;
            Result.ErrorMessage = E.what();
        }
    }
    return Result;
}

}  // namespace quorvane
