// listen: chords played on a keyboard of the test's own, on a real JACK server, named by
// doveded-cli as they are played.

#include <future>
#include <regex>
#include <thread>

#include "cli_test_support.h"
#include "midi/midi_input_test_support.h"
#include "sound/audio_servers.h"

namespace doveded::cli {
namespace {

using namespace std::chrono_literals;

// Each test starts its own JACK server. The test is skipped when jackd is not installed and fails
// when the server will not start.
class ListenTest : public CliFixture {
  protected:
    void SetUp() override {
        if (!testing::installed({"jackd"}))
            GTEST_SKIP() << "jackd is not installed (scripts/setup.sh installs jackd2)";
        try {
            // The server is kept in the fixture, so it lives until the test has finished.
            jack = std::make_unique<testing::JackServer>();
        } catch (const std::exception& e) {
            FAIL() << "the JACK server for this test did not start: " << e.what();
        }
    }

    // Runs listen while the keyboard plays a C major chord, lets it go, then plays A minor
    // and keeps holding it.
    CliResult listenTo(std::vector<std::string> extra) {
        testing::TestKeyboard keys("keys");
        std::vector<std::string> args{"listen", "--seconds", "3"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto running = std::async(std::launch::async, [&] { return run(args); });
        // Notes are only sent after the keyboard reports that it has been heard.
        EXPECT_TRUE(keys.waitUntilHeard());
        // 0x90 is note-on with velocity 90 and 0x80 is note-off. C major is held for 300 ms,
        // released, and after a 100 ms gap A minor is held until listen stops, yet it is still
        // reported.
        for (int note : {60, 64, 67}) keys.send({0x90, note, 90});
        std::this_thread::sleep_for(300ms);
        for (int note : {60, 64, 67}) keys.send({0x80, note, 0});
        std::this_thread::sleep_for(100ms);
        for (int note : {57, 60, 64}) keys.send({0x90, note, 90});
        return running.get();
    }

    std::unique_ptr<testing::JackServer> jack;
};

// The number after "time": in a line of JSON.
double timeIn(const std::string& line) {
    std::smatch m;
    const std::string squeezedLine = line;
    // A line without a "time": field gives -1, which fails the positive-time check.
    if (!std::regex_search(squeezedLine, m, std::regex(R"("time":\s*([0-9.]+))"))) return -1;
    return std::stod(m[1]);
}

TEST_F(ListenTest, EachChordPlayedIsOneJsonLineWithItsTimeNotesAndName) {
    const auto r = listenTo({});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_TRUE(has(lines[0], R"("notes": ["C4", "E4", "G4"])")) << lines[0];
    EXPECT_TRUE(has(lines[0], R"("chord": "C Major")")) << lines[0];
    EXPECT_TRUE(has(lines[1], R"("notes": ["A3", "C4", "E4"])")) << lines[1];
    EXPECT_TRUE(has(lines[1], R"("chord": "A)")) << lines[1];
    EXPECT_GT(timeIn(lines[0]), 0.0);
    // The chords start about 0.4 s apart, 300 ms held plus a 100 ms gap, so 0.35 leaves room for
    // scheduling slack.
    EXPECT_GE(timeIn(lines[1]) - timeIn(lines[0]), 0.35);
}

TEST_F(ListenTest, WithJsonTheChordsAreOneListAndAPortNamedListensOnlyThere) {
    const auto r = listenTo({"--json", "--port", "doveded-keyboard:keys"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string doc = squeezed(r.out);
    EXPECT_EQ(doc.front(), '[') << r.out;
    EXPECT_TRUE(has(doc, R"("chord":"CMajor")")) << r.out;
    EXPECT_TRUE(has(doc, R"("notes":["A3","C4","E4"])")) << r.out;

    // A port that matches no source is not an error: the status is 0, stdout is empty and stderr
    // carries a warning. listen without --seconds is a usage error (status 2).
    const auto elsewhere = run({"listen", "--port", "nothing:there", "--seconds", "0.2"});
    EXPECT_EQ(elsewhere.status, 0);
    EXPECT_EQ(elsewhere.out, "");
    EXPECT_NE(elsewhere.err.find("no MIDI source \"nothing:there\""), std::string::npos);
    EXPECT_EQ(run({"listen"}).status, 2);
}

}  // namespace
}  // namespace doveded::cli
