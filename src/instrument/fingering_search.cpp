#include "instrument/fingering_search.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <unordered_set>

#include "theory/notes.h"
#include "theory/spelling.h"

namespace doveded {

namespace {

constexpr int kMuted = Chord::kMuted;
constexpr int kMaxStrings = Chord::kMaxStrings;
// Frets the scoring tables cover; the search never goes past the highest fret plus the span.
constexpr int kMaxFret = 63;

// The frets a fingering plays, lowest first, with the number of strings at each: the
// histogram of the scoring, kept as a short sorted list.
struct FretCounts {
    int size = 0;
    std::array<int, kMaxStrings> fret{};
    std::array<int, kMaxStrings> count{};

    void add(int f) {
        int i = 0;
        while (i < size && fret[std::size_t(i)] < f) ++i;
        if (i < size && fret[std::size_t(i)] == f) {
            ++count[std::size_t(i)];
            return;
        }
        for (int j = size; j > i; --j) {
            fret[std::size_t(j)] = fret[std::size_t(j) - 1];
            count[std::size_t(j)] = count[std::size_t(j) - 1];
        }
        fret[std::size_t(i)] = f;
        count[std::size_t(i)] = 1;
        ++size;
    }
    int countAt(int f) const {
        for (int i = 0; i < size; ++i)
            if (fret[std::size_t(i)] == f) return count[std::size_t(i)];
        return 0;
    }
};

// A run of adjacent strings on one fret.
struct Run {
    int fret, first, last;
};

// The finger assignment (chordPlayabilityAndFingering): fills the slots and returns the
// assignment's own priority.
// With `placeUnplayable` false a fingering found unplayable (priority 1000 or more) gets no
// finger slots: the search drops it anyway.
int assignFingers(const int* x, int n, const FretCounts& histogram, int capo, bool banjo,
                  FingeringPriority& out, bool placeUnplayable) {
    const bool banjoRule = banjo && capo < 5 && n > 0 && x[0] == 5;

    // The frets to finger, lowest first, and how many fingers they need.
    int lowest = -1;
    int fingersNeeded = 0;  // R0
    std::array<int, kMaxStrings> frets{};
    int fretCount = 0;
    for (int i = 0; i < histogram.size; ++i) {
        const int fret = histogram.fret[std::size_t(i)];
        const int count = histogram.count[std::size_t(i)];
        if (fret == capo) continue;
        if (lowest == -1) lowest = fret;
        if (banjoRule && count == 1) {
            // The short string's nut needs no finger of its own.
            if (lowest == 5) lowest = -1;
        } else {
            fingersNeeded += count;
        }
        frets[std::size_t(fretCount++)] = fret;
    }

    // Runs of adjacent strings on one fret; each extension off the lowest fret saves a finger.
    std::array<Run, kMaxStrings> runs;
    int runCount = 0;
    int barres = 0;
    for (int s = 0; s < n; ++s) {
        const int fret = x[s];
        if (fret <= 0) continue;
        // The banjo's short string at its nut rings open: like a string at the capo, it forms
        // no run and gets no finger.
        if (banjoRule && s == 0) continue;
        const bool sameAsBefore = s > 0 && x[s - 1] == fret;
        if (capo > 0 && fret == capo) {
            if (sameAsBefore) ++barres;
            continue;
        }
        // The string before it, on the same fret, ends the last run made.
        if (sameAsBefore && runCount > 0 && runs[std::size_t(runCount - 1)].fret == fret) {
            runs[std::size_t(runCount - 1)].last = s;
            if (fret != lowest) ++barres;
        } else {
            runs[std::size_t(runCount++)] = Run{fret, s, s};
        }
    }
    const int needed = fingersNeeded - barres;  // R

    // A barre over the lowest fret must not cross a string fretted lower (or not played).
    bool playable = true;
    if (fretCount > 0 && fingersNeeded >= 5) {
        const int fret = frets[0];
        int first = -1, last = -1;
        for (int r = 0; r < runCount; ++r)
            if (runs[std::size_t(r)].fret == fret) {
                if (first < 0) first = runs[std::size_t(r)].first;
                last = runs[std::size_t(r)].last;
            }
        for (int s = first; first >= 0 && s < last; ++s)
            if (x[s] < fret) playable = false;
    }

    // Every played string that follows a muted one after an earlier played string: a strum
    // cannot skip a string, so each such gap rules the fingering out, whichever way its
    // fingers are found.
    int gaps = 0;
    int lastPlayed = -1;
    for (int s = 0; s < n; ++s) {
        if (x[s] == kMuted) continue;
        if (lastPlayed >= 0 && s - lastPlayed > 1) ++gaps;
        lastPlayed = s;
    }
    auto priority = [&]() -> int {
        if (playable && needed <= 4) return barres + 1000 * gaps;

        // Too many fingers: see whether a barre on the lowest (and then the highest) fret saves
        // enough of them.
        std::array<int, kMaxStrings> barreTemplate;
        barreTemplate.fill(kMuted);
        auto coverFret = [&](int fret) {
            int first = -1, last = -1;
            for (int s = 0; s < n; ++s)
                if (x[s] == fret) {
                    if (first == -1) first = s;
                    last = s;
                }
            for (int s = first; s >= 0 && s <= last; ++s) barreTemplate[std::size_t(s)] = fret;
        };
        auto nothingBelowTemplate = [&] {
            for (int s = 0; s < n; ++s)
                if (barreTemplate[std::size_t(s)] != kMuted && x[s] < barreTemplate[std::size_t(s)])
                    return false;
            return true;
        };
        const int atLowest = lowest >= 0 ? histogram.countAt(lowest) : 0;
        if (atLowest >= 2) coverFret(lowest);
        int left = fingersNeeded - atLowest;  // R1
        if (left < 4 && nothingBelowTemplate()) return 1000 * gaps;
        if (histogram.size > 0) {
            const int highestFret = histogram.fret[std::size_t(histogram.size - 1)];
            const int atHighest = histogram.count[std::size_t(histogram.size - 1)];
            left -= atHighest;
            if (atHighest >= 2) coverFret(highestFret);
        }
        if (left < 3 && nothingBelowTemplate()) return 1000 * gaps;
        return 1000 + 1000 * gaps;
    }();
    if (priority >= 1000 && !placeUnplayable) return priority;

    int finger = 1;          // h
    int remaining = needed;  // Rr
    int previous = -1;
    for (int idx = 0; idx < fretCount; ++idx) {
        const int fret = frets[std::size_t(idx)];
        int firstRun = -1, lastRun = -1;
        for (int r = 0; r < runCount; ++r)
            if (runs[std::size_t(r)].fret == fret) {
                if (firstRun < 0) firstRun = r;
                lastRun = r;
            }
        if (firstRun < 0) {
            previous = fret;
            continue;
        }
        if (idx == 0 && fingersNeeded >= 5) {
            const int first = runs[std::size_t(firstRun)].first;
            const int last = runs[std::size_t(lastRun)].last;
            if (playable && finger <= 4) {
                out.setFingeringForFinger(finger, fret, first, last);
                --remaining;
                ++finger;
            }
        } else {
            if (previous >= 1 && fret >= previous + 2 && remaining <= 4 - finger)
                finger = std::min(finger + (fret - previous - 1), 5 - remaining);
            const bool highest = idx == fretCount - 1;
            for (int r = firstRun; r <= lastRun; ++r) {
                const Run& run = runs[std::size_t(r)];
                if (run.fret != fret) continue;
                const int s = run.first, e = run.last;
                if (r == lastRun && highest && e - s == 1 && finger < 4) {
                    out.setFingeringForFinger(finger, fret, s, s);
                    out.setFingeringForFinger(finger + 1, fret, e, e);
                    remaining -= 2;
                    finger += 2;
                } else if (finger <= 4) {
                    out.setFingeringForFinger(finger, fret, s, e);
                    --remaining;
                    ++finger;
                }
            }
        }
        previous = fret;
    }

    return priority;
}

// Finger movement (addFingeringDifficulty): fret and string jumps between successive fingers.
int fingeringDifficulty(const FingeringPriority& f) {
    int total = 0;
    int previousFret = -1, previousLast = -1;
    for (int finger = 0; finger < FingeringPriority::kSlots; ++finger) {
        if (!f.fingerisUsed(finger)) continue;
        const int fret = f.fretForFinger(finger), last = f.endForFinger(finger);
        if (previousFret >= 1) {
            const int a = std::abs(fret - previousFret);
            const int s = std::abs(last - previousLast);
            total += (a > 1 ? a : 0) + a * s + (s > 1 ? s : 0);
        }
        previousFret = fret;
        previousLast = last;
    }
    return total;
}

int scoreFrets(const int* x, int n, int capo, bool banjo, FingeringPriority& out,
               bool placeUnplayable = true) {
    int d = 100;
    int lowest = 1 << 20, highest = -1;
    FretCounts histogram;
    for (int s = 0; s < n; ++s) {
        const int fret = x[s];
        if (fret == kMuted) {
            d += 5;
            continue;
        }
        if (fret == 0) {
            d -= 2;
        } else if (fret > 0) {
            d -= 1;
            lowest = std::min(lowest, fret);
            highest = std::max(highest, fret);
        }
        if (fret >= 0) histogram.add(fret);
    }
    int e = d;
    if (highest >= 0 && lowest < highest && highest - lowest <= 10)
        e = d + (highest - lowest) * (highest - lowest) + lowest / 4;

    out = FingeringPriority{};
    const int fingerPriority = assignFingers(x, n, histogram, capo, banjo, out, placeUnplayable);
    const int difficulty = fingeringDifficulty(out);
    const int score = e + histogram.size + difficulty + fingerPriority;
    out.setPriority(score);
    return score;
}

// Where a result came from, so that sorting by score keeps the order of discovery.
struct Found {
    int priority;
    std::uint32_t pass;  // bass choice, bass string and bass fret, counted
    std::uint64_t combination;
    std::uint8_t shortenedAt;  // 0 for the whole combination, else the first muted string
    std::array<std::int8_t, kMaxStrings> frets;
    FingeringPriority fingering;
};

// A shortened fingering as a key: the frets packed into two words.
struct Pattern {
    std::uint64_t lo = 0, hi = 0;
    bool operator==(const Pattern&) const = default;
};
struct PatternHash {
    std::size_t operator()(const Pattern& p) const {
        return std::hash<std::uint64_t>{}(p.lo * 0x9E3779B97F4A7C15ull ^ p.hi);
    }
};

class Search {
  public:
    explicit Search(const FingeringSearchInput& in)
        : in_(in),
          n_(std::clamp(in.strings, 0, kMaxStrings)),
          span_(in.span),
          capo_(in.capo),
          highestFret_(std::clamp(in.highestFret, 0, kMaxFret - 12)) {}

    std::vector<Chord> run();

  private:
    std::string slashSuffix(int note) const;
    std::string slashNameFor(const std::array<int, kMaxStrings>& frets) const;
    void expand();
    void walk(int s, unsigned mask, int lo, int hi, std::uint64_t combination, int runs,
              int frettedStrings);
    bool needsTooManyFingers(int runs, int frettedStrings, int lo, int hi) const;
    void emit(int shortenedAt, std::uint64_t combination, int lo);
    bool fretted(int s, int fret) const { return fret > 0 && !(in_.banjo && s == 0 && fret <= 5); }

    const FingeringSearchInput& in_;
    const int n_;
    const int span_;
    const int capo_;
    const int highestFret_;

    // The current pass.
    int bass_ = 0;
    int base_ = 0;
    std::uint32_t pass_ = 0;
    unsigned full_ = 0;
    std::array<int, kMaxStrings> size_{};
    std::array<std::array<int, kMaxStrings>, kMaxStrings> candidates_{};
    std::array<std::array<unsigned, kMaxStrings>, kMaxStrings> candidateMask_{};
    std::array<std::uint64_t, kMaxStrings + 1> weight_{};
    std::array<unsigned, kMaxStrings + 1> availableAbove_{};
    std::array<int, kMaxStrings> frets_{};
    // Strings on each fret in the current prefix, for the finger bound (no capo, no banjo).
    bool boundFingers_ = false;
    std::array<std::uint8_t, kMaxFret + 1> onFret_{};

    std::vector<Found> found_;
    std::unordered_set<Pattern, PatternHash> shortened_;
};

std::vector<Chord> Search::run() {
    const auto& definition = in_.definition;
    if (!definition || n_ <= 0) return {};
    const int root = in_.root;
    const bool inversions = n_ < 6 || in_.showInversions;
    const int lastBass = in_.powerChord ? n_ - 2 : n_ - 3;

    for (const auto& values : definition->possibleChordValues()) {
        const int count = static_cast<int>(values.size());
        if (count == 0) continue;
        // Only combinations holding every value's pitch class are kept; a variant whose values
        // share pitch classes can never be complete.
        unsigned full = 0;
        for (int v : values) full |= 1u << mod12(v + root - 1);
        const bool completable = std::popcount(full) == count;
        full_ = full;

        const int choices = in_.powerChord ? 1 : (inversions ? count : 1);
        for (int w = 0; w < choices; ++w) {
            base_ = n_ < 6 ? 10 + w : 100 * w;
            const int bassPitch = root + 60 + (values[std::size_t(w)] - 1) % 12;
            for (int i = 0; i <= lastBass; ++i) {
                const int p0 = (bassPitch - in_.openNotes[std::size_t(i)]) % 12;
                const int lowestFret =
                    (i == 0 && in_.banjo && capo_ < 5 && p0 < 5) ? 5 : capo_;  // E
                for (int f = p0; f <= highestFret_ - span_; f += 12) {
                    if (f < lowestFret) continue;
                    // A bass that rings open lets the other strings reach further: at the
                    // lowest usable fret, and on a banjo's short string at its own nut (fret 5
                    // below a capo at 5), where it sounds the note the instrument is tuned to.
                    const bool openBass =
                        f == lowestFret || (i == 0 && in_.banjo && capo_ < 5 && f == 5);
                    ++pass_;
                    if (!completable) continue;
                    bass_ = i;
                    for (int s = 0; s < n_; ++s) {
                        size_[std::size_t(s)] = 1;
                        candidates_[std::size_t(s)][0] = kMuted;
                        candidateMask_[std::size_t(s)][0] = 0;
                    }
                    candidates_[std::size_t(i)][0] = f;
                    candidateMask_[std::size_t(i)][0] = 1u
                                                        << mod12(f + in_.openNotes[std::size_t(i)]);
                    for (int j = i + 1; j < n_; ++j) {
                        auto& sz = size_[std::size_t(j)];
                        auto& cand = candidates_[std::size_t(j)];
                        const int open = in_.openNotes[std::size_t(j)];
                        for (int k = 1; k <= count; ++k) {
                            const int v = values[std::size_t(k % count)];
                            int d = ((v + root + 11) % 12 - (f + open) % 12) % 12;
                            if (d < -6) d += 12;
                            if (d > 6) d -= 12;
                            const int ad = std::abs(d);
                            if (!((ad < span_ || (openBass && ad < 6)) && f + d >= lowestFret))
                                continue;
                            const int fret = f + d;
                            if (cand[0] == kMuted) {
                                cand[0] = fret;
                                candidateMask_[std::size_t(j)][0] = 1u << mod12(fret + open);
                                continue;
                            }
                            if (std::find(cand.begin(), cand.begin() + sz, fret) !=
                                cand.begin() + sz)
                                continue;
                            candidateMask_[std::size_t(j)][std::size_t(sz)] = 1u
                                                                              << mod12(fret + open);
                            cand[std::size_t(sz++)] = fret;
                        }
                    }
                    expand();
                }
            }
        }
    }

    std::sort(found_.begin(), found_.end(), [](const Found& a, const Found& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        if (a.pass != b.pass) return a.pass < b.pass;
        if (a.combination != b.combination) return a.combination < b.combination;
        return a.shortenedAt < b.shortenedAt;
    });

    std::vector<Chord> result;
    result.reserve(found_.size());
    std::array<int, kMaxStrings> frets{};
    for (const auto& f : found_) {
        for (int s = 0; s < n_; ++s) frets[std::size_t(s)] = f.frets[std::size_t(s)];
        Chord chord(std::span<const int>(frets.data(), std::size_t(n_)), definition);
        chord.priority = f.priority;
        chord.keyNote = root;
        chord.name = slashNameFor(frets);
        chord.fingering = f.fingering;
        result.push_back(std::move(chord));
    }
    return result;
}

// The slash part of a fingering's name: the lowest note that sounds is its bass, whichever
// string plays it (on a ukulele in re-entrant tuning the first string sounds above the
// second; a banjo's short string above the others). Nothing when the bass is the root.
std::string Search::slashNameFor(const std::array<int, kMaxStrings>& frets) const {
    std::optional<int> lowest;
    for (int s = 0; s < n_; ++s) {
        const int fret = frets[std::size_t(s)];
        if (fret < 0) continue;
        const int note = in_.openNotes[std::size_t(s)] + fret;
        if (!lowest || note < *lowest) lowest = note;
    }
    if (!lowest || mod12(*lowest) == mod12(in_.root)) return "";
    return slashSuffix(*lowest);
}

// "/" and the bass note's name, cut to its first two characters (C♯ stays whole). The bass
// is named as a tone of the chord (D7/F♯, C♭ major/E♭) when it is one.
std::string Search::slashSuffix(int note) const {
    std::string name = in_.noteName ? in_.noteName(note) : std::string();
    if (in_.definition && !name.empty()) {
        if (const auto root = parseSpelledNote(in_.noteName ? in_.noteName(in_.root) : ""))
            if (auto member = in_.definition->realNoteNameForNote(note, *root); member != "X")
                name = std::move(member);
    }
    std::size_t end = 0;
    for (int chars = 0; chars < 2 && end < name.size(); ++chars) {
        ++end;
        while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) ++end;
    }
    std::string suffix = "/";
    suffix.append(name, 0, end);
    return suffix;
}

void Search::expand() {
    // Weight of each string in the combination number: string 0 varies fastest.
    weight_[0] = 1;
    for (int s = 0; s < n_; ++s)
        weight_[std::size_t(s) + 1] =
            weight_[std::size_t(s)] * std::uint64_t(size_[std::size_t(s)]);
    availableAbove_[std::size_t(n_)] = 0;
    for (int s = n_ - 1; s >= 0; --s) {
        unsigned m = 0;
        for (int k = 0; k < size_[std::size_t(s)]; ++k)
            m |= candidateMask_[std::size_t(s)][std::size_t(k)];
        availableAbove_[std::size_t(s)] = availableAbove_[std::size_t(s) + 1] | m;
    }
    if ((availableAbove_[0] & full_) != full_) return;
    for (int s = 0; s <= bass_; ++s) frets_[std::size_t(s)] = kMuted;
    const int f = candidates_[std::size_t(bass_)][0];
    frets_[std::size_t(bass_)] = f;
    const bool isFretted = fretted(bass_, f);
    boundFingers_ = capo_ == 0 && !in_.banjo;
    if (isFretted) ++onFret_[std::size_t(f)];
    walk(bass_ + 1, candidateMask_[std::size_t(bass_)][0], isFretted ? f : 99, isFretted ? f : 0, 0,
         isFretted ? 1 : 0, isFretted ? 1 : 0);
    if (isFretted) --onFret_[std::size_t(f)];
}

// Without a capo and off the banjo, a prefix whose fretted strings form five or more separate
// runs needs more than four fingers whatever is added, and a barre on its lowest and highest
// frets cannot save enough of them either: every fingering built on it scores 1000 or more and
// would be dropped.
bool Search::needsTooManyFingers(int runs, int frettedStrings, int lo, int hi) const {
    if (!boundFingers_ || runs < 5) return false;
    int first = 0, second = 0;
    for (int fret = lo; fret <= hi; ++fret) {
        const int c = onFret_[std::size_t(fret)];
        if (c > first) {
            second = first;
            first = c;
        } else if (c > second) {
            second = c;
        }
    }
    return frettedStrings - first >= 4 && frettedStrings - first - second >= 3;
}

void Search::walk(int s, unsigned mask, int lo, int hi, std::uint64_t combination, int runs,
                  int frettedStrings) {
    if (s == n_) {
        if (mask == full_) emit(0, combination, lo);
        return;
    }
    // A complete prefix is a shortened variant: strings s and above muted. One whose last
    // string is muted is the same fingering as the shorter prefix, met first.
    if (mask == full_ && frets_[std::size_t(s) - 1] != kMuted) emit(s, combination, lo);

    const int size = size_[std::size_t(s)];
    const auto& cand = candidates_[std::size_t(s)];
    const unsigned above = availableAbove_[std::size_t(s) + 1];
    for (int digit = 0; digit < size; ++digit) {
        const int k = (digit + 1) % size;  // each string starts from its second candidate
        const int fret = cand[std::size_t(k)];
        const unsigned m = mask | candidateMask_[std::size_t(s)][std::size_t(k)];
        if ((m | above) != full_) continue;
        const auto next = combination + std::uint64_t(digit) * weight_[std::size_t(s)];
        frets_[std::size_t(s)] = fret;
        if (!fretted(s, fret)) {
            walk(s + 1, m, lo, hi, next, runs, frettedStrings);
            continue;
        }
        const int l = std::min(lo, fret), h = std::max(hi, fret);
        if (h - l >= span_) continue;
        const int r = runs + (frets_[std::size_t(s) - 1] == fret ? 0 : 1);
        ++onFret_[std::size_t(fret)];
        if (!needsTooManyFingers(r, frettedStrings + 1, l, h))
            walk(s + 1, m, l, h, next, r, frettedStrings + 1);
        --onFret_[std::size_t(fret)];
    }
}

void Search::emit(int shortenedAt, std::uint64_t combination, int lo) {
    std::array<int, kMaxStrings> x;
    const int played = shortenedAt == 0 ? n_ : shortenedAt;
    for (int s = 0; s < n_; ++s) x[std::size_t(s)] = s < played ? frets_[std::size_t(s)] : kMuted;
    if (shortenedAt != 0) {
        Pattern p;
        for (int s = 0; s < n_; ++s) {
            const auto byte = std::uint64_t(std::uint8_t(std::int8_t(x[std::size_t(s)])));
            if (s < 8)
                p.lo |= byte << (8 * s);
            else
                p.hi |= byte << (8 * (s - 8));
        }
        if (!shortened_.insert(p).second) return;
    }
    Found f{};
    const int score = scoreFrets(x.data(), n_, capo_, in_.banjo, f.fingering, false);
    // The position added to the score is the lowest fretted fret. On a banjo a fingering with
    // none (every string open, the short string at most at its nut) is in the open position.
    const int position = (in_.banjo && lo == 99) ? capo_ : lo;
    f.priority = base_ + position + score;
    if (f.priority > 999) return;
    f.pass = pass_;
    f.combination = combination;
    f.shortenedAt = static_cast<std::uint8_t>(shortenedAt);
    for (int s = 0; s < n_; ++s)
        f.frets[std::size_t(s)] = static_cast<std::int8_t>(x[std::size_t(s)]);
    found_.push_back(f);
}

}  // namespace

int chordPriority(std::span<const int> frets, int capo, bool banjo, FingeringPriority& fingering) {
    std::array<int, kMaxStrings> x{};
    const int n = static_cast<int>(std::min<std::size_t>(frets.size(), kMaxStrings));
    for (int s = 0; s < n; ++s) x[std::size_t(s)] = frets[std::size_t(s)];
    return scoreFrets(x.data(), n, capo, banjo, fingering);
}

std::vector<Chord> searchFingerings(const FingeringSearchInput& input) {
    return Search(input).run();
}

}  // namespace doveded
