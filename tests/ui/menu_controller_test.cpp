/*
 * Tests for a menu controller that keeps items by category and name, where grouping categories
 * hand back the same item objects as the item's own category. A screen's contextual items come in
 * through setMenuData, and updateMenus lays out the sections. reverseChanges switches off what
 * screens recorded as enabled and un-hides hidden items. The sections are rebuilt only when
 * something asked for a rebuild. A hamburger menu turns those sections into collapsible rows and
 * routes a chosen identifier through the platform's main queue after a short delay. The last test
 * checks the help pages against the shortcuts of the menu bar and the window commands.
 */
#include "ui/menu_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app/window_commands.h"
#include "platform/platform.h"
#include "ui/hamburger_menu.h"

namespace doveded {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixture with one controller on a test platform; the helpers read its laid-out sections and items
// by identifier.
class MenuTest : public ::testing::Test {
  protected:
    // The items of the section with that category, by identifier; empty when it has none.
    std::vector<std::string> section(const std::string& category) const {
        std::vector<std::string> out;
        // Every section with a matching category is scanned, so two sections sharing a category
        // would have their items joined in order.
        for (const auto& s : menu.sections())
            if (s.category == category)
                for (const auto& item : s.items) out.push_back(item->identifier);
        return out;
    }
    std::vector<std::string> sectionOrder() const {
        std::vector<std::string> out;
        // A section with no category, such as the leading Help section, is reported as "(none)".
        for (const auto& s : menu.sections()) out.push_back(s.category.value_or("(none)"));
        return out;
    }
    bool enabled(const std::string& category, const std::string& name) const {
        // item() returns nullptr for an unknown pair, so this helper is only called with pairs
        // that exist.
        return menu.item(category, name)->enabled;
    }
    // A screen appears with its contextual items, as the screen base does it.
    void appear(const std::map<std::string, std::vector<std::string>>& items) {
        // The data must be set before updateMenus, because the rebuild is what lays the new items
        // into sections.
        menu.setMenuData(items);
        menu.updateMenus();
    }

    // Declared before the controller: members are initialized in declaration order, so the
    // platform exists when the controller is built from it.
    TestPlatform platform;
    MenuController menu{platform};
};

// Features and Help items start enabled and the rest start disabled. Grouping categories return
// the very same item pointer as the item's home category. Pairs with no item give nullptr.
TEST_F(MenuTest, ItemsStartDisabledButFeaturesAndHelpAndGroupingsShareTheObjects) {
    EXPECT_TRUE(enabled("Features", "Tab Viewer"));
    EXPECT_TRUE(enabled("Help", "Contact Us"));
    EXPECT_FALSE(enabled("Tools", "Settings"));
    EXPECT_FALSE(enabled("File", "Save Song"));
    EXPECT_EQ(menu.item("Fretboard Root Items", "Capo"), menu.item("Fretboard", "Capo"));
    EXPECT_EQ(menu.item("Jam", "Open MIDI File"), menu.item("File", "Open MIDI File"));
    // Changes through a grouping are seen under the item's own category.
    menu.setTitle("Comparison", "Instrument 2 Capo", "Hide Instrument 2 Capo");
    EXPECT_EQ(menu.item("Fretboard", "Instrument 2 Capo")->title, "Hide Instrument 2 Capo");
    EXPECT_EQ(menu.item("Fretboard", "Instrument 2 Capo")->identifier, "Instrument 2 Capo");
    EXPECT_EQ(menu.item("Fretboard", "Instrument Selection"), nullptr);
    EXPECT_EQ(menu.item("Comparison", "Change Instrument 2"), nullptr);
}

TEST_F(MenuTest, UnknownCategoryOrNameChangesNothing) {
    int changes = 0;
    // Counts every change the controller reports to its listeners.
    menu.addChangeListener([&] { ++changes; });
    menu.updateMenus();
    // The first rebuild reports a change of its own, so the count is cleared before the no-op
    // calls.
    changes = 0;
    menu.setEnabled("Nope", "Capo", true);
    menu.setEnabled("Fretboard", "Nope", true);
    menu.setChecked("Tools", "Nope", true);
    menu.setTitle("Nope", "Nope", "x");
    menu.setHidden("File", "Nope", true);
    menu.setStatus("Nope", "Capo", 2);
    // Menu data naming an unknown category, or an unknown name in a known category, is ignored as
    // well.
    menu.setMenuData({{"Nope", {"Capo"}}, {"File", {"Nope"}}});
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(menu.needsRebuild());
    EXPECT_THAT(menu.enabledChanges(), IsEmpty());
    // A real change is told to the view.
    menu.setTitle("Fretboard", "Capo", "Hide Capo");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(menu.needsRebuild());
}

// On a first rebuild with no menu data, the uncategorised Help section comes first, followed by
// only the always-enabled items, grouped in item order.
TEST_F(MenuTest, FirstRebuildShowsHelpThenTheAlwaysEnabledItemsInItemOrder) {
    menu.updateMenus();
    EXPECT_THAT(sectionOrder(), ElementsAre("(none)", "Tools", "Fretboard", "Extras"));
    EXPECT_EQ(menu.sections()[0].items.at(0)->identifier, "Help");
    EXPECT_THAT(section("Tools"), ElementsAre("Settings", "Instrument Tuner", "Metromome",
                                              "Scale Table", "Silence Notes"));
    EXPECT_THAT(section("Fretboard"), ElementsAre("Fretboard Notes", "String Tuning", "Capo"));
    EXPECT_THAT(section("Extras"), ElementsAre("Fretlight Guitar Config",
                                               "Instrument List Selection", "Virtual Guitar"));
    // Switched on without entering the records, so no reversal undoes them.
    EXPECT_THAT(menu.enabledChanges(), IsEmpty());
    // Reversing with empty records leaves the always-enabled items on.
    menu.reverseChanges();
    EXPECT_TRUE(enabled("Fretboard", "Capo"));
}

TEST_F(MenuTest, LeavingTheSongWriterForScalesDropsItsItemsAndTheFileSection) {
    menu.updateMenus();
    // Chord Fingering lands between Fretboard Notes and String Tuning: placement follows the item
    // order, not the order of the data.
    appear({{"File", {"Open Song List", "Save Song"}}, {"Fretboard", {"Chord Fingering"}}});
    EXPECT_THAT(sectionOrder(), ElementsAre("(none)", "File", "Tools", "Fretboard", "Extras"));
    EXPECT_THAT(section("File"), ElementsAre("Open Song List", "Save Song"));
    EXPECT_THAT(section("Fretboard"),
                ElementsAre("Fretboard Notes", "Chord Fingering", "String Tuning", "Capo"));

    // Reversal switches off the screen's recorded items and keeps the always-enabled ones on.
    menu.reverseChanges();  // the Song Writer disappears
    EXPECT_FALSE(enabled("File", "Open Song List"));
    EXPECT_FALSE(enabled("File", "Save Song"));
    EXPECT_FALSE(enabled("Fretboard", "Chord Fingering"));
    EXPECT_TRUE(enabled("Fretboard", "Capo"));
    EXPECT_TRUE(enabled("Tools", "Settings"));

    appear({});  // the Scales screen has no contextual items
    // Nothing asked for a rebuild since the reversal: the sections still list the old items.
    EXPECT_THAT(section("File"), ElementsAre("Open Song List", "Save Song"));
    // This status change asks for a rebuild, so the next updateMenus drops the File section and
    // Chord Fingering.
    menu.setChecked("Tools", "Metromome", false);  // the screen's status pass
    menu.updateMenus();
    EXPECT_THAT(sectionOrder(), ElementsAre("(none)", "Tools", "Fretboard", "Extras"));
    EXPECT_THAT(section("Fretboard"), ElementsAre("Fretboard Notes", "String Tuning", "Capo"));
}

// Capo and String Tuning being switched off is not an enable, so it is not in the records. No
// reversal switches them back on; only an explicit enable does.
TEST_F(MenuTest, APianoKeepsCapoAndStringTuningOffAcrossScreensUntilAnotherInstrument) {
    menu.updateMenus();
    appear({{"Fretboard", {"Chord Fingering"}}});
    menu.setEnabled("Fretboard", "Capo", false);
    menu.setEnabled("Fretboard", "String Tuning", false);
    menu.updateMenus();
    EXPECT_THAT(section("Fretboard"), ElementsAre("Fretboard Notes", "Chord Fingering"));

    menu.reverseChanges();
    appear({{"Fretboard", {"Chord Fingering"}}});
    menu.updateMenus();
    EXPECT_THAT(section("Fretboard"), ElementsAre("Fretboard Notes", "Chord Fingering"));

    menu.setEnabled("Fretboard", "Capo", true);  // a guitar again
    menu.setEnabled("Fretboard", "String Tuning", true);
    menu.updateMenus();
    EXPECT_THAT(section("Fretboard"),
                ElementsAre("Fretboard Notes", "Chord Fingering", "String Tuning", "Capo"));
    // Switched on by the instrument, so recorded, but always-enabled items stay on when
    // reversed.
    menu.reverseChanges();
    EXPECT_TRUE(enabled("Fretboard", "Capo"));
}

// The record maps a category to the names it enabled. Switching a name off again removes it, and a
// category left with no names disappears, which leaves the map empty.
TEST_F(MenuTest, EnableRecordDropsANameSwitchedOffAgain) {
    menu.setEnabled("File", "Save Song", true);
    EXPECT_THAT(menu.enabledChanges().at("File"), ElementsAre("Save Song"));
    menu.setEnabled("File", "Save Song", false);
    EXPECT_THAT(menu.enabledChanges(), IsEmpty());
    // Setting the value it already has records nothing.
    menu.setEnabled("Features", "Jam", true);
    EXPECT_THAT(menu.enabledChanges(), IsEmpty());
}

// Hidden items drop out of the sections at the next rebuild, and the flag is mirrored onto the
// item's command. Reversal un-hides every item and clears the hidden record.
TEST_F(MenuTest, HiddenItemsLeaveTheMenuAndComeBackWithTheNextReversal) {
    menu.updateMenus();
    appear({{"File", {"Save Song"}}});
    menu.setHidden("File", "Save Song", true);
    menu.setHidden("Tools", "Settings", true);
    menu.updateMenus();
    EXPECT_THAT(section("File"), IsEmpty());
    EXPECT_EQ(section("Tools").front(), "Instrument Tuner");
    EXPECT_TRUE(menu.item("Tools", "Settings")->command->hidden);

    menu.reverseChanges();
    EXPECT_FALSE(menu.item("File", "Save Song")->hidden);
    EXPECT_FALSE(menu.item("Tools", "Settings")->hidden);
    EXPECT_FALSE(menu.item("Tools", "Settings")->command->hidden);
    EXPECT_THAT(menu.hiddenChanges(), IsEmpty());
}

TEST_F(MenuTest, ItemsWithoutAPlaceInTheItemOrderAreNeverListed) {
    // Only this phone-sized controller has an Instrument Selection item; the default one returns
    // nullptr for it.
    MenuController phone(platform, /*phoneSized=*/true);
    ASSERT_NE(phone.item("Fretboard", "Instrument Selection"), nullptr);
    phone.setMenuData({{"Fretboard", {"Instrument Selection", "Game Options"}},
                       {"Comparison", {"Change Instrument 2", "Instrument 2 Capo"}}});
    phone.updateMenus();
    std::vector<std::string> listed;
    for (const auto& s : phone.sections())
        for (const auto& item : s.items) listed.push_back(item->identifier);
    // These items exist and are enabled through the data, yet they have no place in the item
    // order, so no section lists them.
    EXPECT_THAT(listed, ::testing::Not(::testing::Contains("Instrument Selection")));
    EXPECT_THAT(listed, ::testing::Not(::testing::Contains("Change Instrument 2")));
    EXPECT_THAT(listed, ::testing::Contains("Game Options"));
    // The grouping category switched the shared item on; it shows under "Fretboard" only.
    EXPECT_THAT(listed, ::testing::Contains("Instrument 2 Capo"));
}

// An item's checked state or a status of 2 turns its command on. Titles and the disabled state
// carry over to the command as well. Each command also has an action name and a property list
// keyed by category.
TEST_F(MenuTest, CommandsMirrorTheirItems) {
    menu.updateMenus();
    menu.setChecked("Tools", "Metromome", true);
    menu.setStatus("Fretboard", "Fretboard Notes", 2);
    menu.setTitle("Fretboard", "Capo", "Hide Capo");
    const auto& metronome = *menu.item("Tools", "Metromome")->command;
    EXPECT_TRUE(metronome.on);
    EXPECT_EQ(metronome.propertyList.at("Tools"), Value(0));
    EXPECT_EQ(metronome.action, "toolsMenuAction");
    EXPECT_TRUE(menu.item("Fretboard", "Fretboard Notes")->command->on);
    EXPECT_EQ(menu.item("Fretboard", "Capo")->command->title, "Hide Capo");
    EXPECT_TRUE(menu.item("File", "Save Song")->command->disabled);
    EXPECT_EQ(menu.item("Help", "Overview")->command->propertyList.at("Help"), Value("Overview"));
}

// The menu bar always has six menus in a fixed order, including File and Help, whatever the
// sections show. Its entries carry shortcut text and the enabled and checked state.
TEST_F(MenuTest, MenuBarCarriesControlKeysAndState) {
    menu.updateMenus();
    menu.setChecked("Tools", "Metromome", true);
    const auto bar = menu.menuBar();
    std::vector<std::string> titles;
    for (const auto& m : bar) titles.push_back(m.title);
    EXPECT_THAT(titles, ElementsAre("File", "Features", "Tools", "Fretboard", "Extras", "Help"));
    // A missing entry records a failure and returns a default entry, so the table loop can go on
    // to the remaining cases.
    auto entry = [&](const std::string& menuTitle, const std::string& id) -> MenuBarEntry {
        for (const auto& m : bar)
            if (m.title == menuTitle)
                for (const auto& e : m.entries)
                    if (e.identifier == id) return e;
        ADD_FAILURE() << id;
        return {};
    };
    struct Case {
        const char* menu;
        const char* item;
        const char* shortcut;
        bool enabled;
    };
    for (const Case& c :
         {Case{"Features", "Tab Viewer", "Ctrl+]", true},
          Case{"Features", "Comparison", "Ctrl+I", true}, Case{"Tools", "Settings", "Ctrl+P", true},
          Case{"Tools", "Scale Table", "", true},
          Case{"Extras", "Instrument List Selection", "Ctrl+L", true},
          Case{"File", "Save Song", "", false}}) {
        // An entry with no shortcut, such as Scale Table, carries an empty string.
        const auto e = entry(c.menu, c.item);
        EXPECT_EQ(e.shortcut, c.shortcut) << c.item;
        EXPECT_EQ(e.enabled, c.enabled) << c.item;
    }
    EXPECT_TRUE(entry("Tools", "Metromome").checked);
    EXPECT_EQ(bar[0].entries.front().identifier, "Open Song List");  // the order made
    // Menu five is Help.
    EXPECT_EQ(bar[5].entries.size(), 16u);
}

// --- the hamburger menu

class HamburgerTest : public MenuTest {
  protected:
    // Each test starts after a first rebuild and a screen offering Chord Fingering, which gives
    // Fretboard four items.
    HamburgerTest() {
        menu.updateMenus();
        appear({{"Fretboard", {"Chord Fingering"}}});
    }
    std::unique_ptr<HamburgerMenu> show() {
        // The routing callback records the identifiers routed. The animation check reads the
        // animating flag, and the dismissal callback counts dismissals.
        return std::make_unique<HamburgerMenu>(
            menu, platform.mainQueue(), [this](const std::string& id) { routed.push_back(id); },
            [this] { return animating; }, [this] { ++dismissed; });
    }
    std::size_t indexOf(const std::string& category, const HamburgerMenu& h) const {
        for (std::size_t i = 0; i < h.sections().size(); ++i)
            if (h.sections()[i].category == category) return i;
        // A missing category records a failure and falls back to index 0.
        ADD_FAILURE() << category;
        return 0;
    }

    std::vector<std::string> routed;
    bool animating = false;
    int dismissed = 0;
};

// The uncategorised first section has no header (height 0) and always shows its row. Categorised
// sections start closed with no rows, a 40-high header and a 1-high footer. A toggle opens them in
// section order.
TEST_F(HamburgerTest, HeadersStartClosedAndOpenOnATap) {
    auto h = show();
    ASSERT_EQ(h->sections().size(), 4u);
    EXPECT_EQ(h->sections()[0].rows.size(), 1u);  // "Help" has no header
    EXPECT_EQ(h->sections()[0].headerHeight, 0);
    const auto fb = indexOf("Fretboard", *h);
    EXPECT_THAT(h->sections()[fb].rows, IsEmpty());
    EXPECT_EQ(h->sections()[fb].arrow, HamburgerMenu::kClosedArrow);
    EXPECT_EQ(h->sections()[fb].headerHeight, 40);
    EXPECT_EQ(h->sections()[fb].footerHeight, 1);
    h->toggleSection(fb);
    EXPECT_EQ(h->sections()[fb].arrow, HamburgerMenu::kOpenArrow);
    ASSERT_EQ(h->sections()[fb].rows.size(), 4u);
    EXPECT_EQ(h->sections()[fb].rows[1].identifier, "Chord Fingering");
    h->toggleSection(fb);
    EXPECT_THAT(h->sections()[fb].rows, IsEmpty());
    // Toggling a section with no header changes nothing.
    h->toggleSection(0);  // no header to flip
    EXPECT_EQ(h->sections()[0].rows.size(), 1u);
}

// Height is 85 plus, for each section, 40 if it has a header, 10, and 50 per item. Here that is
// 85+60+300+250+200 = 895, and width is always 400. A 600-high screen caps it at 0.95×600 = 570.
TEST_F(HamburgerTest, PreferredSizeCountsEveryItemAndIsCappedByTheScreen) {
    auto h = show();
    // Help 1 item; Tools 5, Fretboard 4, Extras 3 with headers.
    const double content =
        85 + (10 + 50 * 1) + (40 + 10 + 50 * 5) + (40 + 10 + 50 * 4) + (40 + 10 + 50 * 3);
    EXPECT_EQ(h->preferredSize(2000).width, 400);
    EXPECT_EQ(h->preferredSize(2000).height, content);
    EXPECT_EQ(h->preferredSize(600).height, 0.95 * 600);
    // Closed sections still count their items.
    h->toggleSection(1);  // open or not, every item counts
    EXPECT_EQ(h->preferredSize(2000).height, content);
}

// A checked item with status 2 gets the green tint, and String Tuning gets blue. A disabled row
// stays listed at half opacity, and choosing it returns false without dismissing.
TEST_F(HamburgerTest, RowsShowCheckMarksTintsAndDimDisabledItems) {
    menu.setChecked("Fretboard", "Fretboard Notes", true);
    menu.setStatus("Fretboard", "Fretboard Notes", 2);
    menu.setTitle("Fretboard", "Capo", "Hide Capo");
    menu.updateMenus();
    // Reversal changes enabled state without asking for a rebuild, so the sections keep Chord
    // Fingering.
    menu.reverseChanges();  // "Chord Fingering" goes off, still listed until the next rebuild
    auto h = show();
    const auto fb = indexOf("Fretboard", *h);
    h->toggleSection(fb);
    const auto& rows = h->sections()[fb].rows;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[0].checked);
    EXPECT_EQ(rows[0].tint, HamburgerMenu::Tint::Green);
    EXPECT_EQ(rows[1].identifier, "Chord Fingering");
    EXPECT_FALSE(rows[1].enabled);
    EXPECT_EQ(rows[1].opacity, 0.5);
    EXPECT_EQ(rows[2].tint, HamburgerMenu::Tint::Blue);
    EXPECT_FALSE(h->chooseRow(fb, 1));
    EXPECT_EQ(dismissed, 0);
    // A retitled item keeps routing under its identifier.
    EXPECT_EQ(rows[3].title, "Hide Capo");
    EXPECT_TRUE(h->chooseRow(fb, 3));
    // Routing runs 0.05 s after the choice and uses the identifier, not the changed title.
    platform.advance(0.05);
    EXPECT_THAT(routed, ElementsAre("Capo"));
}

// A choice dismisses at once and records the selection. Routing waits while the popover still
// animates and runs only once.
TEST_F(HamburgerTest, AChoiceWaitsForThePopoverToStopMovingAndRoutesOnce) {
    auto h = show();
    animating = true;
    ASSERT_TRUE(h->chooseRow(0, 0));
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(h->selection(), "Help");
    // Still animating, so nothing is routed even after 0.2 s.
    platform.advance(0.2);
    EXPECT_THAT(routed, IsEmpty());
    animating = false;
    h.reset();  // the popover has gone; the routing goes ahead
    // These two steps pin the delay at 0.05 s after the popover goes away: nothing at 0.049 s,
    // routed at 0.05 s.
    platform.advance(0.049);
    EXPECT_THAT(routed, IsEmpty());
    platform.advance(0.001);
    EXPECT_THAT(routed, ElementsAre("Help"));
    // No second routing comes later.
    platform.advance(1.0);
    EXPECT_THAT(routed, ElementsAre("Help"));
}

// A section index past the end, or a row in a closed section, returns false, routes nothing and
// leaves the selection empty.
TEST_F(HamburgerTest, ARowOutOfRangeDoesNothing) {
    auto h = show();
    EXPECT_FALSE(h->chooseRow(9, 0));
    EXPECT_FALSE(h->chooseRow(1, 0));  // closed header: no rows
    platform.advance(1);
    EXPECT_THAT(routed, IsEmpty());
    EXPECT_EQ(h->selection(), "");
}

// Every shortcut a help page names is one the menus have, for the command the page says it is
// for; the pages are checked against the menus' tables rather than written apart from them.
TEST_F(MenuTest, HelpPagesNameTheShortcutsTheMenusHave) {
    // Drops '&' mnemonic markers and a trailing "…". The ellipsis is multibyte in UTF-8, so it is
    // compared by its byte length.
    auto plain = [](std::string title) {
        std::string out;
        for (char c : title)
            if (c != '&') out += c;
        const std::string ellipsis = "…";
        if (out.size() >= ellipsis.size() &&
            out.compare(out.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0)
            out.resize(out.size() - ellipsis.size());
        return out;
    };
    // Each shortcut maps to the plain titles of every menu bar entry and window command that uses
    // it. A set of more than one title marks a clash.
    std::map<std::string, std::set<std::string>> titlesByShortcut;
    for (const auto& m : menu.menuBar())
        for (const auto& e : m.entries)
            if (!e.shortcut.empty()) titlesByShortcut[e.shortcut].insert(plain(e.title));
    for (const auto& c : windowCommands())
        titlesByShortcut[std::string(c.shortcut)].insert(plain(std::string(c.title)));
    // Both must be present, or the checks below could pass with an incomplete table.
    ASSERT_TRUE(titlesByShortcut.contains("Ctrl+P"));
    ASSERT_TRUE(titlesByShortcut.contains("Ctrl+Shift+T"));

    // No two commands share a shortcut: Qt would run neither.
    for (const auto& [shortcut, titles] : titlesByShortcut)
        EXPECT_EQ(titles.size(), 1u) << shortcut << " is given to more than one command";

    // Captures the <kbd> text and the words after it, up to a comma, period, parenthesis or tag.
    // For example, "<kbd>Ctrl+P</kbd> Settings, …" gives "Ctrl+P" and "Settings ".
    const std::regex named(R"(<kbd>([^<]+)</kbd>\s*([^,.(<]+))");
    // Matches a modifier followed by anything up to whitespace, '<' or a comma, so "Ctrl+Shift+T"
    // is one match. Shortcuts inside <kbd> are matched again here.
    const std::regex anyShortcut(R"(\b(?:Ctrl|Alt|Shift)\+[^\s<,]+)");
    int checked = 0;
    // The source directory comes from a macro that the build must define.
    const std::filesystem::path source(DOVEDED_SOURCE_DIR);
    for (const auto& root : {source / "resources" / "help", source / "src" / "screens"}) {
        for (const auto& f : std::filesystem::recursive_directory_iterator(root)) {
            if (f.path().extension() != ".html") continue;
            std::ifstream in(f.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string page = text.str();
            for (auto it = std::sregex_iterator(page.begin(), page.end(), named);
                 it != std::sregex_iterator(); ++it) {
                const std::string shortcut = (*it)[1];
                std::string title = (*it)[2];
                // The title capture can end in spaces before the comma or tag, so they are trimmed
                // before lookup.
                while (!title.empty() && std::isspace(static_cast<unsigned char>(title.back())))
                    title.pop_back();
                const auto found = titlesByShortcut.find(shortcut);
                // ASSERT stops the test at the first unknown shortcut, because found would
                // otherwise be dereferenced below.
                ASSERT_NE(found, titlesByShortcut.end())
                    << f.path() << " names " << shortcut << ", which no menu has";
                EXPECT_TRUE(found->second.contains(title))
                    << f.path() << ": " << shortcut << " is said to be \"" << title
                    << "\" but runs \"" << *found->second.begin() << "\"";
                ++checked;
            }
            // A shortcut written outside <kbd> must exist too.
            for (auto it = std::sregex_iterator(page.begin(), page.end(), anyShortcut);
                 it != std::sregex_iterator(); ++it)
                EXPECT_TRUE(titlesByShortcut.contains((*it)[0]))
                    << f.path() << " names " << (*it)[0] << ", which no menu has";
        }
    }
    // A floor on matches, so a pattern or path that finds nothing fails instead of passing
    // vacuously.
    EXPECT_GE(checked, 10) << "the main window's page lists the shortcuts";
}

}  // namespace
}  // namespace doveded
