// Loading recordings and LIP files, the info panels and the shared open dialog.

#include <algorithm>
#include <filesystem>

#include "MainFormFixture.h"
#include "base/Streams.h"

namespace quorvane::testing {
namespace {

// Adds nothing to the shared fixture; the class gives these tests a suite name of their own. They
// act through Form, then read what the logic showed from View, while Dir and WriteWav make the
// files that are loaded.
class MainFormLoad : public MainFormFixture {};

// Takes the bytes by value, so the caller's copy stays whole. A Size above the input's length
// would not cut but pad with zeros, so pass one below it: 60 and 20 are used here on a file of 97
// bytes.
TBytes Truncated(TBytes Bytes, size_t Size) {
    Bytes.resize(Size);
    return Bytes;
}

// The panel texts come from the file itself: 22050 samples at 22050 Hz make 1.000 seconds.
TEST_F(MainFormLoad, LoadingARecordingFillsPanelOutputNameAndStatus) {
    const std::string Wav = WriteWav("voice.wav", RampSamples(22050));
    // A name is already in the field, so the check below shows that loading a recording replaces
    // it with the recording's path ending in .lip.
    View.Output = "typed by the user.lip";
    Form->LoadWavFile(Wav);

    EXPECT_EQ(View.Input, Wav);
    EXPECT_EQ(View.Output, Dir.Path("voice.lip"));
    EXPECT_EQ(View.RecordingInfo.File, "voice.wav");
    EXPECT_EQ(View.RecordingInfo.Duration, "1.000 seconds");
    EXPECT_EQ(View.RecordingInfo.SampleRate, "22050 Hz");
    EXPECT_EQ(View.RecordingInfo.BitsPerSample, "16 bits");
    EXPECT_EQ(View.RecordingInfo.Channels, "1 channel(s)");
    EXPECT_EQ(View.Status(), "Loaded WAV file: " + Wav + " (1.000 seconds)");
    ASSERT_NE(Form->WavReader(), nullptr);
    ASSERT_NE(Form->AudioBuffer(), nullptr);
    // An exact count: a second repaint during one load would fail here as well as a missing one.
    EXPECT_EQ(View.Repaints[mpWaveform], 1);
    // Loading fills both path fields, and the enable rules have to run after that for Generate to
    // come on.
    EXPECT_TRUE(View.IsEnabled(maGenerate));
    EXPECT_TRUE(View.ErrorBoxes.empty());
}

// The .txt beside a recording fills an empty Dialog Text, as the batch reads
// it; text the user typed stays, and text a recording brought goes with it.
TEST_F(MainFormLoad, DialogTextComesFromTheTextFileBesideTheRecording) {
    const std::string Voice = WriteWav("voice.wav", RampSamples(2205));
    // The first three bytes are the UTF-8 byte order mark. Neither they nor the final line break
    // may reach the field, which has to read exactly "Many maps.".
    Dir.Write("voice.txt", TBytes{0xEF, 0xBB, 0xBF, 'M', 'a', 'n', 'y', ' ', 'm', 'a', 'p', 's', '.', '\n'});
    const std::string Other = WriteWav("other.wav", RampSamples(2205));
    const std::string Third = WriteWav("third.wav", RampSamples(2205));
    // A line break inside the text is kept as it is, CR and LF both; compare the text expected
    // after this recording loads.
    Dir.Write("third.txt", TBytes{'H', 'i', '.', '\r', '\n', 'Y', 'o', '.'});

    Form->LoadWavFile(Voice);
    EXPECT_EQ(View.Dialog, "Many maps.");
    EXPECT_EQ(View.Status(), "Loaded WAV file: " + Voice + " (0.100 seconds), dialog text from voice.txt");
    // The field is not empty at this point, but its text came from voice.txt and was not typed, so
    // the new recording's text may replace it.
    Form->LoadWavFile(Third);
    EXPECT_EQ(View.Dialog, "Hi.\r\nYo.");
    Form->LoadWavFile(Other);  // no text beside it: the last recording's text goes
    EXPECT_EQ(View.Dialog, "");
    EXPECT_EQ(View.Status(), "Loaded WAV file: " + Other + " (0.100 seconds)");

    // From here the text counts as the user's own. The next load must leave it alone, and the
    // status line must not name voice.txt, since nothing was taken from it.
    View.SetDialogText("My own line.");
    Form->LoadWavFile(Voice);
    EXPECT_EQ(View.Dialog, "My own line.");
    EXPECT_EQ(View.Status(), "Loaded WAV file: " + Voice + " (0.100 seconds)");
    // Blanks and line breaks alone count as an empty field, so voice.txt fills it again.
    View.SetDialogText(" \r\n ");
    Form->LoadWavFile(Voice);
    EXPECT_EQ(View.Dialog, "Many maps.");
}

TEST_F(MainFormLoad, SecondsUseTheRegionalDecimalSeparator) {
    // The form already exists when the separator changes, so the separator has to be looked up
    // when the texts are made during the load. 11025 samples at 22050 Hz give half a second.
    DefaultFormatSettings().DecimalSeparator = ',';
    const std::string Wav = WriteWav("voice.wav", RampSamples(11025));
    Form->LoadWavFile(Wav);
    EXPECT_EQ(View.RecordingInfo.Duration, "0,500 seconds");
    EXPECT_EQ(View.Status(), "Loaded WAV file: " + Wav + " (0,500 seconds)");
}

TEST_F(MainFormLoad, OutputNameAppendsLipWhenTheNameHasNoDot) {
    const std::string Plain = WriteWav("take one", RampSamples(10));
    Form->LoadWavFile(Plain);
    EXPECT_EQ(View.Output, Plain + ".lip");
    // The dot belongs to the folder. A search for the last dot in the whole path would turn
    // "v1.2/take" into "v1.lip", so only the file name may be searched for an extension.
    const std::string InDottedFolder = WriteWav("v1.2/take", RampSamples(10));
    Form->LoadWavFile(InDottedFolder);
    EXPECT_EQ(View.Output, InDottedFolder + ".lip");
}

// Points are single samples: all of them up to 10000, else 10000 spread from
// the first sample to the last (point i is sample i * (n - 1) div 9999).
TEST_F(MainFormLoad, WaveformKeepsAtMostTenThousandSamplesOverTheWholeRecording) {
    // Without scaling, a point is the 16-bit sample divided by 32768. A double holds that exactly,
    // which lets the checks below use plain equality.
    View.OptionsShown.Normalize = false;
    // The sizes stand at the limit, one above it, well above it, and at a single sample, where the
    // first point is also the last.
    const size_t Cases[] = {10000, 10001, 15000, 25000, 1};
    for (const size_t Samples : Cases) {
        SCOPED_TRACE(Samples);
        Form->LoadWavFile(WriteWav("ramp.wav", RampSamples(Samples)));
        const TDoubleArray& Points = Form->WaveformData();
        // An assertion that stops the test, because the loop and back() below read the points on
        // the strength of this size.
        ASSERT_EQ(Points.size(), std::min<size_t>(Samples, 10000));
        // For 25000 samples, point 997 is sample 997 * 24999 / 9999 = 2492, rounded down, and
        // point 9999 is sample 24999. Multiplying before dividing matters: in whole numbers 24999
        // / 9999 alone is 2, and the points would end near sample 20000.
        auto SampleOf = [&](size_t I) { return Samples <= 10000 ? I : I * (Samples - 1) / 9999; };
        // Steps of 997 check points 0, 997 and so on up to 9970 in a full array. The last point,
        // 9999, is not among them and gets its own check below.
        for (size_t I = 0; I < Points.size(); I += 997)
            EXPECT_EQ(Points[I], static_cast<double>(SampleOf(I) % 30000) / 32768) << I;
        // The last point is the recording's last sample.
        EXPECT_EQ(Points.back(), static_cast<double>((Samples - 1) % 30000) / 32768);
    }
}

TEST_F(MainFormLoad, NormalizeIsReadAtLoadTime) {
    const std::string Wav = WriteWav("ramp.wav", RampSamples(1000));
    Form->LoadWavFile(Wav);
    // The ramp rises to 999 at its last sample, which is therefore the peak that normalizing
    // brings to 1.0. The option is on at start-up.
    EXPECT_DOUBLE_EQ(Form->WaveformData()[999], 1.0);
    // Changing the option does not touch the points already held; they follow it at the next load,
    // where the same sample becomes 999 / 32768.
    View.OptionsShown.Normalize = false;
    EXPECT_DOUBLE_EQ(Form->WaveformData()[999], 1.0);
    Form->LoadWavFile(Wav);
    EXPECT_EQ(Form->WaveformData()[999], 999.0 / 32768);
}

// A refused or unreadable recording: one error, no recording held, and the
// old details, waveform and paths stay on screen.
TEST_F(MainFormLoad, RefusedRecordingsReportAndKeepTheScreen) {
    const std::string Good = WriteWav("good.wav", RampSamples(22050));
    // The hint is added where the samples would have to be converted. The cases for a short
    // header, a rate of 0 and no audio go without it, so their messages end after the reason.
    const std::string Convert =
        " Convert it first, for example: ffmpeg -i \"%s.wav\" -ac 1 -ar 22050 -c:a pcm_s16le "
        "\"%s-pcm.wav\"";
    // One row for each reason to refuse. The short header has 43 bytes, one fewer than the 44 the
    // message asks for, and "no audio" has a proper header with no samples after it.
    const struct {
        const char* Name;
        TBytes Bytes;
        std::string Message;  // "%s" stands for the path without ".wav"
    } Cases[] = {
        {"alaw", WavBytes({.Bits = 8, .AudioFormat = 6}, TBytes(100, 0xD5)),
         "Error loading WAV file: Invalid or unsupported WAV format: %s.wav holds A-law compressed audio (format tag "
         "0x0006); only uncompressed PCM and float WAV files are read." +
             Convert},
        {"twelve bits", WavBytes({.Bits = 12}, TBytes(300)),
         "Error loading WAV file: Unsupported WAV format: 1 channels, 12 bits/sample (PCM) in %s.wav; the samples "
         "read are PCM of 8, 16, 24 or 32 bits or float of 32 or 64 bits, with 1 to 256 channels." +
             Convert},
        {"short header", TBytes(43),
         "Error loading WAV file: Invalid WAV file: cannot read header: %s.wav ends after 43 bytes; a WAV header "
         "takes at least 44"},
        {"rate 0", WavBytes({.SampleRate = 0}, Pcm16(RampSamples(100))),
         "Error loading WAV file: Invalid or unsupported WAV format: %s.wav gives a sample rate of 0 Hz; recordings "
         "of 8000 to 192000 Hz are read."},
        {"RIFX", WavBytes({.RiffId = "RIFX"}, Pcm16(RampSamples(100))),
         "Error loading WAV file: Invalid or unsupported WAV format: %s.wav is a RIFX file (big-endian), not a WAV "
         "file." +
             Convert},
        {"no audio", WavBytes({}, {}), "Error loading WAV file: %s.wav: no audio data"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The good recording is loaded anew in each round, because the refusal in the round before
        // left no reader and no buffer. Without it, the null checks below would pass from the
        // second round on whatever the load did.
        Form->LoadWavFile(Good);
        // A copy, not a reference, so that it still holds the old points if the failed load
        // changes the form's array.
        const TDoubleArray Points = Form->WaveformData();
        View.ErrorBoxes.clear();
        // Emptying both records turns them into a detector: if the enable rules ran during the
        // failed load, they would leave entries here.
        View.Enabled.clear();
        View.Generating.reset();

        const std::string Bad = Dir.Write(std::string(C.Name) + ".wav", C.Bytes);
        Form->LoadWavFile(Bad);

        std::string Message = C.Message;
        // Fills in the path at each "%s"; messages with the hint hold three of them. The loop ends
        // because each round removes one, which needs a path that does not contain "%s" itself.
        for (size_t At; (At = Message.find("%s")) != std::string::npos;) Message.replace(At, 2, Dir.Path(C.Name));
        // Comparing the whole list also proves that there was one box and no second one.
        ASSERT_EQ(View.ErrorBoxes, std::vector<std::string>{Message});
        EXPECT_EQ(View.Status(), "Error: " + Message);
        // The good recording is dropped although its details stay on screen. Code that needs the
        // samples must test for null and not go by what the panel shows.
        EXPECT_EQ(Form->WavReader(), nullptr);
        EXPECT_EQ(Form->AudioBuffer(), nullptr);
        EXPECT_EQ(Form->WaveformData(), Points);
        EXPECT_EQ(View.Input, Good);
        EXPECT_EQ(View.RecordingInfo.File, "good.wav");
        EXPECT_EQ(View.RecordingInfo.Duration, "1.000 seconds");
        EXPECT_TRUE(View.Enabled.empty() && !View.Generating) << "no failure path runs the enable rules";
    }
}

// Every layout the reader takes loads; the panel shows the file's own values
// and the status line what the reader found odd.
TEST_F(MainFormLoad, OtherLayoutsShowTheirOwnValuesAndWarnings) {
    std::vector<double> Values(44100);
    // Multiples of 1/128 up to 99/128 stay below full scale and fit 24-bit samples without
    // rounding.
    for (size_t I = 0; I < Values.size(); ++I) Values[I] = static_cast<double>(I % 100) / 128;
    const std::string Stereo = Dir.Write("stereo.wav", WavBytes({.Channels = 2, .SampleRate = 44100, .Bits = 24},
                                                                test::EncodeSamples(Values, 24, false, 2)));
    Form->LoadWavFile(Stereo);
    EXPECT_TRUE(View.ErrorBoxes.empty());
    EXPECT_EQ(View.RecordingInfo.Duration, "1.000 seconds");
    EXPECT_EQ(View.RecordingInfo.SampleRate, "44100 Hz");
    EXPECT_EQ(View.RecordingInfo.BitsPerSample, "24 bits");
    EXPECT_EQ(View.RecordingInfo.Channels, "2 channel(s)");
    EXPECT_EQ(View.Status(), "Loaded WAV file: " + Stereo + " (1.000 seconds)");
    // Samples are counted per channel: the stereo file counts 44100, not 88200, and that gives its
    // 1.000 seconds.
    EXPECT_EQ(Form->AudioBuffer()->SampleCount(), 44100);

    TBytes Cut = WavBytes({}, Pcm16(RampSamples(100)));
    // 100 samples of 2 bytes make the 200 bytes the header claims. Cutting 11 leaves 189, which is
    // 94 whole samples and one odd byte that is dropped; 94 / 22050 is 0.004 seconds.
    Cut.resize(Cut.size() - 11);
    // Within this test the local name hides the helper function Truncated, so the helper cannot be
    // called after this line.
    const std::string Truncated = Dir.Write("cut.wav", Cut);
    Form->LoadWavFile(Truncated);
    EXPECT_TRUE(View.ErrorBoxes.empty());
    EXPECT_EQ(Form->AudioBuffer()->SampleCount(), 94);
    EXPECT_EQ(View.Status(), "Loaded WAV file: " + Truncated +
                                 " (0.004 seconds) Warning: the header claims 200 bytes of audio, 189 are present");
}

TEST_F(MainFormLoad, MissingRecordingNamesThePath) {
    // Path gives a name inside the test folder and no file is written there, so the load fails
    // because nothing can be found.
    const std::string Missing = Dir.Path("missing.wav");
    Form->LoadWavFile(Missing);
    EXPECT_EQ(View.ErrorBoxes, std::vector<std::string>{"Error loading WAV file: File not found: " + Missing});
}

TEST_F(MainFormLoad, LipV1FileFillsPanelAndFrames) {
    const std::string Wav = WriteWav("voice.wav", RampSamples(100));
    Form->LoadWavFile(Wav);
    // Copied before the LIP file is loaded, to show at the end that the recording's points did not
    // change.
    const TDoubleArray Points = Form->WaveformData();
    // Times in the file are milliseconds: a duration of 1250 shows as 1.250 seconds, and the
    // second frame's 100 becomes 0.1. That frame's mouth value 3 is read as msWideOpen.
    const std::string Lip = Dir.Write(
        "old.lip", LipV1Bytes({.FPS = 10, .Duration = 1250, .Frames = {{0, 0, 255}, {100, 3, 51}, {200, 1, 0}}}));

    Form->LoadLipFile(Lip);

    ASSERT_NE(Form->LipFile(), nullptr);
    // A form holds a LIP file of one version at a time, so the pointer for the other version has
    // to be null.
    EXPECT_EQ(Form->LipFileV2(), nullptr);
    // The recording's load had set this field to voice.lip; loading a LIP file points it to that
    // file instead.
    EXPECT_EQ(View.Output, Lip);
    EXPECT_EQ(View.LipInfo.File, "old.lip");
    EXPECT_EQ(View.LipInfo.Duration, "1.250 seconds");
    EXPECT_EQ(View.LipInfo.FrameCount, "3 frames");
    EXPECT_EQ(View.LipInfo.FPS, "10 FPS");
    // The 100 samples last far less than the file: the status line says so.
    EXPECT_EQ(View.Status(), "Loaded LIP file: " + Lip +
                                 " (3 frames) - the recording lasts 0.005 seconds, the LIP file 1.250 seconds");
    ASSERT_EQ(Form->LipFrames().size(), 3u);
    EXPECT_EQ(Form->LipFrames()[1].MouthState, msWideOpen);
    EXPECT_DOUBLE_EQ(Form->LipFrames()[1].Time, 0.1);
    EXPECT_DOUBLE_EQ(Form->LipFrames()[1].Duration, 0.1);
    // The count covers both loads above, so it also shows that loading a recording does not
    // repaint the timeline.
    EXPECT_EQ(View.Repaints[mpTimeline], 1);
    EXPECT_TRUE(View.IsEnabled(maValidate));
    // The recording stays as it was.
    EXPECT_EQ(View.Input, Wav);
    EXPECT_NE(Form->WavReader(), nullptr);
    EXPECT_EQ(Form->WaveformData(), Points);
}

TEST_F(MainFormLoad, LipV2FileFillsPanelAndFrames) {
    const std::string Lip = Dir.Write("mcs6a.lip", RealGameLip());
    Form->LoadLipFile(Lip);

    ASSERT_NE(Form->LipFileV2(), nullptr);
    EXPECT_EQ(Form->LipFile(), nullptr);
    EXPECT_EQ(View.LipInfo.File, "mcs6a.lip");
    EXPECT_EQ(View.LipInfo.Duration, "0.553 seconds");  // 24366 / 44100
    EXPECT_EQ(View.LipInfo.FrameCount, "5 phonemes");
    // A V2 file is counted in phonemes, not in frames at a rate, so the field shows the version in
    // place of a rate.
    EXPECT_EQ(View.LipInfo.FPS, "V2");
    EXPECT_EQ(View.Status(), "Loaded LIP file: " + Lip + " (5 phonemes)");
    const TLipFrameArray& Frames = Form->LipFrames();
    ASSERT_EQ(Frames.size(), 5u);
    const TMouthState States[] = {msClosed, msSmallOpen, msWideOpen, msSmallOpen, msClosed};
    for (size_t I = 0; I < 5; ++I) EXPECT_EQ(Frames[I].MouthState, States[I]) << I;
    // V2 positions count samples at the file's own rate, so the third phoneme starts at 2722 /
    // 44100, about 0.062 seconds.
    EXPECT_DOUBLE_EQ(Frames[2].Time, 2722.0 / 44100);
}

// A LIP file that fails leaves the loaded one: LIP Info and the timeline show
// the same file, also once another recording is loaded.
TEST_F(MainFormLoad, LipFilesThatFailReportOnceAndKeepTheFrames) {
    // Loaded once, before the loop, and not again: the same file has to survive all the failures
    // in a row.
    Form->LoadLipFile(Dir.Write("good.lip", RealGameLip()));
    const TLipFrameArray Frames = Form->LipFrames();
    // Cut files name the size that is missing. For V2 that is a header of 44 bytes, 5 phonemes of
    // one byte and 6 markers of 8, together 97: a file of 60 bytes gets past the header and fails
    // in the markers, one of 20 fails in the header. Files that are complete but hold a value not
    // accepted get the short message without a path.
    const struct {
        const char* Name;
        TBytes Bytes;
        std::string Message;
    } Cases[] = {
        // Each file is judged as the format it claims by its first four bytes.
        {"a WAV file", WavBytes({}, Pcm16(RampSamples(50))),
         "Error loading LIP file: a WAV file.lip is not a LIP file: it begins neither with \"LIP\" (LIP V1) nor "
         "with the version number 2 (LIP V2)"},
        {"text", TBytes{'H', 'e', 'l', 'l', 'o', '\n'},
         "Error loading LIP file: text.lip is not a LIP file: it begins neither with \"LIP\" (LIP V1) nor with the "
         "version number 2 (LIP V2)"},
        {"V1 of version 2", LipV1Bytes({.Version = 2}), "Invalid LIP file format"},
        {"V1 at 25 FPS", LipV1Bytes({.FPS = 25}), "Invalid LIP file format"},
        {"V1 cut short", TBytes{'L', 'I', 'P', 0, 1, 0},
         "Error loading LIP file: Cannot read LIP file header: {lip} ends after 6 bytes; the header takes 22"},
        {"V2 with a code above 41", LipV2Bytes({.Name = "MCS6A", .Phonemes = {50}, .Markers = {{1, 0}, {1, 100}}}),
         "Invalid LIP file format"},
        {"V2 cut short", Truncated(RealGameLip(), 60),
         "Error loading LIP file: Cannot read marker data: {lip} ends after 60 bytes; its header calls for 5 "
         "phonemes and 6 markers, 97 bytes"},
        {"V2 header cut short", Truncated(RealGameLip(), 20),
         "Error loading LIP file: Cannot read LIP file header: {lip} ends after 20 bytes; the header takes 44"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        View.ErrorBoxes.clear();
        const std::string Bad = Dir.Write(std::string(C.Name) + ".lip", C.Bytes);
        Form->LoadLipFile(Bad);
        std::string Message = C.Message;
        // Replaces the 5 characters of "{lip}" with the full path. It occurs at most once in a
        // message, so no loop is needed; the messages about files that are no LIP file give the
        // bare name.
        if (const size_t At = Message.find("{lip}"); At != std::string::npos) Message.replace(At, 5, Bad);
        EXPECT_EQ(View.ErrorBoxes, std::vector<std::string>{Message});
        EXPECT_EQ(View.Status(), "Error: " + Message);
        // The failed V1 files must not leave a V1 object beside the V2 file still held.
        EXPECT_EQ(Form->LipFile(), nullptr);
        ASSERT_NE(Form->LipFileV2(), nullptr);
        EXPECT_EQ(Form->LipFileV2()->PhonemeCount(), 5);
        EXPECT_EQ(Form->LipFrames().size(), Frames.size());
        EXPECT_EQ(View.Output, Dir.Path("good.lip"));
        EXPECT_EQ(View.LipInfo.File, "good.lip");
    }
    // The new recording sets Output LIP to other.lip while good.lip stays loaded. The panel marks
    // the difference, so the frames on screen are not taken for those of the output file.
    Form->LoadWavFile(WriteWav("other.wav", RampSamples(100)));
    EXPECT_EQ(View.LipInfo.File, "good.lip (not the Output LIP)");
    EXPECT_EQ(View.LipInfo.FrameCount, "5 phonemes");
    EXPECT_EQ(Form->LipFrames().size(), Frames.size());
    const std::string Missing = Dir.Path("missing.lip");
    View.ErrorBoxes.clear();
    Form->LoadLipFile(Missing);
    EXPECT_EQ(View.ErrorBoxes, std::vector<std::string>{"Error loading LIP file: File not found: " + Missing});
}

// The duration must use the rate given in the file: 17640 / 88200 is 0.200 seconds, whereas the
// 44100 of the other V2 sample would give 0.400.
TEST_F(MainFormLoad, LittleEndianLipV2LoadsAsVersionTwo) {
    const std::string Lip = Dir.Write("legacy.lip", LipV2LittleEndianBytes());
    Form->LoadLipFile(Lip);
    ASSERT_NE(Form->LipFileV2(), nullptr);
    EXPECT_EQ(View.LipInfo.FrameCount, "2 phonemes");
    EXPECT_EQ(View.LipInfo.Duration, "0.200 seconds");  // 17640 / 88200
}

// Both load commands share one dialog, which remembers the file last chosen in either.
TEST_F(MainFormLoad, LoadCommandsShareTheOpenDialog) {
    const std::string Wav = WriteWav("voice.wav", RampSamples(100));
    const std::string Lip = Dir.Write("voice.lip", RealGameLip());
    // One answer for each time the dialog opens, in order; nullopt stands for Cancel.
    View.DialogAnswers = {Wav, std::nullopt, Lip};
    Form->actLoadWavExecute();
    Form->actLoadLipExecute();  // cancelled: nothing happens
    EXPECT_EQ(Form->LipFileV2(), nullptr);
    Form->actLoadLipExecute();

    ASSERT_EQ(View.DialogCalls.size(), 3u);
    EXPECT_FALSE(View.DialogCalls[0].Save);
    EXPECT_EQ(
        View.DialogCalls[0].Request.Filter,
        "Recordings (*.wav *.acm)|*.wav;*.acm|WAV files (*.wav)|*.wav|ACM files (*.acm)|*.acm|All files (*.*)|*.*");
    EXPECT_EQ(View.DialogCalls[0].Request.Title, "Load WAV File");
    // Nothing has been chosen yet, so the first dialog opens without a file name.
    EXPECT_EQ(View.DialogCalls[0].Request.FileName, "");
    EXPECT_EQ(View.DialogCalls[1].Request.Filter, "LIP files (*.lip)|*.lip|All files (*.*)|*.*");
    EXPECT_EQ(View.DialogCalls[1].Request.Title, "Load LIP File");
    EXPECT_EQ(View.DialogCalls[1].Request.FileName, Wav);
    // Cancelling does not clear the remembered name: the third dialog still offers the recording
    // chosen in the first.
    EXPECT_EQ(View.DialogCalls[2].Request.FileName, Wav);
    EXPECT_NE(Form->WavReader(), nullptr);
    EXPECT_NE(Form->LipFileV2(), nullptr);
}

// With no recording loaded, Load LIP also loads the WAV of the same name beside it.
TEST_F(MainFormLoad, LoadLipAlsoLoadsTheRecordingBesideIt) {
    // 12183 / 22050 is the same time as 24366 / 44100, so the status line has no difference in
    // length to report.
    const std::string Wav = WriteWav("hak101.wav", RampSamples(12183));  // the file's 24366 / 44100 s
    const std::string Lip = Dir.Write("hak101.lip", RealGameLip());
    View.DialogAnswers = {Lip};
    Form->actLoadLipExecute();
    EXPECT_EQ(View.Input, Wav);
    EXPECT_EQ(View.Output, Lip);
    EXPECT_NE(Form->WavReader(), nullptr);
    EXPECT_NE(Form->LipFileV2(), nullptr);
    EXPECT_EQ(View.LipInfo.File, "hak101.lip");
    EXPECT_EQ(View.Status(), "Loaded LIP file: " + Lip + " (5 phonemes), with its recording hak101.wav");
    EXPECT_TRUE(View.ErrorBoxes.empty());

    // A recording is loaded now: the next LIP file leaves it as it is.
    WriteWav("gate3.wav", RampSamples(100));
    // A gate3.wav lies beside this file too, so Input staying on hak101.wav shows that a loaded
    // recording is not replaced.
    const std::string Gate = Dir.Write("gate3.lip", RealGameLip());
    Form->LoadLipFile(Gate);
    EXPECT_EQ(View.Input, Wav);
    EXPECT_EQ(View.Status(), "Loaded LIP file: " + Gate + " (5 phonemes)");
}

// File > Recent files: the loaded files, newest first, at most eight, kept
// between runs; a file that has gone is reported and forgotten.
TEST_F(MainFormLoad, RecentFilesListTheLoadedFilesNewestFirst) {
    const std::string Wav = WriteWav("voice.wav", RampSamples(100));
    const std::string Lip = Dir.Write("other.lip", RealGameLip());
    Form->LoadWavFile(Wav);
    Form->LoadLipFile(Lip);
    // Loading a file already listed moves it to the front and does not list it twice.
    Form->LoadWavFile(Wav);
    EXPECT_EQ(View.RecentMenu, (std::vector<std::string>{Wav, Lip}));
    EXPECT_EQ(Form->RecentFiles(), View.RecentMenu);
    // The list is stored as files are loaded, without waiting for the window to close.
    EXPECT_EQ(Settings.Lists["RecentFiles"], View.RecentMenu);

    Form->actNewExecute();
    // Positions count from 0 at the newest, so 1 is the LIP file. New emptied the form but not
    // this list.
    Form->RecentFileClick(1);
    EXPECT_EQ(View.Output, Lip);
    EXPECT_NE(Form->LipFileV2(), nullptr);
    EXPECT_EQ(View.RecentMenu.front(), Lip);

    // Eight more files fill the list, which pushes out both the recording and the LIP file from
    // above.
    for (int I = 0; I < 8; ++I) Form->LoadWavFile(WriteWav("take" + std::to_string(I) + ".wav", RampSamples(10)));
    ASSERT_EQ(View.RecentMenu.size(), 8u);
    EXPECT_EQ(View.RecentMenu.front(), Dir.Path("take7.wav"));
    EXPECT_EQ(View.RecentMenu.back(), Dir.Path("take0.wav"));

    std::filesystem::remove(Dir.Path("take3.wav"));
    View.ErrorBoxes.clear();
    // With take7 at position 0, position 4 is take3, the file just removed.
    Form->RecentFileClick(4);
    EXPECT_EQ(View.ErrorBoxes,
              std::vector<std::string>{"Error loading WAV file: File not found: " + Dir.Path("take3.wav")});
    EXPECT_EQ(View.RecentMenu.size(), 7u);
    EXPECT_EQ(std::count(View.RecentMenu.begin(), View.RecentMenu.end(), Dir.Path("take3.wav")), 0);

    // The next run starts with the same list.
    TFakeMainFormView Next;
    // The constructor alone fills the menu from the settings. Next is declared first so that it
    // outlives Again, whose destructor still works on the view.
    const TMainFormLogic Again(Next, &Settings);
    EXPECT_EQ(Next.RecentMenu, View.RecentMenu);
}

TEST_F(MainFormLoad, DroppedFilesLoadByTheirExtension) {
    const std::string Wav = WriteWav("VOICE.WAV", RampSamples(100));
    const std::string Lip = Dir.Write("voice.Lip", RealGameLip());
    const std::string Other = Dir.Write("notes.txt", TBytes{'x'});
    // The extensions are in mixed case and a text file comes first: case must not matter, and a
    // file of another kind is passed over without an error and without stopping the rest.
    Form->FilesDropped({Other, Wav, Lip});
    EXPECT_EQ(View.Input, Wav);
    EXPECT_EQ(View.Output, Lip);
    EXPECT_NE(Form->WavReader(), nullptr);
    EXPECT_NE(Form->LipFileV2(), nullptr);
    EXPECT_TRUE(View.ErrorBoxes.empty());
}

}  // namespace
}  // namespace quorvane::testing
