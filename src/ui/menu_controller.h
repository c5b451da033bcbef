#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/value.h"

namespace doveded {

// The platform command that mirrors a menu item: what a desktop menu bar shows for it.
struct MenuCommand {
    std::string title;
    // The application action that decodes it: "toolsMenuAction", "featuresMenuAction",
    // "fileMenuAction", "fretboardMenuAction", "extrasMenuAction" or "helpAction".
    std::string action;
    // The one-entry property list {category: code}; Help commands carry {"Help": item name}.
    Value::Dict propertyList;
    // The key pressed with Control, or 0 for none.
    char keyEquivalent = 0;
    bool disabled = true;
    bool hidden = false;
    bool on = false;  // checked, or a non-zero status
};

// One menu item. The same object can be reached under several categories, so a change made
// under one is seen under all.
struct CustomMenuItem {
    std::string title;
    bool checked = false;
    bool hidden = false;
    bool enabled = false;
    int status = 0;
    // The icon's name: the item's own name, or a system symbol ("speaker.slash").
    std::string image;
    // The name the item is ordered and routed by; it never changes, also when the title does.
    std::string identifier;
    std::optional<MenuCommand> command;
};

// One section of the hamburger menu; the first one ("Help") has no category.
struct MenuSection {
    std::optional<std::string> category;
    std::vector<std::shared_ptr<CustomMenuItem>> items;
};

// One entry of a desktop menu bar menu, mirroring an item's command.
struct MenuBarEntry {
    std::string identifier;
    std::string title;
    std::string category;  // the category whose command it is
    std::string action;
    Value::Dict propertyList;
    std::string shortcut;  // "Ctrl+T", or empty
    bool enabled = false;
    bool checked = false;
};

struct MenuBarMenu {
    std::string title;
    std::vector<MenuBarEntry> entries;
};

// The process-wide registry of menu items that every feature screen adjusts while it is in
// front, the change records that let a leaving screen undo what it did, and the sections the
// hamburger menu shows. One per process, owned by the application; everything but
// reverseChanges runs on the main thread.
class MenuController {
  public:
    using Category = std::string;
    using Names = std::vector<std::string>;
    using Translate = std::function<std::string(const std::string&)>;

    // phoneSized: also makes "Instrument Selection" under "Fretboard". translate: the string
    // table lookup for titles (the name itself when absent).
    explicit MenuController(Platform& platform, bool phoneSized = false, Translate translate = {});
    ~MenuController();
    MenuController(const MenuController&) = delete;
    MenuController& operator=(const MenuController&) = delete;

    static const Names& menuOrder();
    static const std::vector<std::pair<Category, Names>>& menuItemOrder();
    // The item order of one category (empty for an unknown one).
    static const Names& itemOrder(const std::string& category);
    // The items that are switched on at the first rebuild and after every reversal.
    static const std::map<Category, Names>& alwaysEnabled();

    // Each changes nothing for an unknown category or name.
    void setChecked(const std::string& category, const std::string& name, bool checked);
    void setEnabled(const std::string& category, const std::string& name, bool enabled);
    void setHidden(const std::string& category, const std::string& name, bool hidden);
    // Hidden for the life of the program: not a screen's change, so no reversal shows it again.
    void setHiddenForGood(const std::string& category, const std::string& name, bool hidden);
    void setStatus(const std::string& category, const std::string& name, int status);
    void setTitle(const std::string& category, const std::string& name, const std::string& title);
    // Switches on every listed item that is off (recording it) and marks a rebuild; does not
    // rebuild.
    void setMenuData(const std::map<Category, Names>& data);
    // Rebuilds the sections when something asked for it.
    void updateMenus();
    // Undoes the recorded enable and hide changes (on the "reverseChangesQueue", waiting).
    void reverseChanges();

    // The item, or nullptr for an unknown category or name.
    std::shared_ptr<const CustomMenuItem> item(const std::string& category,
                                               const std::string& name) const;
    // Registry categories (the six groupings included), in the order they were made.
    std::vector<Category> categories() const;
    const std::vector<MenuSection>& sections() const { return sections_; }
    bool needsRebuild() const { return rebuild_; }
    const std::map<Category, Names>& enabledChanges() const { return enabledChanges_; }
    const std::map<Category, Names>& hiddenChanges() const { return hiddenChanges_; }

    // The desktop menu bar: "File", "Features", "Tools", "Fretboard", "Extras", "Help", each
    // with its commands in the order the items were made; hidden commands left out.
    std::vector<MenuBarMenu> menuBar() const;

    // Called on the main thread after every change to an item or to the sections, so that a
    // view can mirror the model. Returns an id for removeChangeListener.
    std::uint64_t addChangeListener(std::function<void()> listener);
    void removeChangeListener(std::uint64_t id);

  private:
    std::shared_ptr<CustomMenuItem> find(const std::string& category,
                                         const std::string& name) const;
    void makeItem(const std::string& category, const std::string& name, Value code, char key);
    void group(const std::string& category, const Names& names, const std::string& from);
    static void recordAdd(std::map<Category, Names>& record, const std::string& category,
                          const std::string& name);
    static void recordRemove(std::map<Category, Names>& record, const std::string& category,
                             const std::string& name);
    void rebuildSections();
    void changed();

    Platform& platform_;
    Translate translate_;
    std::unique_ptr<WorkQueue> reverseQueue_;
    // category -> (name -> item), categories in the order made.
    std::vector<std::pair<Category, std::map<std::string, std::shared_ptr<CustomMenuItem>>>>
        registry_;
    // Every item once, in the order made, with the category whose command it carries.
    std::vector<std::pair<Category, std::shared_ptr<CustomMenuItem>>> made_;
    std::map<Category, Names> enabledChanges_;
    std::map<Category, Names> hiddenChanges_;
    std::vector<MenuSection> sections_;
    bool rebuild_ = true;
    bool firstRebuildDone_ = false;
    std::uint64_t nextListener_ = 1;
    std::map<std::uint64_t, std::function<void()>> listeners_;
};

}  // namespace doveded
