/*
 * Bundles the settings over an in-memory store, the theory resources, a C major key and an
 * instrument context, so a test gets the instrument catalogue built from the resources folder.
 * Members are built in declaration order, each from those above it, so that order must be kept.
 */
#pragma once

#include "instrument/instrument_catalogue.h"
#include "instrument/instrument_context.h"
#include "platform/key_value_store.h"
#include "store/settings.h"
#include "support/test_support.h"
#include "theory/key_memory_settings.h"
#include "theory/key_state.h"
#include "theory/theory_resources.h"

namespace doveded::testing {

// The shipped instrument list over settings in memory.
struct TunerCatalogue {
    InMemoryKeyValueStore store;
    Settings settings{&store};
    TheoryResources theory{resourcesFolder()};
    KeyMemorySettings keySettings{"C", "Major"};
    KeyState keyState{keySettings};
    TheoryInstrumentContext context{theory, keyState, settings, [] { return 0; }};
    InstrumentCatalogue catalogue{settings, resourcesFolder(), context};
};

}  // namespace doveded::testing
