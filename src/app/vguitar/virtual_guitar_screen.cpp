#include "app/vguitar/virtual_guitar_screen.h"

#include <QMetaObject>
#include <QPointer>
#include <mutex>

#include "fretlight/virtual_guitar_feed.h"
#include "platform/notification_names.h"
#include "store/doveded_shared_data.h"

namespace doveded {

// Carries the feed's frame signal from the link's queue to this object, and stops carrying it
// the moment this object goes.
struct VirtualGuitarScreen::Relay {
    std::mutex mutex;
    VirtualGuitarScreen* target = nullptr;
};

VirtualGuitarScreen::VirtualGuitarScreen(DovededSharedData& hub, VirtualGuitarFeed& feed,
                                         QObject* parent)
    : QObject(parent), hub_(hub), feed_(feed), relay_(std::make_shared<Relay>()) {
    relay_->target = this;
    throttle_.setSingleShot(true);
    throttle_.setInterval(kRefreshMs);
    connect(&throttle_, &QTimer::timeout, this, [this] {
        if (!pending_.load()) return;
        publish();
        throttle_.start();
    });
    feed_.setFrameListener([relay = relay_] {
        std::lock_guard lock(relay->mutex);
        VirtualGuitarScreen* target = relay->target;
        // One wake-up per publish, however many frames come meanwhile.
        if (!target || target->pending_.exchange(true)) return;
        QMetaObject::invokeMethod(
            target, [target] { target->framesArrived(); }, Qt::QueuedConnection);
    });
    // The status may change in a link callback; the view is only touched on our thread.
    QPointer<VirtualGuitarScreen> self(this);
    hub_.notifications().addObserver(this, kUpdateBluetoothStatus, [self](const auto&) {
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self) self->refreshState();
            },
            Qt::QueuedConnection);
    });
    publish();
    refreshState();
}

VirtualGuitarScreen::~VirtualGuitarScreen() {
    hub_.notifications().removeObserver(this);
    feed_.setFrameListener({});
    {
        std::lock_guard lock(relay_->mutex);
        relay_->target = nullptr;
    }
    if (showing_) feed_.setOn(false);
}

QVariantList VirtualGuitarScreen::lights() const {
    QVariantList out;
    out.reserve(kStrings * kFrets);
    for (const auto& string : lit_)
        for (bool on : string) out.append(on);
    return out;
}

bool VirtualGuitarScreen::isLit(int string, int fret) const {
    if (string < 0 || string >= kStrings || fret < 0 || fret >= kFrets) return false;
    return lit_[static_cast<std::size_t>(string)][static_cast<std::size_t>(fret)];
}

QString VirtualGuitarScreen::statusLine() const {
    if (connected_) return tr("Virtual guitar connected");
    if (mirroring_) return tr("Showing the connected Fretlight guitar");
    return linkStatus_;
}

bool VirtualGuitarScreen::canConnect() const {
    return linkStatus_ == QLatin1String(bluetooth_status::kNotConnected);
}

bool VirtualGuitarScreen::linkConnecting() const {
    return linkStatus_ == QLatin1String(bluetooth_status::kStarting) ||
           linkStatus_ == QLatin1String(bluetooth_status::kFoundService);
}

bool VirtualGuitarScreen::open() {
    if (showing_) return false;
    showing_ = true;
    // A guitar coming on is dark until it is sent a picture, whatever it showed when it was
    // last switched off; the picture of a real guitar being copied is current, though.
    framesAtOpen_ = feed_.framesReceived();
    blank_ = !feed_.mirroring();
    feed_.setOn(true);
    startedLink_ = false;
    if (hub_.bluetoothStatus() == bluetooth_status::kNotConnected) {
        hub_.setFretlightEnabled(true);
        startedLink_ = true;
    }
    publish();
    refreshState();
    emit stateChanged();
    return true;
}

void VirtualGuitarScreen::windowClosed() {
    if (!showing_) return;
    showing_ = false;
    feed_.setOn(false);
    // A search this window started, and that found nothing real, ends with it.
    if (startedLink_ && hub_.bluetoothStatus() == bluetooth_status::kStarting)
        hub_.setFretlightEnabled(false);
    startedLink_ = false;
    refreshState();
    emit stateChanged();
}

void VirtualGuitarScreen::connectLink() {
    if (hub_.bluetoothStatus() != bluetooth_status::kNotConnected) return;
    hub_.setFretlightEnabled(true);
    startedLink_ = true;
    refreshState();
}

void VirtualGuitarScreen::framesArrived() {
    // The first frame after a quiet spell shows at once; later ones at most every kRefreshMs.
    if (throttle_.isActive()) return;
    publish();
    throttle_.start();
}

void VirtualGuitarScreen::publish() {
    // Cleared before reading, so that a frame landing meanwhile asks for another look.
    pending_.store(false);
    const std::uint64_t received = feed_.framesReceived();
    if (received != framesAtOpen_) blank_ = false;
    auto banks = feed_.guitar().banks();
    if (blank_)
        for (int b = 0; b < LightFrame::kBanks; ++b)
            banks[static_cast<std::size_t>(b)] = LightFrame::dark(b);
    const bool leftHanded = hub_.settings().leftHandedNess();
    std::array<std::array<bool, kFrets>, kStrings> lit{};
    int count = 0;
    for (int s = 0; s < kStrings; ++s) {
        // The frames address a left-handed guitar's lights mirrored.
        const int row = leftHanded ? kStrings - 1 - s : s;
        for (int f = 0; f < kFrets; ++f) {
            const LightAddress a = lightAddress(row, f);
            const bool on = (banks[static_cast<std::size_t>(a.bankIndex)]
                                  [static_cast<std::size_t>(a.byteIndex)] >>
                             a.bitIndex) &
                            1;
            lit[static_cast<std::size_t>(s)][static_cast<std::size_t>(f)] = on;
            count += on ? 1 : 0;
        }
    }
    const auto frames = static_cast<qint64>(received - framesAtOpen_);
    const bool changed = lit != lit_ || frames != frameCount_ || leftHanded != leftHanded_;
    lit_ = lit;
    litCount_ = count;
    frameCount_ = frames;
    leftHanded_ = leftHanded;
    if (changed) emit lightsChanged();
    refreshState();
}

void VirtualGuitarScreen::refreshState() {
    const QString status = QString::fromStdString(hub_.bluetoothStatus());
    // A link the user switched off sends nothing, though the guitar may still be connected.
    const bool linkOn = status != QLatin1String(bluetooth_status::kNotConnected);
    const bool connected = linkOn && feed_.connected();
    const bool mirroring = linkOn && !feed_.connected() && feed_.mirroring();
    if (status == linkStatus_ && connected == connected_ && mirroring == mirroring_) return;
    linkStatus_ = status;
    connected_ = connected;
    mirroring_ = mirroring;
    emit stateChanged();
}

}  // namespace doveded
