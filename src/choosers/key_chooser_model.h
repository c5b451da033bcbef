#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace doveded {

// Receives the outcome of the key chooser.
class KeyChooserDelegate {
  public:
    virtual ~KeyChooserDelegate() = default;
    virtual void keyChange(const std::string& keyName) = 0;
    virtual void keyChangeCancelled() = 0;
};

// What the key chooser screen shows and does: steps through the key names (wrapping at both
// ends) and hands the chosen one to its delegate. The view only draws `title()` and `label()`
// and forwards the four buttons.
class KeyChooserModel {
  public:
    static constexpr std::string_view kTitle = "KEY SELECTION";

    // `keyNames`: the names offered, in order (a copy of the hub's noteNamesAll).
    explicit KeyChooserModel(std::vector<std::string> keyNames);

    // Positions the chooser on the name; an unknown name leaves it on the first one.
    void setKey(std::string_view keyName);
    const std::string& chordType() const { return chordType_; }
    void setChordType(std::string chordType) { chordType_ = std::move(chordType); }
    // Not owned; may be null.
    void setDelegate(KeyChooserDelegate* delegate) { delegate_ = delegate; }

    void forward();
    void back();
    // Hands the current name to the delegate and closes.
    void ok();
    // Tells the delegate and closes.
    void cancel();

    std::string_view title() const { return kTitle; }
    // The current name, "" when there are no names.
    std::string currentName() const;
    std::size_t position() const { return position_; }
    // The current name, a line break and the chord type, in upper case.
    std::string label() const;
    bool closed() const { return closed_; }

  private:
    std::vector<std::string> names_;
    std::size_t position_ = 0;
    std::string chordType_ = "Major";
    KeyChooserDelegate* delegate_ = nullptr;
    bool closed_ = false;
};

}  // namespace doveded
