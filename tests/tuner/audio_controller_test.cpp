#include "tuner/audio_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/main_queue.h"
#include "support/test_support.h"
#include "tuner/buffer_audio_input.h"

namespace doveded {
namespace {

class RecordingAudioDelegate : public AudioControllerDelegate {
  public:
    void receivedAudioSamples(const std::int16_t* samples, std::size_t length) override {
        blocks.emplace_back(samples, samples + length);
    }
    std::vector<std::vector<std::int16_t>> blocks;
};

class AudioControllerTest : public ::testing::Test {
  protected:
    void makeController(std::vector<std::int16_t> samples) {
        auto input = std::make_unique<BufferAudioInput>(std::move(samples), "Test microphone");
        device = input.get();
        controller = std::make_unique<AudioController>(std::move(input), mainQueue);
    }

    ManualClock clock;
    ManualMainQueue mainQueue{clock};
    BufferAudioInput* device = nullptr;
    std::unique_ptr<AudioController> controller;
    RecordingAudioDelegate delegate;
};

TEST_F(AudioControllerTest, CapturesInTheTunerFormatFromCreation) {
    const AudioFormat& format = AudioController::audioFormat();
    EXPECT_EQ(format.sampleRate, 44100.0);
    EXPECT_EQ(format.formatFlags, 12u);
    EXPECT_EQ(format.channelsPerFrame, 1u);
    EXPECT_EQ(format.bitsPerChannel, 16u);
    EXPECT_EQ(format.bytesPerFrame, 2u);
    EXPECT_EQ(format.bytesPerPacket, 2u);
    EXPECT_EQ(format.framesPerPacket, 1u);

    makeController({1, 2, 3});
    EXPECT_TRUE(device->isCapturing());
    EXPECT_EQ(controller->state(), AudioController::State::Capturing);
    EXPECT_EQ(controller->deviceDescription(), "Test microphone");
}

// Blocks reach the delegate on the main queue, as copies: the device reuses its buffer.
TEST_F(AudioControllerTest, DeliversCopiesOfBlocksOnTheMainQueueToTheOneDelegate) {
    makeController({1, 2, 3, 4, 5, 6, 7});
    device->deliverBlock(3);  // no delegate yet: dropped
    controller->setDelegate(&delegate);
    EXPECT_EQ(device->deliverBlock(3), 3u);
    EXPECT_EQ(device->deliverBlock(3), 1u);
    EXPECT_TRUE(delegate.blocks.empty());
    mainQueue.drain();
    ASSERT_EQ(delegate.blocks.size(), 2u);
    EXPECT_EQ(delegate.blocks[0], (std::vector<std::int16_t>{4, 5, 6}));
    EXPECT_EQ(delegate.blocks[1], (std::vector<std::int16_t>{7}));

    // A delegate cleared before its blocks are delivered receives none of them.
    device->appendSamples({8, 9});
    device->deliverBlock(2);
    controller->setDelegate(nullptr);
    mainQueue.drain();
    EXPECT_EQ(delegate.blocks.size(), 2u);
}

TEST_F(AudioControllerTest, StopAndStartSwitchCapture) {
    makeController({1, 2, 3, 4});
    controller->setDelegate(&delegate);
    controller->stopAudioCapture();
    EXPECT_EQ(controller->state(), AudioController::State::Stopped);
    EXPECT_EQ(device->deliverBlock(2), 0u);  // a stopped device hands nothing over
    EXPECT_EQ(controller->startAudioCapture(), 0);
    EXPECT_EQ(device->deliverBlock(2), 2u);
    mainQueue.drain();
    EXPECT_EQ(delegate.blocks.size(), 1u);
}

// An interruption stops capture; its end does not restart it: the tuner screen does.
TEST_F(AudioControllerTest, InterruptionStopsCaptureAndItsEndDoesNotRestartIt) {
    makeController({1, 2, 3, 4});
    std::vector<AudioController::State> states;
    controller->setStateObserver([&](AudioController::State s) { states.push_back(s); });
    controller->audioSessionInterruptionNotification(AudioController::InterruptionType::Began);
    EXPECT_FALSE(device->isCapturing());
    controller->audioSessionInterruptionNotification(AudioController::InterruptionType::Ended);
    EXPECT_FALSE(device->isCapturing());
    EXPECT_EQ(controller->state(), AudioController::State::Interrupted);
    EXPECT_EQ(states.back(), AudioController::State::Interrupted);
    EXPECT_EQ(controller->startAudioCapture(), 0);
    EXPECT_TRUE(device->isCapturing());
    controller->setStateObserver({});  // the list goes before the controller's last stop
}

// Losing the device counts as an interruption: capture stops and stays stopped; a start while
// there is no device says so and carries on.
TEST_F(AudioControllerTest, LosingTheDeviceIsAnInterruptionAndNoDeviceIsNoCrash) {
    makeController({1, 2, 3, 4});
    controller->setDelegate(&delegate);
    testing::LogCapture log;
    device->unplug();  // on the device's thread; the controller hears of it on the main queue
    mainQueue.drain();
    EXPECT_EQ(controller->state(), AudioController::State::Interrupted);
    EXPECT_FALSE(device->isCapturing());
    EXPECT_FALSE(controller->hasInputDevice());

    EXPECT_EQ(controller->startAudioCapture(), AudioInput::kNoInputDevice);
    EXPECT_EQ(controller->state(), AudioController::State::NoInputDevice);
    EXPECT_FALSE(log.contains("Error: -1")) << "a number alone tells the user nothing";
    EXPECT_TRUE(log.contains("No audio input device"));

    device->plugIn();
    EXPECT_EQ(controller->startAudioCapture(), 0);
    EXPECT_EQ(device->deliverBlock(4), 4u);
    mainQueue.drain();
    EXPECT_EQ(delegate.blocks.size(), 1u);
}

TEST_F(AudioControllerTest, BlocksStillQueuedWhenTheControllerGoesAreDropped) {
    makeController({1, 2, 3, 4});
    controller->setDelegate(&delegate);
    device->deliverBlock(4);
    controller.reset();
    mainQueue.drain();
    EXPECT_TRUE(delegate.blocks.empty());
}

}  // namespace
}  // namespace doveded
