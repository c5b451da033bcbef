/*
 * Runs the fretlight command through CliFixture and checks the three frames it prints as hex
 * bytes, how it converts text and reports whether it fits, and the fret picture printed without
 * --json. --left-handed is checked to apply to one run without changing the stored handedNess
 * setting. Lights outside strings 0..5 and frets 0..21, and any stray argument, are refused with
 * status 2.
 */
#include "cli/fretlight_commands.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli_test_support.h"
#include "support/test_support.h"

namespace doveded::cli {
namespace {

struct FretlightCommandTest : CliFixture {
    static std::string framesJson(const std::string& b1, const std::string& b2,
                                  const std::string& b3) {
        // Builds the exact frames fragment, with the indentation and line breaks the JSON output
        // uses, so find matches only that layout.
        return "\"frames\": [\n    \"" + b1 + "\",\n    \"" + b2 + "\",\n    \"" + b3 + "\"\n  ]";
    }
};

TEST_F(FretlightCommandTest, PrintsTheThreeFramesAsTheyWouldBeWritten) {
    struct Case {
        std::vector<std::string> args;
        std::string b1, b2, b3;
    };
    const Case cases[] = {
        {{}, "00 00 00 00 00 00 01 00", "00 00 00 00 00 00 02 00", "00 00 00 00 00 00 03 00"},
        {{"--light", "0,0", "--light=5,7", "--light", "0,21"},
         "20 00 00 00 00 04 01 00",
         "00 00 00 00 00 00 02 00",
         "00 10 00 00 00 00 03 00"},
        {{"--left-handed", "--light", "0,0"},
         "00 00 00 00 00 80 01 00",
         "00 00 00 00 00 00 02 00",
         "00 00 00 00 00 00 03 00"},
        {{"--text", "OK"},
         "00 00 00 00 00 00 01 00",
         "1B 00 00 00 00 00 02 00",
         "00 F0 45 1F F0 11 03 00"},
        {{"--text", "ok", "--light", "0,0"},
         "00 00 00 00 00 04 01 00",
         "1B 00 00 00 00 00 02 00",
         "00 F0 45 1F F0 11 03 00"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"fretlight", "--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = run(args);
        SCOPED_TRACE(r.out);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(framesJson(c.b1, c.b2, c.b3)), std::string::npos);
    }
}

TEST_F(FretlightCommandTest, TellsWhatTheTextBecameAndWhetherItFits) {
    auto r = run({"fretlight", "--json", "--text", "hi~"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The text comes back upper-cased, with the unsupported ~ turned into a space.
    EXPECT_NE(r.out.find(R"("text": "HI ")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"("fits": true)"), std::string::npos) << r.out;
    r = run({"fretlight", "--json", "--text", "HELLO WORLD"});
    EXPECT_NE(r.out.find(R"("fits": false)"), std::string::npos) << r.out;

    r = run({"fretlight", "--text", "HELLO WORLD"});
    EXPECT_EQ(r.status, 0);
    // Plain output lists the frames per bank and warns when the text is too wide to fit.
    EXPECT_NE(r.out.find("bank 3: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("wider than the neck"), std::string::npos) << r.out;

    // The picture lines up under the fret numbers.
    r = run({"fretlight", "--light", "0,0", "--light", "5,21"});
    // The header gives each fret's last digit from 0 to 21, so the 22-cell picture rows line up
    // under it.
    EXPECT_NE(r.out.find("                0123456789012345678901\n"
                         "string 0        *.....................\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("string 5        .....................*\n"), std::string::npos) << r.out;
}

TEST_F(FretlightCommandTest, LeftHandedForOneRunDoesNotChangeTheSetting) {
    // --left-handed acts for this run only; the following settings read still shows false.
    run({"fretlight", "--left-handed", "--light", "0,0"});
    auto r = run({"settings", "get", "handedNess"});
    EXPECT_EQ(r.out, "false\n");
}

TEST_F(FretlightCommandTest, LightsOffTheGuitarAreRefused) {
    // Refused are string 6, fret 22, negative numbers, a missing or extra part, non-numbers and
    // empty parts.
    for (const char* light : {"6,0", "0,22", "-1,3", "2", "a,b", "1,2,3", ",", "1,"}) {
        auto r = run({"fretlight", "--light", light});
        EXPECT_EQ(r.status, 2) << light;
        EXPECT_EQ(r.err.rfind("doveded-cli: --light takes STRING,FRET", 0), 0u) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    // A stray positional argument is a usage error as well.
    EXPECT_EQ(run({"fretlight", "extra"}).status, 2);
}

}  // namespace
}  // namespace doveded::cli
