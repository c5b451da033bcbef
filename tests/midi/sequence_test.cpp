// The song sequence: ordering, track rows and the track map, lengths, note fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "midi/b_sequence.h"

namespace doveded {
namespace {

TEST(Sequence, SortsByStartTimeKeepingTheOrderOfEqualTimes) {
    BSequence s;
    s.addEvent(BMidiNote(96));
    s.addEvent(BTempoEvent(BTempoEvent::kTempoChange, 0));
    s.addEvent(BChannelEvent(96));
    s.sortSequenceByStartTime();
    const auto& e = s.sequenceArray();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0]->eventType(), BMidiEvent::kTempo);
    EXPECT_EQ(e[1]->eventType(), BMidiEvent::kNote);
    EXPECT_EQ(e[2]->eventType(), BMidiEvent::kChannel);
    EXPECT_EQ(s.eventCount(), 3);
}

// Adds notes at the given times (identified by their order) and checks that sorting gives the
// order a stable sort gives.
void expectStableOrder(const std::vector<std::int64_t>& times) {
    BSequence s;
    std::vector<std::pair<std::int64_t, int>> expected;
    for (int id = 0; id < static_cast<int>(times.size()); ++id) {
        BMidiNote n(times[static_cast<std::size_t>(id)]);
        n.setNote(static_cast<std::uint8_t>(id % 128));
        n.setVelocity(static_cast<std::uint8_t>(id / 128));
        s.addEvent(n);
        expected.emplace_back(times[static_cast<std::size_t>(id)], id);
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    s.sortSequenceByStartTime();
    const auto& e = s.sequenceArray();
    ASSERT_EQ(e.size(), expected.size());
    for (std::size_t i = 0; i < e.size(); ++i) {
        const auto& n = static_cast<const BMidiNote&>(*e[i]);
        ASSERT_EQ(n.startTime(), expected[i].first) << i;
        ASSERT_EQ(n.note() + 128 * n.velocity(), expected[i].second) << i;
    }
}

TEST(Sequence, SortMergesManyRunsStably) {
    // Tracks are added one after another, each in time order: many sorted runs with equal
    // times across them.
    std::vector<std::int64_t> tracks;
    for (int track = 0; track < 7; ++track)
        for (std::int64_t t = track % 3; t < 60; t += 1 + track) tracks.push_back(t);
    expectStableOrder(tracks);

    // Tracks whose chord events come a few places late (the reader adds a chord once the next
    // note is read), some with equal times around them, one too far back to be moved, and
    // events earlier than everything in their run.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::int64_t> times;
        for (int track = 0; track < 1 + round % 5; ++track) {
            std::int64_t t = round % 3;
            for (int i = 0; i < 200; ++i) {
                t += static_cast<std::int64_t>(random() % 4);
                times.push_back(t);
                const unsigned r = random() % 10;
                if (r < 3 && t > 12) times.push_back(t - 1 - static_cast<std::int64_t>(r) * 4);
                if (r == 3) times.push_back(t - static_cast<std::int64_t>(random() % 200));
                if (r == 4) times.push_back(t);
            }
        }
        expectStableOrder(times);
    }
    expectStableOrder({});
    expectStableOrder({5});
    expectStableOrder({5, 4, 3, 2, 1, 0});
    expectStableOrder({3, 3, 1, 3, 1, 0, 3});
}

TEST(Sequence, NoteFields) {
    BMidiNote n(480);
    n.setDuration(240.4);
    n.setNote(61);
    n.setChannel(9);
    n.setTrack(3);
    EXPECT_EQ(n.endTime(), 720);
    EXPECT_EQ(n.noteType(), 1);
    EXPECT_FALSE(n.isWhiteNote());
    EXPECT_EQ(n.trackString(), "t3");
    EXPECT_EQ(n.channelString(), "c9");
    n.setNote(72);
    EXPECT_TRUE(n.isWhiteNote());
    BMidiNote rounded;
    rounded.setStartTime(95.5);
    EXPECT_EQ(rounded.getStartTime(), 96);
}

TEST(Sequence, TrackRowsAndTheTrackMap) {
    BSequence s;
    s.addTrackName("Bass", 3);
    EXPECT_EQ(s.trackNumberForRow(0), 3);
    EXPECT_EQ(s.trackMap(), 8u);
    EXPECT_TRUE(s.checkRow(0));

    s.addTrackToMap(3);  // already enabled: unchanged
    EXPECT_EQ(s.trackMap(), 8u);
    s.deselectRow(0);
    EXPECT_EQ(s.trackMap(), 0u);
    s.removeTrackFromMap(3);  // already disabled: unchanged
    EXPECT_EQ(s.trackMap(), 0u);
    s.selectRow(0);
    EXPECT_TRUE(s.checkTrack(3));

    // Tracks outside 0..16 own no bit, and rows that do not exist map to no track.
    s.addTrackName("Tempo", 99);
    s.addTrackToMap(-1);
    s.addTrackToMap(17);
    EXPECT_EQ(s.trackMap(), 8u);
    EXPECT_FALSE(s.checkRow(1));
    EXPECT_EQ(s.trackNumberForRow(7), -1);
    EXPECT_EQ(s.trackNames(), (std::vector<std::string>{"Bass", "Tempo"}));

    // Such notes cannot be switched off, so they sound; mapped tracks follow their bit.
    EXPECT_TRUE(s.isTrackAudible(-1));
    EXPECT_TRUE(s.isTrackAudible(99));
    EXPECT_TRUE(s.isTrackAudible(3));
    s.removeTrackFromMap(3);
    EXPECT_FALSE(s.isTrackAudible(3));
    EXPECT_FALSE(s.isTrackAudible(4));  // a mapped track nobody enabled
}

TEST(Sequence, LengthInTicksAndSeconds) {
    BSequence s;
    EXPECT_EQ(s.getSequenceLength(), 0);
    s.setPPQN(96);
    s.setBPM(120.0);
    BMidiNote last(3840);
    last.setDuration(std::int64_t{200});
    s.addEvent(BMidiNote(0));
    s.addEvent(last);
    EXPECT_EQ(s.getSequenceLength(), 3840);
    EXPECT_DOUBLE_EQ(s.getSequenceLengthInSeconds(), 20.0);
    EXPECT_EQ(s.endOfLastNote(), 4040);
    s.setBPM(0.0);
    EXPECT_DOUBLE_EQ(s.getSequenceLengthInSeconds(), 0.0);
}

}  // namespace
}  // namespace doveded
