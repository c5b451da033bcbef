/*
 * Builds and keeps the menu item model that feature screens adjust and the hamburger menu and
 * desktop menu bar display. The constructor makes every item from the static tables into registry_
 * (category to name to item) and made_. It then adds grouping categories that share the same item
 * objects. Each setter finds an item by category and name, updates both the item and its command,
 * and may log an enable or hide change for reverseChanges to flip back. Each setter also marks
 * rebuild_ and notifies listeners; updateMenus turns the marked state into sections_ and menuBar
 * reads made_.
 */
#include "ui/menu_controller.h"

#include <algorithm>
#include <cctype>

namespace doveded {

namespace {

struct ItemDef {
    const char* name;
    // Stored as the single property-list value under the category. It is independent of list
    // position: "Silence Notes" comes first but carries 5.
    int code;
    // 0 means no shortcut. menuBar uppercases the key, so 't' becomes "Ctrl+T", while ']' has no
    // upper case and stays "Ctrl+]".
    char key;
};

struct CategoryDef {
    const char* category;
    // The action string every command of this category carries; makeItem looks it up here by
    // category name.
    const char* action;
    std::vector<ItemDef> items;
};

// The items in the order they are made; the codes are what the command actions decode.
const std::vector<CategoryDef>& itemDefinitions() {
    // A function-local static, built once on first call and shared by the constructor and by every
    // makeItem call.
    static const std::vector<CategoryDef> defs = {
        {"Tools",
         "toolsMenuAction",
         {{"Silence Notes", 5, 'x'},
          {"Instrument Tuner", 1, 't'},
          {"Metromome", 0, 'm'},
          {"Scale Table", 3, 0},
          {"Settings", 2, 'p'}}},
        {"Features",
         "featuresMenuAction",
         {{"Chords", 0, 'c'},
          {"Scales", 1, 's'},
          {"Song Writer", 2, 'w'},
          {"Comparison", 4, 'i'},
          {"Note Finder", 3, 'n'},
          {"Fretboard Game", 5, 'g'},
          {"Canvas", 6, 'f'},
          {"Jam", 7, 'j'},
          {"Tab Viewer", 8, ']'}}},
        {"File",
         "fileMenuAction",
         {{"Open Song List", 3, 0},
          {"Save Song", 4, 0},
          {"Internal MIDI Browser", 0, 0},
          {"Open MIDI File", 1, 0},
          {"Enable/Disable Tracks", 2, 0}}},
        {"Fretboard",
         "fretboardMenuAction",
         {{"Fretboard Notes", 1, 0},
          {"Chord Fingering", 0, 0},
          {"Show Notes/Position", 9, 0},
          {"Game Options", 8, 0},
          {"Instrument Selection", 2, 0},
          {"Capo", 4, 0},
          {"Instrument 2 Capo", 5, 0},
          {"String Tuning", 6, 0},
          {"String Tuning Instrument 2", 7, 0}}},
        {"Extras",
         "extrasMenuAction",
         {{"Fretlight Guitar Config", 0, 0},
          {"Instrument List Selection", 2, 'l'},
          {"Virtual Guitar", 3, 0}}},
    };
    return defs;
}

// Each help item is made with its own name as the code, so its property list is {"Help": name}.
const std::vector<std::string>& helpItems() {
    static const std::vector<std::string> items = {"Doveded Manual",
                                                   "Rate Doveded",
                                                   "Contact Us",
                                                   "Overview",
                                                   "Settings",
                                                   "Chords",
                                                   "Scales",
                                                   "Song Writer",
                                                   "Note Finder",
                                                   "Comparison",
                                                   "Fretboard Game",
                                                   "Canvas",
                                                   "Jam",
                                                   "Metromome",
                                                   "Instrument Tuner",
                                                   "Instrument Selection"};
    return items;
}

// Categories that hold the same item objects as "File" and "Fretboard", so that a screen can
// address its items under its own name.
struct Grouping {
    const char* category;
    // The registry category the items are looked up in; a name not found there is left out of the
    // grouping without error.
    const char* from;
    std::vector<std::string> names;
};

const std::vector<Grouping>& groupings() {
    static const std::vector<Grouping> g = {
        {"Song Writer", "File", {"Save Song", "Open Song List"}},
        {"Jam", "File", {"Enable/Disable Tracks", "Open MIDI File", "Internal MIDI Browser"}},
        {"Comparison", "Fretboard", {"String Tuning Instrument 2", "Instrument 2 Capo"}},
        {"Fretboard Root Items",
         "Fretboard",
         {"Capo", "String Tuning", "Chord Fingering", "Fretboard Notes"}},
        {"Note Finder", "Fretboard", {"Show Notes/Position"}},
        {"Fretboard Game", "Fretboard", {"Game Options"}},
    };
    return g;
}

// A linear search, used only on the short name lists of the records and alwaysEnabled.
bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

MenuController::MenuController(Platform& platform, bool phoneSized, Translate translate)
    : platform_(platform), translate_(std::move(translate)) {
    // The serial queue that reverseChanges runs its reversal on, waiting for it to finish.
    reverseQueue_ =
        platform_.makeSerialQueue("reverseChangesQueue", QueuePriority::UserInteractive);
    for (const auto& def : itemDefinitions()) {
        // The category entry must exist before its items are made, because makeItem stores an item
        // only into a registry entry whose category already matches.
        registry_.emplace_back(def.category,
                               std::map<std::string, std::shared_ptr<CustomMenuItem>>{});
        for (const auto& item : def.items) {
            // The instrument choice has its own window on larger screens.
            if (!phoneSized && std::string_view(item.name) == "Instrument Selection") continue;
            makeItem(def.category, item.name, Value(item.code), item.key);
        }
    }
    // Pushed after the five table categories, so categories() lists those five first, then "Help",
    // then the groupings.
    registry_.emplace_back("Help", std::map<std::string, std::shared_ptr<CustomMenuItem>>{});
    for (const auto& name : helpItems()) makeItem("Help", name, Value(name), 0);
    // Run last, because each grouping looks up items that must already exist under "File" or
    // "Fretboard".
    for (const auto& g : groupings()) group(g.category, g.names, g.from);
}

MenuController::~MenuController() = default;

void MenuController::makeItem(const std::string& category, const std::string& name, Value code,
                              char key) {
    auto item = std::make_shared<CustomMenuItem>();
    item->identifier = name;
    // The identifiers keep their historical spelling; what the user reads is spelled right.
    const std::string shown = name == "Metromome" ? "Metronome" : name;
    // An empty translation falls back to the untranslated name on the next line, so a title is
    // never empty.
    item->title = translate_ ? translate_(shown) : shown;
    if (item->title.empty()) item->title = shown;
    item->image = name == "Silence Notes" ? "speaker.slash" : name;
    // Only "Features" and "Help" items start on. The rest stay off until setEnabled, setMenuData
    // or the first rebuild's alwaysEnabled pass turns them on.
    item->enabled = category == "Features" || category == "Help";
    MenuCommand command;
    command.title = item->title;
    // Help has no table entry, so this loop leaves the action empty for it and the next line fills
    // it.
    for (const auto& def : itemDefinitions())
        if (category == def.category) command.action = def.action;
    if (category == "Help") command.action = "helpAction";
    command.propertyList.insert_or_assign(category, std::move(code));
    command.keyEquivalent = key;
    command.disabled = !item->enabled;
    item->command = std::move(command);
    // If no entry of this category exists yet, the item reaches only made_.
    for (auto& [cat, items] : registry_)
        if (cat == category) items[name] = item;
    // made_ holds each item exactly once, with its original category, and menuBar takes its order
    // from here.
    made_.emplace_back(category, std::move(item));
}

void MenuController::group(const std::string& category, const Names& names,
                           const std::string& from) {
    // The grouping stores the same shared pointers, so a setter called through either category
    // changes the one object.
    std::map<std::string, std::shared_ptr<CustomMenuItem>> items;
    for (const auto& name : names)
        if (auto item = find(from, name)) items[name] = item;
    registry_.emplace_back(category, std::move(items));
}

const MenuController::Names& MenuController::menuOrder() {
    static const Names order = {"Help", "File", "Features", "Tools", "Fretboard", "Extras"};
    return order;
}

const std::vector<std::pair<MenuController::Category, MenuController::Names>>&
MenuController::menuItemOrder() {
    // Sections list items in this order. A listed name with no made item, such as "Change
    // Instrument 2", gets a null result from find and is skipped.
    static const std::vector<std::pair<Category, Names>> order = {
        {"Tools", {"Settings", "Instrument Tuner", "Metromome", "Scale Table", "Silence Notes"}},
        {"Features",
         {"Chords", "Scales", "Song Writer", "Comparison", "Note Finder", "Fretboard Game",
          "Canvas", "Jam", "Tab Viewer"}},
        {"Fretboard",
         {"Fretboard Notes", "Chord Fingering", "String Tuning", "String Tuning Instrument 2",
          "Show Notes/Position", "Game Options", "Capo", "Instrument 2 Capo"}},
        {"File",
         {"Open Song List", "Save Song", "Internal MIDI Browser", "Open MIDI File",
          "Enable/Disable Tracks"}},
        {"Extras", {"Fretlight Guitar Config", "Instrument List Selection", "Virtual Guitar"}},
        {"Song Writer", {"Open Song List", "Save Song"}},
        {"Jam", {"Internal MIDI Browser", "Open MIDI File", "Enable/Disable Tracks"}},
        {"Comparison", {"Change Instrument 2", "String Tuning Instrument 2", "Instrument 2 Capo"}},
        {"Fretboard Root Items", {"Fretboard Notes", "Chord Fingering", "String Tuning", "Capo"}},
        {"Fretboard Game", {"Game Options"}},
        {"Note Finder", {"Show Notes/Position"}},
        {"Help", {"Rate Doveded", "Doveded Manual", "Contact Us"}},
    };
    return order;
}

const MenuController::Names& MenuController::itemOrder(const std::string& category) {
    // Returning a reference to this static keeps the result valid for unknown categories.
    static const Names none;
    for (const auto& [cat, names] : menuItemOrder())
        if (cat == category) return names;
    return none;
}

// A std::map, so it iterates in alphabetical category order. These items are forced on (and, on
// reversal, shown) regardless of records.
const std::map<MenuController::Category, MenuController::Names>& MenuController::alwaysEnabled() {
    static const std::map<Category, Names> lists = {
        {"Fretboard", {"Fretboard Notes", "Capo", "String Tuning"}},
        {"Tools", {"Instrument Tuner", "Metromome", "Scale Table", "Settings", "Silence Notes"}},
        {"Extras", {"Fretlight Guitar Config", "Instrument List Selection", "Virtual Guitar"}},
    };
    return lists;
}

std::shared_ptr<CustomMenuItem> MenuController::find(const std::string& category,
                                                     const std::string& name) const {
    // Category names are unique in the registry, so the first match is the only one. A missing
    // name returns nullptr here without scanning further.
    for (const auto& [cat, items] : registry_) {
        if (cat != category) continue;
        auto it = items.find(name);
        return it == items.end() ? nullptr : it->second;
    }
    return nullptr;
}

std::shared_ptr<const CustomMenuItem> MenuController::item(const std::string& category,
                                                           const std::string& name) const {
    return find(category, name);
}

std::vector<MenuController::Category> MenuController::categories() const {
    std::vector<Category> out;
    for (const auto& entry : registry_) out.push_back(entry.first);
    return out;
}

void MenuController::recordAdd(std::map<Category, Names>& record, const std::string& category,
                               const std::string& name) {
    // operator[] creates an empty list for a new category; the check below keeps a name from being
    // listed twice.
    auto& names = record[category];
    if (!contains(names, name)) names.push_back(name);
}

void MenuController::recordRemove(std::map<Category, Names>& record, const std::string& category,
                                  const std::string& name) {
    auto it = record.find(category);
    if (it == record.end()) return;
    std::erase(it->second, name);
    // Dropping an emptied list keeps the records free of categories with no names.
    if (it->second.empty()) record.erase(it);
}

void MenuController::setChecked(const std::string& category, const std::string& name,
                                bool checked) {
    // Unlike setHidden, there is no early return for an unchanged value, so every call marks a
    // rebuild and notifies listeners.
    auto item = find(category, name);
    if (!item) return;
    item->checked = checked;
    // The command shows as on when checked or when the status is non-zero, matching setStatus.
    item->command->on = checked || item->status != 0;
    rebuild_ = true;
    changed();
}

void MenuController::setEnabled(const std::string& category, const std::string& name,
                                bool enabled) {
    auto item = find(category, name);
    if (!item) return;
    if (item->enabled != enabled) {
        item->enabled = enabled;
        item->command->disabled = !enabled;
        // Turning an item on records it, while turning it off only erases that record. The record
        // thus holds just the items currently turned on through it; for example, enabling then
        // disabling "Capo" leaves no entry.
        if (enabled)
            recordAdd(enabledChanges_, category, name);
        else
            recordRemove(enabledChanges_, category, name);
    }
    rebuild_ = true;
    changed();
}

void MenuController::setHidden(const std::string& category, const std::string& name, bool hidden) {
    auto item = find(category, name);
    if (!item || item->hidden == hidden) return;
    item->hidden = hidden;
    item->command->hidden = hidden;
    // Hiding records the item so reverseChanges can show it again; showing it again just erases
    // the record.
    if (hidden)
        recordAdd(hiddenChanges_, category, name);
    else
        recordRemove(hiddenChanges_, category, name);
    // The hamburger menu must leave a hidden item out the next time it is built.
    rebuild_ = true;
    changed();
}

void MenuController::setHiddenForGood(const std::string& category, const std::string& name,
                                      bool hidden) {
    auto item = find(category, name);
    if (!item || item->hidden == hidden) return;
    item->hidden = hidden;
    item->command->hidden = hidden;
    // Erasing the record means reverseChanges will not flip this item back.
    recordRemove(hiddenChanges_, category, name);
    rebuild_ = true;
    changed();
}

void MenuController::setStatus(const std::string& category, const std::string& name, int status) {
    auto item = find(category, name);
    if (!item || item->status == status) return;
    item->status = status;
    item->command->on = item->checked || status != 0;
    rebuild_ = true;
    changed();
}

void MenuController::setTitle(const std::string& category, const std::string& name,
                              const std::string& title) {
    auto item = find(category, name);
    if (!item) return;
    // identifier stays untouched, so ordering, lookup and routing still use the name.
    item->title = title;
    item->command->title = title;
    rebuild_ = true;
    changed();
}

void MenuController::setMenuData(const std::map<Category, Names>& data) {
    bool any = false;
    for (const auto& [category, names] : data) {
        for (const auto& name : names) {
            auto item = find(category, name);
            if (!item) continue;
            if (!item->enabled) {
                item->enabled = true;
                item->command->disabled = false;
                recordAdd(enabledChanges_, category, name);
            }
            // Marked even when the item was already on, but listeners hear once, after the loop,
            // and only if at least one listed item exists.
            rebuild_ = true;
            any = true;
        }
    }
    if (any) changed();
}

void MenuController::updateMenus() {
    // Setters have already notified listeners; this extra notification reports the new sections.
    if (!rebuild_) return;
    rebuildSections();
    changed();
}

void MenuController::rebuildSections() {
    // The alwaysEnabled items are turned on once here without being recorded, so a later reversal
    // does not touch them unless a screen recorded them.
    if (!firstRebuildDone_) {
        firstRebuildDone_ = true;
        for (const auto& [category, names] : alwaysEnabled()) {
            for (const auto& name : names) {
                if (auto item = find(category, name)) {
                    item->enabled = true;
                    item->command->disabled = false;
                }
            }
        }
    }
    std::map<Category, MenuSection> made;
    for (const auto& [category, order] : menuItemOrder()) {
        // "Features" items never appear as hamburger sections, and "Help" is replaced by the
        // single item built below.
        if (category == "Help" || category == "Features") continue;
        MenuSection section;
        section.category = category;
        for (const auto& name : order) {
            auto item = find(category, name);
            if (item && item->enabled && !item->hidden) section.items.push_back(item);
        }
        // Categories whose items are all off or hidden get no section.
        if (!section.items.empty()) made[category] = std::move(section);
    }
    // sections_ is cleared only after the new sections are built from the items, just before they
    // are stored.
    sections_.clear();
    auto help = std::make_shared<CustomMenuItem>();
    help->title = translate_ ? translate_("Help") : "Help";
    if (help->title.empty()) help->title = "Help";
    help->identifier = "Help";
    help->image = "Help";
    help->enabled = true;
    // The first section has no category and holds only the Help entry. It is always present.
    sections_.push_back(MenuSection{std::nullopt, {help}});
    // Only names in menuOrder are placed, so sections built for grouping categories stay out of
    // sections_.
    for (const auto& name : menuOrder()) {
        auto it = made.find(name);
        if (it != made.end()) sections_.push_back(std::move(it->second));
    }
    rebuild_ = false;
}

void MenuController::reverseChanges() {
    // sync waits for the block to finish, so the records are empty by the time listeners are told
    // on the last line.
    reverseQueue_->sync([this] {
        for (const auto& [category, names] : enabledChanges_) {
            const auto always = alwaysEnabled().find(category);
            for (const auto& name : names) {
                auto item = find(category, name);
                if (!item) continue;
                // Every recorded enable means the item was turned on, so flipping turns it off.
                // alwaysEnabled items are then forced back on: a recorded "Capo" ends up enabled.
                item->enabled = !item->enabled;
                if (always != alwaysEnabled().end() && contains(always->second, name))
                    item->enabled = true;
                item->command->disabled = !item->enabled;
            }
        }
        enabledChanges_.clear();
        for (const auto& [category, names] : hiddenChanges_) {
            const auto always = alwaysEnabled().find(category);
            for (const auto& name : names) {
                auto item = find(category, name);
                if (!item) continue;
                // Every recorded hide is flipped back to shown; alwaysEnabled items are forced
                // visible.
                item->hidden = !item->hidden;
                if (always != alwaysEnabled().end() && contains(always->second, name))
                    item->hidden = false;
                item->command->hidden = item->hidden;
            }
        }
        hiddenChanges_.clear();
    });
    // rebuild_ is left as it is, so sections_ reflects the reversal only after the next rebuild.
    changed();
}

std::vector<MenuBarMenu> MenuController::menuBar() const {
    // The menu bar puts Help last, unlike menuOrder's hamburger order.
    static const std::vector<std::string> menus = {"File",      "Features", "Tools",
                                                   "Fretboard", "Extras",   "Help"};
    std::vector<MenuBarMenu> bar;
    for (const auto& menuName : menus) {
        MenuBarMenu menu;
        menu.title = translate_ ? translate_(menuName) : menuName;
        if (menu.title.empty()) menu.title = menuName;
        // Walking made_ gives each item once under its original category, so grouping categories
        // add no entries.
        for (const auto& [category, item] : made_) {
            // Hidden commands are left out, but disabled ones stay as entries with enabled false.
            if (category != menuName || !item->command || item->command->hidden) continue;
            const MenuCommand& c = *item->command;
            MenuBarEntry e;
            e.identifier = item->identifier;
            e.title = c.title;
            e.category = category;
            e.action = c.action;
            e.propertyList = c.propertyList;
            if (c.keyEquivalent != 0)
                e.shortcut =
                    std::string("Ctrl+") +
                    static_cast<char>(std::toupper(static_cast<unsigned char>(c.keyEquivalent)));
            e.enabled = !c.disabled;
            e.checked = c.on;
            menu.entries.push_back(std::move(e));
        }
        bar.push_back(std::move(menu));
    }
    return bar;
}

std::uint64_t MenuController::addChangeListener(std::function<void()> listener) {
    // Ids start at 1 and only grow, so a removed id is never reused.
    const auto id = nextListener_++;
    listeners_[id] = std::move(listener);
    return id;
}

void MenuController::removeChangeListener(std::uint64_t id) {
    listeners_.erase(id);
}

void MenuController::changed() {
    // A listener may remove itself while being told.
    auto copy = listeners_;
    // Iterating a copy lets a listener remove itself. The count check skips any listener removed
    // earlier in the same round, and listeners added during a round are first called on the next
    // change.
    for (auto& [id, fn] : copy)
        if (listeners_.count(id) && fn) fn();
}

}  // namespace doveded
