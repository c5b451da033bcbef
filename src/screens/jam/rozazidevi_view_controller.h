#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "instrument/scale_layout.h"
#include "midi/b_midi_manager.h"
#include "midi/b_sequence.h"
#include "midi/b_sequence_player.h"
#include "screens/jam/open_file_view_controller.h"
#include "screens/scales/scale_picker.h"
#include "ui/main_view_controller.h"

namespace doveded {

class AudioManager;
class ChordRecogniser;

// An alert the view shows until the user answers it.
struct JamAlert {
    std::string title;
    std::string message;
    std::string action;
};

// What the Jam screen shows besides the fretboard, the picker and its popovers.
struct JamScreenState {
    std::string titleText;
    std::string commentText;
    std::string nextText;  // the song ready to play
    std::string keyText;   // the key the song sounds in ("Bm" for a minor song)
    std::string scaleText;
    std::string chordText;
    std::string timeSignatureText = "4/4";
    std::string tempoText;
    std::string speedText = "100%";
    std::string durationText = "00:00";
    std::string timeText = "00:00";
    std::string beatText = "1";
    std::string measureText = "0";
    double progress = 0.0;
    double speed = 1.0;
    double loopLower = 0.0;
    double loopUpper = 1.0;
    bool loopEnabled = false;
    bool playHighlighted = false;
    bool pauseHighlighted = false;
    bool repeatOn = false;
    int displayMode = 0;
    int transposition = 0;  // semitones the song is moved by
};

// The Jam screen: plays a Standard MIDI File through the song sampler graph while the fretboard
// follows it, showing the scale to improvise in (one layout, or the layouts in turn every few
// measures) or the chord being played, from the file's markers or from chords recognised in
// its notes. Songs come from the built-in list, the "Inbox" of the user's documents, a file
// picked in the file dialog, dropped on the window or named on the command line.
//
// Time: the hub's display tick advances the song clock (the hub holds the tick running while a
// song plays), and the clock reads the platform clock, so the whole screen runs on virtual time
// in tests. The clock, the player and the position bookkeeping run on the main thread with the
// rest of the screen; only the sampler graph's note starts go to the hub's note-play queue and
// chord searches to its chord queue. Main thread only.
class RozazideviViewController : public MainViewController,
                                 private BNoteEventHandler,
                                 private BTempoEventHandler {
  public:
    static constexpr const char* kIdentifier = "JamVC";
    static constexpr const char* kSongSound = "chorium";
    static constexpr const char* kBuiltInFolder = "/Rozazidevi/";
    static constexpr const char* kInboxFolder = "/Inbox/";
    // Fingerings for the chord display reach no higher than this fret.
    static constexpr int kChordHighestFret = 8;
    static constexpr double kSpeedMinimum = 0.25;
    static constexpr double kSpeedMaximum = 1.5;

    enum DisplayMode { kScales = 0, kScalesAuto = 1, kChordTones = 2, kChords = 3 };
    static const std::vector<std::string>& displayModeOptions();

    explicit RozazideviViewController(ScreenDependencies deps);
    ~RozazideviViewController() override;

    // --- hooks
    std::string contextName() const override { return "Jam"; }
    std::map<std::string, std::vector<std::string>> screenMenuItems() const override;
    bool showsChord() const override { return false; }
    bool showsScaleNotes() const override { return true; }
    void localViewLoad() override;
    void viewWillAppearLocal() override;
    void viewWillDisappearLocal() override;
    bool processMenuItem(const std::string& name) override;
    void refresh() override;
    void redrawShown() override;
    void tuneComplete(ScreenFretboard& view, bool modified) override;
    void updateAfterCapoMove(int fret) override;

    // --- song selection
    // Opens the browser (stopping playback first).
    void showOpenFile();
    bool browserShown() const { return browserShown_; }
    OpenFileViewController& browser() { return *browser_; }
    // The file dialog is the view's; this says that one is wanted.
    void pressedOpenFileBrowserButton();
    bool fileDialogRequested() const { return fileDialogRequested_; }
    void fileDialogClosed();
    void showMIDITracks();
    bool trackListShown() const { return trackListShown_; }
    // Reads a built-in or imported song for the browser's preview; the player takes it.
    std::shared_ptr<BSequence> getSequence(const std::string& folder, const std::string& name,
                                           const std::string& extension);
    // The preview of the song just read: what the browser shows.
    SongPreview openSequence();
    // A file the user picked: ignored unless it ends in .mid or .midi; the alert for a file that
    // yields no song. Answers whether a song was set up.
    bool pickedFile(const std::filesystem::path& path);
    bool openMidiFileWithFullPath(const std::filesystem::path& path);
    // A file dropped on the window or handed over on the command line: a copy goes into the
    // Inbox (so that it is in the browser's list later) and the copy is opened.
    bool importFile(const std::filesystem::path& path);
    // Sets up the song read last (setNewTrack::::::).
    void setNewTrack(const std::string& folder, const std::string& name,
                     const std::string& extension, const std::string& title,
                     const std::string& comments, bool fromBrowser);
    void cancelOpen();
    const std::optional<JamAlert>& alert() const { return alert_; }
    void dismissAlert();
    bool hasSong() const { return sequence_ != nullptr && songReady_; }
    const std::shared_ptr<BSequence>& sequence() const { return sequence_; }

    // --- tracks
    std::vector<std::string> trackNames() const;
    bool trackEnabled(int row) const;
    void toggleTrack(int row);
    void okTrackSelection();
    void cancelTrackSelection();

    // --- transport
    void playCurrentTrack();
    void playPause();
    void pausePlayback();
    void stop();
    void refreshButtonPushed();
    void rewindButtonPushed();
    void ffButtonPushed();
    void repeatButtonPushed();
    // The loop slider's handles as fractions of the song.
    void updatedLoopSliderValues(double lower, double upper);
    void rangeSliderTouched();
    void rangeSliderTouchCancelled();
    void resetLoopSlider();

    // --- speed
    // The slider moved: values strictly between 0.95 and 1.05 snap to 1.0.
    void changeTempoSlider(double value);
    // A tap on the speed label: 50 % from 100 %, otherwise back to 100 %.
    void autoChangeSpeed();
    void setTempoModifier(double modifier);
    void resetTempo(double tempo);

    // --- display
    void modeSelected(int mode);
    void incrementDisplayMode();
    void chordButtonPushed();
    void scaleAutoLoopButtonPushed();
    void rewindScaleButtonPushed();
    void advanceScaleButtonPushed();
    // A tap on the key label: the song's own key again.
    void selectedKeyLabel();
    // Another key chosen: the song is played in it.
    void selectedNewKey(const std::string& key);
    // The scale names the song's markers define, offered after the picker's own.
    std::vector<std::string> additionalScales() const;
    const ScalePicker& picker() const { return picker_; }
    void processSelectRow(int row, int component);
    const std::vector<ScaleLayout>& layouts() const { return layouts_; }
    // The chord display's fingerings of the current chord.
    const std::vector<Chord>& currentChords() const { return chords_; }

    // --- clock
    void syncFired();
    void majorTick();
    void updateBeat(std::int64_t pulse);
    void resetCounters();

    // --- state
    JamScreenState jamState() const;
    int displayMode() const { return displayMode_; }
    bool playing() const { return playing_; }
    bool paused() const { return paused_; }
    bool pausedBySlider() const { return pausedBySlider_; }
    double nativeBPM() const { return nativeBPM_; }
    double playerTempo();
    std::int64_t totalSequenceLength() const { return totalSequenceLength_; }
    std::int64_t loopStartPoint() const { return loopStartPoint_; }
    std::int64_t loopEndPoint() const { return loopEndPoint_; }
    std::int64_t currentBeat() const { return currentBeat_; }
    std::int64_t currentMeasure() const { return currentMeasure_; }
    std::int64_t barBeats() const { return barBeats_; }
    double pulsesPerBeat() const { return pulsesPerBeat_; }
    const std::string& rootKeyString() const { return rootKeyString_; }
    std::int64_t rootKeyIndex() const { return rootKeyIndex_; }
    const std::string& lastChord() const { return lastChord_; }
    int chordDisplayUpdates() const { return chordDisplayUpdates_; }
    std::int64_t clockPulse();
    // The sampler graph of the current song, for the view's meters and the tests.
    AudioManager& audioManager() { return *audio_; }
    std::shared_ptr<AudioManager> sharedAudioManager() const { return audio_; }
    const std::string& currentTrackName() const { return currentTrackName_; }
    const std::string& currentTrackPath() const { return currentTrackPath_; }

    // Texts as the screen writes them.
    static std::string durationText(double seconds);
    // "Ballad in F" for "ballad in f".
    static std::string capitalised(const std::string& text);

  private:
    void handleNoteEvent(const BMidiNote& note) override;
    void handleTempoEvent(const BTempoEvent& event) override;
    void handleMetaDataEvent(const BTempoEvent& event);
    void handleChordEvent(const std::vector<std::string>& fields);
    void handleScaleEvent(const std::vector<std::string>& fields);

    std::shared_ptr<BSequence> readSong(const std::function<std::shared_ptr<BSequence>()>& read);
    bool usable(const std::shared_ptr<BSequence>& song) const;
    void showOpenError();
    void setupSequence();
    void readDataTrack();
    void setupTrackInfo(const Value::Dict& info);
    void setRootKey(const std::string& name);
    void applyKeyChange();
    void showDuration();
    void seek(std::int64_t pulse);
    void moveClock(std::int64_t pulse);
    void holdTick(bool hold);
    void rebuildPicker();
    void updateScaleValues();
    bool resetScaleNumberSelection();
    void showScale();
    void updateDisplayMode();
    void updateFretboard(const std::string& chordText);
    void showChordDisplay(std::vector<Chord> chords, const std::string& chordType);
    void clearChordDisplay();
    int layoutCount() const { return static_cast<int>(layouts_.size()); }
    ScreenFretboard* board() { return fretboard(); }

    std::unique_ptr<BMidiManager> manager_;
    std::unique_ptr<OpenFileViewController> browser_;
    std::shared_ptr<BSequence> sequence_;
    std::shared_ptr<BSequence> pending_;  // read for the browser's preview, not yet set up
    std::unique_ptr<BSequencePlayer> player_;
    // Shared with the note-play queue's pending updates.
    std::shared_ptr<AudioManager> audio_;
    ScalePicker picker_;
    std::vector<ScaleLayout> layouts_;
    std::vector<Chord> chords_;
    std::optional<JamAlert> alert_;

    int displayMode_ = kScales;
    bool repeat_ = false;
    bool scaleAutoLoop_ = false;
    bool showChords_ = false;
    std::string currentTrackPath_, currentTrackName_, currentFileExtension_, currentFileName_;
    std::string rootKeyString_ = "-";
    std::int64_t rootKeyIndex_ = -1;
    double nativeBPM_ = 120.0;
    std::int64_t barBeats_ = 4, barDuration_ = 4;
    double pulsesPerBeat_ = 120.0;
    double pulsesPerMeasure_ = 480.0;
    std::int64_t totalSequenceLength_ = 0;
    std::int64_t songEnd_ = 0;  // the end of the last note
    std::int64_t loopStartPoint_ = 0, loopEndPoint_ = 1;
    double loopLower_ = 0.0, loopUpper_ = 1.0;
    bool loopEnabled_ = false;
    std::int64_t currentBeat_ = 0, currentMeasure_ = 0;
    std::int64_t currentTimeSeconds_ = 0;
    std::string lastChord_, lastKey_, lastExtension_;
    std::int64_t lastpulse_ = 0;
    std::int64_t lastScaleAdvanceMeasure_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    bool pausedBySlider_ = false;
    bool songReady_ = false;
    bool browserShown_ = false;
    bool trackListShown_ = false;
    bool fileDialogRequested_ = false;
    bool holdingTick_ = false;
    double speed_ = 1.0;
    int chordDisplayUpdates_ = 0;
    std::uint64_t chordRequest_ = 0;

    JamScreenState texts_;
};

}  // namespace doveded
