/*
 * Shared fixture for the instrument tests. InstrumentWorld wires in-memory settings, the shipped
 * theory tables and the catalogue together in C major. The capo is read through the context
 * lambda, so a test can change capo after the models are built. fretsOf copies a chord's frets
 * into a vector so they can be compared.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "instrument/instrument_catalogue.h"
#include "instrument/instrument_context.h"
#include "instrument/instrument_tools_model.h"
#include "platform/key_value_store.h"
#include "store/settings.h"
#include "support/test_support.h"
#include "theory/key_memory_settings.h"
#include "theory/key_state.h"
#include "theory/theory_resources.h"

namespace doveded::testing {

// The shipped theory tables and instrument list, settings in memory, key of C.
struct InstrumentWorld {
    InMemoryKeyValueStore store;
    Settings settings{&store};
    TheoryResources theory{resourcesFolder()};
    KeyMemorySettings keySettings{"C", "Major"};
    KeyState keyState{keySettings};
    int capo = 0;
    // Declared after theory, keyState and settings, which it refers to; the lambda reads capo each
    // time it is called.
    TheoryInstrumentContext context{theory, keyState, settings, [this] { return capo; }};
    InstrumentCatalogue catalogue{settings, resourcesFolder(), context};

    InstrumentToolsModel& model(const std::string& name) {
        auto* m = catalogue.getInstrumentModel(name);
        // Throws rather than return null, so a test fails at once on an unknown name.
        if (!m) throw std::runtime_error("no model for " + name);
        return *m;
    }
};

inline std::vector<int> fretsOf(const Chord& chord) {
    std::vector<int> out;
    for (auto f : chord.notes()) out.push_back(f);
    return out;
}

}  // namespace doveded::testing
