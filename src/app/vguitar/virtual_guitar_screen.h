#pragma once

// The virtual light-up guitar window's model: the lights the program's link has written to the
// virtual guitar, decoded per string and fret, with the frame count and the link's state.
//
// How the user turns it on: by opening the window. While a window shows it, the virtual guitar
// is in range of the link (VirtualGuitarFeed::setOn), and opening it starts the link as the
// Bluetooth button would when the link is off, so the lights come up without a further step.
// Closing the window takes the virtual guitar out of range; a link to it then drops exactly as
// when a guitar is switched off. A real guitar keeps working alongside: the feed wraps the
// platform's centrals, a real guitar in range is preferred, and the window then shows a copy of
// the frames the real guitar is sent.
//
// Wiring into the application (application.cpp, AppController, Main.qml):
//
//   // before the AppController, on the main thread; keep it until after the controller:
//   auto vguitarFeed = std::make_unique<doveded::VirtualGuitarFeed>(hub.platform().clock());
//   options.bluetooth = vguitarFeed->centralFactory(doveded::qtBleCentralFactory());
//   auto controller = std::make_unique<doveded::AppController>(hub, std::move(options));
//   auto vguitar = std::make_unique<doveded::VirtualGuitarScreen>(hub, *vguitarFeed);
//   engine->rootContext()->setContextProperty("virtualGuitar", vguitar.get());
//   ... after app.exec(): engine.reset(); ...; vguitar.reset() before controller.reset(),
//   and vguitarFeed.reset() after it (either order is safe, this one drops no link early).
//
// (Or let AppController own both and hand the screen out as a QObject* property; the feed must
// exist before the controller's LeDiscovery is made, since its factory is Options::bluetooth.)
//
//   // Main.qml: a menu command opens the window, one at a time:
//   property var virtualGuitarWindow: null
//   function openVirtualGuitar() {
//       if (virtualGuitar.open()) {
//           virtualGuitarWindow = virtualGuitarWindowComponent.createObject(null,
//                                                          { model: virtualGuitar })
//           virtualGuitarWindow.show()
//       } else if (virtualGuitarWindow) {
//           bringForward(virtualGuitarWindow)
//       }
//   }
//   Component {
//       id: virtualGuitarWindowComponent
//       VirtualGuitarWindow {
//           onClosing: { virtualGuitar.windowClosed(); root.virtualGuitarWindow = null }
//       }
//   }
//
// The window is qrc:/VirtualGuitarWindow.qml (VirtualGuitarView.qml inside it).

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "fretlight/light_frame.h"

namespace doveded {

class DovededSharedData;
class VirtualGuitarFeed;

class VirtualGuitarScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(int strings READ strings CONSTANT)
    Q_PROPERTY(int frets READ frets CONSTANT)
    // One entry per light, string-major: index = string × frets + fret, fret 0 the open string.
    // Strings are the instrument's string indexes (0 the lowest), whichever hand the guitar is.
    Q_PROPERTY(QVariantList lights READ lights NOTIFY lightsChanged)
    Q_PROPERTY(int litCount READ litCount NOTIFY lightsChanged)
    // Frames taken since the window opened.
    Q_PROPERTY(qint64 frameCount READ frameCount NOTIFY lightsChanged)
    Q_PROPERTY(bool leftHanded READ leftHanded NOTIFY lightsChanged)
    Q_PROPERTY(bool showing READ showing NOTIFY stateChanged)
    // The link is connected to the virtual guitar.
    Q_PROPERTY(bool connected READ connected NOTIFY stateChanged)
    // The link is connected to a real guitar, whose frames are shown.
    Q_PROPERTY(bool mirroring READ mirroring NOTIFY stateChanged)
    Q_PROPERTY(QString linkStatus READ linkStatus NOTIFY stateChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY stateChanged)
    // The link is off: the window offers to start it.
    Q_PROPERTY(bool canConnect READ canConnect NOTIFY stateChanged)
    // The link is on its way to a guitar: started, or its service found.
    Q_PROPERTY(bool linkConnecting READ linkConnecting NOTIFY stateChanged)

  public:
    static constexpr int kStrings = LightFrame::kStrings;
    static constexpr int kFrets = LightFrame::kHighestFret + 1;
    // At most this many view updates a second, however fast frames arrive.
    static constexpr int kRefreshMs = 50;

    // The hub and the feed must outlive this object.
    VirtualGuitarScreen(DovededSharedData& hub, VirtualGuitarFeed& feed, QObject* parent = nullptr);
    ~VirtualGuitarScreen() override;

    int strings() const { return kStrings; }
    int frets() const { return kFrets; }
    QVariantList lights() const;
    bool isLit(int string, int fret) const;
    int litCount() const { return litCount_; }
    qint64 frameCount() const { return frameCount_; }
    bool leftHanded() const { return leftHanded_; }
    bool showing() const { return showing_; }
    bool connected() const { return connected_; }
    bool mirroring() const { return mirroring_; }
    QString linkStatus() const { return linkStatus_; }
    QString statusLine() const;
    bool canConnect() const;
    bool linkConnecting() const;

    // A window opens: false when one already shows the guitar. Switches the virtual guitar on
    // and starts the link if it is off.
    Q_INVOKABLE bool open();
    // The window closed: the virtual guitar is switched off.
    Q_INVOKABLE void windowClosed();
    // Starts the link again after it was lost.
    Q_INVOKABLE void connectLink();

  signals:
    void lightsChanged();
    void stateChanged();

  private:
    struct Relay;
    void framesArrived();
    void publish();
    void refreshState();

    DovededSharedData& hub_;
    VirtualGuitarFeed& feed_;
    std::shared_ptr<Relay> relay_;
    std::atomic<bool> pending_{false};  // a frame came since the last publish
    QTimer throttle_;
    std::array<std::array<bool, kFrets>, kStrings> lit_{};
    int litCount_ = 0;
    qint64 frameCount_ = 0;
    bool leftHanded_ = false;
    bool showing_ = false;
    bool startedLink_ = false;  // this window asked for the link
    std::uint64_t framesAtOpen_ = 0;
    bool blank_ = false;  // dark until the first frame since the window opened
    bool connected_ = false;
    bool mirroring_ = false;
    QString linkStatus_;
};

}  // namespace doveded
