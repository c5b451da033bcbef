#pragma once

#include <string>
#include <utility>

#include "theory/key_state.h"

namespace doveded {

// Key settings held in memory only: for a key state that must not touch the user's stored
// choices (a command-line run asking about another key, tests).
class KeyMemorySettings final : public KeySettings {
  public:
    KeyMemorySettings(std::string key = "C", std::string scale = "Major")
        : key_(std::move(key)), scale_(std::move(scale)) {}
    std::string key() const override { return key_; }
    void setKey(const std::string& key) override { key_ = key; }
    std::string scale() const override { return scale_; }
    void setScale(const std::string& scale) override { scale_ = scale; }

  private:
    std::string key_;
    std::string scale_;
};

}  // namespace doveded
