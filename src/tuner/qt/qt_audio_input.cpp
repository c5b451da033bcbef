/*
 * Captures the default audio input through Qt Multimedia on a thread of its own. Each public call
 * runs on the Worker there through a blocking queued invocation, so Qt audio objects are touched
 * only on that thread while callers still get results back. open builds a 44100 Hz mono 16-bit
 * source, and readAvailable turns its byte stream into whole samples for the samples callback. A
 * device-check timer and failing state changes both lead to lose, which closes the stream once and
 * reports deviceLost.
 */
#include "tuner/qt/qt_audio_input.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <array>
#include <atomic>
#include <cstring>

namespace doveded {

namespace {

// How often the capture thread checks that its device is still there.
constexpr int kDeviceCheckMs = 250;
// Bytes asked of the host per fragment: one capture block.
constexpr int kBufferBytes = static_cast<int>(kCaptureBlockFrames * 2 * 2);

// Every open asks for this format, and when the default device cannot supply it, open refuses with
// kFormatNotSupported rather than converting.
QAudioFormat tunerFormat() {
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

}  // namespace

// Lives on the capture thread; everything Qt Multimedia is created, used and destroyed there.
class QtAudioInput::Worker final : public QObject {
  public:
    int open(Events events) {
        // A second open while a source exists does nothing and reports success, so the first set
        // of callbacks is kept.
        if (source_) return 0;
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) return kNoInputDevice;
        const QAudioFormat format = tunerFormat();
        if (!device.isFormatSupported(format)) return kFormatNotSupported;
        source_ = std::make_unique<QAudioSource>(device, format);
        source_->setBufferSize(kBufferBytes);
        io_ = source_->start();
        if (io_ == nullptr || source_->error() != QAudio::NoError) {
            close();
            return kOpenFailed;
        }
        deviceId_ = device.id();
        events_ = std::move(events);
        pending_ = 0;
        QObject::connect(io_, &QIODevice::readyRead, this, [this] { readAvailable(); });
        QObject::connect(
            source_.get(), &QAudioSource::stateChanged, this, [this](QAudio::State state) {
                if (state == QAudio::StoppedState && source_ && source_->error() != QAudio::NoError)
                    lose();
            });
        check_ = std::make_unique<QTimer>();
        QObject::connect(check_.get(), &QTimer::timeout, this, [this] { checkDevice(); });
        check_->start(kDeviceCheckMs);
        capturing_ = true;
        return 0;
    }

    void close() {
        capturing_ = false;
        check_.reset();
        if (source_) {
            // Disconnecting before stop keeps the StoppedState that stop emits from reaching lose.
            source_->disconnect(this);
            if (io_ != nullptr) io_->disconnect(this);
            source_->stop();
        }
        io_ = nullptr;
        source_.reset();
        events_ = {};
    }

    bool hasDevice() const { return !QMediaDevices::defaultAudioInput().isNull(); }
    std::string description() const {
        return QMediaDevices::defaultAudioInput().description().toStdString();
    }

    std::atomic<bool> capturing_{false};

  private:
    void readAvailable() {
        if (io_ == nullptr) return;
        // Reads until the device has nothing more, each pass writing after any held odd byte: one
        // byte held and 7 read gives 8 bytes, 4 samples and nothing held; nothing held and 5 read
        // gives 2 samples, with the fifth byte moved to buffer_[0].
        for (;;) {
            const qint64 n = io_->read(buffer_.data() + pending_,
                                       static_cast<qint64>(buffer_.size() - pending_));
            if (n <= 0) break;
            const std::size_t bytes = pending_ + static_cast<std::size_t>(n);
            const std::size_t frames = bytes / 2;
            std::array<std::int16_t, kBlockSamples> block;
            std::memcpy(block.data(), buffer_.data(), frames * 2);
            if (events_.samples && frames > 0) events_.samples(block.data(), frames);
            // An odd byte waits for the other half of its sample.
            pending_ = bytes % 2;
            if (pending_ != 0) buffer_[0] = buffer_[bytes - 1];
        }
    }

    void checkDevice() {
        // The device counts as present only by the id recorded in open, so a different default
        // device does not keep capture alive.
        for (const QAudioDevice& d : QMediaDevices::audioInputs())
            if (d.id() == deviceId_) return;
        lose();
    }

    // Queued, so that the source and the timer are never destroyed inside their own signals.
    void lose() {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Several losses may be queued (from the timer and from a state change); the first
                // closes and clears capturing_, so the rest return and deviceLost fires once.
                if (!capturing_) return;
                // Copied because close clears events_.
                Events events = events_;
                close();
                if (events.deviceLost) events.deviceLost();
            },
            Qt::QueuedConnection);
    }

    static constexpr std::size_t kBlockSamples = 4 * kCaptureBlockFrames;
    std::unique_ptr<QAudioSource> source_;
    QIODevice* io_ = nullptr;  // owned by source_
    std::unique_ptr<QTimer> check_;
    QByteArray deviceId_;
    Events events_;
    std::array<char, 2 * kBlockSamples> buffer_{};
    std::size_t pending_ = 0;
};

QtAudioInput::QtAudioInput()
    : thread_(std::make_unique<QThread>()), worker_(std::make_unique<Worker>()) {
    thread_->setObjectName("AudioCapture");
    worker_->moveToThread(thread_.get());
    thread_->start(QThread::TimeCriticalPriority);
}

QtAudioInput::~QtAudioInput() {
    // stop needs the thread still running to carry out its blocking call, so it comes before quit
    // and wait.
    stop();
    thread_->quit();
    thread_->wait();
}

bool QtAudioInput::hasInputDevice() const {
    bool has = false;
    // Blocks until the capture thread has run the lambda, which is why capturing locals by
    // reference works; calling this from the capture thread itself would deadlock.
    QMetaObject::invokeMethod(
        worker_.get(), [&] { has = worker_->hasDevice(); }, Qt::BlockingQueuedConnection);
    return has;
}

std::string QtAudioInput::deviceDescription() const {
    std::string text;
    QMetaObject::invokeMethod(
        worker_.get(), [&] { text = worker_->description(); }, Qt::BlockingQueuedConnection);
    return text;
}

int QtAudioInput::start(Events events) {
    int status = kOpenFailed;
    QMetaObject::invokeMethod(
        worker_.get(), [&] { status = worker_->open(std::move(events)); },
        Qt::BlockingQueuedConnection);
    return status;
}

void QtAudioInput::stop() {
    QMetaObject::invokeMethod(
        worker_.get(), [&] { worker_->close(); }, Qt::BlockingQueuedConnection);
}

bool QtAudioInput::isCapturing() const {
    return worker_->capturing_.load();
}

}  // namespace doveded
