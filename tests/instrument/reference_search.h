/*
 * Rebuilds the fingering search's result list by brute force, so the real search can be compared
 * against it. For each chord value set and each chosen bass tone, it fixes a bass string and fret.
 * It then collects, for every higher string, the chord-tone frets within reach, and enumerates
 * every combination. Complete combinations, plus first-seen variants with the top strings muted,
 * are scored with chordPriority and given a slash name. The list is then stably sorted by
 * priority.
 */
#pragma once

// A plain, unoptimised transcription of the fingering search: every combination is built in
// order, shortened variants are registered as they appear and the list is sorted stably. The
// tests compare the real search, which cuts hopeless combinations off early, against it.

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "instrument/fingering_search.h"
#include "theory/notes.h"
#include "theory/spelling.h"

namespace doveded::testing {

// One fingering: frets per string with -99 for a muted string, its priority (lower sorts first)
// and a slash suffix, which may be empty.
struct ReferenceResult {
    std::vector<int> frets;
    int priority;
    std::string name;
};

// `byChecksum`: identify shortened fingerings by their checksum alone, as a registry of
// checksums would; otherwise by their frets.
inline std::vector<ReferenceResult> referenceSearch(const FingeringSearchInput& in,
                                                    bool byChecksum = false) {
    const int n = in.strings, r = in.root, c = in.capo, S = in.span, M = in.highestFret;
    std::vector<ReferenceResult> out;
    std::set<std::vector<int>> registry;
    std::set<std::int32_t> checksums;
    // Sums each fret times (index + 151) with unsigned wraparound: {0, 2} gives 0*151 + 2*152 =
    // 304.
    auto checksum = [](const std::vector<int>& x) {
        std::uint32_t s = 0;
        for (std::size_t i = 0; i < x.size(); ++i) s += std::uint32_t(x[i] * int(i + 151));
        return std::int32_t(s);
    };
    for (const auto& V : in.definition->possibleChordValues()) {
        const int count = int(V.size());
        if (count == 0) continue;
        // Power chords try only the first value as bass. So do six-or-more-string instruments
        // unless showInversions is set; otherwise every value in the set takes a turn.
        const int choices = in.powerChord ? 1 : ((n < 6 || in.showInversions) ? count : 1);
        for (int W = 0; W < choices; ++W) {
            // Values are 1-based, so value 1 puts the bass on the root's pitch class at r + 60.
            const int P = r + 60 + (V[W] - 1) % 12;
            // The bass string leaves at least two strings above it, or one for power chords. On
            // six strings that means strings 0 to 3.
            const int lastBass = in.powerChord ? n - 2 : n - 3;
            for (int i = 0; i <= lastBass; ++i) {
                const int p0 = (P - in.openNotes[i]) % 12;
                // The lowest usable fret is the capo. The exception is a banjo's short string
                // under a capo below 5: when the bass pitch class falls below fret 5, it starts at
                // its nut, fret 5.
                const int E = (i == 0 && in.banjo && c < 5 && p0 < 5) ? 5 : c;
                // f runs through each octave of the bass pitch class, stopping where a full span
                // would pass highestFret.
                for (int f = p0; f <= M - S; f += 12) {
                    if (f < E) continue;
                    // Every string starts muted, and strings below the bass stay that way.
                    std::vector<std::vector<int>> sets(n, std::vector<int>{-99});
                    sets[i] = {f};
                    for (int j = i + 1; j < n; ++j)
                        for (int k = 1; k <= count; ++k) {
                            // The signed move from the bass fret to the chord tone on string j,
                            // folded into -6..6: -8 becomes 4 and 7 becomes -5.
                            int d =
                                ((V[k % count] + r + 11) % 12 - (f + in.openNotes[j]) % 12) % 12;
                            if (d < -6) d += 12;
                            if (d > 6) d -= 12;
                            // A bass ringing open: at E, or the banjo's short string at
                            // its nut.
                            const bool open = f == E || (i == 0 && in.banjo && c < 5 && f == 5);
                            // A tone is kept when it is within the span, or within five frets of
                            // an open bass, and not below the lowest usable fret. A string with no
                            // kept tone stays muted.
                            if ((std::abs(d) < S || (open && std::abs(d) < 6)) && f + d >= E) {
                                auto& s = sets[j];
                                if (s.size() == 1 && s[0] == -99) s.clear();
                                if (std::find(s.begin(), s.end(), f + d) == s.end())
                                    s.push_back(f + d);
                            }
                        }
                    // T is the number of combinations, one candidate per string.
                    long long T = 1;
                    for (auto& s : sets) T *= static_cast<long long>(s.size());
                    // Bass choice W adds 10 + W below six strings and 100 * W from six strings up.
                    const int base = n < 6 ? 10 + W : 100 * W;
                    // The slash name: the lowest sounding note when it is not the root,
                    // written as the chord's tone on that degree.
                    auto slashOf = [&](const std::vector<int>& X) -> std::string {
                        // Muted strings are skipped. No sounding note, or a lowest note on the
                        // root's pitch class, gives no slash.
                        int lowest = 999;
                        for (int s = 0; s < n; ++s)
                            if (X[s] != -99) lowest = std::min(lowest, in.openNotes[s] + X[s]);
                        if (lowest == 999 || mod12(lowest) == mod12(r)) return "";
                        std::string nm = in.noteName(lowest);
                        const auto root = parseSpelledNote(in.noteName(r));
                        const auto& values = in.definition->noteArray();
                        // When a chord value lands on the lowest note's pitch class, the name is
                        // respelled as that degree above the root.
                        for (std::size_t j = 0; root && j < values.size(); ++j) {
                            if (mod12(r + std::abs(values[j]) - 1) != mod12(lowest)) continue;
                            nm = spellDegree(*root, degreeOfValue(values[j], in.definition->noteTypeArray()[j]),
                                             std::abs(values[j]) - 1)
                                     .name();
                            break;
                        }
                        // Keeps the first two UTF-8 characters by skipping continuation bytes
                        // (10xxxxxx): "F♯3" keeps "F♯", the three-byte ♯ counting as one.
                        std::size_t end = 0;
                        for (int ch = 0; ch < 2 && end < nm.size(); ++ch) {
                            ++end;
                            while (end < nm.size() &&
                                   (static_cast<unsigned char>(nm[end]) & 0xC0) == 0x80)
                                ++end;
                        }
                        return "/" + nm.substr(0, end);
                    };
                    // m is read as a mixed-radix number with string 0 as the lowest digit. The +1
                    // rotates each digit, so m = 0 takes every string's second candidate, or its
                    // only one.
                    for (long long m = 0; m < T; ++m) {
                        std::vector<int> K(n);
                        long long Q = 1;
                        for (int s = 0; s < n; ++s) {
                            const long long size = static_cast<long long>(sets[s].size());
                            K[s] = sets[s][std::size_t(((m / Q) + 1) % size)];
                            Q *= size;
                        }
                        std::set<int> pcs;
                        int jstar = -1;
                        for (int s = 0; s < n; ++s) {
                            if (K[s] == -99) continue;
                            pcs.insert(mod12(in.openNotes[s] + K[s]));
                            // jstar is the first string at which every chord tone has sounded.
                            if (jstar < 0 && int(pcs.size()) == count) jstar = s;
                        }
                        std::vector<std::vector<int>> kept{K};
                        // Each shortened variant mutes every string from t up. It is kept only the
                        // first time the registry or checksum set meets it across all
                        // combinations, and it stays registered even if span or priority later
                        // rejects it.
                        if (jstar >= 0)
                            for (int t = jstar + 1; t < n; ++t) {
                                auto X = K;
                                for (int u = t; u < n; ++u) X[u] = -99;
                                bool fresh = byChecksum ? checksums.insert(checksum(X)).second
                                                        : registry.insert(X).second;
                                if (fresh) kept.push_back(X);
                            }
                        if (int(pcs.size()) != count) continue;
                        for (auto& X : kept) {
                            int L = 99, H = 0;
                            for (int s = 0; s < n; ++s) {
                                const int fr = X[s];
                                // Open strings, muted strings and a banjo's short string at or
                                // below fret 5 do not count towards the fretted span.
                                if (fr > 0 && !(in.banjo && s == 0 && fr <= 5)) {
                                    L = std::min(L, fr);
                                    H = std::max(H, fr);
                                }
                            }
                            if (H - L >= S) continue;
                            FingeringPriority fp;
                            const int score = chordPriority(X, c, in.banjo, fp);
                            // On a banjo, nothing fretted is the open position.
                            const int priority = base + ((in.banjo && L == 99) ? c : L) + score;
                            if (priority > 999) continue;
                            out.push_back({X, priority, slashOf(X)});
                        }
                    }
                }
            }
        }
    }
    // A stable sort keeps equal priorities in build order, which is the order the real search is
    // compared against.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.priority < b.priority; });
    return out;
}

}  // namespace doveded::testing
