#pragma once

// The editor of the user's own chord and scale types, for QML. The user types a name and the
// degrees ("1 ♭3 5 ♭7", b and # do too), chooses chord or scale and a key, and sees the notes
// spelled in that key and, while the definition cannot be kept, why. Save keeps it in the
// record store and lays it over the theory tables at once, so that the pickers, the scale
// table and the chord detective offer it; the list below shows the user's types to edit or
// delete.
//
// Wiring: AppController owns one; in QML: UserTypesView { model: app.userTypes }.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "theory/user_types.h"

namespace doveded {

class DovededSharedData;

class UserTypeEditorScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString degrees READ degrees WRITE setDegrees NOTIFY changed)
    Q_PROPERTY(bool scale READ scale WRITE setScale NOTIFY changed)
    Q_PROPERTY(QStringList keys READ keys CONSTANT)
    Q_PROPERTY(int keyIndex READ keyIndex WRITE setKeyIndex NOTIFY changed)
    // The notes in the chosen key, two spaces apart; "" while the degrees cannot be read.
    Q_PROPERTY(QString spelling READ spelling NOTIFY changed)
    // Why the definition cannot be kept; "" when it can, and while nothing has been typed.
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    // What the last save or delete did.
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // One map per user type: {name, scale, degrees}.
    Q_PROPERTY(QVariantList userTypes READ userTypes NOTIFY listChanged)

  public:
    explicit UserTypeEditorScreen(DovededSharedData& hub, QObject* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    QString degrees() const { return degrees_; }
    void setDegrees(const QString& degrees);
    bool scale() const { return scale_; }
    void setScale(bool scale);
    QStringList keys() const { return keys_; }
    int keyIndex() const { return keyIndex_; }
    void setKeyIndex(int index);
    QString spelling() const;
    QString problem() const;
    bool canSave() const;
    QString status() const { return status_; }
    QVariantList userTypes() const;

    // The definition as typed.
    UserTypeDefinition definition() const;

    // Keeps the definition; false (and the reason in status) when refused.
    Q_INVOKABLE bool save();
    // Puts a user type into the fields to change it.
    Q_INVOKABLE void edit(const QString& name, bool scale);
    Q_INVOKABLE bool remove(const QString& name, bool scale);
    // Empty fields.
    Q_INVOKABLE void clear();

  signals:
    void changed();
    void listChanged();

  private:
    DovededSharedData& hub_;
    QString name_;
    QString degrees_;
    bool scale_ = false;
    QStringList keys_;
    int keyIndex_ = 0;
    QString status_;
};

}  // namespace doveded
