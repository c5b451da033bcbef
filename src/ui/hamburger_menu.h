#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/main_queue.h"
#include "ui/menu_controller.h"

namespace doveded {

// The popover list of the menu: a snapshot of the menu's sections with closed headers that open
// on a tap, its preferred size, and the routing of a chosen row once the popover has finished
// animating away. Made each time the popover is shown.
class HamburgerMenu {
  public:
    static constexpr double kRowHeight = 50;
    static constexpr double kSectionHeight = 40;
    static constexpr double kSectionHeaderHeight = 10;
    static constexpr double kPaddingSpace = 85;
    static constexpr double kWidth = 400;
    static constexpr double kRouteRetrySeconds = 0.05;
    static constexpr const char* kClosedArrow = "arrowtriangle.forward.fill";
    static constexpr const char* kOpenArrow = "arrowtriangle.down.fill";

    enum class Tint { Blue, Green };

    struct Row {
        std::string identifier;
        std::string title;
        std::string image;  // empty: no icon
        bool checked = false;
        Tint tint = Tint::Blue;
        bool enabled = false;  // a disabled row cannot be touched
        double opacity = 1.0;  // 0.5 when disabled
    };

    struct Section {
        std::optional<std::string> category;
        bool open = false;
        std::string arrow;        // for a section with a category
        double headerHeight = 0;  // 40 with a category and items, else 0
        double footerHeight = 0;  // 1 (a grey line) with items, else 0
        std::vector<Row> rows;    // the visible rows: none while a category's header is closed
        std::size_t itemCount = 0;
    };

    struct Size {
        double width = 0;
        double height = 0;
    };

    // route: hands a chosen identifier on (the root controller's showItem). animating: whether
    // the popover is still being presented or dismissed. dismiss: closes the popover. A route
    // still pending when the menu is destroyed goes ahead: the pending step keeps its own copies
    // of route and animating.
    HamburgerMenu(const MenuController& menu, MainQueue& mainQueue,
                  std::function<void(const std::string&)> route, std::function<bool()> animating,
                  std::function<void()> dismiss = {});
    ~HamburgerMenu();
    HamburgerMenu(const HamburgerMenu&) = delete;
    HamburgerMenu& operator=(const HamburgerMenu&) = delete;

    static constexpr const char* title() { return "Menu"; }
    const std::vector<Section>& sections() const { return sections_; }
    // Width 400; height the smaller of 0.95 × the screen height and the content's height
    // (every item counted, open or not).
    Size preferredSize(double screenHeight) const;

    // Flips a header's open state; an index without a category changes nothing.
    void toggleSection(std::size_t section);
    // Stores the row's identifier as the selection and dismisses; routing follows 0.05 s
    // later, retried every 0.05 s while the popover animates. A disabled or unknown row does
    // nothing and answers false.
    bool chooseRow(std::size_t section, std::size_t row);
    // The chosen identifier until it has been routed; empty otherwise.
    const std::string& selection() const;

    // Called after every change of the sections' state.
    void setChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }

  private:
    void fillRows(Section& section, std::size_t index);

    const MenuController& menu_;
    MainQueue& mainQueue_;
    std::function<void()> dismiss_;
    std::function<void()> listener_;
    // The menu's sections as they were when the popover was made.
    std::vector<MenuSection> snapshot_;
    std::vector<Section> sections_;
    // Shared with the pending routing step, which may outlive a dismissed menu.
    struct Pending;
    std::shared_ptr<Pending> pending_;
};

}  // namespace doveded
