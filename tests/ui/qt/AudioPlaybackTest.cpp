// The Lip Editor's sound output: samples encoded for the device, and a
// playback clock that runs with or without an output device.

#include <QSignalSpy>
#include <QTest>
#include <cstring>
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

}  // namespace

class AudioPlaybackTest : public QObject {
    Q_OBJECT

private slots:
    void encodesSixteenBitMonoAtTheSameRate();
    void encodesOtherDeviceFormats();
    void resamplesAndClampsTheRange();
    void clockRunsToTheEndAndStops();
    void stopEndsWithoutFinished();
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
    Playback.Play(Samples, 22050, 0, 22050);
    // A second Play replaces the first; the elapsed time starts again.
    QTest::qWait(100);
    Playback.Play(Samples, 22050, 11025, 22050);
    QVERIFY(Playback.ElapsedSeconds() < 0.09);
    Playback.Stop();
    QVERIFY(!Playback.Playing());
    QTest::qWait(700);
    QCOMPARE(Finished.count(), 0);
}

QTEST_MAIN(AudioPlaybackTest)
#include "AudioPlaybackTest.moc"
