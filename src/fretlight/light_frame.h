#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace doveded {

// One 8-byte frame of the guitar: bytes 0-5 hold the 48 lights of a bank, byte 6 the bank
// number (1-3), byte 7 is zero. The whole frame is one atomic word, so that the link, which
// reads it on its own queue while the main thread draws, never sends it half-updated.
class LightFrame {
  public:
    using Bytes = std::array<std::uint8_t, 8>;
    static constexpr int kBanks = 3;
    static constexpr int kStrings = 6;
    static constexpr int kHighestFret = 21;

    LightFrame() = default;
    explicit LightFrame(const Bytes& bytes) : word_(pack(bytes)) {}

    Bytes bytes() const { return unpack(word_.load(std::memory_order_acquire)); }
    void store(const Bytes& bytes) { word_.store(pack(bytes), std::memory_order_release); }
    std::uint64_t word() const { return word_.load(std::memory_order_acquire); }
    void storeWord(std::uint64_t word) { word_.store(word, std::memory_order_release); }

    // Byte i of the frame is bits 8i to 8i+7 of the word.
    static constexpr std::uint64_t pack(const Bytes& b) {
        std::uint64_t w = 0;
        for (int i = 7; i >= 0; --i) w = (w << 8) | b[static_cast<std::size_t>(i)];
        return w;
    }
    static constexpr Bytes unpack(std::uint64_t w) {
        Bytes b{};
        for (std::size_t i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(w >> (8 * i));
        return b;
    }
    // An all-dark frame of bank index 0-2 (bank number 1-3).
    static constexpr Bytes dark(int bankIndex) {
        return Bytes{0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(bankIndex + 1), 0};
    }
    static constexpr Bytes allLit(int bankIndex) {
        return Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, static_cast<std::uint8_t>(bankIndex + 1),
                     0};
    }

  private:
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
    std::atomic<std::uint64_t> word_{0};
};

// The queue and the link hold frames by reference: they send the frame as it is when written.
using FrameReference = std::shared_ptr<const LightFrame>;

// "00 00 00 00 00 00 01 00": the frame in hexadecimal, byte 0 first.
std::string frameHex(const LightFrame::Bytes& bytes);

// The frames that spell "OK" at frets 21 to 15, written when a guitar's characteristic is found.
const std::array<FrameReference, 3>& greetingFrames();

// Where a light sits in its bank's frame: k = string + 6 × (7 − fret mod 8).
struct LightAddress {
    int bankIndex;  // 0-2
    int byteIndex;  // 0-5
    int bitIndex;   // 0-7
};
// The address of (string 0-5, fret 0-21) with the string already mirrored if need be.
constexpr LightAddress lightAddress(int string, int fret) {
    const int k = string + (7 - fret % 8) * 6;
    return {fret / 8, k / 8, k % 8};
}

}  // namespace doveded
