/*
 * Tests the FretLight frame model: three banks of light bytes, per-light actions with left-handed
 * mirroring, dirty tracking, a send queue drained one frame per display tick, flashing root-note
 * groups, font text, scrolling and diagnostic strings. Every fixture test runs on a GuitarRig
 * whose virtual clock only moves through tick() (1/60 s each) or platform.advance(). connect()
 * installs the RecordingWriter and turns the link flag on, and only then can queued frames leave.
 * markClean() relies on sendCurrentSetting() clearing dirty flags even while the flag is off,
 * which lets a test start from "nothing changed".
 */
#include "fretlight/fret_light.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "fretlight/fret_light_font.h"
#include "fretlight_test_support.h"
#include "support/test_support.h"

namespace doveded {
namespace {

using testing::GuitarRig;
using testing::RecordingWriter;
using Frames = std::array<LightFrame::Bytes, 3>;

// The picture of each bank with no light lit. The bank index is passed because a frame carries its
// bank number in a byte outside the light bits.
const Frames kDark = {LightFrame::dark(0), LightFrame::dark(1), LightFrame::dark(2)};

// The three greeting frames as raw bytes, in bank order, for comparing with what showText("OK")
// draws.
Frames greeting() {
    return {greetingFrames()[0]->bytes(), greetingFrames()[1]->bytes(),
            greetingFrames()[2]->bytes()};
}

struct FretLightTest : ::testing::Test {
    GuitarRig rig;
    FretLight& fl = rig.fretlight;
    // The writer stamps each write with the rig's clock, so its times are virtual.
    std::shared_ptr<RecordingWriter> writer =
        std::make_shared<RecordingWriter>(rig.platform.clock());

    // A guitar ready for frames: the link's flag on and a writer in place.
    void connect() {
        rig.hub.setLeFretlightService(writer);
        rig.hub.setFretlightEnabled(true);
    }
    void markClean() {
        // Clears the dirty flags without anything to send (no guitar is wanted).
        const bool was = rig.hub.fretlightEnabled();
        // With the flag off, sendCurrentSetting() clears the dirty flags but queues nothing (see
        // NothingIsQueuedOrWrittenWhileNoGuitarIsWanted), and the flag is then restored to what it
        // was.
        if (was) rig.hub.setFretlightEnabled(false);
        fl.sendCurrentSetting();
        if (was) rig.hub.setFretlightEnabled(true);
    }
};

TEST_F(FretLightTest, StartsDarkWithBankNumbersAndEveryBankDirty) {
    EXPECT_EQ(rig.frames(), kDark);
    for (int b = 0; b < 3; ++b) EXPECT_TRUE(fl.isDirty(b));
    // Frets 0-7 belong to bank 0, 8-15 to bank 1 and 16-21 to bank 2, so the bank is fret / 8,
    // e.g. 15 / 8 = 1.
    EXPECT_EQ(FretLight::getBank(0), 0);
    EXPECT_EQ(FretLight::getBank(7), 0);
    EXPECT_EQ(FretLight::getBank(8), 1);
    EXPECT_EQ(FretLight::getBank(15), 1);
    EXPECT_EQ(FretLight::getBank(16), 2);
    EXPECT_EQ(FretLight::getBank(21), 2);
}

// Each case gives one light and the single byte and bit it must set. Example: string 0, fret 0
// sets byte 5 of bank 0 to 0x04 right-handed but to 0x80 left-handed, so mirroring moves the bit
// within that byte.
TEST_F(FretLightTest, LightsLandOnTheirBitsWithLeftHandedMirroring) {
    struct Case {
        int string, fret;
        bool leftHanded;
        int bank, byte;
        std::uint8_t value;
    };
    const Case cases[] = {
        {0, 0, false, 0, 5, 0x04},  {5, 7, false, 0, 0, 0x20}, {0, 21, false, 2, 1, 0x10},
        {0, 0, true, 0, 5, 0x80},   {5, 7, true, 0, 0, 0x01},  {3, 8, false, 1, 5, 0x20},
        {2, 15, false, 1, 0, 0x04}, {5, 16, true, 2, 5, 0x04},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "string " << c.string << " fret " << c.fret
                                          << (c.leftHanded ? " left" : " right"));
        rig.hub.settings().setLeftHandedNess(c.leftHanded);
        // Clearing before each case leaves exactly one light lit, so the expected frames are kDark
        // with one byte changed.
        fl.clearData();
        fl.setLED(LedAction::On, c.string, c.fret);
        Frames expected = kDark;
        expected[static_cast<std::size_t>(c.bank)][static_cast<std::size_t>(c.byte)] = c.value;
        EXPECT_EQ(rig.frames(), expected);
        EXPECT_TRUE(fl.isLit(c.string, c.fret));
    }
}

TEST_F(FretLightTest, EveryLightOfTheNeckHasItsOwnBit) {
    std::set<std::pair<int, std::uint64_t>> seen;
    for (int s = 0; s < 6; ++s) {
        for (int f = 0; f <= 21; ++f) {
            fl.clearData();
            fl.setLED(LedAction::On, s, f);
            int litBanks = 0;
            for (int b = 0; b < 3; ++b) {
                // The mask keeps the low 48 bits, where the lights live, and drops the two bytes
                // that carry the bank number.
                const std::uint64_t lights =
                    LightFrame::pack(fl.frameBytes(b)) & 0x0000FFFFFFFFFFFFull;
                if (!lights) continue;
                ++litBanks;
                EXPECT_EQ(std::popcount(lights), 1) << s << "," << f;
                seen.insert({b, lights});
            }
            EXPECT_EQ(litBanks, 1);
        }
    }
    // 6 strings × 22 frets (0 to 21) = 132 distinct bank-and-bit pairs, so no two positions share
    // a bit.
    EXPECT_EQ(seen.size(), 6u * 22u);
}

TEST_F(FretLightTest, LightsOffTheGuitarChangeNothing) {
    // Starting clean means that any stray write would show up as a dirty bank.
    markClean();
    // Each pair lies outside strings 0-5 or frets 0-21, and all three actions must ignore it.
    for (auto [s, f] : {std::pair{0, 22}, {6, 0}, {-1, 3}, {2, -1}, {0, 99}, {11, 5}}) {
        fl.setLED(LedAction::On, s, f);
        fl.setLED(LedAction::Toggle, s, f);
        fl.setLED(LedAction::RootNote, s, f);
    }
    EXPECT_EQ(rig.frames(), kDark);
    for (int b = 0; b < 3; ++b) EXPECT_FALSE(fl.isDirty(b));
}

// A bank turns dirty only when a bit really flips. Off on a dark light and On on a lit one leave
// it clean. Fret 4 is in bank 0.
TEST_F(FretLightTest, ActionsChangeOnlyWhatTheySay) {
    markClean();
    fl.setLED(LedAction::Off, 1, 4);  // already dark
    EXPECT_FALSE(fl.isLit(1, 4));
    EXPECT_FALSE(fl.isDirty(0));

    fl.setLED(LedAction::Toggle, 1, 4);
    EXPECT_TRUE(fl.isLit(1, 4));
    EXPECT_TRUE(fl.isDirty(0));
    markClean();
    fl.setLED(LedAction::On, 1, 4);  // already lit: no change, not dirty
    EXPECT_FALSE(fl.isDirty(0));
    fl.setLED(LedAction::Toggle, 1, 4);
    EXPECT_FALSE(fl.isLit(1, 4));
    fl.setLED(LedAction::On, 2, 4);
    fl.setLED(LedAction::Off, 2, 4);
    EXPECT_EQ(rig.frames(), kDark);
}

TEST_F(FretLightTest, ChangedBanksAreSentNewestFirstOnePerTick) {
    connect();
    fl.clearData();
    // clearData() dirties the banks it darkens, so markClean() follows it, leaving only the banks
    // touched below dirty.
    markClean();
    fl.setLED(LedAction::On, 0, 3);
    // Fret 3 is in bank 0 and fret 17 in bank 2, so two banks are queued.
    fl.setLED(LedAction::On, 0, 17);
    fl.sendCurrentSetting();
    EXPECT_EQ(fl.queuedFrameCount(), 2u);
    EXPECT_TRUE(writer->writes.empty());  // nothing leaves before a display tick

    rig.tick();
    ASSERT_EQ(writer->writes.size(), 1u);
    // Byte 6 holds the bank number counted from 1: the first write is bank 2 (3), the last change
    // made, and the second is bank 0 (1).
    EXPECT_EQ(writer->writes[0].bytes[6], 3);
    rig.tick();
    ASSERT_EQ(writer->writes.size(), 2u);
    EXPECT_EQ(writer->writes[1].bytes[6], 1);
    // The queue is empty after two ticks, so further ticks write nothing.
    rig.tick(5);
    EXPECT_EQ(writer->writes.size(), 2u);
}

TEST_F(FretLightTest, QueuedFramesGoOutAsTheyAreWhenWritten) {
    connect();
    fl.clearData();
    markClean();
    fl.setLED(LedAction::On, 0, 0);
    fl.sendCurrentSetting();
    // Fret 1 is also in bank 0, the bank already queued.
    fl.setLED(LedAction::On, 1, 1);  // after queueing, before the tick
    rig.tick();
    ASSERT_EQ(writer->writes.size(), 1u);
    // The queue holds a reference to the live frame, so the write carries the light set after
    // queueing. Bank 0 stays dirty because it changed after the send.
    EXPECT_EQ(writer->writes[0].bytes, fl.frameBytes(0));
    EXPECT_TRUE(fl.isDirty(0));
}

TEST_F(FretLightTest, NothingIsQueuedOrWrittenWhileNoGuitarIsWanted) {
    rig.hub.setLeFretlightService(writer);
    fl.setLED(LedAction::On, 0, 3);
    // The writer is in place but the flag is off, so nothing is queued. Turning the flag on later
    // finds an empty queue.
    fl.sendCurrentSetting();
    EXPECT_EQ(fl.queuedFrameCount(), 0u);
    rig.hub.setFretlightEnabled(true);
    rig.tick(10);
    EXPECT_TRUE(writer->writes.empty());
}

TEST_F(FretLightTest, RootNotesLightSteadilyWhenFlashingIsOff) {
    connect();
    fl.setLED(LedAction::RootNote, 2, 5);
    EXPECT_TRUE(fl.isLit(2, 5));
    // Without the flashing setting a root note is lit like On and has light state 0.
    EXPECT_EQ(fl.lightState(2, 5), 0);
    rig.tick(60);
    EXPECT_TRUE(fl.isLit(2, 5));
}

TEST_F(FretLightTest, RootNotesFlashFourTenthsOnAndTwoTenthsOffInDisplayTicks) {
    rig.hub.settings().setFlashFretlightRootNotes(true);
    connect();
    // Starting 30 ticks in keeps the test from depending on the clock's first tick.
    rig.tick(30);  // away from the start of the clock
    fl.setLED(LedAction::RootNote, 2, 5);
    // While flashing, the light state is 3 and the light stays dark until the group's first
    // toggle.
    EXPECT_EQ(fl.lightState(2, 5), 3);
    EXPECT_FALSE(fl.isLit(2, 5));  // the first toggle comes with the next tick

    std::vector<bool> lit;
    for (int i = 0; i < 120; ++i) {
        rig.tick();
        lit.push_back(fl.isLit(2, 5));
    }
    // Run lengths of the lit and dark stretches after the first toggle.
    std::vector<std::pair<bool, int>> runs;
    for (bool l : lit) {
        if (runs.empty() || runs.back().first != l)
            runs.push_back({l, 1});
        else
            ++runs.back().second;
    }
    ASSERT_GE(runs.size(), 5u);
    EXPECT_TRUE(runs[0].first);
    for (std::size_t i = 0; i + 1 < runs.size(); ++i)  // the last run is cut short
        EXPECT_EQ(runs[i].second, runs[i].first ? 24 : 12) << "run " << i;
    // The flashing reaches the guitar too.
    EXPECT_GT(writer->writes.size(), 5u);
}

TEST_F(FretLightTest, FlashingStopsWhileNoGuitarIsWantedAndEndsWithItsLastLight) {
    rig.hub.settings().setFlashFretlightRootNotes(true);
    fl.setLED(LedAction::RootNote, 1, 1);
    // The flag is off, so the group never toggles and the light stays dark.
    rig.tick(60);
    EXPECT_FALSE(fl.isLit(1, 1));  // not wanted: no toggling

    connect();
    // Both root notes use the same on/off times, so they share one group and toggle together on
    // the next tick.
    fl.setLED(LedAction::RootNote, 1, 3);  // a second light, same group
    rig.tick();
    EXPECT_TRUE(fl.isLit(1, 1));
    EXPECT_TRUE(fl.isLit(1, 3));
    auto& group = fl.getFlashGroup(FretLight::kRootFlashOn, FretLight::kRootFlashOff);
    EXPECT_EQ(fl.flashingLedGroups().size(), 1u);

    // Removing a light darkens it at once and resets its state. The group keeps running while any
    // light remains and stops with the last one.
    fl.removeFlashingLED(1, 1);
    EXPECT_FALSE(fl.isLit(1, 1));
    EXPECT_EQ(fl.lightState(1, 1), 0);
    EXPECT_TRUE(group.running());
    fl.removeFlashingLED(1, 3);
    EXPECT_FALSE(group.running());
    EXPECT_TRUE(group.leds().empty());
    rig.tick(60);
    EXPECT_FALSE(fl.isLit(1, 1));
    EXPECT_FALSE(fl.isLit(1, 3));
}

TEST_F(FretLightTest, ALightAddedBackBeforeItsRemovalTookEffectKeepsFlashing) {
    rig.hub.settings().setFlashFretlightRootNotes(true);
    connect();
    fl.setLED(LedAction::RootNote, 0, 2);
    fl.setLED(LedAction::RootNote, 0, 4);
    auto& group = fl.getFlashGroup(FretLight::kRootFlashOn, FretLight::kRootFlashOff);
    // Removing a light and adding it back before any tick leaves the group holding both lights 40
    // ticks later.
    fl.removeFlashingLED(0, 2);
    fl.setLED(LedAction::RootNote, 0, 2);
    rig.tick(40);
    EXPECT_EQ(group.leds().size(), 2u);
}

TEST_F(FretLightTest, ClearDataEndsFlashingAndScrollingAndEmptiesTheQueue) {
    rig.hub.settings().setFlashFretlightRootNotes(true);
    connect();
    fl.setLED(LedAction::RootNote, 3, 3);
    fl.animateText("HI", 100);
    fl.sendCurrentSetting();
    // clearData() empties the send queue, resets light states, drops every flash group and stops
    // the scroll. The 60 ticks (one second) span several 100 ms scroll steps, and the frames stay
    // dark throughout.
    fl.clearData();
    EXPECT_EQ(fl.queuedFrameCount(), 0u);
    EXPECT_EQ(fl.lightState(3, 3), 0);
    EXPECT_TRUE(fl.flashingLedGroups().empty());
    rig.tick(60);
    EXPECT_EQ(rig.frames(), kDark);

    // clearDataToOn() sets every bank to its all-lit pattern.
    fl.clearDataToOn();
    for (int b = 0; b < 3; ++b) EXPECT_EQ(fl.frameBytes(b), LightFrame::allLit(b));
}

TEST_F(FretLightTest, TextOKLightsExactlyTheGreetingFrames) {
    fl.showText("OK");
    EXPECT_EQ(rig.frames(), greeting());
    // Lower-case text draws the same glyphs as upper case.
    fl.showText("ok");
    EXPECT_EQ(rig.frames(), greeting());
}

TEST_F(FretLightTest, EmptyGlyphColumnsAreSkippedExceptTheThird) {
    // "I" is 00 7C 00: the first column is skipped, the third drawn dark, then the gap.
    fl.showText("II");
    for (int s = 0; s < 5; ++s) {
        EXPECT_TRUE(fl.isLit(s, 21));
        EXPECT_TRUE(fl.isLit(s, 18));  // 21, dark 20, gap 19, next "I" at 18
        EXPECT_FALSE(fl.isLit(s, 20));
        EXPECT_FALSE(fl.isLit(s, 19));
    }
    // A space is one dark column and no gap.
    fl.showText("I I");
    // "I" at 21, dark 20, gap 19, the space at 18, and the second "I" at 17.
    for (int s = 0; s < 5; ++s) EXPECT_TRUE(fl.isLit(s, 17));
    EXPECT_FALSE(fl.isLit(5, 21));  // the font never reaches string 5
}

TEST_F(FretLightTest, CharactersWithoutAGlyphAreDrawnAsSpaces) {
    // The reference picture has a real space between the letters. Each sequence listed below must
    // draw exactly this picture, so the whole sequence between the letters counts as one space and
    // lower-case letters fold to capitals.
    fl.showText("A B");
    const Frames spaced = rig.frames();
    for (const char* text : {"A~B", "A{B",
                             "A\xC3\xA9"
                             "B",
                             "Ae\xCC\x81"
                             "B",
                             "A\xFF"
                             "B",
                             "a|b"}) {
        SCOPED_TRACE(text);
        fl.showText(text);
        EXPECT_EQ(rig.frames(), spaced);
    }
    // Note names keep their accidentals: ♯ as #, ♭ as the font's flat sign, 𝄪 as X.
    EXPECT_EQ(guitarText("a\xE2\x99\xAF!"), "A#!");
    EXPECT_EQ(guitarText("E♭ B𝄫 F𝄪"), std::string("E") + kGuitarFlat + " B" + kGuitarFlat +
                                           kGuitarFlat + " FX");
    ASSERT_NE(glyphFor(kGuitarFlat), nullptr);
    fl.showText("E");
    const Frames plain = rig.frames();
    fl.showText("E♭");
    EXPECT_NE(rig.frames(), plain);  // the flat is drawn
}

TEST_F(FretLightTest, TextLongerThanTheNeckDrawsWhatFits) {
    fl.showText("HELLO WORLD");
    const Frames longText = rig.frames();
    fl.showText("HELLO WORLD, AND MORE AND MORE");
    // Both strings share the drawn prefix, so the pictures match.
    EXPECT_EQ(rig.frames(), longText);  // the rest falls below fret 0 and is not drawn
    EXPECT_NE(longText, kDark);
    // The drawing reaches all the way to fret 0 on at least one string.
    EXPECT_TRUE(fl.isLit(0, 0) || fl.isLit(1, 0) || fl.isLit(2, 0) || fl.isLit(3, 0) ||
                fl.isLit(4, 0));
}

TEST_F(FretLightTest, LeftHandedTextIsMirroredAlongTheNeck) {
    fl.showText("OK");
    std::vector<std::pair<int, int>> right;
    for (int s = 0; s < 6; ++s)
        for (int f = 0; f <= 21; ++f)
            if (fl.isLit(s, f)) right.push_back({s, f});

    rig.hub.settings().setLeftHandedNess(true);
    fl.showText("OK");
    std::vector<std::pair<int, int>> left;
    for (int s = 0; s < 6; ++s)
        for (int f = 0; f <= 21; ++f)
            if (fl.isLit(s, f)) left.push_back({s, 23 - f});
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, right);
    // On the wire the strings are mirrored too: string 0 of "O" at fret 2 is bit 5 + 6 × 5.
    EXPECT_EQ(fl.frameBytes(0)[4] & 0x08, 0x08);
}

TEST_F(FretLightTest, ScrollingABStepsAsTheNeckAllows) {
    // The pictures a standing text gives, drawn on a second rig so as not to stop the scroll.
    GuitarRig oracle;
    auto standing = [&](std::string_view text, int column, int index) {
        oracle.fretlight.showText(text, column, index);
        return oracle.frames();
    };
    fl.animateText("AB", 200);
    EXPECT_TRUE(fl.isScrolling());
    std::vector<Frames> steps;
    for (int i = 0; i < 26; ++i) {
        // With a 200 ms delay, each 0.2 s advance shows exactly one new step.
        rig.platform.advance(0.2);
        steps.push_back(rig.frames());
    }
    // The text first stands at column 21, then "A" is gone and only "B" remains, then the neck is
    // dark before the text re-enters at fret 0.
    EXPECT_EQ(steps[0], standing("AB", 21, 0));
    EXPECT_EQ(steps[1], standing("B", 21, 0));
    EXPECT_EQ(steps[2], kDark);
    // Then from fret 0 towards the body: only the first column of "A" fits at fret 0.
    Frames aAtNut = kDark;
    aAtNut[0][5] = 0x78;  // the column 78: strings 1-4, at fret 0 bits 43-46
    EXPECT_EQ(steps[3], aAtNut);
    // Steps 3 to 24 stand the text at columns 0 to 21, one fret per step.
    for (int k = 0; k <= 21; ++k)
        EXPECT_EQ(steps[static_cast<std::size_t>(3 + k)], standing("AB", k, 0)) << k;
    EXPECT_EQ(steps[25], standing("AB", 21, 1));  // past fret 21 the text leaves letter by letter

    fl.stopScrolling();
    rig.platform.advance(0.2);  // the step already scheduled still runs
    const Frames last = rig.frames();
    EXPECT_EQ(last, standing("AB", 21, 2));
    rig.platform.advance(1.0);
    // No further step is scheduled after the stop, so a second of time changes nothing.
    EXPECT_EQ(rig.frames(), last);
}

TEST_F(FretLightTest, AScrollWithoutDelayShowsOneStepAndHolds) {
    GuitarRig oracle;
    oracle.fretlight.showText("AB");
    fl.animateText("AB", 0);
    rig.platform.advance(1.0);
    // With zero delay exactly one step is drawn and no further step is scheduled.
    EXPECT_EQ(rig.frames(), oracle.frames());  // a spinning scroll would have moved on
}

TEST_F(FretLightTest, DiagnosticTextsListTheFrameBytes) {
    const auto g = greeting();
    // getDataAsString() writes 0x-prefixed lower-case bytes joined by ", ". frameHex() writes
    // upper-case pairs joined by spaces, and the two orders differ.
    EXPECT_EQ(FretLight::getDataAsString(g[2]), "0x00, 0x00, 0xf0, 0x45, 0x1f, 0xf0, 0x11, 0x03");
    fl.showText("OK");
    EXPECT_EQ(fl.getCurrentWorkingDataAsString(1),
              "0x00, 0x1b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02");
    // With no bank given, all three banks are listed, each preceded by a newline.
    EXPECT_EQ(fl.getCurrentWorkingDataAsString(), "\n" + FretLight::getDataAsString(g[0]) + "\n" +
                                                      FretLight::getDataAsString(g[1]) + "\n" +
                                                      FretLight::getDataAsString(g[2]));
    // A bank number outside 0-2 gives an empty string.
    EXPECT_EQ(fl.getCurrentWorkingDataAsString(3), "");
    EXPECT_EQ(frameHex(g[1]), "1B 00 00 00 00 00 02 00");
}

// The main thread stores the dark and the all-lit pattern in turn 200000 times, while the reader
// copies the bytes in a loop. Any copy matching neither pattern counts as torn.
TEST(LightFrameTest, AReaderNeverSeesAHalfUpdatedFrame) {
    LightFrame frame(LightFrame::dark(0));
    const auto a = LightFrame::dark(0);
    const auto b = LightFrame::allLit(0);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done.load()) {
            const auto seen = frame.bytes();
            if (seen != a && seen != b) ++torn;
        }
    });
    for (int i = 0; i < 200000; ++i) frame.store(i % 2 ? a : b);
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace doveded
