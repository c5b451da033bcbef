/*
 * Reads, checks, transforms and names the Song Writer's songs. songEntry decodes one stored value
 * into a chord, a note or a rest. songProblem, transposeSongEntries and fitSongNotesToInstrument
 * all build on that encoding: text for chords, string × 1000 + note for notes, negative numbers
 * for rests. The naming helpers build a new song's name from its key, a UTC date text and its
 * entry count, and make it differ from names already taken. toStored and fromStored copy a song to
 * and from its store record.
 */
#include "screens/song_writer/song.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace doveded {

// Only the number of entries is compared, not their contents, together with key, instrument and
// the whole list of times.
bool SongUnmanaged::isEqual(const SongUnmanaged& other) const {
    return notes.size() == other.notes.size() && key == other.key &&
           instrument == other.instrument && intervals == other.intervals;
}

SongEntry songEntry(const Value& v) {
    SongEntry e;
    // Any text, even an empty one, reads as a chord; songProblem is where the empty one is
    // rejected.
    if (const auto* text = v.string()) {
        e.kind = SongEntry::Kind::Chord;
        e.chord = *text;
        return e;
    }
    // A real counts only when it is whole, so 43.0 reads as note 43, while 43.5 falls through and
    // stays Invalid.
    if (v.isInt() || (v.isReal() && std::floor(*v.toReal()) == *v.toReal())) {
        const auto n = *v.toInt();
        if (n < 0) {
            e.kind = SongEntry::Kind::Rest;
        } else {
            e.kind = SongEntry::Kind::Note;
            // Example: 2043 splits into string 2 and note 43; a piano key such as 60 lands on
            // string 0.
            e.string = static_cast<int>(n / 1000);
            e.note = static_cast<int>(n % 1000);
        }
    }
    return e;
}

std::optional<std::string> songProblem(const StoredSong& song) {
    // A decoding failure reported by the store comes before every other check.
    if (song.readProblem) return *song.readProblem;
    // Example: 3 entries with 2 times gives "3 entries but 2 times".
    if (song.notes.size() != song.intervals.size())
        return std::to_string(song.notes.size()) + " entries but " +
               std::to_string(song.intervals.size()) + " times";
    // Stops at the first bad entry and reports it counting from 1.
    for (std::size_t i = 0; i < song.notes.size(); ++i) {
        const auto e = songEntry(song.notes[i]);
        if (e.kind == SongEntry::Kind::Invalid ||
            (e.kind == SongEntry::Kind::Chord && e.chord.empty()))
            return "entry " + std::to_string(i + 1) + " is not a chord, a note or a rest";
        // NaN, infinity and negative times are rejected; a time of zero is allowed.
        if (!std::isfinite(song.intervals[i]) || song.intervals[i] < 0)
            return "entry " + std::to_string(i + 1) + " has no valid time";
    }
    return std::nullopt;
}

int keyShift(int fromPitchClass, int toPitchClass) {
    // The C++ remainder keeps the difference's sign: from 10 to 2 gives −8, from 2 to 10 gives 8.
    return (toPitchClass - fromPitchClass) % 12;
}

std::string chordRoot(std::string_view chord) {
    if (chord.empty()) return {};
    // ♯ and ♭ are three bytes each in UTF-8, so bytes 1–3 are compared: "C♯m" yields "C♯", while
    // "Cm" yields "C".
    for (std::string_view accidental : {"♯", "♭"})
        if (chord.substr(1, accidental.size()) == accidental)
            return std::string(chord.substr(0, 1 + accidental.size()));
    return std::string(chord.substr(0, 1));
}

void transposeSongEntries(SongUnmanaged& song, int shift,
                          const std::function<std::optional<int>(std::string_view)>& pitchClass,
                          const std::function<std::string(int)>& spell) {
    for (auto& entry : song.notes) {
        if (const auto* text = entry.string()) {
            const std::string root = chordRoot(*text);
            const auto pc = pitchClass(root);
            // Chords whose root is empty or unknown to pitchClass stay as they are. The double
            // remainder below brings any sum into 0–11: pitch class 2 shifted by −5 gives 9.
            if (root.empty() || !pc) continue;
            // Only the root itself is respelled: a chord type's own letters ("Diminished")
            // stay as they are.
            entry = Value(spell((((*pc + shift) % 12) + 12) % 12) + text->substr(root.size()));
        } else if (auto n = entry.toInt(); n && !entry.isBool()) {
            // The shift is added to the whole encoded value, so 2043 moved by 3 becomes 2046 on
            // the same string.
            entry = Value(static_cast<std::int64_t>(*n + shift));
        }
    }
}

void fitSongNotesToInstrument(SongUnmanaged& song, const std::vector<int>& openNotes, bool banjo) {
    // With no strings there is nothing to fit to, so the song is left unchanged.
    if (openNotes.empty()) return;
    const int strings = static_cast<int>(openNotes.size());
    for (auto& entry : song.notes) {
        const auto e = songEntry(entry);
        if (e.kind != SongEntry::Kind::Note) continue;
        // Only the note number is kept; the old string is dropped and chosen again below.
        int n = e.note;
        // Each step moves the note an octave towards the strings; a few are always enough.
        for (int attempt = 0; attempt < 24; ++attempt) {
            int best = -1;
            int bestFret = 0;
            bool aboveAll = true;
            for (int j = 0; j < strings; ++j) {
                // On a banjo the short string at index 0 starts at fret 5, hence the extra 5 taken
                // off.
                const int fret =
                    n - openNotes[static_cast<std::size_t>(j)] - (banjo && j == 0 ? 5 : 0);
                // aboveAll stays true only when the note lies above fret 11 on every string; that
                // decides the octave direction below.
                if (fret <= 11) aboveAll = false;
                // The strict < keeps the earlier string on a tie. Example: open notes 40, 45, 50,
                // 55, 59, 64 and note 60 give frets 20, 15, 10, 5, 1, −4, so string 4 at fret 1
                // wins and the entry becomes 4060.
                if (fret >= 0 && fret <= 11 && (best < 0 || fret < bestFret)) {
                    best = j;
                    bestFret = fret;
                }
            }
            if (best >= 0) {
                entry = Value(static_cast<std::int64_t>(n + 1000 * best));
                break;
            }
            // The note moves down an octave when it is too high for all strings, and up otherwise;
            // if no attempt lands, the entry keeps its old value.
            n += aboveAll ? -12 : 12;
        }
    }
}

std::string newSongName(const std::string& key, const std::string& chordType,
                        const std::string& date, std::size_t entries,
                        const std::string& instrument) {
    // The first 20 characters of a dateDescription text stop just before the "+0000" offset.
    return key + " " + chordType + " - " + date.substr(0, 20) + " - " + std::to_string(entries) +
           " notes - " + instrument;
}

std::string dateDescription(std::int64_t secondsSinceEpoch) {
    const std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm tm{};
    // gmtime_r gives UTC, which matches the fixed "+0000" in the format.
    gmtime_r(&t, &tm);
    char buffer[40];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return buffer;
}

std::string uniqueSongName(std::string name, const std::vector<std::string>& taken) {
    while (std::find(taken.begin(), taken.end(), name) != taken.end()) name += " 2";
    return name;
}

std::string shortChordName(std::string full) {
    // Searching again from the replacement point finds every occurrence: "A Minor 7" becomes "Am
    // 7".
    for (auto at = full.find(" Minor"); at != std::string::npos; at = full.find(" Minor", at))
        full.replace(at, 6, "m");
    // " Major" goes only where it ends the name: "C Major 7" is not the dominant "C 7".
    constexpr std::string_view kMajor = " Major";
    if (full.size() >= kMajor.size() && full.ends_with(kMajor))
        full.erase(full.size() - kMajor.size());
    return full;
}

StoredSong toStored(const SongUnmanaged& song) {
    // readProblem stays unset; it comes only from reading a record.
    StoredSong s;
    s.songName = song.songName;
    s.instrument = song.instrument;
    s.key = song.key;
    s.chordType = song.chordType;
    s.mode = song.mode;
    s.notes = song.notes;
    s.intervals = song.intervals;
    return s;
}

SongUnmanaged fromStored(const StoredSong& s) {
    SongUnmanaged song;
    song.songName = s.songName;
    song.instrument = s.instrument;
    // A record without a key or chord type gives empty strings.
    song.key = s.key.value_or("");
    song.chordType = s.chordType.value_or("");
    song.mode = static_cast<int>(s.mode);
    song.notes = s.notes;
    song.intervals = s.intervals;
    return song;
}

}  // namespace doveded
