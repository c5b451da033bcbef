#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QVariantList>
#include <functional>
#include <vector>

#include "fretboard/fretboard_view.h"

namespace doveded {

class DovededSharedData;

// The colour the board draws a Note Finder degree in, for views that show the same degrees.
QColor noteFinderColour(NoteColour colour);

// The board's positions as a list: one row per (string, fret) of the grid, string by string,
// with where the button sits in the board's own units (before mirroring).
class FretboardButtonModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

  public:
    enum Role {
        StringRole = Qt::UserRole + 1,
        FretRole,
        TitleRole,
        LookRole,  // "clear", "default", "selected", "root", "alternate"
        SelectedRole,
        HiddenRole,
        UnusedRole,  // the open position of a string that plays nothing
        ColourRole,  // the Note Finder's colour over the look, or an invalid colour
        XRole,
        YRole,
    };
    struct Row {
        StringButton button;
        double x = 0;
        double y = 0;
        bool operator==(const Row&) const = default;
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // Replaces the rows, telling views only about the rows that changed.
    void update(std::vector<Row> rows);
    const std::vector<Row>& rows() const { return rows_; }

  private:
    std::vector<Row> rows_;
};

// The seven octaves of the piano, white keys first (so black keys draw over them).
class PianoKeyModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

  public:
    enum Role {
        NoteRole = Qt::UserRole + 1,
        BlackRole,
        LabelRole,
        LabelShownRole,
        DownRole,
        LookRole,
        ColourRole,
        XRole,  // in white-key widths from the first C
    };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void update(std::vector<PianoKeyView> keys);

  private:
    std::vector<PianoKeyView> keys_;
    std::vector<double> x_;
};

// What the Fretboard and PianoKeyboard items bind to: the model's grid, keys, barre labels,
// capo and geometry as properties, refreshed whenever the model reports a change, and the
// touches the items see handed back to the model. It chains onto the model's onChange and
// onStrum rather than replacing whatever a screen set there.
class FretboardAdapter final : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(FretboardAdapter)
    QML_UNCREATABLE("made by the program around its fretboard model")

    Q_PROPERTY(QString instrument READ instrument NOTIFY boardChanged)
    Q_PROPERTY(bool pianoMode READ pianoMode NOTIFY boardChanged)
    Q_PROPERTY(bool banjo READ banjo NOTIFY boardChanged)
    Q_PROPERTY(int stringCount READ stringCount NOTIFY boardChanged)
    Q_PROPERTY(int supportedFrets READ supportedFrets NOTIFY boardChanged)
    Q_PROPERTY(int fretsToDisplay READ fretsToDisplay NOTIFY boardChanged)
    Q_PROPERTY(double boardWidth READ boardWidth NOTIFY boardChanged)
    Q_PROPERTY(double boardHeight READ boardHeight NOTIFY boardChanged)
    Q_PROPERTY(QVariantList frets READ frets NOTIFY boardChanged)
    Q_PROPERTY(QVariantList strings READ strings NOTIFY boardChanged)
    Q_PROPERTY(QVariantList inlays READ inlays NOTIFY boardChanged)
    Q_PROPERTY(double banjoNutX READ banjoNutX NOTIFY boardChanged)
    Q_PROPERTY(double banjoNutY READ banjoNutY NOTIFY boardChanged)
    Q_PROPERTY(bool mirrorX READ mirrorX NOTIFY boardChanged)
    Q_PROPERTY(bool mirrorY READ mirrorY NOTIFY boardChanged)
    Q_PROPERTY(QString material READ material NOTIFY boardChanged)
    Q_PROPERTY(QColor woodColor READ woodColor NOTIFY boardChanged)
    Q_PROPERTY(QColor woodGrainColor READ woodGrainColor NOTIFY boardChanged)
    Q_PROPERTY(QColor inlayColor READ inlayColor NOTIFY boardChanged)
    Q_PROPERTY(QColor fretColor READ fretColor NOTIFY boardChanged)
    Q_PROPERTY(bool lightWood READ lightWood NOTIFY boardChanged)
    Q_PROPERTY(bool woundStrings READ woundStrings NOTIFY boardChanged)
    Q_PROPERTY(QObject* buttons READ buttons CONSTANT)
    Q_PROPERTY(QObject* pianoKeys READ pianoKeys CONSTANT)
    Q_PROPERTY(QVariantList barres READ barres NOTIFY marksChanged)
    Q_PROPERTY(bool capoVisible READ capoVisible NOTIFY marksChanged)
    Q_PROPERTY(int capoFret READ capoFret NOTIFY marksChanged)
    Q_PROPERTY(int originFret READ originFret NOTIFY marksChanged)
    Q_PROPERTY(int originLowFret READ originLowFret NOTIFY marksChanged)
    Q_PROPERTY(int guideFret READ guideFret NOTIFY marksChanged)
    Q_PROPERTY(QVariantList stringOpacities READ stringOpacities NOTIFY marksChanged)

  public:
    FretboardAdapter(FretboardView& view, DovededSharedData& hub, QObject* parent = nullptr);
    ~FretboardAdapter() override;
    FretboardAdapter(const FretboardAdapter&) = delete;
    FretboardAdapter& operator=(const FretboardAdapter&) = delete;

    QString instrument() const { return QString::fromStdString(view_.instrument()); }
    bool pianoMode() const { return view_.pianoMode(); }
    bool banjo() const { return view_.isABanjo5String(); }
    int stringCount() const { return view_.numberOfStrings(); }
    int supportedFrets() const { return geometry_.supportedFrets; }
    int fretsToDisplay() const { return geometry_.fretsToDisplay; }
    double boardWidth() const { return geometry_.width; }
    double boardHeight() const { return geometry_.height; }
    QVariantList frets() const { return frets_; }
    QVariantList strings() const { return strings_; }
    QVariantList inlays() const { return inlays_; }
    double banjoNutX() const { return geometry_.banjoNutX.value_or(-1); }
    double banjoNutY() const { return geometry_.banjoNutY.value_or(-1); }
    bool mirrorX() const { return geometry_.mirrorX; }
    bool mirrorY() const { return geometry_.mirrorY; }
    QString material() const { return QString::fromStdString(geometry_.material); }
    QColor woodColor() const { return wood_; }
    QColor woodGrainColor() const { return grain_; }
    QColor inlayColor() const { return inlay_; }
    QColor fretColor() const { return fret_; }
    bool lightWood() const { return lightWood_; }
    bool woundStrings() const;
    QObject* buttons() { return &buttons_; }
    QObject* pianoKeys() { return &keys_; }
    QVariantList barres() const { return barres_; }
    bool capoVisible() const { return view_.capoVisible(); }
    int capoFret() const { return view_.capoPosition(); }
    int originFret() const { return view_.originFret(); }
    int originLowFret() const { return view_.originLowFret(); }
    int guideFret() const { return view_.guideFret().value_or(-1); }
    QVariantList stringOpacities() const;

    const FretboardButtonModel& buttonModel() const { return buttons_; }
    const FretboardGeometry& geometry() const { return geometry_; }

    // Touches, in the model's terms (the items work out string and fret from the point).
    Q_INVOKABLE void touch(int string, int fret);
    Q_INVOKABLE void crossString(int string);
    Q_INVOKABLE void endDrag(bool upward);
    // The capo: where a drag would snap it, and its release there (x in board units, the
    // capo's centre plus half its width).
    Q_INVOKABLE int capoFretForPoint(double x) const;
    Q_INVOKABLE void releaseCapo(double x);
    Q_INVOKABLE void toggleCapo();
    Q_INVOKABLE void pressKey(int note);
    Q_INVOKABLE void releaseKey(int note);
    // The string whose line lies nearest the board y, or -1 off the board.
    Q_INVOKABLE int stringAt(double y) const;
    // The fret whose area holds the board x, or -1 off the board.
    Q_INVOKABLE int fretAt(double x) const;
    // Re-reads everything, for changes the model does not report (settings such as
    // left-handedness, the material or fret numbering).
    Q_INVOKABLE void refresh();

  signals:
    void boardChanged();
    void marksChanged();
    void strummed(int string);
    // A note played through a note player pressed its key on the keyboard.
    void keyPlayed(int note);

  private:
    void readGeometry();
    void readMarks();

    FretboardView& view_;
    DovededSharedData& hub_;
    std::function<void()> previousOnChange_;
    std::function<void(int)> previousOnStrum_;
    std::function<void(int)> previousOnKeyPlayed_;
    FretboardGeometry geometry_;
    FretboardButtonModel buttons_;
    PianoKeyModel keys_;
    QVariantList frets_, strings_, inlays_, barres_;
    QColor wood_, grain_, inlay_, fret_;
    bool lightWood_ = true;
};

}  // namespace doveded
