/*
 * Builds the popover menu from a copy of the menu controller's sections taken at construction.
 * Each section gets header and footer heights and an arrow, and its visible rows are filled from
 * the copy. toggleSection opens or closes a categorised section and refills its rows. chooseRow
 * stores the row's identifier in a shared Pending object, dismisses the popover and starts a retry
 * loop on the main queue; once the popover stops animating, the loop routes that identifier once.
 */
#include "ui/hamburger_menu.h"

#include <algorithm>

namespace doveded {

struct HamburgerMenu::Pending {
    std::string selection;
    std::function<void(const std::string&)> route;
    std::function<bool()> animating;
    MainQueue* queue = nullptr;

    // Waits until the popover has stopped moving, then routes the selection once.
    static void step(const std::shared_ptr<Pending>& self) {
        // Each attempt is posted 0.05 s ahead. The captured shared pointer keeps Pending alive
        // after the menu itself is destroyed.
        self->queue->postAfter(kRouteRetrySeconds, [self] {
            if (self->animating && self->animating()) {
                step(self);
                return;
            }
            // Routing empties the selection. So when two choices start two loops, the first routes
            // the latest identifier and the second finds nothing.
            if (self->selection.empty()) return;
            const std::string chosen = std::exchange(self->selection, std::string());
            if (self->route) self->route(chosen);
        });
    }
};

HamburgerMenu::HamburgerMenu(const MenuController& menu, MainQueue& mainQueue,
                             std::function<void(const std::string&)> route,
                             std::function<bool()> animating, std::function<void()> dismiss)
    : menu_(menu), mainQueue_(mainQueue), dismiss_(std::move(dismiss)) {
    pending_ = std::make_shared<Pending>();
    pending_->route = std::move(route);
    pending_->animating = std::move(animating);
    pending_->queue = &mainQueue_;
    snapshot_ = menu_.sections();
    const auto& sections = snapshot_;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        Section s;
        s.category = sections[i].category;
        s.itemCount = sections[i].items.size();
        // Example: a categorised section with items gets a 40-high header; one without a category
        // or without items gets none.
        s.headerHeight = s.category && s.itemCount > 0 ? kSectionHeight : 0;
        s.footerHeight = s.itemCount > 0 ? 1 : 0;
        if (s.category) s.arrow = kClosedArrow;
        fillRows(s, i);
        sections_.push_back(std::move(s));
    }
}

HamburgerMenu::~HamburgerMenu() = default;

void HamburgerMenu::fillRows(Section& section, std::size_t index) {
    section.rows.clear();
    // A closed categorised section shows no rows; a section without a category always shows all
    // its items.
    if (section.category && !section.open) return;
    const auto& items = snapshot_.at(index).items;
    for (const auto& item : items) {
        Row row;
        row.identifier = item->identifier;
        row.title = item->title;
        row.image = item->image;
        row.checked = item->checked;
        // An item status of 2 gives the green tint; every other status gives blue.
        row.tint = item->status == 2 ? Tint::Green : Tint::Blue;
        row.enabled = item->enabled;
        row.opacity = item->enabled ? 1.0 : 0.5;
        section.rows.push_back(std::move(row));
    }
}

HamburgerMenu::Size HamburgerMenu::preferredSize(double screenHeight) const {
    double content = kPaddingSpace;
    for (const auto& s : sections_) {
        if (s.category) content += kSectionHeight;
        // Example: one categorised section of three items gives 85 + 40 + 10 + 3 × 50 = 285. On a
        // screen 200 high the height is min(190, 285) = 190.
        content += kSectionHeaderHeight + kRowHeight * static_cast<double>(s.itemCount);
    }
    return {kWidth, std::min(0.95 * screenHeight, content)};
}

void HamburgerMenu::toggleSection(std::size_t section) {
    if (section >= sections_.size() || !sections_[section].category) return;
    Section& s = sections_[section];
    s.open = !s.open;
    s.arrow = s.open ? kOpenArrow : kClosedArrow;
    fillRows(s, section);
    if (listener_) listener_();
}

bool HamburgerMenu::chooseRow(std::size_t section, std::size_t row) {
    // The bounds are checked against the visible rows, so a row of a closed section cannot be
    // chosen.
    if (section >= sections_.size() || row >= sections_[section].rows.size()) return false;
    const Row& chosen = sections_[section].rows[row];
    if (!chosen.enabled) return false;
    pending_->selection = chosen.identifier;
    if (dismiss_) dismiss_();
    Pending::step(pending_);
    return true;
}

const std::string& HamburgerMenu::selection() const {
    return pending_->selection;
}

}  // namespace doveded
