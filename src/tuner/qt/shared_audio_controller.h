#pragma once

#include "platform/main_queue.h"
#include "tuner/audio_controller.h"

namespace doveded {

// The process's one capture controller over the host's microphone, created under a lock on the
// first request (which also starts capture) and kept until destroySharedAudioController.
AudioController& sharedAudioController(MainQueue& mainQueue);
// Ends it before the application object goes; harmless when there is none.
void destroySharedAudioController();

}  // namespace doveded
