/*
 * Keeps one AudioController over a QtAudioInput in function-local statics, created under a mutex
 * on first request and released by destroySharedAudioController.
 */
#include "tuner/qt/shared_audio_controller.h"

#include <memory>
#include <mutex>

#include "tuner/qt/qt_audio_input.h"

namespace doveded {

namespace {

std::mutex& controllerMutex() {
    static std::mutex m;
    return m;
}

std::unique_ptr<AudioController>& controller() {
    static std::unique_ptr<AudioController> c;
    return c;
}

}  // namespace

AudioController& sharedAudioController(MainQueue& mainQueue) {
    std::lock_guard lock(controllerMutex());
    // mainQueue is used only on creation; later calls return the existing controller whatever
    // queue they pass.
    if (!controller())
        controller() =
            std::make_unique<AudioController>(std::make_unique<QtAudioInput>(), mainQueue);
    return *controller();
}

void destroySharedAudioController() {
    std::unique_ptr<AudioController> gone;
    {
        std::lock_guard lock(controllerMutex());
        gone = std::move(controller());
    }
}

}  // namespace doveded
