#include "theory/scale.h"

namespace doveded {

std::shared_ptr<const ScaleDefinition> Scale::scaleDefinition() const {
    if (definition_) return definition_;
    static const auto empty = std::make_shared<const ScaleDefinition>();
    return empty;
}

std::int16_t Scale::checksum() const {
    // Unsigned 32-bit arithmetic wraps without undefined behaviour; the low 16 bits are the
    // same as those of a 16-bit signed sum.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < data_.size(); ++i)
        sum += static_cast<std::uint32_t>(i + 33) * static_cast<std::uint32_t>(data_[i]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(sum & 0xFFFFu));
}

int Scale::compare(const Scale& other) const {
    const auto a = checksum();
    const auto b = other.checksum();
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace doveded
