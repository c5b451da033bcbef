#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "ui/main_view_controller.h"

namespace doveded {

class DovededSharedData;

// The shared toolbar and popovers of whichever feature screen is in front, for QML: the
// toolbar's state (instrument, highlights, notes glow, octave), the popovers' showing flags and
// the toolbar's actions. It follows the screen it is given and lets go of it when the screen
// goes, so the window may bind to it once for the life of the program. Main thread only.
class ScreenBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(QString instrumentName READ instrumentName NOTIFY changed)
    Q_PROPERTY(bool pianoMode READ pianoMode NOTIFY changed)
    Q_PROPERTY(bool settingsHighlighted READ settingsHighlighted NOTIFY changed)
    Q_PROPERTY(bool metronomeHighlighted READ metronomeHighlighted NOTIFY changed)
    Q_PROPERTY(bool tunerHighlighted READ tunerHighlighted NOTIFY changed)
    Q_PROPERTY(bool instrumentHighlighted READ instrumentHighlighted NOTIFY changed)
    Q_PROPERTY(bool tuningHighlighted READ tuningHighlighted NOTIFY changed)
    Q_PROPERTY(bool fingeringHighlighted READ fingeringHighlighted NOTIFY changed)
    Q_PROPERTY(bool notesHighlighted READ notesHighlighted NOTIFY changed)
    // "", "blue" or "green", as GlowButton takes it.
    Q_PROPERTY(QString notesGlow READ notesGlow NOTIFY changed)
    // What the notes button does next ("Show Key Fretboard Notes" …).
    Q_PROPERTY(QString notesTitle READ notesTitle NOTIFY changed)
    Q_PROPERTY(bool fretlightHighlighted READ fretlightHighlighted NOTIFY changed)
    Q_PROPERTY(bool scaleTableHighlighted READ scaleTableHighlighted NOTIFY changed)
    Q_PROPERTY(bool instrumentListHighlighted READ instrumentListHighlighted NOTIFY changed)
    Q_PROPERTY(bool capoHighlighted READ capoHighlighted NOTIFY changed)
    Q_PROPERTY(bool instrumentLocked READ instrumentLocked NOTIFY changed)
    Q_PROPERTY(QString octaveText READ octaveText NOTIFY changed)
    Q_PROPERTY(bool showingSettings READ showingSettings NOTIFY changed)
    Q_PROPERTY(bool showingMetronome READ showingMetronome NOTIFY changed)
    Q_PROPERTY(bool showingTuner READ showingTuner NOTIFY changed)
    Q_PROPERTY(bool showingInstrumentChooser READ showingInstrumentChooser NOTIFY changed)
    Q_PROPERTY(int instrumentChooserSlot READ instrumentChooserSlot NOTIFY changed)
    Q_PROPERTY(bool showingStringTuner READ showingStringTuner NOTIFY changed)
    Q_PROPERTY(int stringTunerSlot READ stringTunerSlot NOTIFY changed)
    Q_PROPERTY(bool showingFretlightConfig READ showingFretlightConfig NOTIFY changed)
    Q_PROPERTY(bool showingHelp READ showingHelp NOTIFY changed)
    Q_PROPERTY(bool showingInstrumentList READ showingInstrumentList NOTIFY changed)
    Q_PROPERTY(bool showingScaleTable READ showingScaleTable NOTIFY changed)
    Q_PROPERTY(QString helpPage READ helpPage NOTIFY changed)

  public:
    explicit ScreenBase(DovededSharedData& hub, QObject* parent = nullptr);
    ~ScreenBase() override;
    ScreenBase(const ScreenBase&) = delete;
    ScreenBase& operator=(const ScreenBase&) = delete;

    // The screen in front, or nullptr; a screen that has gone counts as none.
    void setController(MainViewController* screen);
    MainViewController* controller() const;

    // A popover by the name of its enumerator ("Settings", "Metronome", "Tuner",
    // "InstrumentChooser", "StringTuner", "FretlightConfig", "Help", "InstrumentList",
    // "ScaleTable").
    static std::optional<Popover> popoverNamed(const QString& name);

    bool active() const { return controller() != nullptr; }
    QString instrumentName() const;
    bool pianoMode() const;
    bool settingsHighlighted() const { return bar(&ToolbarState::settingsHighlighted); }
    bool metronomeHighlighted() const { return bar(&ToolbarState::metronomeHighlighted); }
    bool tunerHighlighted() const { return bar(&ToolbarState::tunerHighlighted); }
    bool instrumentHighlighted() const { return bar(&ToolbarState::instrumentHighlighted); }
    bool tuningHighlighted() const { return bar(&ToolbarState::tuningHighlighted); }
    bool fingeringHighlighted() const { return bar(&ToolbarState::fingeringHighlighted); }
    bool notesHighlighted() const { return bar(&ToolbarState::notesHighlighted); }
    QString notesGlow() const;
    QString notesTitle() const;
    bool fretlightHighlighted() const { return bar(&ToolbarState::fretlightHighlighted); }
    bool scaleTableHighlighted() const { return bar(&ToolbarState::scaleTableHighlighted); }
    bool instrumentListHighlighted() const { return bar(&ToolbarState::instrumentListHighlighted); }
    bool capoHighlighted() const { return bar(&ToolbarState::capoHighlighted); }
    bool instrumentLocked() const { return bar(&ToolbarState::instrumentLocked); }
    QString octaveText() const;
    bool showingSettings() const { return shown(Popover::Settings); }
    bool showingMetronome() const { return shown(Popover::Metronome); }
    bool showingTuner() const { return shown(Popover::Tuner); }
    bool showingInstrumentChooser() const { return shown(Popover::InstrumentChooser); }
    int instrumentChooserSlot() const;
    int stringTunerSlot() const;
    bool showingStringTuner() const { return shown(Popover::StringTuner); }
    bool showingFretlightConfig() const { return shown(Popover::FretlightConfig); }
    bool showingHelp() const { return shown(Popover::Help); }
    bool showingInstrumentList() const { return shown(Popover::InstrumentList); }
    bool showingScaleTable() const { return shown(Popover::ScaleTable); }
    QString helpPage() const;

    // --- the toolbar's buttons; each does nothing without a screen in front
    // False for a name that is no popover.
    Q_INVOKABLE bool togglePopover(const QString& name);
    // The user closed a popover (its close button, a tap outside, Escape).
    Q_INVOKABLE void popoverDismissedByUser(const QString& name);
    Q_INVOKABLE void switchShowNotesMode();
    Q_INVOKABLE void toggleChordFingering();
    // -1 or +1.
    Q_INVOKABLE void stepOctave(int tag);
    Q_INVOKABLE void toggleCapo();
    Q_INVOKABLE void silenceNotes();
    // A menu item by name, as the menu would send it.
    Q_INVOKABLE void menuItem(const QString& name);
    // Slot 1: the main fretboard, 2: the second.
    Q_INVOKABLE void showInstrumentChooser(int slot);
    // The chooser's answers.
    Q_INVOKABLE void instrumentSelected(const QString& name, int slot);
    Q_INVOKABLE void instrumentSelectionCancelled();
    // The settings popover closed: the screen takes what may have changed.
    Q_INVOKABLE void settingsClosed();
    // State that changes outside the screen (the metronome in its own window).
    Q_INVOKABLE void updateToolbar();
    // The chord and scale types changed (the user's own): the screen lists them again.
    Q_INVOKABLE void typesChanged();

  signals:
    void changed();

  private:
    bool bar(bool ToolbarState::*field) const;
    bool shown(Popover popover) const;
    void release();

    DovededSharedData& hub_;
    MainViewController* screen_ = nullptr;
    std::weak_ptr<const int> alive_;
    std::uint64_t listener_ = 0;
};

}  // namespace doveded
