/*
 * Reads one definition value by position, narrowed to a signed byte, so a stored 200 comes back as
 * -56.
 */
#include "theory/scale_definition.h"

#include <cstdint>

namespace doveded {

std::optional<int> ScaleDefinition::noteValue(int position) const {
    if (position < 0 || position >= count()) return std::nullopt;
    return static_cast<std::int8_t>(noteArray()[static_cast<std::size_t>(position)]);
}

}  // namespace doveded
