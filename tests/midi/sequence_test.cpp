// The song sequence: ordering, track rows and the track map, lengths, note fields.
#include <gtest/gtest.h>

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

TEST(Sequence, SortMergesManyRunsStably) {
    // Tracks are added one after another, each in time order: many sorted runs with equal
    // times across them. The result must match a stable sort.
    BSequence s;
    std::vector<std::pair<std::int64_t, int>> expected;
    int id = 0;
    for (int track = 0; track < 7; ++track) {
        for (std::int64_t t = track % 3; t < 60; t += 1 + track) {
            BMidiNote n(t);
            n.setNote(static_cast<std::uint8_t>(id % 128));
            n.setVelocity(static_cast<std::uint8_t>(id / 128));
            s.addEvent(n);
            expected.emplace_back(t, id++);
        }
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    s.sortSequenceByStartTime();
    const auto& e = s.sequenceArray();
    ASSERT_EQ(e.size(), expected.size());
    for (std::size_t i = 0; i < e.size(); ++i) {
        const auto& n = static_cast<const BMidiNote&>(*e[i]);
        EXPECT_EQ(n.startTime(), expected[i].first);
        EXPECT_EQ(n.note() + 128 * n.velocity(), expected[i].second) << i;
    }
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
