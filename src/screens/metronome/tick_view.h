#pragma once

#include <optional>
#include <string>
#include <vector>

namespace doveded {

struct LightColour {
    float red = 0, green = 0, blue = 0, alpha = 1;
    bool operator==(const LightColour&) const = default;
};

// One beat light: its number, its beat kind and whether it is lit. The view draws it.
struct TickLight {
    static constexpr double kSize = 25.0;
    static constexpr float kOffAlpha = 0.3f;

    int itemNumber = 1;  // 1-based beat number, shown in its centre
    int status = 0;      // its beat kind; above 3 shows as tick 1
    bool lit = false;
    double x = 0.0;
    double y = 0.0;
    std::vector<std::string> soundNames;

    std::string text() const { return std::to_string(itemNumber); }
    // The on colour of the light's kind; the off colour is the same at alpha 0.3.
    LightColour onColour() const;
    LightColour offColour() const;
    LightColour colour() const { return lit ? onColour() : offColour(); }
};

// The row of beat lights, one per beat of the bar.
class TickView {
  public:
    // A colour change is animated over this long.
    static constexpr double kColourChangeSeconds = 0.1;
    static constexpr double kDefaultWidth = 460.0;

    explicit TickView(double width = kDefaultWidth) : width_(width) {}

    // Lays the lights out again for a new width.
    void setWidth(double width);
    double width() const { return width_; }

    // Removes every light and makes one per entry, none lit: light i at
    // x = (i + 0.5) × ((width − 25) / n), y = 0, numbered i + 1, with the entry as its status.
    void setupTickTypes(const std::vector<int>& kinds, const std::vector<std::string>& soundNames);
    // Lights one light, putting out the one lit before; an index without a light is ignored.
    void setOn(int beatIndex);
    void clear();
    // Steps the light's status 0 → 1 → 2 → 3 → 0 and answers the new one (nothing without such
    // a light).
    std::optional<int> tap(int index);

    const std::vector<TickLight>& lights() const { return lights_; }
    std::optional<int> litIndex() const { return lit_; }

  private:
    void layout();

    double width_;
    std::vector<TickLight> lights_;
    std::optional<int> lit_;
};

}  // namespace doveded
