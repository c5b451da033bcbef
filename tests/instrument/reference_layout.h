/*
 * Recomputes a scale layout as boxes of frets per string, so the real layout can be compared
 * against it. A table R gives each scale element's fret on each string, within twelve frets from
 * lowestFret. Two passes, with stretch allowance l of 0 and then 2, start a box at each of 2n
 * scale positions (the second n an octave up). Each box is walked string by string, deciding per
 * note whether to stay or move to the next string. Every placed fret also goes into a shared
 * union, appended last, including frets of boxes that are later discarded.
 */
#pragma once

// A plain, step-by-step transcription of the scale layout walk: the tables, the two passes of
// boxes and the walk of one box written out as the rules read, with plain vectors. The tests
// compare the real layout against it entry by entry.

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace doveded::testing {

// One fingering box. strings holds values built by encoded: fret g becomes g + 10000 for a tonic,
// and the value is negated for a minus-marked element.
struct ReferenceBox {
    std::vector<std::vector<int>> strings;  // encoded frets per string, in insertion order
    // Tonics met while walking the box. For the union, it is the count of values at 10000 or more.
    int rootNotes = 0;
    bool isUnion = false;
};

// intervals: the scale's relative values (negated for minus-marked elements); open: the sounding
// open note of every string; highestFret: the record's "SupportedFrets".
inline std::vector<ReferenceBox> referenceLayout(const std::vector<int>& interval, int mode,
                                                 int key, int lowestFret, int N, int highestFret,
                                                 bool banjo, const std::vector<int>& open) {
    const int n = static_cast<int>(interval.size());
    // Fewer than four strings, an empty scale or a mode outside the scale gives no boxes, not even
    // the union.
    if (N < 4 || n == 0 || mode < 0 || mode >= n) return {};
    const int SF = highestFret;
    // Non-negative remainder: mod(-3, 12) is 9, where -3 % 12 is -3.
    auto mod = [](int a, int b) { return ((a % b) + b) % b; };
    // Keeps each value once, in first-seen order, so entries line up for the entry-by-entry
    // comparison.
    auto addTo = [](std::vector<int>& set, int v) {
        if (std::find(set.begin(), set.end(), v) == set.end()) set.push_back(v);
    };

    const int tonicOffset = std::abs(interval[std::size_t(mode)]);
    const int ref = interval[0] % 12 + key;
    // An element is a tonic when its pitch class matches the mode's element, so an element twelve
    // semitones from it also counts.
    auto isTonic = [&](int j) { return std::abs(interval[std::size_t(j)]) % 12 == tonicOffset % 12; };
    auto encoded = [&](int j, int g) {
        const int v = g + (isTonic(j) ? 10000 : 0);
        return interval[std::size_t(j)] < 0 ? -v : v;
    };

    const auto strings = static_cast<std::size_t>(N);
    std::vector<std::vector<int>> R(strings, std::vector<int>(static_cast<std::size_t>(n)));
    std::vector<int> start(strings), step(strings);
    for (int s = 0; s < N; ++s) {
        // p is the open string's pitch class measured from the scale's reference note, so R[s][j]
        // becomes the fret of element j on string s.
        const int p = mod(mod(open[std::size_t(s)], 12) + 60 - ref, 12);
        for (int j = 0; j < n; ++j) {
            int v = (std::abs(interval[std::size_t(j)]) - p + 12) % 12;
            // Frets below lowestFret move up an octave, so every R entry lies in
            // lowestFret..lowestFret + 11. With lowestFret 1, an element at fret 0 becomes 12.
            if (v < lowestFret) v += 12;
            R[std::size_t(s)][std::size_t(j)] = v;
        }
        // start[s] is the element with the lowest fret on string s. The strict < keeps the first
        // element on ties.
        int best = 0;
        for (int j = 1; j < n; ++j)
            if (R[std::size_t(s)][std::size_t(j)] < R[std::size_t(s)][std::size_t(best)]) best = j;
        start[std::size_t(s)] = best;
    }
    // The interval to the next string, folded into 0..11: E2 (40) to A2 (45) gives 5, and G3 (55)
    // to B3 (59) gives 4. The last string repeats the step below it.
    for (int s = 0; s + 1 < N; ++s)
        step[std::size_t(s)] = mod(open[std::size_t(s) + 1] - open[std::size_t(s)] + 60, 12);
    step[std::size_t(N) - 1] = step[std::size_t(N) - 2];
    // On a banjo the walk starts on string 1, which leaves the short string 0 out of every box.
    const int b0 = banjo ? 1 : 0;

    std::vector<std::vector<int>> unionSets(strings);
    std::vector<ReferenceBox> out;
    for (int l : {0, 2}) {
        int m = -5;
        int t = 0;
        for (int o = 0; o < 2 * n; ++o) {
            const int F = o < n ? 0 : 12;
            int D = R[std::size_t(b0)][std::size_t((start[std::size_t(b0)] + o) % n)] + F;
            // m is where the previous box started, lowered by each lower note it placed. A start
            // not at least two frets above it is skipped.
            if (D <= m + 1) continue;

            // One box.
            std::vector<std::vector<int>> box(strings);
            std::vector<int> count(strings, 0);
            int p = b0, w = start[std::size_t(b0)];
            bool haveE = false;
            int E = 0, H = 0, I = 0, tonics = 0;
            bool kept = true;
            auto place = [&](int string, int g, int value) {
                addTo(box[std::size_t(string)], value);
                addTo(unionSets[std::size_t(string)], value);
                ++count[std::size_t(string)];
                t = g;
                ++w;
                if (g < D) --D;
                H = std::max(H, g);
                I = std::min(I, g);
                p = string;
            };
            for (int steps = 0; steps < 51; ++steps) {
                // Stops past the top string or once the entry fret is within five frets of
                // highestFret. The 51-step cap bounds the walk.
                if (p >= N || (haveE && E >= SF - 5)) break;
                const int q = (w + o) % n;
                int G = R[std::size_t(p)][std::size_t(q)] + F;
                if (haveE) {
                    while (G < E) G += 12;
                } else {
                    haveE = true;
                    E = H = I = G;
                }
                // Moves when the note lies more than the string's step plus l above the entry
                // fret: with step 5 and l 0, a fret six above E moves.
                auto spanTestMoves = [&] { return !(G - E <= step[std::size_t(p)] + l); };
                bool move;
                // While a string holds at most l + 1 notes, or on the top string, only the span
                // test decides. Otherwise K, the same element on the next string, is weighed
                // against the I..H range first.
                if (p == N - 1 || count[std::size_t(p)] <= l + 1) {
                    move = spanTestMoves();
                } else {
                    const int K = R[std::size_t(p) + 1][std::size_t(q)] + F;
                    if (G > SF)
                        move = true;
                    else if (G - E > l + 3 && I + l - 1 <= K && K <= H)
                        move = true;
                    else if (I <= G && G <= H)
                        move = spanTestMoves();
                    else if (I + l <= K && K <= H)
                        move = true;
                    else if (K > I + l || G < H)
                        move = spanTestMoves();
                    else if (I + l - K < G - H)
                        move = true;
                    else
                        move = spanTestMoves();
                }
                int string = p, g = G;
                if (move) {
                    if (p == N - 1) {
                        // On up the last string while fewer than two tonics were met.
                        if (tonics <= 1 && t <= SF && w <= SF) {
                            for (int extra = 0; extra < 6 && tonics < 2; ++extra) {
                                const int qq = (w + o) % n;
                                int fret = R[std::size_t(N) - 1][std::size_t(qq)] + F;
                                while (fret < t) fret += 12;
                                if (fret > SF) {
                                    kept = false;
                                    break;
                                }
                                if (isTonic(qq)) ++tonics;
                                place(N - 1, fret, encoded(qq, fret));
                            }
                        }
                        break;
                    }
                    const int K = R[std::size_t(p) + 1][std::size_t(q)] + F;
                    // The next string's fret is taken an octave up when it falls more than six
                    // below the entry fret, and it becomes the new entry fret.
                    g = K < E - 6 ? K + 12 : K;
                    E = g;
                    string = p + 1;
                }
                if (g >= SF) break;
                if (isTonic(q)) ++tonics;
                const int value = encoded(q, g);
                // A top-string note is placed only within l frets of the highest so far, or when
                // its value is a positive-encoded tonic. Otherwise the box ends.
                if (string == N - 1 && !(g <= H + l || value >= 10000)) break;
                place(string, g, value);
            }
            m = D;
            // A box is kept only if it was not discarded, met two or more tonics and ended below
            // highestFret. The union was fed either way.
            if (kept && tonics >= 2 && t < SF) out.push_back({box, tonics, false});
        }
    }
    int unionTonics = 0;
    for (const auto& set : unionSets)
        for (int v : set) unionTonics += v >= 10000;
    out.push_back({unionSets, unionTonics, true});
    return out;
}

}  // namespace doveded::testing
