#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "screens/canvas/fretboard_canvas_view_controller.h"

namespace doveded {

class FretboardAdapter;
class FretboardView;
struct ScreenContext;

// The canvas for QML, over its presenter: the hub's main fretboard as drawn (touches on it
// paint), the buttons of the five groups with their glow, the three speed sliders with their
// texts, and the text sent to the guitar, which stays here while the view is rebuilt.
//
// The screen registry makes one beside the presenter (registerCanvasScreen); the window loads
// CanvasView with it as `model`. It lets go of the presenter when the presenter goes (ready
// turns false). Main thread only.
class CanvasScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* fretboard READ fretboard CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY controllerChanged)
    Q_PROPERTY(bool pianoMode READ pianoMode NOTIFY screenChanged)
    Q_PROPERTY(QString lifeTitle READ lifeTitle CONSTANT)
    Q_PROPERTY(QString waveTitle READ waveTitle CONSTANT)
    Q_PROPERTY(QString textTitle READ textTitle CONSTANT)
    Q_PROPERTY(QString flashTitle READ flashTitle CONSTANT)
    Q_PROPERTY(QString controlTitle READ controlTitle CONSTANT)
    Q_PROPERTY(bool lifeRunning READ lifeRunning NOTIFY screenChanged)
    Q_PROPERTY(bool waveRunning READ waveRunning NOTIFY screenChanged)
    Q_PROPERTY(bool inverseWaveRunning READ inverseWaveRunning NOTIFY screenChanged)
    Q_PROPERTY(bool textScrolling READ textScrolling NOTIFY screenChanged)
    Q_PROPERTY(bool flashOn READ flashOn NOTIFY screenChanged)
    Q_PROPERTY(int minSpeed READ minSpeed CONSTANT)
    Q_PROPERTY(int maxSpeed READ maxSpeed CONSTANT)
    Q_PROPERTY(int waveSpeed READ waveSpeed NOTIFY screenChanged)
    Q_PROPERTY(int scrollSpeed READ scrollSpeed NOTIFY screenChanged)
    Q_PROPERTY(int lifeSpeed READ lifeSpeed NOTIFY screenChanged)
    Q_PROPERTY(QString waveSpeedText READ waveSpeedText NOTIFY screenChanged)
    Q_PROPERTY(QString scrollSpeedText READ scrollSpeedText NOTIFY screenChanged)
    Q_PROPERTY(QString lifeSpeedText READ lifeSpeedText NOTIFY screenChanged)
    // The text field's content.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

  public:
    CanvasScreen(FretboardCanvasViewController& presenter, ScreenContext& context,
                 QObject* parent = nullptr);
    ~CanvasScreen() override;
    CanvasScreen(const CanvasScreen&) = delete;
    CanvasScreen& operator=(const CanvasScreen&) = delete;

    // The presenter while it exists, nullptr after.
    FretboardCanvasViewController* canvasController() const { return live(); }
    FretboardView& fretboardView() { return board_; }

    QObject* fretboard() const;
    bool ready() const { return live() != nullptr; }
    bool pianoMode() const;
    QString lifeTitle() const;
    QString waveTitle() const;
    QString textTitle() const;
    QString flashTitle() const;
    QString controlTitle() const;
    bool lifeRunning() const { return state_.lifeHighlighted; }
    bool waveRunning() const { return state_.sineHighlighted; }
    bool inverseWaveRunning() const { return state_.sineInverseHighlighted; }
    bool textScrolling() const { return state_.scrollHighlighted; }
    bool flashOn() const { return state_.flashHighlighted; }
    int minSpeed() const { return FretboardCanvasViewController::kMinSpeed; }
    int maxSpeed() const { return FretboardCanvasViewController::kMaxSpeed; }
    int waveSpeed() const { return state_.waveSpeed; }
    int scrollSpeed() const { return state_.scrollSpeed; }
    int lifeSpeed() const { return state_.lifeSpeed; }
    QString waveSpeedText() const { return QString::fromStdString(state_.waveSpeedText); }
    QString scrollSpeedText() const { return QString::fromStdString(state_.scrollSpeedText); }
    QString lifeSpeedText() const { return QString::fromStdString(state_.lifeSpeedText); }
    QString text() const { return text_; }
    void setText(const QString& text);

    // The user's actions; they do nothing once the presenter has gone.
    Q_INVOKABLE void life();
    Q_INVOKABLE void wave();
    Q_INVOKABLE void inverseWave();
    Q_INVOKABLE void sendText();
    Q_INVOKABLE void scrollText();
    Q_INVOKABLE void flash();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void setWaveSpeed(int speed);
    Q_INVOKABLE void setScrollSpeed(int speed);
    Q_INVOKABLE void setLifeSpeed(int speed);

  signals:
    void controllerChanged();
    void screenChanged();
    void textChanged();

  private:
    void presenterChanged();
    FretboardCanvasViewController* live() const {
        return presenterAlive_.expired() ? nullptr : controller_;
    }

    FretboardView& board_;
    FretboardAdapter& adapter_;
    FretboardCanvasViewController* controller_ = nullptr;
    std::weak_ptr<const int> presenterAlive_;
    CanvasScreenState state_;
    QString text_ = QStringLiteral("HELLO");
};

}  // namespace doveded
