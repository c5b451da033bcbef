/*
 * Builds the two Platform implementations: SystemPlatform over threads, the steady clock and a
 * settings file, and TestPlatform over one manual main queue that its queues and display links
 * share.
 */
#include "platform/platform.h"

#include <algorithm>
#include <thread>

namespace doveded {

SystemPlatform::SystemPlatform(Paths paths, std::unique_ptr<MainQueue> mainQueue)
    : paths_(std::move(paths)), mainQueue_(std::move(mainQueue)), notifications_(kAppIdentifier) {
    // Without a handed-in queue, an EventLoop is built on clock_, which is declared first and so
    // is already constructed; ownLoop_ keeps a plain pointer for eventLoop() while mainQueue_ owns
    // the loop.
    if (!mainQueue_) {
        auto loop = std::make_unique<EventLoop>(clock_);
        ownLoop_ = loop.get();
        mainQueue_ = std::move(loop);
    }
    // Runs before the settings store is made, so the configuration folder that holds its file
    // exists by then.
    writable_ = paths_.ensureWritableFolders();
    defaults_ = std::make_unique<FileKeyValueStore>(paths_.settingsFile());
}

SystemPlatform::~SystemPlatform() {
    if (defaults_) defaults_->synchronize();
}

std::unique_ptr<WorkQueue> SystemPlatform::makeSerialQueue(std::string label, QueuePriority p) {
    return std::make_unique<ThreadWorkQueue>(std::move(label), 1, clock_, p);
}

std::unique_ptr<WorkQueue> SystemPlatform::makeConcurrentQueue(std::string label) {
    // hardware_concurrency can report 0 when unknown, so at least two workers are used; with eight
    // cores, this gives eight.
    int n = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    return std::make_unique<ThreadWorkQueue>(std::move(label), n, clock_);
}

WorkQueue& SystemPlatform::backgroundQueue() {
    // Made on first use, as one thread at Background priority, and reused afterwards.
    if (!background_)
        background_ =
            std::make_unique<ThreadWorkQueue>("background", 1, clock_, QueuePriority::Background);
    return *background_;
}

std::unique_ptr<DisplayLink> SystemPlatform::makeDisplayLink(Task onFrame) {
    return std::make_unique<TimerDisplayLink>(*mainQueue_, std::move(onFrame));
}

TestPlatform::TestPlatform(Paths paths) : paths_(std::move(paths)) {}

std::unique_ptr<WorkQueue> TestPlatform::makeSerialQueue(std::string label, QueuePriority) {
    return std::make_unique<InlineWorkQueue>(std::move(label), &queue_, true);
}

std::unique_ptr<WorkQueue> TestPlatform::makeConcurrentQueue(std::string label) {
    return std::make_unique<InlineWorkQueue>(std::move(label), &queue_, false);
}

std::unique_ptr<DisplayLink> TestPlatform::makeDisplayLink(Task onFrame) {
    return std::make_unique<TimerDisplayLink>(queue_, std::move(onFrame));
}

}  // namespace doveded
