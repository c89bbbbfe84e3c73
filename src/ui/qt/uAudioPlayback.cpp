/*
 * Encodes a range of a mono recording for the output device and lets a Qt audio sink read it from
 * memory; when no sink can be started, a single-shot timer of the same length stands in. Play
 * stops what ran before, notes the length and starts one of the two, and both end in Finish, which
 * marks the range as done and emits Finished. The sink reads the buffer and the buffer reads the
 * byte array, so they are released in that order. Elapsed time comes from the sink if there is
 * one, else from the wall clock.
 */
#include "ui/qt/uAudioPlayback.h"

#include <QBuffer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef QUORVANE_AUDIO_OUTPUT
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#else
// Built without Qt Multimedia: never a device, always the silent clock.
class QAudioSink : public QObject {};
#endif

namespace quorvane {

namespace {

// At is a reference and moves past the value, so repeated calls write the samples back to back.
template <typename T>
void Store(char*& At, T Value) {
    std::memcpy(At, &Value, sizeof(T));  // the output formats are the machine's own byte order
    At += sizeof(T);
}

#ifdef QUORVANE_AUDIO_OUTPUT
// The recording's own rate in one channel of 16 bits when the device takes it,
// else the device's preferred format.
QAudioFormat ChooseFormat(const QAudioDevice& Device, int32_t SampleRate) {
    QAudioFormat Format;
    Format.setSampleRate(SampleRate);
    Format.setChannelCount(1);
    Format.setSampleFormat(QAudioFormat::Int16);
    if (Device.isFormatSupported(Format)) return Format;
    return Device.preferredFormat();
}

// False for a sample format without a known width here; Play then takes the silent path.
bool ToOutputFormat(const QAudioFormat& Format, TOutputFormat& Out) {
    Out.Rate = Format.sampleRate();
    Out.Channels = Format.channelCount();
    Out.Float = Format.sampleFormat() == QAudioFormat::Float;
    switch (Format.sampleFormat()) {
        case QAudioFormat::UInt8:
            Out.BytesPerSample = 1;
            break;
        case QAudioFormat::Int16:
            Out.BytesPerSample = 2;
            break;
        case QAudioFormat::Int32:
        case QAudioFormat::Float:
            Out.BytesPerSample = 4;
            break;
        default:
            return false;
    }
    return Out.Rate > 0 && Out.Channels > 0;
}
#endif

}  // namespace

QByteArray EncodeForOutput(std::span<const double> Samples, int32_t SourceRate, int64_t From, int64_t To,
                           const TOutputFormat& Format) {
    const auto Count = static_cast<int64_t>(Samples.size());
    // From is clamped first and then bounds To, so a reversed range becomes empty.
    From = std::clamp<int64_t>(From, 0, Count);
    To = std::clamp<int64_t>(To, From, Count);
    if (SourceRate <= 0 || Format.Rate <= 0 || Format.Channels <= 0 || To == From) return {};
    const double Step = static_cast<double>(SourceRate) / Format.Rate;
    // Step is the distance in source samples between two output frames: 22050 Hz to 44100 Hz gives
    // 0.5, so 100 samples become 200 frames. Rounding down keeps the last position below To.
    const auto Frames = static_cast<int64_t>(std::floor(static_cast<double>(To - From) / Step));
    QByteArray Bytes;
    Bytes.resize(static_cast<qsizetype>(Frames) * Format.Channels * Format.BytesPerSample);
    char* At = Bytes.data();
    for (int64_t F = 0; F < Frames; ++F) {
        const double Position = static_cast<double>(From) + static_cast<double>(F) * Step;
        const auto Left = static_cast<int64_t>(Position);
        const double Fraction = Position - static_cast<double>(Left);
        const double A = Samples[static_cast<size_t>(Left)];
        // The range's last sample is held, so nothing from behind To is blended in.
        const double B = Left + 1 < To ? Samples[static_cast<size_t>(Left + 1)] : A;
        // Clipping before scaling keeps the rounded value inside its type: 8 bits span 1..255, 16
        // bits -32767..32767.
        const double Value = std::clamp(A + (B - A) * Fraction, -1.0, 1.0);
        for (int32_t C = 0; C < Format.Channels; ++C) {
            if (Format.Float)
                Store(At, static_cast<float>(Value));
            else if (Format.BytesPerSample == 1)
                Store(At, static_cast<uint8_t>(std::lround(Value * 127.0) + 128));
            else if (Format.BytesPerSample == 2)
                Store(At, static_cast<int16_t>(std::lround(Value * 32767.0)));
            else
                Store(At, static_cast<int32_t>(std::llround(Value * 2147483647.0)));
        }
    }
    return Bytes;
}

TAudioPlayback::TAudioPlayback(QObject* Parent) : QObject(Parent), FSilentEnd(std::make_unique<QTimer>()) {
    FSilentEnd->setSingleShot(true);
    connect(FSilentEnd.get(), &QTimer::timeout, this, &TAudioPlayback::Finish);
}

// Members die in reverse order of declaration, which would free the byte array before the sink
// that reads it; Stop releases them in the right order.
TAudioPlayback::~TAudioPlayback() { Stop(); }

bool TAudioPlayback::HasOutputDevice() {
#ifdef QUORVANE_AUDIO_OUTPUT
    return !QMediaDevices::defaultAudioOutput().isNull();
#else
    return false;
#endif
}

bool TAudioPlayback::Play(std::span<const double> Samples, int32_t SampleRate, int64_t From, int64_t To, double Speed) {
    Stop();
    // Makes a deferred end from an earlier Play recognisable as stale.
    ++FGeneration;
    // Slower: the samples go out as if recorded at a lower rate.
    if (Speed > 0 && Speed != 1.0) SampleRate = static_cast<int32_t>(std::lround(SampleRate * Speed));
    const auto Count = static_cast<int64_t>(Samples.size());
    From = std::clamp<int64_t>(From, 0, Count);
    To = std::clamp<int64_t>(To, From, Count);
    // Uses the changed rate: 22050 samples at 22050 Hz last 1 s, at Speed 0.5 they go out at 11025
    // Hz and last 2 s.
    FLength = SampleRate > 0 ? static_cast<double>(To - From) / SampleRate : 0.0;
    FPlaying = true;
    FWallClock.start();

#ifdef QUORVANE_AUDIO_OUTPUT
    const QAudioDevice Device = QMediaDevices::defaultAudioOutput();
    TOutputFormat Out;
    if (!Device.isNull() && SampleRate > 0) {
        const QAudioFormat Format = ChooseFormat(Device, SampleRate);
        if (ToOutputFormat(Format, Out)) {
            FBytes = EncodeForOutput(Samples, SampleRate, From, To, Out);
            // The device goes idle once it has taken the last byte, with its buffer still to be heard,
            // and stopping it then drops that buffer: silence behind the range fills it instead.
            const qsizetype FrameBytes = static_cast<qsizetype>(Out.Channels) * Out.BytesPerSample;
            // Rounds up to whole frames: with 4-byte frames, 10 bytes become 12.
            const auto TailBytes = [&](qsizetype Bytes) { return (Bytes + FrameBytes - 1) / FrameBytes * FrameBytes; };
            const qsizetype Sound = FBytes.size();
            // Silence is 128 in unsigned 8-bit samples and 0 in the other formats.
            FBytes.append(TailBytes(static_cast<qsizetype>(std::ceil(Out.Rate * SilentTailSeconds)) * FrameBytes),
                          Out.BytesPerSample == 1 && !Out.Float ? char(128) : char(0));
            // The buffer works on FBytes itself, not on a copy, so the array has to outlive it.
            FBuffer = std::make_unique<QBuffer>(&FBytes);
            FBuffer->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
            FSink = std::make_unique<QAudioSink>(Device, Format);
            connect(FSink.get(), &QAudioSink::stateChanged, this, &TAudioPlayback::SinkStateChanged);
            FSink->start(FBuffer.get());
            // A device whose buffer holds more than the tail gets a longer one (it reads on from the same array).
            if (const qsizetype Buffer = TailBytes(FSink->bufferSize()); Sound + Buffer > FBytes.size())
                FBytes.append(Sound + Buffer - FBytes.size(),
                              Out.BytesPerSample == 1 && !Out.Float ? char(128) : char(0));
            if (FSink->error() == QAudio::NoError) return true;
            // Without a sink, Audible is false and ElapsedSeconds follows the wall clock.
            FSink.reset();
            FBuffer.reset();
            FBytes.clear();
        }
    }
#endif
    FSilentEnd->start(static_cast<int>(std::ceil(FLength * 1000.0)));
    return false;
}

void TAudioPlayback::Stop() {
    FSilentEnd->stop();
    if (FSink) {
        // Stopping changes the sink's state; disconnected first, it can't be taken for the end of
        // the range.
        FSink->disconnect(this);
#ifdef QUORVANE_AUDIO_OUTPUT
        FSink->stop();
#endif
        FSink.reset();
    }
    FBuffer.reset();
    FBytes.clear();
    FPlaying = false;
    FFinished = false;
}

double TAudioPlayback::ElapsedSeconds() const {
    // Tested first, because Finish has already cleared FPlaying through Stop.
    if (FFinished) return FLength;
    if (!FPlaying) return 0.0;
    double Seconds = static_cast<double>(FWallClock.nsecsElapsed()) / 1e9;
#ifdef QUORVANE_AUDIO_OUTPUT
    if (FSink) Seconds = static_cast<double>(FSink->processedUSecs()) / 1e6;
#endif
    return std::min(Seconds, FLength);
}

void TAudioPlayback::SinkStateChanged() {
#ifdef QUORVANE_AUDIO_OUTPUT
    if (!FSink) return;
    // Idle: the buffer is drained. Stopped with an error: the device went away.
    if (FSink->state() == QAudio::IdleState ||
        (FSink->state() == QAudio::StoppedState && FSink->error() != QAudio::NoError))
        // Never tear the sink down inside its own signal; a newer Play keeps playing.
        QTimer::singleShot(0, this, [this, Generation = FGeneration] {
            // After another Play the counter differs and this call does nothing; after a plain
            // Stop, Finish returns by itself.
            if (Generation == FGeneration) Finish();
        });
#endif
}

void TAudioPlayback::Finish() {
    if (!FPlaying) return;
    Stop();
    // Set after Stop, which clears it, and before the signal, so a handler sees Done and may call
    // Play again.
    FFinished = true;
    emit Finished();
}

}  // namespace quorvane
