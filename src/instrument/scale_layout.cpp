/*
 * Lays a scale out on the fretboard as a list of position boxes followed by one union of every
 * note placed. run builds, for each string, the fret of each scale degree at or above the lowest
 * fret and the interval to the next string. Then, for two slack values, it walks a box from each
 * of two octaves' worth of starting degrees on the first string. walk climbs degree by degree and
 * decides at each note whether to stay on the string or cross to the next, by comparing stretches
 * with the box's span. Every note placed also goes into union_, which ends the result.
 */
#include "instrument/scale_layout.h"

#include <algorithm>
#include <cstdlib>

#include "theory/notes.h"

namespace doveded {

namespace {

// Fixed size of the per-string arrays; run never uses more strings than this.
constexpr int kMaxStrings = 12;
constexpr int kNone = -1000;  // E before the first note of a box
// Upper bound on the notes tried in one walk, so a box ends even when no other stop is met.
constexpr int kMaxSteps = 51;
// Most notes that may be added up the last string while looking for two tonics.
constexpr int kMaxExtension = 6;

// One walk's result: the notes on each string, the tonics counted, the lowered start fret, and
// whether it may be kept.
struct Box {
    std::vector<MutableIntSet> strings;
    int tonics = 0;
    int d = 0;
    bool keep = true;
};

class Layout {
  public:
    explicit Layout(const ScaleLayoutInput& in) : in_(in) {}
    std::vector<ScaleLayout> run();

  private:
    Box walk(int o, int slack, int d);
    // Degrees compare by absolute interval, so a negative interval marks its notes without
    // changing their pitch.
    bool tonic(int degree) const { return std::abs(iv_[std::size_t(degree)]) % 12 == tonic_ % 12; }
    // The stored value is the fret plus kTonic for a tonic degree, negated when the degree's
    // interval is negative; fret 3 of a tonic gives 3 + kTonic.
    int encode(int degree, int fret) const {
        const int v = fret + (tonic(degree) ? ScaleLayout::kTonic : 0);
        return iv_[std::size_t(degree)] < 0 ? -v : v;
    }
    int r(int s, int degree) const { return table_[std::size_t(s)][std::size_t(degree)]; }

    const ScaleLayoutInput& in_;
    std::vector<int> iv_;
    int n_ = 0;                                        // degrees
    int strings_ = 0;                                  // N
    int sf_ = 0;                                       // highest fret
    int tonic_ = 0;                                    // the mode's tonic offset
    int first_ = 0;                                    // b0
    int lastFret_ = 0;                                 // t, carried from box to box within a pass
    std::array<std::vector<int>, kMaxStrings> table_;  // R[s][j]
    std::array<int, kMaxStrings> start_{};
    std::array<int, kMaxStrings> step_{};
    std::vector<MutableIntSet> union_;
};

std::vector<ScaleLayout> Layout::run() {
    strings_ = std::min({in_.strings, static_cast<int>(in_.openNotes.size()), kMaxStrings});
    iv_ = in_.intervals;
    n_ = static_cast<int>(iv_.size());
    // Fewer than four usable strings, no intervals, or a mode outside them gives no layouts, not
    // even the union.
    if (strings_ < 4 || n_ == 0 || in_.mode < 0 || in_.mode >= n_) return {};
    sf_ = in_.supportedFrets;
    tonic_ = std::abs(iv_[std::size_t(in_.mode)]);
    const int ref = iv_[0] % 12 + in_.key;
    for (int s = 0; s < strings_; ++s) {
        const int open = in_.openNotes[std::size_t(s)];
        // ps is the open string's pitch class counted from the key's first degree, so fret
        // (interval − ps) mod 12 sounds that degree.
        const int ps = mod12(mod12(open) + 60 - ref);
        auto& row = table_[std::size_t(s)];
        row.resize(std::size_t(n_));
        int best = 0;
        for (int j = 0; j < n_; ++j) {
            // Frets are lifted an octave at a time, so no note lies below lowestFret.
            int fret = (std::abs(iv_[std::size_t(j)]) - ps + 12) % 12;
            while (fret < in_.lowestFret) fret += 12;
            row[std::size_t(j)] = fret;
            // start_ keeps the degree with the lowest fret on each string, where walks begin.
            if (fret < row[std::size_t(best)]) best = j;
        }
        start_[std::size_t(s)] = best;
        // step_ is the interval to the next string in semitones mod 12; the last string has none
        // and copies the one below, which the four-string check makes present.
        if (s + 1 < strings_)
            step_[std::size_t(s)] = mod12(in_.openNotes[std::size_t(s) + 1] - open + 60);
    }
    step_[std::size_t(strings_ - 1)] = step_[std::size_t(strings_ - 2)];
    // A five-string banjo's short string is left out: walks start on string 1.
    first_ = in_.banjo ? 1 : 0;
    union_.assign(std::size_t(strings_), MutableIntSet{});

    auto makeLayout = [&](std::vector<MutableIntSet> sets, int rootNotes, bool isUnion) {
        ScaleLayout layout;
        layout.keyNote = in_.key;
        layout.modeNoteOffet = tonic_;
        layout.rootNotes = rootNotes;
        layout.isUnion = isUnion;
        layout.strings = std::move(sets);
        layout.scaleDefinition = in_.definition;
        return layout;
    };

    std::vector<ScaleLayout> result;
    // The slack-2 pass lets boxes stretch further before crossing strings; its boxes follow the
    // first pass's.
    for (int slack : {0, 2}) {
        int threshold = -5;
        lastFret_ = 0;
        // Starting degrees run over two octaves; the second n_ starts lie 12 frets higher.
        for (int o = 0; o < 2 * n_; ++o) {
            const int octave = o < n_ ? 0 : 12;
            const int degree = (start_[std::size_t(first_)] + o) % n_;
            const int d = r(first_, degree) + octave;
            // A start not at least two frets above the previous walk's lowered start fret is
            // skipped.
            if (d <= threshold + 1) continue;
            Box box = walk(o, slack, d);
            threshold = box.d;
            // A box counts only with two tonics and when this pass's last fret is below the top;
            // lastFret_ may still hold a note from an earlier box if this walk placed none.
            if (box.keep && box.tonics >= 2 && lastFret_ < sf_)
                result.push_back(makeLayout(std::move(box.strings), box.tonics, false));
        }
    }
    // The union holds the notes of every walk, kept or not, and is always appended last.
    int unionTonics = 0;
    for (const auto& set : union_)
        for (int v : set) unionTonics += v >= ScaleLayout::kTonic;
    result.push_back(makeLayout(union_, unionTonics, true));
    return result;
}

Box Layout::walk(int o, int slack, int d) {
    const int octave = o < n_ ? 0 : 12;
    const int last = strings_ - 1;
    Box box;
    box.strings.assign(std::size_t(strings_), MutableIntSet{});
    box.d = d;
    std::array<int, kMaxStrings> notesOnString{};
    // p is the current string, w the degree counter (start degree plus notes placed), e the first
    // fret on the current string, and high and low the box's span.
    int p = first_;
    int w = start_[std::size_t(first_)];
    int e = kNone, high = 0, low = 0;

    auto place = [&](int string, int degree, int fret, int encoded) {
        box.strings[std::size_t(string)].add(encoded);
        union_[std::size_t(string)].add(encoded);
        ++notesOnString[std::size_t(string)];
        lastFret_ = fret;
        ++w;
        // Each note placed below d lowers d by one, not to the note's fret; run uses the result as
        // the next threshold.
        if (fret < box.d) --box.d;
        high = std::max(high, fret);
        low = std::min(low, fret);
        p = string;
        (void)degree;
    };

    for (int stepCount = 0; stepCount < kMaxSteps; ++stepCount) {
        // A walk ends past the last string or once the current string starts within five frets of
        // the top.
        if (p >= strings_ || (e != kNone && e >= sf_ - 5)) break;
        const int q = (w + o) % n_;
        int g = r(p, q) + octave;
        // After the first note, later notes are raised by octaves until they are not below the
        // current string's first fret.
        if (e != kNone) {
            while (g < e) g += 12;
        } else {
            e = high = low = g;
        }
        // Moves when the stretch from the string's first fret exceeds the interval to the next
        // string plus slack.
        const auto spanTestMoves = [&] { return g - e > step_[std::size_t(p)] + slack; };
        bool move;
        // On the last string, or while the string holds at most slack + 1 notes, only the stretch
        // decides; otherwise the same degree k on the next string is weighed against the span
        // low..high.
        if (p == last || notesOnString[std::size_t(p)] <= slack + 1) {
            move = spanTestMoves();
        } else {
            const int k = r(p + 1, q) + octave;
            if (g > sf_)
                move = true;
            else if (g - e > slack + 3 && low + slack - 1 <= k && k <= high)
                move = true;
            else if (low <= g && g <= high)
                move = spanTestMoves();
            else if (low + slack <= k && k <= high)
                move = true;
            else if (k > low + slack || g < high)
                move = spanTestMoves();
            else if (low + slack - k < g - high)
                move = true;
            else
                move = spanTestMoves();
        }

        int string = p;
        int fret = g;
        if (move) {
            if (p == last) {
                // Off the last string with fewer than two tonics: carry on up the last string.
                if (box.tonics <= 1 && lastFret_ <= sf_ && w <= sf_) {
                    // A note beyond the highest fret voids the box; otherwise up to six notes are
                    // added until two tonics are counted, and the walk ends either way.
                    for (int extra = 0; extra < kMaxExtension && box.tonics < 2; ++extra) {
                        const int degree = (w + o) % n_;
                        int next = r(last, degree) + octave;
                        while (next < lastFret_) next += 12;
                        if (next > sf_) {
                            box.keep = false;
                            break;
                        }
                        if (tonic(degree)) ++box.tonics;
                        place(last, degree, next, encode(degree, next));
                    }
                }
                break;
            }
            const int k = r(p + 1, q) + octave;
            // On the next string the degree is taken an octave up when it would lie more than six
            // frets below where the current string started.
            fret = k < e - 6 ? k + 12 : k;
            e = fret;
            string = p + 1;
        }
        // A note at or past the highest fret ends the box without being placed.
        if (fret >= sf_) break;
        if (tonic(q)) ++box.tonics;
        const int encoded = encode(q, fret);
        // On the last string only tonics and notes within slack of the box's top fret are placed;
        // the first other note ends the box.
        if (string == last && !(fret <= high + slack || encoded >= ScaleLayout::kTonic)) break;
        place(string, q, fret, encoded);
    }
    return box;
}

}  // namespace

// Each call builds a fresh Layout, so its tables and union start empty.
std::vector<ScaleLayout> layoutScale(const ScaleLayoutInput& input) {
    return Layout(input).run();
}

}  // namespace doveded
