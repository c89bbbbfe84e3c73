#pragma once

// Sound out of the Lip Editor: plays a range of a recording's mono samples
// through Qt Multimedia and tells how far it has got. Without an output
// device (servers, CI, offscreen) it plays silently on a wall clock, so the
// playhead moves the same way.

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <cstdint>
#include <memory>
#include <span>

class QAudioSink;
class QBuffer;
class QTimer;

namespace quorvane {

// The samples From..To (end exclusive, clamped) of a mono recording at
// SourceRate as interleaved output frames: TargetRate (linear interpolation),
// Channels copies of each sample, each stored as BytesPerSample bytes of
// little-endian signed integer (2 or 4) or unsigned 8 bits (1), or as 32-bit
// float when Float is set. Samples are clipped to -1..1.
struct TOutputFormat {
    int32_t Rate = 0;
    int32_t Channels = 1;
    int32_t BytesPerSample = 2;
    bool Float = false;
};
[[nodiscard]] QByteArray EncodeForOutput(std::span<const double> Samples, int32_t SourceRate, int64_t From, int64_t To,
                                         const TOutputFormat& Format);

class TAudioPlayback : public QObject {
    Q_OBJECT
public:
    // Silence played behind each range, at least the device's buffer: the range is heard whole.
    static constexpr double SilentTailSeconds = 0.25;

    explicit TAudioPlayback(QObject* Parent = nullptr);
    ~TAudioPlayback() override;

    // Whether the system offers a sound output; asked again at each Play.
    [[nodiscard]] static bool HasOutputDevice();

    // Starts playing the samples From..To (end exclusive) at SampleRate,
    // replacing what plays; Speed 0.5 plays them at half the rate (slower and
    // an octave lower). True when sound goes out; false when it plays
    // silently (no output device, or the device refused).
    bool Play(std::span<const double> Samples, int32_t SampleRate, int64_t From, int64_t To, double Speed = 1.0);
    void Stop();
    [[nodiscard]] bool Playing() const { return FPlaying; }
    [[nodiscard]] bool Audible() const { return FSink != nullptr; }
    // The range has played to its end (until the next Play or Stop).
    [[nodiscard]] bool Done() const { return FFinished; }
    // Seconds played since Play, never past the range's length (at its
    // speed); the whole length once it has finished, 0 after Stop.
    [[nodiscard]] double ElapsedSeconds() const;

signals:
    // The range has played to its end (not emitted by Stop).
    void Finished();

private:
    void SinkStateChanged();
    void Finish();

    std::unique_ptr<QAudioSink> FSink;
    std::unique_ptr<QBuffer> FBuffer;
    QByteArray FBytes;
    QElapsedTimer FWallClock;
    std::unique_ptr<QTimer> FSilentEnd;
    double FLength = 0.0;
    bool FPlaying = false;
    bool FFinished = false;
    uint64_t FGeneration = 0;
};

}  // namespace quorvane
