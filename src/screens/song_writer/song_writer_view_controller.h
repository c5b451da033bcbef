#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/main_queue.h"
#include "screens/song_writer/song.h"
#include "store/record_store.h"
#include "ui/main_view_controller.h"

namespace doveded {

class KeyTheory;

// How a chord button glows: not at all, amber (not a usual next chord), green (a usual next
// chord) or blue (the chord just played).
enum class ChordGlow { None, Amber, Green, Blue };

struct ChordButtonState {
    std::string title;  // empty: the button is cleared
    ChordGlow glow = ChordGlow::None;
};

// One tile of the song strip.
struct SongTile {
    enum class Kind { Chord, Note, Rest };
    Kind kind = Kind::Rest;
    std::string title;       // the chord's name, "E-64" for a note, "Rest"
    std::vector<int> frets;  // Chord: the fingering on the song's instrument (may be empty)
    int string = 0;          // Note
    int fret = 0;            // Note
    int strings = 0;         // the song's instrument's strings
    double time = 0;
};

// One row of the song list.
struct SongListRow {
    std::string text;  // "N - name"
    std::string name;
    std::string problem;   // why the song cannot be opened as stored; empty when it can
    bool damaged = false;  // it cannot be opened at all
};

// The Song Writer: the chords of the key on seven primary and six alternate buttons (with
// modes and sevenths), the usual next chords glowing, example chord patterns played on a timer
// or one chord per metronome beat, recording chord buttons, fretboard notes, piano keys and
// rests with their times, songs kept in the record store, played back on any instrument and
// in any key, and the song strip.
//
// Time comes from the platform's clock and main queue only: every playback and pattern timer
// is a one-shot on the main queue, kept in a set so that stop and pause cancel them. Chord
// fingerings are looked up on the main thread (the instrument model caches them). Main thread
// only.
class SongWriterViewController : public MainViewController {
  public:
    static constexpr const char* kIdentifier = "SongWriterVC";
    static constexpr int kPrimaryButtons = 7;
    static constexpr int kAlternateButtons = 6;
    static constexpr double kTileWidth = 120;
    static constexpr std::size_t kQueueCapacity = 10;

    explicit SongWriterViewController(ScreenDependencies deps);
    ~SongWriterViewController() override;

    // --- hooks
    std::string contextName() const override { return "Song Writer"; }
    std::map<std::string, std::vector<std::string>> screenMenuItems() const override {
        return {{"File", {"Open Song List", "Save Song"}}, {"Fretboard", {"Chord Fingering"}}};
    }
    bool showsChord() const override { return true; }
    void localViewLoad() override;
    void viewWillAppearLocal() override;
    void viewWillDisappearLocal() override;
    void refresh() override;
    bool processMenuItem(const std::string& name) override;
    void instrumentSelected(const std::string& name, int slot) override;
    void selectedNoteOnFretboard(int string, int note) override;
    void keyBoardKeyDown(int note) override;
    void metronomeTick(int beatKind) override;

    // --- the chords of the key
    void updateScaleNotes();
    void updateChordProgressions();
    const std::vector<std::string>& pickerScaleNotes() const { return pickerScaleNotes_; }
    const std::vector<std::string>& seventhsNoteArray() const { return seventhsNoteArray_; }
    const std::vector<std::string>& enabledButtons() const { return enabledButtons_; }
    const std::string& alternateNote() const { return alternateNote_; }
    const std::vector<std::string>& chordPatterns() const { return patterns_; }
    // Seven primary buttons, then six alternate ones.
    std::vector<ChordButtonState> chordButtons() const;
    int buttonIndexForIndex(int i) const;
    void add7thButtonPushed();
    static bool seventhFlag();
    // A chord button's title pushed (ignored while playing).
    void playChordButton(const std::string& title);
    // A pattern: chord names separated by single spaces, "_" a rest.
    void playChordSequence(const std::string& pattern);
    void playNextNote(const std::string& name);
    std::size_t queuedNoteCount() const { return queuedNotes_.size(); }

    // --- key, major/minor and modes
    void keyChange(const std::string& key);
    void changeKeyForCurrentSong(int shift);
    void updateSongNotesForInstrument(const std::string& instrument);
    void advanceNoteButtonPushed();
    void rewindNoteButtonPushed();
    void toggleMajorMinor();
    void showModesButtonPushed();
    bool modesShown() const { return modesShown_; }
    void incrementMode();
    void decrementMode();
    int currentMode() const { return currentMode_; }
    int lastNoteOfScaleIndex() const { return lastNoteOfScaleIndex_; }
    std::string modeText() const;

    // --- recording
    void recordButtonPushed();
    void recordNotes(const std::string& chord);
    void recordNote(int note, int string);
    void recordTick();
    void stopRecording();
    void createNewSong();

    // --- saving, naming, loading
    void saveSong();
    // The name field's Return: the typed name made unique.
    void renameSong(const std::string& typed);
    std::string uniqueSongName(const std::string& name) const;
    // The index in allSongList, or nothing.
    std::optional<std::size_t> songIndexByName(const std::string& name) const;
    // Answers false with a message when the song cannot be opened.
    bool selectSongByName(const std::string& name);
    void readSongData();
    const std::vector<StoredSong>& allSongList() const { return allSongList_; }
    std::vector<SongListRow> songListRows() const;
    void deleteSongAtRow(int row);
    // The song list popover.
    void openSongList();
    void closeSongList() {
        songListShown_ = false;
        changed();
    }
    bool songListShown() const { return songListShown_; }
    int songListSelection() const { return songListSelection_; }
    // Moves the list's selection by ±1, wrapping at both ends.
    void moveSongListSelection(int step);
    // A new song's date text comes from here (seconds since the epoch); tests set it.
    void setWallClock(std::function<std::int64_t()> now) { wallClock_ = std::move(now); }

    // --- playback
    void playBackButtonPushed();
    void playback();
    void pauseButtonPushed();
    void stopButtonPushed();
    void stopPlayback();
    void repeatButtonPushed();
    // A tile of the strip tapped: highlighted and played at once from there.
    void tileTapped(int index);
    double highlightPosition(int index);
    void toggleSongDetailView();
    void setShowScales(bool on) {
        showScales_ = on;
        changed();
    }
    bool showScales() const { return showScales_; }

    // --- export
    // Writes a standard MIDI file of the current song; an error text on failure.
    std::optional<std::string> exportMidi(const std::string& path);
    // Writes the chord sheet; an error text on failure.
    std::optional<std::string> exportChordSheet(const std::string& path);

    // --- state the view shows
    const SongUnmanaged& currentSong() const { return currentSong_; }
    const std::string& currentSongName() const { return currentSongName_; }
    bool recording() const { return recording_; }
    bool playing() const { return playing_; }
    bool paused() const { return paused_; }
    bool repeat() const { return repeat_; }
    bool showSongDetail() const { return showSongDetail_; }
    bool saveFlashing() const { return saveFlashing_; }
    int playbackPosition() const { return playbackPosition_; }
    const std::string& nowPlaying() const { return nowPlaying_; }
    const std::string& message() const { return message_; }
    std::string keyLabel() const;
    std::vector<SongTile> songTiles() const;
    int highlightedTile() const { return highlightedTile_; }
    double stripScroll() const { return stripScroll_; }
    std::size_t activeTimerCount() const;
    bool seventhHighlighted() const { return seventhHighlighted_; }

  private:
    void playSongChord(const std::string& name, bool fromPlayback);
    void playSongNote(int string, int note);
    void handleNote(const Value& entry, int position, double delayMilliseconds);
    void schedule(double milliseconds, std::function<void()> task);
    void cancelTimers();
    void endPlayback();
    void clearState();
    void loadManagedSong(const StoredSong& song);
    void defineManagedSong(StoredSong& record);
    bool writeSong(StoredSong& record);
    void afterSave();
    void setControlsEnabled(bool enabled);
    void applyMajorMinorRule();
    void stripFollow();
    void flashSave();
    std::optional<std::vector<int>> fingeringFor(const std::string& chord,
                                                 const std::string& instrument);
    std::vector<int> openNotes(const std::string& instrument);
    double now() const;
    std::vector<std::string> songNameArray() const;
    std::optional<int> pitchClass(std::string_view name) const;

    std::unique_ptr<KeyTheory> keyTheory_;
    bool recording_ = false;
    bool playing_ = false;
    bool paused_ = false;
    int playbackPosition_ = 0;
    bool repeat_ = false;
    bool showScales_ = false;
    bool showSongDetail_ = false;
    bool modesShown_ = false;
    int currentMode_ = 0;
    int lastNoteOfScaleIndex_ = 7;
    double pausedTime_ = 0;
    double pauseStartTime_ = 0;
    double recordStart_ = 0;
    std::string currentSongName_;
    std::optional<SongUnmanaged> lastSongWritten_;
    SongUnmanaged currentSong_;
    std::vector<StoredSong> allSongList_;
    bool songsRead_ = false;
    std::vector<std::string> pickerScaleNotes_;
    std::vector<std::string> seventhsNoteArray_;
    std::vector<std::string> enabledButtons_;
    std::map<std::string, std::string> originalNoteDictionary_;
    std::map<std::string, std::string> shortNoteDictionary_;
    std::string alternateNote_;
    std::string alternateNoteOriginal_;
    std::vector<std::string> patterns_;
    std::deque<std::string> queuedNotes_;
    mutable std::mutex timersMutex_;
    std::set<TimerId> activeTimers_;
    int noteCounter_ = 0;
    std::string lastChordPushed_;
    std::string nowPlaying_;
    std::string message_;
    bool seventhHighlighted_ = false;
    bool saveFlashing_ = false;
    bool songListShown_ = false;
    int songListSelection_ = 0;
    int highlightedTile_ = -1;
    double stripScroll_ = 0;
    std::function<std::int64_t()> wallClock_;
    std::uint64_t generation_ = 0;  // bumps when playback stops: late timers see it
};

}  // namespace doveded
