#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

#include "fretlight/ble_central.h"

namespace doveded {

class MidiInput;
class MidiInputHandler;
class AppFrame;
class AudioController;
class HamburgerMenu;
class DovededSharedData;
class FretlightConfigScreen;
class HelpModel;
class ScreenBase;
class LeDiscovery;
class MetronomeScreen;
class SettingsScreen;
class TunerScreen;
class UserTypeEditorScreen;

// What the windows bind to: the tab list and title of the main window, the one-of-each rule of
// the secondary windows, the menu's commands, the colour scheme, and the models of the tool
// screens. It owns the one service the hub does not hold: the guitar link's discovery. Sound
// and MIDI output are the hub's.
class AppController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY windowTitleChanged)
    Q_PROPERTY(QStringList screens READ screens NOTIFY screensChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE selectTabBarView NOTIFY currentIndexChanged)
    Q_PROPERTY(bool tabBarVisible READ tabBarVisible NOTIFY screensChanged)
    Q_PROPERTY(bool tunerShowing READ tunerShowing NOTIFY showingChanged)
    Q_PROPERTY(bool metronomeShowing READ metronomeShowing NOTIFY showingChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QVariantList menuSections READ menuSections NOTIFY menuChanged)
    // The menu bar's menus and entries; it changes only when an entry comes or goes, so that the
    // menus are not made again for every check mark. The entries' current state comes from
    // menuBarEntry, read again on every menuChanged (menuRevision).
    Q_PROPERTY(QVariantList menuBarMenus READ menuBarMenus NOTIFY menuBarShapeChanged)
    Q_PROPERTY(int menuRevision READ menuRevision NOTIFY menuChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QObject* settings READ settingsObject CONSTANT)
    Q_PROPERTY(QObject* tuner READ tunerObject CONSTANT)
    Q_PROPERTY(QObject* metronome READ metronomeObject CONSTANT)
    Q_PROPERTY(QObject* fretlight READ fretlightObject CONSTANT)
    Q_PROPERTY(QObject* help READ helpObject CONSTANT)
    // The editor of the user's own chord and scale types.
    Q_PROPERTY(QObject* userTypes READ userTypesObject CONSTANT)
    // The toolbar and popovers of the feature screen in front.
    Q_PROPERTY(QObject* screen READ screenObject CONSTANT)
    // The screen in front as its view draws it: the view's QML file and the model it binds
    // to (empty and none while no screen is in front). Then the choosers over the screen in
    // front and the virtual light-up guitar.
    Q_PROPERTY(QString screenView READ screenView NOTIFY screenViewChanged)
    Q_PROPERTY(QObject* screenModel READ screenModel NOTIFY screenViewChanged)
    Q_PROPERTY(QObject* choosers READ choosers NOTIFY featureViewsChanged)
    Q_PROPERTY(QObject* virtualGuitar READ virtualGuitar NOTIFY featureViewsChanged)
    Q_PROPERTY(bool instrumentWindowShowing READ instrumentWindowShowing NOTIFY showingChanged)
    // No sound can be heard (the output set to none, no device or server, no SoundFont), and
    // why, in a sentence; empty while sound plays.
    Q_PROPERTY(bool soundOff READ soundOff NOTIFY soundChanged)
    Q_PROPERTY(QString soundProblem READ soundProblem NOTIFY soundChanged)

  public:
    struct Options {
        QString version;
        // The tuner's capture controller, made when the tuner is first shown.
        std::function<AudioController&()> audio;
        // Bluetooth LE centrals; empty for a machine without them.
        BleCentralFactory bluetooth;
        // The frame's presenters (menu registry, tab controller, delegate); it must outlive
        // this object. The main window connects to it here.
        AppFrame* frame = nullptr;
    };

    AppController(DovededSharedData& hub, Options options, QObject* parent = nullptr);
    ~AppController() override;

    QString windowTitle() const { return title_; }
    QStringList screens() const { return screens_; }
    int currentIndex() const { return currentIndex_; }
    bool tabBarVisible() const { return screens_.size() > 1; }
    bool tunerShowing() const { return tunerShowing_; }
    bool metronomeShowing() const { return metronomeShowing_; }
    bool dark() const { return dark_; }
    void setDark(bool dark);
    // The hamburger menu's sections as the popover shows them: [{category, open, rows:
    // [{title, checked, tint, enabled, opacity}]}].
    QVariantList menuSections() const;
    // The desktop menu bar: [{title, entries: [{title, shortcut, enabled, checked}]}].
    QVariantList menuBarMenus() const;
    // One entry as it is now: {title, shortcut, enabled, checked}; empty out of range.
    Q_INVOKABLE QVariantMap menuBarEntry(int menu, int entry) const;
    int menuRevision() const { return menuRevision_; }
    QString version() const { return version_; }

    // The feature screens, in tab order, as they come to exist.
    void setScreens(QStringList screens);
    Q_INVOKABLE void selectTabBarView(int index);
    Q_INVOKABLE void selectNextIndex();
    Q_INVOKABLE void selectPreviousIndex();
    // "Doveded-" and the hub's context.
    Q_INVOKABLE void setSceneTitle();

    // One tuner and one metronome window at a time: false when one is already open.
    Q_INVOKABLE bool openTunerWindow();
    Q_INVOKABLE void tunerWindowClosed();
    Q_INVOKABLE bool openMetronomeWindow();
    Q_INVOKABLE void metronomeWindowClosed();
    // One instrument choice window at a time: false (and the new one is to go at once) when
    // one is already open.
    Q_INVOKABLE bool openInstrumentWindow();
    Q_INVOKABLE void instrumentWindowClosed();
    bool instrumentWindowShowing() const { return instrumentWindowShowing_; }

    // The hamburger popover is about to show: a fresh snapshot of the menu.
    Q_INVOKABLE void openMenu();
    Q_INVOKABLE void toggleMenuSection(int section);
    // A row was chosen: it is routed once the popover has stopped animating.
    Q_INVOKABLE bool chooseMenuRow(int section, int row);
    Q_INVOKABLE void setMenuAnimating(bool animating) { menuAnimating_ = animating; }
    Q_INVOKABLE void runMenuBarEntry(int menu, int entry);
    // The main window closes: the delegate's rules for it (the program then quits).
    Q_INVOKABLE void mainWindowClosing();

    // A menu command ("tuner", "metronome", "settings", "fretlight", "instruments",
    // "virtualGuitar", "help", "dark", "nextTab", "previousTab", "quit"); false for one it does
    // not know.
    Q_INVOKABLE bool runCommand(const QString& command);
    bool soundOff() const { return !soundProblem_.isEmpty(); }
    QString soundProblem() const { return soundProblem_; }
    // Looks at the sound output again, and asks a missing one to try to open now.
    Q_INVOKABLE void retrySound();
    // The window menu's title and shortcut of a command, from the one shortcut table.
    Q_INVOKABLE QString commandTitle(const QString& command) const;
    Q_INVOKABLE QString commandShortcut(const QString& command) const;
    // Opens the help window on a "help:anchor=" topic.
    Q_INVOKABLE void showHelp(const QString& topic);

    SettingsScreen& settingsScreen() { return *settings_; }
    TunerScreen& tunerScreen() { return *tuner_; }
    MetronomeScreen& metronomeScreen() { return *metronome_; }
    FretlightConfigScreen& fretlightScreen() { return *fretlight_; }
    HelpModel& helpModel() { return *help_; }
    ScreenBase& screenBase() { return *screen_; }
    struct Views {
        // A screen's view model and view by its identifier ("ChordsVC").
        std::function<QObject*(const std::string& identifier)> screenModel;
        std::function<QString(const std::string& identifier)> screenView;
        QObject* choosers = nullptr;
        QObject* virtualGuitar = nullptr;
    };
    QString screenView() const;
    QObject* screenModel() const;
    QObject* choosers() const { return views_.choosers; }
    QObject* virtualGuitar() const { return views_.virtualGuitar; }
    // Not owned; they must outlive the views, and be set to none again before they go.
    void setViews(Views views);
    // The identifier of the screen in front ("" for none).
    std::string currentScreenIdentifier() const;

    // Holds the hub's display tick while the frame needs it: a running metronome or a connected
    // guitar. (A scale being played holds it through its fretboard.) Idle, the program then
    // wakes for nothing.
    void updateDisplayTick();

    QObject* settingsObject() const;
    QObject* tunerObject() const;
    QObject* metronomeObject() const;
    QObject* fretlightObject() const;
    QObject* helpObject() const;
    QObject* userTypesObject() const;
    QObject* screenObject() const;

  signals:
    void soundChanged();
    void windowTitleChanged();
    void screensChanged();
    void currentIndexChanged();
    void showingChanged();
    void darkChanged();
    void menuChanged();
    void menuBarShapeChanged();
    void featureViewsChanged();
    void screenViewChanged();
    // The windows and popovers the views open.
    void tunerRequested();
    void metronomeRequested();
    void settingsRequested();
    void fretlightRequested();
    void userTypesRequested();
    void helpRequested();
    void instrumentWindowRequested();
    void virtualGuitarRequested();
    void quitRequested();
    void menuDismissRequested();
    void alertRequested(const QString& title, const QString& message, const QString& button);

  private:
    void updateSoundState();
    QString soundProblem_;
    void syncTabs();
    // A menu item no feature screen is in front to take: the frame's own windows answer it.
    void hamburgerTapped(const std::string& item);

    DovededSharedData& hub_;
    AppFrame* frame_ = nullptr;
    std::unique_ptr<HamburgerMenu> hamburger_;
    bool menuAnimating_ = false;
    std::uint64_t menuListener_ = 0;
    int menuRevision_ = 0;
    // Each menu's title and its entries' identifiers, as the menu bar was last built.
    std::vector<std::string> menuBarShape_;
    void registryChanged();
    Options options_;
    QString version_;
    QString title_;
    QStringList screens_;
    int currentIndex_ = 0;
    bool tunerShowing_ = false;
    bool metronomeShowing_ = false;
    bool instrumentWindowShowing_ = false;
    bool dark_ = true;
    std::unique_ptr<LeDiscovery> discovery_;
    std::unique_ptr<SettingsScreen> settings_;
    std::unique_ptr<TunerScreen> tuner_;
    std::unique_ptr<MetronomeScreen> metronome_;
    std::unique_ptr<FretlightConfigScreen> fretlight_;
    std::unique_ptr<HelpModel> help_;
    std::unique_ptr<UserTypeEditorScreen> userTypes_;
    std::unique_ptr<ScreenBase> screen_;
    // Notes from a MIDI keyboard or guitar; the input goes first, so nothing reaches the
    // handler once it has gone.
    std::unique_ptr<MidiInputHandler> midiInputHandler_;
    std::unique_ptr<MidiInput> midiInput_;
    Views views_;
    std::string shownScreen_;
};

}  // namespace doveded
