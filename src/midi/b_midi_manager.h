#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "midi/b_sequence.h"
#include "midi/midi_file.h"

namespace doveded {

class ChordRecogniser;
class KeyState;
class TheoryResources;
struct Paths;

// Turns a Standard MIDI File into a BSequence for the Jam screen: notes, tempo, time signature
// and program changes become events; tracks get names; text events beginning with "@IMP_"
// become metadata events (chords and scales to show); comments embedded in the file are
// collected; chords are recognised from notes struck together; and the key of the song can be
// estimated from how long each pitch class sounds (Krumhansl-Schmuckler).
//
// One reader per screen, used from one thread at a time. A file that cannot be read gives no
// sequence; lastError() and the log say why.
class BMidiManager {
  public:
    // What the reader needs of the rest of the program. Without resources, tracks are named
    // "Program n" rather than by their General MIDI names; without a recogniser no chords are
    // recognised; without a key state the tonic is spelled with sharps and no scale type is
    // handed back.
    struct Context {
        const TheoryResources* resources = nullptr;
        KeyState* keyState = nullptr;
        std::shared_ptr<const ChordRecogniser> recogniser;
        std::filesystem::path songsFolder;  // the built-in songs
        std::filesystem::path inboxFolder;  // files other applications handed to us

        // The built-in songs under the resources' "Rozazidevi", the documents' "Inbox".
        static Context forPaths(const Paths& paths);
    };

    // One candidate of the key estimation.
    struct KeyCandidate {
        int tonic = 0;  // pitch class
        bool minor = false;
        double correlation = 0.0;
    };

    explicit BMidiManager(Context context);
    ~BMidiManager();
    BMidiManager(const BMidiManager&) = delete;
    BMidiManager& operator=(const BMidiManager&) = delete;

    // Opens a song by name: from the inbox when the folder path contains "Inbox", otherwise
    // from the built-in songs. The name and extension come from outside, so a name that could
    // reach another folder (a path separator, "..", or a link that resolves elsewhere) is
    // refused. Nothing when the file does not exist or cannot be read.
    std::shared_ptr<BSequence> processMidiFile(std::string_view folderPath, std::string_view name,
                                               std::string_view extension);
    // Opens a file the user picked.
    std::shared_ptr<BSequence> processMidiFile(const std::filesystem::path& fullPath,
                                               std::string_view fileName);
    // The reading itself; fileName keeps track names that merely repeat it out of the list.
    std::shared_ptr<BSequence> sequenceFromPath(const std::filesystem::path& path,
                                                std::string_view fileName);
    // The same for a file already in memory.
    std::shared_ptr<BSequence> sequenceFromBytes(std::span<const std::uint8_t> bytes,
                                                 std::string_view fileName);

    // Estimates the key from the durations of the last file read; sets the song's root scale
    // type, root note and estimated scale type, and the key state's scale type. Returns the
    // tonic's name.
    std::string determineScaleAndKey(BSequence& sequence);
    // All 24 keys ranked by their correlation with the last file's durations, best first
    // (ties in the order major C..B then minor C..B; keys without a correlation last).
    std::vector<KeyCandidate> rankKeys() const;

    // The file last read (its information dictionary, its raw events); nullptr when none.
    const MidiFile* getNativeSequence() const { return native_ ? &*native_ : nullptr; }
    std::map<std::string, std::string>& metadata() { return metadata_; }
    const std::set<std::int64_t>& scaleChanges() const { return scaleChanges_; }
    // Why the last file could not be opened; empty after a success.
    const std::string& lastError() const { return lastError_; }

    std::int64_t PPQN() const { return ppqn_; }
    bool fretlightFile() const { return fretlightFile_; }
    const std::array<std::int64_t, 12>& noteCount() const { return noteCount_; }
    const std::array<std::int64_t, 12>& noteDuration() const { return noteDuration_; }

    // One character per byte for bytes start .. end - 1 (clamped to the bytes given).
    static std::string stringFromCharArray(std::span<const std::uint8_t> bytes, std::size_t end,
                                           std::size_t start);
    // Every "b" becomes "♭" and every "#" becomes "♯".
    static std::string fixNoteString(std::string_view text);
    // Title case as the marker language expects: a letter after a non-letter is upper-case,
    // any other letter lower-case ("@IMP_PATTERN_SCALE:minor" -> "@Imp_Pattern_Scale:Minor").
    static std::string titleCase(std::string_view text);

  private:
    struct TrackState;
    struct ChordChoice {
        std::string abbreviation;
        std::string key;
    };

    std::shared_ptr<BSequence> fail(std::string reason);
    std::shared_ptr<BSequence> buildSequence(std::string_view fileName);
    void processTrack(const MidiFile::Track& track, std::int64_t trackNumber, BSequence& sequence,
                      std::string_view fileName);
    void handleMeta(const MidiFileEvent& event, TrackState& state, BSequence& sequence,
                    std::string_view fileName);
    void handleText(std::string_view text, std::int64_t tick, TrackState& state,
                    BSequence& sequence);
    void examineGroup(const std::vector<int>& notes, std::int64_t tick, BSequence& sequence);
    const ChordChoice* recogniseChord(const std::vector<int>& notes);
    std::string programName(int program, int channel) const;
    std::string noteName(int pitchClass) const;

    Context context_;
    std::optional<MidiFile> native_;
    std::map<std::string, std::string> metadata_;
    std::set<std::int64_t> scaleChanges_;
    std::string lastError_;
    std::int64_t ppqn_ = 96;
    bool fretlightFile_ = false;
    bool timeZeroScaleSet_ = false;
    std::array<std::int64_t, 12> noteCount_{};
    std::array<std::int64_t, 12> noteDuration_{};

    // Chord recognition answers depend only on the pitch classes in the order they come (and
    // on the key, fixed while a file is read); songs repeat their chords, so answers are kept
    // for the file.
    std::unordered_map<std::uint64_t, std::optional<ChordChoice>> chordCache_;
    std::vector<int> recogniserInput_;
};

}  // namespace doveded
