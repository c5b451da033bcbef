/*
 * Tests the Value type's JSON text and its property-list reading and writing through
 * parsePropertyList, toPropertyListXml and readPropertyList. The checks cover dictionaries keeping
 * their insertion or file order, integers and reals staying distinct, a full round trip through
 * XML, failure on malformed or missing input, and input with an embedded NUL byte returning
 * without aborting.
 */
#include "platform/value.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/property_list.h"

namespace doveded {
namespace {

TEST(Value, JsonKeepsKeyOrderTypesAndEscapes) {
    Value v(Value::Dict{{"z", Value(1)},
                        {"a", Value(2.0)},
                        {"text", Value("say \"C♯\"\n")},
                        {"list", Value(Value::List{Value(true), Value(Value::Null{})})}});
    // Keys come out in the order given rather than sorted, the double 2.0 keeps its ".0" so it
    // reads differently from the integer 1, and the quote and newline are escaped while the
    // non-ASCII character passes through unchanged.
    EXPECT_EQ(v.toJson(), R"({"z": 1, "a": 2.0, "text": "say \"C♯\"\n", "list": [true, null]})");
    EXPECT_EQ(Value(0.1).toJson(), "0.1");
    // A float is written as a real too, with the trailing ".0" kept.
    EXPECT_EQ(Value(442.0f).toJson(), "442.0");
}

TEST(PropertyList, ReadsXmlAndKeepsFileOrder) {
    auto v = parsePropertyList(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>Major</key><array><string>1</string><string>3</string><string>5</string></array>
<key>Minor</key><array><string>1</string><string>♭3</string><string>5</string></array>
<key>Count</key><integer>-3</integer>
<key>Real</key><real>440.5</real>
<key>Yes</key><true/>
</dict></plist>)");
    ASSERT_TRUE(v && v->dict());
    std::vector<std::string> keys;
    for (const auto& [k, e] : *v->dict()) keys.push_back(k);
    // The order follows the file; sorted keys would instead start Count, Major, Minor.
    EXPECT_EQ(keys, (std::vector<std::string>{"Major", "Minor", "Count", "Real", "Yes"}));
    EXPECT_EQ(*v->find("Minor")->list()->at(1).string(), "♭3");
    EXPECT_EQ(v->find("Count")->toInt(), -3);
    EXPECT_EQ(v->find("Real")->toReal(), 440.5);
    EXPECT_EQ(v->find("Yes")->toBool(), true);
}

TEST(PropertyList, RoundTripsThroughXml) {
    Value v(Value::Dict{{"n", Value(-12)}, {"l", Value(Value::List{Value("a"), Value(1.5)})}});
    auto back = parsePropertyList(toPropertyListXml(v));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, v);
}

TEST(PropertyList, RejectsWhatIsNotAPropertyList) {
    EXPECT_FALSE(parsePropertyList(""));
    EXPECT_FALSE(parsePropertyList("hello"));
    // A dict holding a key with no value and no closing tags must fail rather than give a partial
    // result.
    EXPECT_FALSE(parsePropertyList("<plist><dict><key>a</key>"));
    EXPECT_FALSE(readPropertyList("/nonexistent/file.plist"));
}

}  // namespace
}  // namespace doveded

namespace doveded {
namespace {

// Found by fuzzing: a text node holding a NUL byte used to abort inside the plist library.
TEST(PropertyList, ATextWithANulByteDoesNotAbort) {
    auto file = std::filesystem::path(DOVEDED_TEST_DATA) / "plist_with_nul_in_string.plist";
    ASSERT_TRUE(std::filesystem::exists(file));
    auto v = readPropertyList(file);
    (void)v;  // whatever it reads as, reading it must return
    std::string nul = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><string>a";
    nul += '\0';
    nul += "b</string></dict></plist>";
    auto w = parsePropertyList(nul);
    // The parser may reject this input, so the check only applies if it yields a string, and then
    // that string must hold no NUL.
    if (w && w->find("k") && w->find("k")->string()) {
        EXPECT_EQ(w->find("k")->string()->find('\0'), std::string::npos);
    }
}

}  // namespace
}  // namespace doveded
