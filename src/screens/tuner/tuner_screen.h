#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

namespace doveded {

class AudioController;
class DovededSharedData;
class FreqViewController;

// The tuner window and popover for QML, over the tuner screen's logic. It listens only while
// some view shows it: the first view to attach starts capture, the last to detach stops it and
// lets the microphone go.
class TunerScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(QString noteLabel READ noteLabel NOTIFY changed)
    Q_PROPERTY(QString octaveLabel READ octaveLabel NOTIFY changed)
    Q_PROPERTY(QString stringLabel READ stringLabel NOTIFY changed)
    Q_PROPERTY(QString freqLabel READ freqLabel NOTIFY changed)
    Q_PROPERTY(QString referenceLabel READ referenceLabel NOTIFY changed)
    Q_PROPERTY(QString instrumentName READ instrumentName NOTIFY changed)
    Q_PROPERTY(QString inputStatus READ inputStatus NOTIFY changed)
    Q_PROPERTY(double needleAngle READ needleAngle NOTIFY changed)
    Q_PROPERTY(bool needleVisible READ needleVisible NOTIFY changed)
    Q_PROPERTY(bool lightsVisible READ lightsVisible NOTIFY changed)
    Q_PROPERTY(QString upLight READ upLight NOTIFY changed)
    Q_PROPERTY(QString downLight READ downLight NOTIFY changed)
    Q_PROPERTY(bool plotOn READ plotOn NOTIFY plotChanged)
    Q_PROPERTY(QVariantList redCurve READ redCurve NOTIFY plotChanged)
    Q_PROPERTY(QVariantList greenCurve READ greenCurve NOTIFY plotChanged)

  public:
    // audio: the capture controller, asked for when a view first shows the tuner.
    TunerScreen(DovededSharedData& hub, std::function<AudioController&()> audio,
                QObject* parent = nullptr);
    ~TunerScreen() override;

    Q_INVOKABLE void attach();
    Q_INVOKABLE void detach();
    // A tap on the figure plot switches it off and on.
    Q_INVOKABLE void plotTapped();

    bool active() const { return views_ > 0; }
    QString noteLabel() const;
    QString octaveLabel() const;
    QString stringLabel() const;
    QString freqLabel() const;
    QString referenceLabel() const;
    QString instrumentName() const;
    QString inputStatus() const;
    double needleAngle() const;
    bool needleVisible() const;
    bool lightsVisible() const;
    // "red", "green" or "off".
    QString upLight() const;
    QString downLight() const;
    bool plotOn() const;
    // Points scaled to 0 … 1 across the plot (y down).
    QVariantList redCurve() const;
    QVariantList greenCurve() const;

    FreqViewController* controller() { return controller_.get(); }

  signals:
    void activeChanged();
    void changed();
    void plotChanged();

  private:
    void ensureController();

    DovededSharedData& hub_;
    std::function<AudioController&()> audio_;
    std::unique_ptr<FreqViewController> controller_;
    int views_ = 0;
};

}  // namespace doveded
