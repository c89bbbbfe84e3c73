#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeMainFormView.h"
#include "UiTestFiles.h"
#include "base/DelphiFormat.h"
#include "base/Platform.h"
#include "ui/uMainFormLogic.h"

namespace quorvane::testing {

// A window built and shown as at start-up, on a fake view.
class MainFormFixture : public ::testing::Test {
protected:
    void SetUp() override {
        FSavedSettings = DefaultFormatSettings();
        // With Debug checked the engine writes debug lines: keep them out of the test output.
        FSavedSink = SetDebugSink([this](const std::string& Line) { DebugLines.push_back(Line); });
        DefaultFormatSettings().DecimalSeparator = '.';
        Form = std::make_unique<TMainFormLogic>(View, &Settings);
        Form->FormCreate();
        Form->FormShow();
    }
    void TearDown() override {
        Form.reset();
        DefaultFormatSettings() = FSavedSettings;
        SetDebugSink(FSavedSink);
    }

    std::string WriteWav(const std::string& Name, const std::vector<int16_t>& Samples, const TWavFields& Fields = {}) {
        return Dir.Write(Name, WavBytes(Fields, Pcm16(Samples)));
    }

    TFakeMainFormView View;
    TFakeMainFormSettings Settings;
    std::unique_ptr<TMainFormLogic> Form;
    TTempFolder Dir;
    std::vector<std::string> DebugLines;

private:
    TFormatSettings FSavedSettings;
    TDebugSink FSavedSink;
};

}  // namespace quorvane::testing
