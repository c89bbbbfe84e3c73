// The Lip Editor's sound output: samples encoded for the device, and a
// playback clock that runs with or without an output device.

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "ui/qt/uAudioPlayback.h"

using namespace quorvane;

namespace {

template <typename T>
std::vector<T> Decode(const QByteArray& Bytes) {
    std::vector<T> Values(static_cast<size_t>(Bytes.size()) / sizeof(T));
    std::memcpy(Values.data(), Bytes.constData(), Values.size() * sizeof(T));
    return Values;
}

// Records the null sink's monitor (parec from pulseaudio-utils) as 16-bit mono samples.
class TNullSinkRecorder {
public:
    static constexpr int32_t Rate = 22050;
    ~TNullSinkRecorder() {
        FProcess.kill();
        FProcess.waitForFinished(3000);
    }
    bool Start() {
        FProcess.start(QStringLiteral("parec"),
                       {QStringLiteral("-d"), QStringLiteral("null.monitor"), QStringLiteral("--raw"),
                        QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(Rate),
                        QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=10")});
        if (!FProcess.waitForStarted(5000)) return false;
        // Connected before anything plays (the monitor runs only while the sink plays).
        QTest::qWait(300);
        return true;
    }
    // Seconds from the first sound to the last; the monitor's blocks follow the sink's with some delay.
    double StopAndMeasureSound() {
        QTest::qWait(500);
        QByteArray Bytes = FProcess.readAllStandardOutput();
        FProcess.terminate();
        FProcess.waitForFinished(3000);
        Bytes += FProcess.readAllStandardOutput();
        const std::vector<int16_t> Samples = Decode<int16_t>(Bytes);
        constexpr int16_t Threshold = 300;  // about -40 dB: silence and resampler noise stay below
        int64_t FirstLoud = -1;
        int64_t LastLoud = -1;
        for (size_t I = 0; I < Samples.size(); ++I)
            if (std::abs(Samples[I]) > Threshold) {
                if (FirstLoud < 0) FirstLoud = static_cast<int64_t>(I);
                LastLoud = static_cast<int64_t>(I);
            }
        return FirstLoud < 0 ? 0.0 : static_cast<double>(LastLoud - FirstLoud + 1) / Rate;
    }

private:
    QProcess FProcess;
};

}  // namespace

class AudioPlaybackTest : public QObject {
    Q_OBJECT

private slots:
    void encodesSixteenBitMonoAtTheSameRate();
    void encodesOtherDeviceFormats();
    void resamplesAndClampsTheRange();
    void clockRunsToTheEndAndStops();
    void stopEndsWithoutFinished();
    void halfSpeedTakesTwiceAsLong();
    void theWholeRangeIsHeard_data();
    void theWholeRangeIsHeard();
};

void AudioPlaybackTest::encodesSixteenBitMonoAtTheSameRate() {
    const std::vector<double> Samples{0.0, 0.5, -0.5, 1.0, -1.0, 2.0, -3.0};
    const auto Values = Decode<int16_t>(EncodeForOutput(Samples, 22050, 0, 7, {22050, 1, 2, false}));
    // Out-of-range samples are clipped, not wrapped.
    const std::vector<int16_t> Expected{0, 16384, -16384, 32767, -32767, 32767, -32767};
    QCOMPARE(Values, Expected);
}

void AudioPlaybackTest::encodesOtherDeviceFormats() {
    const std::vector<double> Samples{0.25, -1.0};
    const auto Floats = Decode<float>(EncodeForOutput(Samples, 8000, 0, 2, {8000, 2, 4, true}));
    QCOMPARE(Floats, (std::vector<float>{0.25F, 0.25F, -1.0F, -1.0F}));  // each sample in both channels
    const auto Bytes = Decode<uint8_t>(EncodeForOutput(Samples, 8000, 0, 2, {8000, 1, 1, false}));
    QCOMPARE(Bytes, (std::vector<uint8_t>{160, 1}));
    const auto Wide = Decode<int32_t>(EncodeForOutput(Samples, 8000, 0, 2, {8000, 1, 4, false}));
    QCOMPARE(Wide, (std::vector<int32_t>{536870912, -2147483647}));
}

void AudioPlaybackTest::resamplesAndClampsTheRange() {
    const std::vector<double> Samples{0.0, 0.5, 1.0, 0.5, 0.0, -0.5};
    // Twice the rate: a point between each pair, the last sample held.
    const auto Up = Decode<int16_t>(EncodeForOutput(Samples, 11025, 1, 3, {22050, 1, 2, false}));
    QCOMPARE(Up, (std::vector<int16_t>{16384, 24575, 32767, 32767}));
    const auto Down = Decode<int16_t>(EncodeForOutput(Samples, 22050, 0, 6, {11025, 1, 2, false}));
    QCOMPARE(Down, (std::vector<int16_t>{0, 32767, 0}));
    // A range past the end is cut to the samples there are; an empty one gives nothing.
    QCOMPARE(EncodeForOutput(Samples, 22050, 4, 100, {22050, 1, 2, false}).size(), 4);
    QVERIFY(EncodeForOutput(Samples, 22050, 5, 2, {22050, 1, 2, false}).isEmpty());
    QVERIFY(EncodeForOutput(Samples, 0, 0, 6, {22050, 1, 2, false}).isEmpty());
}

void AudioPlaybackTest::clockRunsToTheEndAndStops() {
    const std::vector<double> Samples(22050 / 5, 0.0);  // 0.2 s of silence
    TAudioPlayback Playback;
    QSignalSpy Finished(&Playback, &TAudioPlayback::Finished);
    // Under with-null-sink.sh there must be a device, and the sound must go out through it.
    if (qEnvironmentVariableIsSet("QUORVANE_EXPECT_AUDIO_OUTPUT")) QVERIFY(TAudioPlayback::HasOutputDevice());
    const bool Audible = Playback.Play(Samples, 22050, 0, static_cast<int64_t>(Samples.size()));
    QCOMPARE(Audible, Playback.Audible());
    QCOMPARE(Audible, TAudioPlayback::HasOutputDevice());
    QVERIFY(Playback.Playing());
    QTRY_VERIFY_WITH_TIMEOUT(Playback.ElapsedSeconds() > 0.05, 2000);
    QVERIFY(Finished.wait(3000));
    QCOMPARE(Finished.count(), 1);
    QVERIFY(!Playback.Playing());
    // The clock stays at the end, so a reader sees the range played out.
    QCOMPARE(Playback.ElapsedSeconds(), 0.2);
    Playback.Stop();
    QCOMPARE(Playback.ElapsedSeconds(), 0.0);
}

void AudioPlaybackTest::stopEndsWithoutFinished() {
    const std::vector<double> Samples(22050, 0.0);
    TAudioPlayback Playback;
    QSignalSpy Finished(&Playback, &TAudioPlayback::Finished);
    // A second Play replaces the first: its own range plays out, once.
    Playback.Play(Samples, 22050, 0, 22050);
    QTRY_VERIFY_WITH_TIMEOUT(Playback.ElapsedSeconds() > 0.02, 3000);
    Playback.Play(Samples, 22050, 22050 - 2205, 22050);
    QVERIFY(Finished.wait(3000));
    QCOMPARE(Finished.count(), 1);
    QCOMPARE(Playback.ElapsedSeconds(), 0.1);  // the second range's length, not the first's
    // A stopped range never finishes: only the range played after it does.
    Playback.Play(Samples, 22050, 0, 2205);
    Playback.Stop();
    QVERIFY(!Playback.Playing());
    QCOMPARE(Playback.ElapsedSeconds(), 0.0);
    Playback.Play(Samples, 22050, 0, 4410);
    QVERIFY(Finished.wait(3000));
    QCOMPARE(Finished.count(), 2);
    QCOMPARE(Playback.ElapsedSeconds(), 0.2);
}

void AudioPlaybackTest::halfSpeedTakesTwiceAsLong() {
    const std::vector<double> Samples(22050, 0.0);
    TAudioPlayback Playback;
    QSignalSpy Finished(&Playback, &TAudioPlayback::Finished);
    Playback.Play(Samples, 22050, 0, 2205, 0.5);
    QVERIFY(Finished.wait(3000));
    // A tenth of a second of the recording sounds for two tenths (the null sink row below hears it).
    QCOMPARE(Playback.ElapsedSeconds(), 0.2);
}

// What the null sink heard: a short range and a whole line from their first
// sound to their last, within 20 ms (the device's buffer is about 145 ms); at
// half speed twice as long.
void AudioPlaybackTest::theWholeRangeIsHeard_data() {
    QTest::addColumn<double>("Seconds");
    QTest::addColumn<double>("Speed");
    QTest::newRow("a short phoneme") << 0.104 << 1.0;
    QTest::newRow("a selected segment") << 0.191 << 1.0;
    QTest::newRow("a whole line") << 1.5 << 1.0;
    QTest::newRow("a selected segment at half speed") << 0.191 << 0.5;
}

void AudioPlaybackTest::theWholeRangeIsHeard() {
    QFETCH(double, Seconds);
    QFETCH(double, Speed);
    if (!qEnvironmentVariableIsSet("QUORVANE_EXPECT_AUDIO_OUTPUT")) QSKIP("needs the null sink (with-null-sink.sh)");
    TNullSinkRecorder Recorder;
    QVERIFY2(Recorder.Start(), "parec did not start");
    // A tone from the range's first sample to its last, silence around it.
    constexpr int32_t Rate = 22050;
    const auto First = static_cast<int64_t>(0.25 * Rate);
    const auto Last = First + std::llround(Seconds * Rate);
    std::vector<double> Samples(static_cast<size_t>(Last + Rate / 4), 0.0);
    for (int64_t I = First; I < Last; ++I)
        Samples[static_cast<size_t>(I)] =
            0.5 * std::sin(2 * std::numbers::pi * 441 * static_cast<double>(I) / Rate + 1);
    TAudioPlayback Playback;
    QSignalSpy Finished(&Playback, &TAudioPlayback::Finished);
    QVERIFY(Playback.Play(Samples, Rate, First, Last, Speed));
    QVERIFY(Finished.wait(10000));
    const auto SlowRate = static_cast<double>(std::lround(Rate * Speed));
    QCOMPARE(Playback.ElapsedSeconds(), static_cast<double>(Last - First) / SlowRate);
    const double Heard = Recorder.StopAndMeasureSound();
    QVERIFY2(std::abs(Heard - Seconds / Speed) <= 0.02,
             qPrintable(QStringLiteral("heard %1 s of %2 s").arg(Heard, 0, 'f', 3).arg(Seconds / Speed, 0, 'f', 3)));
}

QTEST_MAIN(AudioPlaybackTest)
#include "AudioPlaybackTest.moc"
