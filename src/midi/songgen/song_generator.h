#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace doveded::songgen {

// One chord of a progression: root name ("A", "Bb", "F#"), chord-type abbreviation as the
// marker language writes it ("maj", "m", "7", "m7", "maj7", "m7b5", "6"), and its length in
// beats.
struct ChordStep {
    std::string root;
    std::string type;
    int beats = 4;
};

// How the band plays: the drum pattern, the comping rhythm and the bass line.
enum class Feel { Shuffle, Pop, Swing, Vamp, Waltz, Rock, Ballad, Latin, Jig };

// A scale marker later in the song.
struct ScaleChange {
    int bar = 0;
    std::string scale;  // as the marker writes it, e.g. "major pentatonic"
    std::string key;    // e.g. "c"
};

// One backing track of the built-in song list.
struct SongPlan {
    std::string fileName;  // without extension
    std::string title;
    std::string comment;  // shown with the song; lines separated by "<CRLF>"
    double bpm = 120.0;
    int beatsPerBar = 4;
    int beatUnit = 4;   // the time signature's denominator
    int keySharps = 0;  // key signature: sharps (negative for flats)
    bool minorKey = false;
    std::string scale;  // scale marker at the start, e.g. "minor pentatonic"
    std::string key;    // e.g. "a"
    std::vector<ChordStep> progression;
    int repeats = 4;  // times the progression is played
    Feel feel = Feel::Pop;
    int compProgram = 0;
    int bassProgram = 33;
    std::vector<ScaleChange> scaleChanges;
    std::uint32_t seed = 1;  // the small variations of velocity
};

// Ticks per quarter note of every generated song.
inline constexpr int kResolution = 480;

// The built-in songs.
const std::vector<SongPlan>& builtInSongs();

// The song as a format-1 Standard MIDI File: a conductor track (title, comments, key and time
// signature, tempo, scale and chord markers), then comping, bass and drums, each with its name
// and program. `repeatScale` plays the progression that many more times over (for larger test
// and benchmark songs).
std::vector<std::uint8_t> generateSong(const SongPlan& song, int repeatScale = 1);

// The pitch classes (C = 0) of a chord, root first; empty for an unknown type.
std::vector<int> chordPitchClasses(const ChordStep& chord);
// Pitch class of a root name such as "Bb" or "F#"; -1 when it is none.
int rootPitchClass(const std::string& name);

}  // namespace doveded::songgen
