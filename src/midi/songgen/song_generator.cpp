/*
 * Turns a SongPlan into the bytes of a Standard MIDI File and holds the list of built-in songs.
 * generateSong writes a conductor track of meta events and text markers, then walks the
 * progression once per repeat. For each chord it calls playStep, which writes that chord's
 * comping, bass and drum notes through the Writer. Every velocity comes from one Variation whose
 * state advances on each note in call order. So the bytes are fixed by the plan and its seed, but
 * they change if any note call is added, removed or reordered.
 */
#include "midi/songgen/song_generator.h"

#include <algorithm>
#include <map>

#include "midi/midi_file_writer.h"

namespace doveded::songgen {

namespace {

// These are zero-based MIDI channels; 9 is the General MIDI percussion channel.
constexpr int kDrums = 9;
constexpr int kCompChannel = 0;
constexpr int kBassChannel = 1;

// General MIDI percussion keys.
constexpr int kKick = 36;
constexpr int kSideStick = 37;
constexpr int kSnare = 38;
constexpr int kClosedHat = 42;
constexpr int kPedalHat = 44;
constexpr int kCrash = 49;
constexpr int kRide = 51;

// A small, fixed pseudo-random sequence (xorshift), so that the songs come out byte for byte
// the same on every machine.
class Variation {
  public:
    // A zero seed is replaced because xorshift state 0 stays 0 forever, which would make every
    // offset zero.
    explicit Variation(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    int velocity(int base, int spread) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The offset lies in 0..2*spread, so the result is base±spread before clamping: base 96
        // with spread 6 gives 90 to 102. Spread 0 gives exactly base, but the state still
        // advances.
        const int offset = static_cast<int>(state_ % static_cast<std::uint32_t>(2 * spread + 1));
        return std::clamp(base - spread + offset, 1, 127);
    }

  private:
    std::uint32_t state_;
};

// Each entry gives semitones above the root for one type abbreviation. A type missing here makes
// chordPitchClasses return an empty list.
const std::map<std::string, std::vector<int>>& chordShapes() {
    static const std::map<std::string, std::vector<int>> shapes = {
        {"maj", {0, 4, 7}},    {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}},
        {"m7", {0, 3, 7, 10}}, {"maj7", {0, 4, 7, 11}}, {"m7b5", {0, 3, 6, 10}},
        {"6", {0, 4, 7, 9}},   {"m6", {0, 3, 7, 9}},    {"sus4", {0, 5, 7}},
        {"dim", {0, 3, 6}}};
    return shapes;
}

// Binds the three tracks to one shared Variation and fixes each part's channel and velocity
// spread. beat is 480 ticks in 4/4 and 240 in 6/8.
struct Writer {
    MidiFileWriter::Track& comp;
    MidiFileWriter::Track& bass;
    MidiFileWriter::Track& drums;
    Variation& vary;
    int beat;  // ticks per beat of the time signature

    // A hit lasts a quarter of a beat (120 ticks at 480). Passing spread 0 gives the crashes and
    // final kick exact velocities.
    void hit(std::int64_t t, int key, int velocity, int spread = 6) {
        drums.note(t, beat / 4, kDrums, key, vary.velocity(velocity, spread));
    }
    // Each note of the voicing draws its own velocity, so a four-note chord advances the Variation
    // four times.
    void chord(std::int64_t t, std::int64_t length, const std::vector<int>& notes, int velocity) {
        for (const int n : notes) comp.note(t, length, kCompChannel, n, vary.velocity(velocity, 5));
    }
    void low(std::int64_t t, std::int64_t length, int note, int velocity) {
        bass.note(t, length, kBassChannel, note, vary.velocity(velocity, 4));
    }
};

// Root position in the middle register: the root between E3 and D♯4, the others above it.
std::vector<int> voicing(const ChordStep& chord) {
    const int root = rootPitchClass(chord.root);
    std::vector<int> notes;
    int bottom = 48 + root;
    // 48 + root puts C at 48, and roots under 52 move up an octave, so bottom is 52..63. For A7,
    // root 9 gives 57, and pitch classes 9, 1, 4, 7 become 57, 61, 64, 67.
    if (bottom < 52) bottom += 12;
    // An unknown root or type yields no pitch classes, so the voicing is empty and chord() writes
    // nothing.
    for (const int pc : chordPitchClasses(chord)) notes.push_back(bottom + ((pc - root + 12) % 12));
    return notes;
}

// The bass register: C2 to B2.
int bassNote(int pitchClass) {
    // The double modulo also maps negative classes into 0..11, so an unknown root (-1) gives 47
    // instead of 35.
    return 36 + ((pitchClass % 12) + 12) % 12;
}

// One chord's worth of band: `start` and `length` in ticks, `next` the chord that follows.
void playStep(Writer& w, Feel feel, std::int64_t start, int beats, const ChordStep& chord,
              const ChordStep& next) {
    const int b = w.beat;
    const auto notes = voicing(chord);
    const auto pcs = chordPitchClasses(chord);
    // An unknown chord falls back to a bass root of 36 with a major third.
    const int root = bassNote(pcs.empty() ? 0 : pcs[0]);
    const int fifth = root + 7;
    // The third is the interval up to the chord's second class. For E m7b5 that interval is 3, so
    // 40 becomes 43.
    const int third = root + (pcs.size() > 1 ? (pcs[1] - pcs[0] + 12) % 12 : 4);
    const int nextRoot = bassNote(rootPitchClass(next.root));
    // At 480 ticks per beat, the swung off-beat falls at 320 and lasts 160.
    const int swung = b * 2 / 3;  // the off-beat of a swung pair
    // i counts beats within this chord only, so every pattern restarts at each chord. The i%4 and
    // i%3 patterns line up with bars only when chords start on bar lines.
    for (int i = 0; i < beats; ++i) {
        const std::int64_t t = start + static_cast<std::int64_t>(i) * b;
        const bool strong = i % 2 == 0;
        switch (feel) {
            case Feel::Shuffle: {
                static constexpr int kBoogie[] = {0, 4, 7, 9, 10, 9, 7, 4};
                if (i % 2 == 1) w.chord(t, b / 2, notes, 72);
                // kBoogie is read two entries per beat, so a four-beat chord plays 0,4 7,9 10,9
                // 7,4 semitones above the root. The first of each pair sits on the beat, the
                // second on the swung off-beat.
                w.low(t, swung, root + kBoogie[(2 * i) % 8], 88);
                w.low(t + swung, b - swung, root + kBoogie[(2 * i + 1) % 8], 76);
                w.hit(t, strong ? kKick : kSnare, strong ? 96 : 90);
                w.hit(t, kClosedHat, 70);
                w.hit(t + swung, kClosedHat, 55);
                break;
            }
            case Feel::Pop:
                if (strong) w.chord(t, 2 * b - b / 8, notes, 74);
                if (i % 4 == 0) w.low(t, 2 * b - b / 8, root, 92);
                if (i % 4 == 2) w.low(t, b, fifth, 84);
                // On the last beat of a chord whose length is a multiple of four, the bass leads
                // in a half step under the next root, an octave up. C to G gives 43 + 12 - 1 = 54.
                if (i % 4 == 3) w.low(t, b, i == beats - 1 ? nextRoot + 12 - 1 : root + 12, 80);
                w.hit(t, strong ? kKick : kSnare, strong ? 100 : 94);
                if (i % 4 == 2) w.hit(t + b / 2, kKick, 80);
                w.hit(t, kClosedHat, 72);
                w.hit(t + b / 2, kClosedHat, 56);
                break;
            case Feel::Swing: {
                // Walking bass: root, third, fifth, then a half step into the next chord.
                const int walk[] = {root, third, fifth, nextRoot + (nextRoot > fifth ? -1 : 1)};
                w.low(t, b - b / 10, walk[i % 4], 86);
                if (i % 4 == 0) w.chord(t, b + b / 2, notes, 70);
                if (i % 4 == 1) w.chord(t + b / 2, b / 2, notes, 64);
                w.hit(t, kRide, 74);
                if (i % 2 == 1) {
                    w.hit(t + swung, kRide, 58);
                    w.hit(t, kPedalHat, 64);
                }
                if (i % 4 == 0) w.hit(t, kKick, 54);
                break;
            }
            case Feel::Vamp:
                if (i % 2 == 0) w.chord(t, b, notes, 72);
                if (i % 2 == 1) w.chord(t + b / 2, b / 2, notes, 66);
                // Even beats hold the root for a beat and a half; odd beats play the octave for
                // half a beat, then the fifth on the and.
                w.low(t, i % 2 == 0 ? b + b / 2 : b / 2, i % 2 == 0 ? root : root + 12, 88);
                if (i % 2 == 1) w.low(t + b / 2, b / 2, fifth, 78);
                w.hit(t, strong ? kKick : kSnare, strong ? 96 : 88);
                if (i % 2 == 1) w.hit(t + b / 2, kKick, 74);
                for (int s = 0; s < 4; ++s) w.hit(t + s * b / 4, kClosedHat, s == 0 ? 66 : 48);
                break;
            case Feel::Waltz:
                // Each group of three beats has bass and kick on its first beat and the chord on
                // the other two. Successive groups within one chord alternate the root and the
                // fifth an octave down.
                if (i % 3 == 0) {
                    w.low(t, b, (i / 3) % 2 == 0 ? root : fifth - 12, 90);
                    w.hit(t, kKick, 92);
                } else {
                    w.chord(t, b - b / 8, notes, 66);
                    w.hit(t, kClosedHat, 64);
                }
                break;
            case Feel::Rock:
                // Straight eighths are cut a sixteenth of a beat short: 240 - 30 = 210 ticks at
                // 480.
                w.chord(t, b / 2 - b / 16, notes, 84);
                w.chord(t + b / 2, b / 2 - b / 16, notes, 70);
                w.low(t, b / 2, root, 94);
                w.low(t + b / 2, b / 2, root, 82);
                w.hit(t, strong ? kKick : kSnare, strong ? 104 : 100);
                if (i % 4 == 2) w.hit(t + b / 2, kKick, 90);
                w.hit(t, kClosedHat, 80);
                w.hit(t + b / 2, kClosedHat, 64);
                break;
            case Feel::Ballad:
                if (i == 0) {
                    // The chord rings across the whole step less an eighth of a beat: 1920 - 60 =
                    // 1860 ticks for four beats.
                    w.chord(t, static_cast<std::int64_t>(beats) * b - b / 8, notes, 62);
                    w.low(t, 2 * b, root, 80);
                }
                if (i == 2) w.low(t, 2 * b - b / 8, fifth, 72);
                w.hit(t, kRide, 50, 4);
                if (i % 4 == 0) w.hit(t, kKick, 70);
                if (i % 4 == 2) w.hit(t, kSideStick, 60);
                break;
            case Feel::Latin:
                // Bossa: bass on one and three with a push, comping syncopated.
                if (i % 2 == 0) {
                    // On beat 0 the bass plays the root, then a push on the fifth at one and a
                    // half beats. Beat 2 swaps them: fifth, then root.
                    w.low(t, b + b / 2, i % 4 == 0 ? root : fifth, 86);
                    w.low(t + b + b / 2, b / 2, i % 4 == 0 ? fifth : root, 76);
                }
                if (i % 4 == 0) w.chord(t, b, notes, 66);
                if (i % 4 == 1) w.chord(t + b / 2, b, notes, 62);
                if (i % 4 == 3) w.chord(t, b / 2, notes, 60);
                w.hit(t, kClosedHat, 60);
                w.hit(t + b / 2, kClosedHat, 50);
                if (i % 2 == 0) w.hit(t, kKick, 76);
                // The side stick lands on beat 1 and on the and of beat 3.
                if (i % 4 == 1 || i % 4 == 3) w.hit(t + (i % 4 == 1 ? 0 : b / 2), kSideStick, 70);
                break;
            case Feel::Jig:
                // Six-eight: beats are eighths, grouped in threes.
                if (i % 3 == 0) {
                    w.chord(t, 3 * b - b / 4, notes, 70);
                    w.low(t, 3 * b - b / 4, (i / 3) % 2 == 0 ? root : fifth, 88);
                    w.hit(t, (i / 3) % 2 == 0 ? kKick : kSnare, 92);
                }
                w.hit(t, kClosedHat, i % 3 == 0 ? 70 : 52);
                break;
        }
    }
}

}  // namespace

int rootPitchClass(const std::string& name) {
    static const std::map<char, int> letters = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                                {'G', 7}, {'A', 9}, {'B', 11}};
    if (name.empty()) return -1;
    // Clearing the ASCII case bit makes a lower-case letter upper case, so "a" and "A" both give
    // 9.
    auto it = letters.find(static_cast<char>(name[0] & ~0x20));
    if (it == letters.end()) return -1;
    int pc = it->second;
    // Each 'b' after the letter lowers one semitone and each '#' raises one; other characters are
    // ignored. So "Bb" gives 10 and "F#" gives 6.
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (name[i] == 'b') pc -= 1;
        if (name[i] == '#') pc += 1;
    }
    // Adding 12 brings "Cb" (-1) back to 11.
    return (pc + 12) % 12;
}

std::vector<int> chordPitchClasses(const ChordStep& chord) {
    const int root = rootPitchClass(chord.root);
    auto it = chordShapes().find(chord.type);
    if (root < 0 || it == chordShapes().end()) return {};
    std::vector<int> out;
    // F maj7 (root 5) gives 5, 9, 0, 4.
    for (const int i : it->second) out.push_back((root + i) % 12);
    return out;
}

std::vector<std::uint8_t> generateSong(const SongPlan& song, int repeatScale) {
    MidiFileWriter file(1, kResolution);
    // A 4/4 bar is 1920 ticks and a 6/8 bar 1440.
    const int beat = kResolution * 4 / song.beatUnit;
    const std::int64_t bar = static_cast<std::int64_t>(beat) * song.beatsPerBar;

    auto& conductor = file.addTrack();
    conductor.trackName(0, song.title);
    // The comment runs to the key signature; the reader drops the marker text's last three
    // characters.
    if (!song.comment.empty()) conductor.text(0, "@IMP_COMMENTS " + song.comment + "   ");
    conductor.keySignature(0, song.keySharps, song.minorKey);
    // 24 MIDI clocks per click is a quarter note and 36 a dotted quarter, so 6/8 clicks twice a
    // bar.
    conductor.timeSignature(0, song.beatsPerBar, song.beatUnit, song.beatUnit == 8 ? 36 : 24, 8);
    conductor.tempo(0, song.bpm);
    conductor.text(0, "@IMP_PATTERN_SCALE:" + song.scale + ":" + song.key);

    Variation vary(song.seed);
    // The name comes from the comp program's General MIDI group: 0-7 Piano, 8-23 Keys, 24-31
    // Guitar, higher Strings.
    const char* compName = song.compProgram < 8    ? "Piano"
                           : song.compProgram < 24 ? "Keys"
                           : song.compProgram < 32 ? "Guitar"
                                                   : "Strings";
    auto& comp = file.addTrack();
    comp.trackName(0, compName).programChange(0, kCompChannel, song.compProgram);
    auto& bass = file.addTrack();
    bass.trackName(0, "Bass").programChange(0, kBassChannel, song.bassProgram);
    auto& drums = file.addTrack();
    drums.trackName(0, "Drums").programChange(0, kDrums, 0);
    Writer w{comp, bass, drums, vary, beat};

    std::int64_t t = 0;
    const ChordStep* previous = nullptr;
    // A repeatScale below 1 counts as 1. For example, 8 repeats with scale 3 play 24.
    const int repeats = song.repeats * std::max(1, repeatScale);
    const auto& steps = song.progression;
    // The opening crash draws from the Variation like every other note, so it shifts all later
    // velocities.
    w.hit(0, kCrash, 96, 0);
    for (int r = 0; r < repeats; ++r) {
        for (std::size_t s = 0; s < steps.size(); ++s) {
            const ChordStep& chord = steps[s];
            // next wraps to the first chord, so each pass's last chord leads back to the start.
            const ChordStep& next = steps[(s + 1) % steps.size()];
            // A marker is written only when root or type changes. The rock song's E to E across
            // repeats gets none.
            if (!previous || previous->root != chord.root || previous->type != chord.type)
                conductor.text(t, "@IMP_CHORD:" + chord.type + ":" + chord.root);
            previous = &chord;
            playStep(w, song.feel, t, chord.beats, chord, next);
            t += static_cast<std::int64_t>(chord.beats) * beat;
        }
        // A crash after every second pass lands on the first beat of the following one.
        if (r % 2 == 1) w.hit(t, kCrash, 84, 0);
    }
    for (const ScaleChange& change : song.scaleChanges)
        conductor.text(change.bar * bar, "@IMP_PATTERN_SCALE:" + change.scale + ":" + change.key);

    // The ending: the first chord once more, held for a bar.
    const ChordStep& last = steps.front();
    // previous is the last chord played, so no marker is written when the progression already ends
    // on its first chord.
    if (!previous || previous->root != last.root || previous->type != last.type)
        conductor.text(t, "@IMP_CHORD:" + last.type + ":" + last.root);
    w.chord(t, bar, voicing(last), 76);
    w.low(t, bar, bassNote(rootPitchClass(last.root)), 90);
    w.hit(t, kCrash, 100, 0);
    w.hit(t, kKick, 100, 0);
    // The conductor's end goes after the held ending bar.
    conductor.endAt(t + bar);
    return file.bytes();
}

const std::vector<SongPlan>& builtInSongs() {
    // Built once, on the first call. The order here is the order songgen writes and checks the
    // files, and each fileName becomes a ".mid" name.
    static const std::vector<SongPlan> songs = [] {
        std::vector<SongPlan> v;
        SongPlan s;

        // Resetting s first means any field left unset takes the struct default, not the previous
        // song's value.
        s = SongPlan{};
        s.fileName = "Twelve Bar Blues";
        s.title = "Twelve Bar Blues in A";
        s.comment =
            "A shuffle in A.<CRLF>Play the A minor pentatonic over all three chords, "
            "then try the blues scale in the second chorus.";
        s.bpm = 96;
        s.keySharps = 3;
        s.scale = "minor pentatonic";
        s.key = "a";
        // The beats sum to 48, twelve 4/4 bars, which the scale changes at bars 12 and 24 rely on.
        s.progression = {{"A", "7", 4}, {"D", "7", 4}, {"A", "7", 8}, {"D", "7", 8}, {"A", "7", 8},
                         {"E", "7", 4}, {"D", "7", 4}, {"A", "7", 4}, {"E", "7", 4}};
        s.repeats = 3;
        s.feel = Feel::Shuffle;
        s.compProgram = 0;
        s.bassProgram = 33;
        s.scaleChanges = {{12, "minor blues", "a"}, {24, "minor pentatonic", "a"}};
        s.seed = 11;
        v.push_back(s);

        s = SongPlan{};
        s.fileName = "Pop Progression";
        s.title = "Pop Progression in C";
        s.comment =
            "The four chords of a thousand songs: C, G, A minor and F.<CRLF>The major "
            "scale fits everywhere; the pentatonic from bar 17 on.";
        s.bpm = 112;
        s.scale = "major";
        s.key = "c";
        s.progression = {{"C", "maj", 4}, {"G", "maj", 4}, {"A", "m", 4}, {"F", "maj", 4}};
        s.repeats = 8;
        s.feel = Feel::Pop;
        s.compProgram = 25;
        s.bassProgram = 34;
        s.scaleChanges = {{16, "major pentatonic", "c"}};
        s.seed = 22;
        v.push_back(s);

        s = SongPlan{};
        s.fileName = "Minor Two Five One";
        s.title = "Minor ii-V-i in D Minor";
        s.comment = "A minor two-five-one in swing.<CRLF>Try the harmonic minor over the A7.";
        s.bpm = 144;
        s.keySharps = -1;
        s.minorKey = true;
        s.scale = "minor";
        s.key = "d";
        s.progression = {{"E", "m7b5", 4}, {"A", "7", 4}, {"D", "m7", 8}};
        s.repeats = 8;
        s.feel = Feel::Swing;
        s.compProgram = 26;
        s.bassProgram = 32;
        s.scaleChanges = {{16, "harmonic minor", "d"}};
        s.seed = 33;
        v.push_back(s);

        s = SongPlan{};
        s.fileName = "Dorian Vamp";
        s.title = "Dorian Vamp in D";
        s.comment = "Two chords, one mode: D dorian over D minor 7 and G7.";
        s.bpm = 100;
        s.scale = "dorian";
        s.key = "d";
        s.progression = {{"D", "m7", 8}, {"G", "7", 8}};
        s.repeats = 8;
        s.feel = Feel::Vamp;
        s.compProgram = 16;
        s.bassProgram = 33;
        s.seed = 44;
        v.push_back(s);

        s = SongPlan{};
        s.fileName = "Waltz in G";
        s.title = "Waltz in G";
        s.comment = "One, two, three: a waltz in G major.";
        s.bpm = 138;
        // Each chord here lasts three beats, so every chord marker lands on a bar line.
        s.beatsPerBar = 3;
        s.keySharps = 1;
        s.scale = "major";
        s.key = "g";
        s.progression = {{"G", "maj", 3}, {"C", "maj", 3}, {"D", "7", 3}, {"G", "maj", 3},
                         {"E", "m", 3},   {"A", "m", 3},   {"D", "7", 3}, {"G", "maj", 3}};
        s.repeats = 4;
        s.feel = Feel::Waltz;
        s.compProgram = 0;
        s.bassProgram = 32;
        s.seed = 55;
        v.push_back(s);

        s = SongPlan{};
        s.fileName = "Mixolydian Rock";
        s.title = "Mixolydian Rock in E";
        s.comment = "E, D and A: the flat seventh makes it mixolydian.";
        s.bpm = 128;
        s.keySharps = 4;
        s.scale = "mixolydian";
        s.key = "e";
        s.progression = {{"E", "maj", 4}, {"D", "maj", 4}, {"A", "maj", 4}, {"E", "maj", 4}};
        s.repeats = 8;
        s.feel = Feel::Rock;
        s.compProgram = 29;
        s.bassProgram = 34;
        s.seed = 66;
        v.push_back(s);

        s = SongPlan{};
        s.fileName = "Ballad in F";
        s.title = "Ballad in F";
        s.comment = "Slow and open: let the notes ring.<CRLF>F major, or the chord tones.";
        s.bpm = 72;
        s.keySharps = -1;
        s.scale = "major";
        s.key = "f";
        s.progression = {{"F", "maj7", 4}, {"D", "m7", 4}, {"Bb", "maj7", 4}, {"C", "7", 4}};
        s.repeats = 4;
        s.feel = Feel::Ballad;
        s.compProgram = 48;
        s.bassProgram = 32;
        s.seed = 77;
        v.push_back(s);

        s = SongPlan{};
        s.fileName = "Bossa in A Minor";
        s.title = "Bossa in A Minor";
        s.comment = "A bossa nova in A minor with a minor two-five back home.";
        s.bpm = 126;
        s.minorKey = true;
        s.scale = "minor";
        s.key = "a";
        s.progression = {
            {"A", "m7", 8}, {"D", "m7", 8}, {"B", "m7b5", 4}, {"E", "7", 4}, {"A", "m7", 8}};
        s.repeats = 4;
        s.feel = Feel::Latin;
        s.compProgram = 24;
        s.bassProgram = 32;
        s.seed = 88;
        v.push_back(s);

        s = SongPlan{};
        s.fileName = "Jig in D";
        s.title = "Jig in D";
        s.comment = "Six-eight time: two beats of three in every bar.";
        s.bpm = 150;
        s.beatsPerBar = 6;
        // Six eighth-note beats of 240 ticks make a bar, and each six-beat chord fills exactly
        // one.
        s.beatUnit = 8;
        s.keySharps = 2;
        s.scale = "major";
        s.key = "d";
        s.progression = {{"D", "maj", 6}, {"G", "maj", 6}, {"D", "maj", 6}, {"A", "maj", 6}};
        s.repeats = 8;
        s.feel = Feel::Jig;
        s.compProgram = 21;
        s.bassProgram = 32;
        s.seed = 99;
        v.push_back(s);
        return v;
    }();
    return songs;
}

}  // namespace doveded::songgen
