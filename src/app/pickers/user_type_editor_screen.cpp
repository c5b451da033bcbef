/*
 * Backs a QML form for the user's own chord and scale types. The name, degrees and scale flag are
 * edited through setters, while spelling, problem and canSave are worked out from them on every
 * read and never cached. save() and remove() each go through a temporary UserLibrary built on the
 * hub, record the outcome in status_, and emit listChanged so that the list is rebuilt from the
 * hub's theory. edit() copies an existing type into the fields, and the key index only changes the
 * spelling preview.
 */
#include "app/pickers/user_type_editor_screen.h"

#include <QVariantMap>

#include "store/doveded_shared_data.h"
#include "store/user_library.h"
#include "theory/spelling.h"

namespace doveded {

namespace {

// Joins with two spaces, so {"C","E","G"} gives "C  E  G".
QString joined(const std::vector<std::string>& texts) {
    QStringList list;
    for (const auto& t : texts) list << QString::fromStdString(t);
    return list.join(QStringLiteral("  "));
}

}  // namespace

UserTypeEditorScreen::UserTypeEditorScreen(DovededSharedData& hub, QObject* parent)
    : QObject(parent), hub_(hub) {
    for (const auto& k : writtenKeyNames(false)) keys_ << QString::fromStdString(k);
    // Starts on C when the list holds it. When it does not, indexOf returns -1, which is clamped
    // to the first key.
    keyIndex_ = std::max(0, static_cast<int>(keys_.indexOf(QStringLiteral("C"))));
}

void UserTypeEditorScreen::setName(const QString& name) {
    if (name == name_) return;
    name_ = name;
    // Changing a field clears the last save or delete message, which no longer describes the
    // fields.
    status_.clear();
    emit changed();
}

void UserTypeEditorScreen::setDegrees(const QString& degrees) {
    if (degrees == degrees_) return;
    degrees_ = degrees;
    status_.clear();
    emit changed();
}

void UserTypeEditorScreen::setScale(bool scale) {
    if (scale == scale_) return;
    scale_ = scale;
    status_.clear();
    emit changed();
}

void UserTypeEditorScreen::setKeyIndex(int index) {
    // Out-of-range indexes are ignored, and unlike the other setters this one keeps status_.
    if (index < 0 || index >= keys_.size() || index == keyIndex_) return;
    keyIndex_ = index;
    emit changed();
}

UserTypeDefinition UserTypeEditorScreen::definition() const {
    // The degrees text is split again on each call; no parsed form is stored.
    return {name_.toStdString(), scale_, splitDegrees(degrees_.toStdString())};
}

QString UserTypeEditorScreen::spelling() const {
    const auto root = parseSpelledNote(keys_.value(keyIndex_).toStdString());
    // A key name that cannot be parsed gives an empty spelling.
    if (!root) return {};
    return joined(spellUserType(definition(), *root));
}

QString UserTypeEditorScreen::problem() const {
    // Both fields blank shows no problem, so an empty form shows no error. A name with no degrees
    // is still checked.
    if (name_.isEmpty() && degrees_.trimmed().isEmpty()) return {};
    const auto why = UserLibrary(hub_).problem(definition());
    return why ? QString::fromStdString(*why) : QString();
}

bool UserTypeEditorScreen::canSave() const {
    // A name is also required, which problem() alone does not demand.
    return !name_.isEmpty() && !UserLibrary(hub_).problem(definition());
}

QVariantList UserTypeEditorScreen::userTypes() const {
    QVariantList out;
    for (const auto& t : hub_.theory().userTypes()) {
        QVariantMap m;
        m.insert(QStringLiteral("name"), QString::fromStdString(t.name));
        m.insert(QStringLiteral("scale"), t.scale);
        QStringList elements;
        for (const auto& e : t.elements) elements << QString::fromStdString(e);
        m.insert(QStringLiteral("degrees"), elements.join(QLatin1Char(' ')));
        out.append(m);
    }
    return out;
}

bool UserTypeEditorScreen::save() {
    const auto def = definition();
    // A returned reason means the save was refused. It becomes the status, and listChanged is not
    // emitted because the list is unchanged.
    if (const auto why = UserLibrary(hub_).saveType(def)) {
        status_ = QString::fromStdString(*why);
        emit changed();
        return false;
    }
    status_ =
        (scale_ ? tr("Saved the scale \"%1\".") : tr("Saved the chord type \"%1\".")).arg(name_);
    emit changed();
    emit listChanged();
    return true;
}

void UserTypeEditorScreen::edit(const QString& name, bool scale) {
    for (const auto& t : hub_.theory().userTypes()) {
        // Matches on both name and kind, so a chord and a scale may share a name. With no match
        // the fields stay as they were and nothing is emitted.
        if (t.name != name.toStdString() || t.scale != scale) continue;
        name_ = name;
        scale_ = scale;
        QStringList elements;
        for (const auto& e : t.elements) elements << QString::fromStdString(e);
        degrees_ = elements.join(QLatin1Char(' '));
        status_.clear();
        emit changed();
        return;
    }
}

bool UserTypeEditorScreen::remove(const QString& name, bool scale) {
    const bool done = UserLibrary(hub_).deleteType(name.toStdString(), scale);
    // listChanged is emitted even when the deletion fails, so the list is reread either way.
    status_ = done ? tr("Deleted \"%1\".").arg(name) : tr("\"%1\" could not be deleted.").arg(name);
    emit changed();
    emit listChanged();
    return done;
}

// Clears the text fields and the status but keeps the scale flag and the chosen key.
void UserTypeEditorScreen::clear() {
    name_.clear();
    degrees_.clear();
    status_.clear();
    emit changed();
}

}  // namespace doveded
