// Property lists come from outside (settings files, resource files): whatever the bytes, the
// reader and the settings loaded from them must neither crash nor read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/key_value_store.h"
#include "platform/log.h"
#include "platform/property_list.h"
#include "store/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    doveded::setLogLevel(doveded::LogLevel::Error);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    auto value = doveded::parsePropertyList(bytes);
    if (!value) return 0;
    (void)value->toJson();
    if (const auto* dict = value->dict()) {
        doveded::InMemoryKeyValueStore store;
        for (const auto& [k, v] : *dict) store.set(k, v);
        doveded::Settings settings(&store);
        (void)settings.alternateTuning();
        (void)settings.instrumentSettings("Electric Guitar");
    }
    return 0;
}
