#pragma once

// The key chooser ("KEY SELECTION") for QML.
//
// Wiring: the screen that opens it positions it and takes the result:
//   auto* keys = new KeyChooserScreen(hub, parent);
//   keys->open(QString::fromStdString(hub.currentKey()), QString::fromStdString(hub.chordType()));
//   QObject::connect(keys, &KeyChooserScreen::keyChange, [&](const QString& key) { ... });
//   QObject::connect(keys, &KeyChooserScreen::keyChangeCancelled, [&] { ... });
//   QObject::connect(keys, &KeyChooserScreen::closed, popover, &QQuickPopup::close);
// and in QML: KeyChooserView { model: keys }. The chooser itself changes nothing in the hub.

#include <QObject>
#include <QString>
#include <memory>

#include "choosers/key_chooser_model.h"

namespace doveded {

class DovededSharedData;

class KeyChooserScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString currentName READ currentName NOTIFY changed)
    // The name, a line break and the chord type, in upper case.
    Q_PROPERTY(QString label READ label NOTIFY changed)

  public:
    // Opens on the hub's current key and chord type.
    explicit KeyChooserScreen(DovededSharedData& hub, QObject* parent = nullptr);
    ~KeyChooserScreen() override;

    // Opens again on that key name with that chord type ("Major" when empty).
    Q_INVOKABLE void open(const QString& key, const QString& chordType);
    Q_INVOKABLE void forward();
    Q_INVOKABLE void back();
    Q_INVOKABLE void ok();
    Q_INVOKABLE void cancel();

    QString title() const;
    QString currentName() const;
    QString label() const;

  signals:
    void changed();
    void keyChange(const QString& key);
    void keyChangeCancelled();
    void closed();

  private:
    class Forwarder;

    DovededSharedData& hub_;
    std::unique_ptr<Forwarder> forwarder_;
    std::unique_ptr<KeyChooserModel> model_;
};

}  // namespace doveded
