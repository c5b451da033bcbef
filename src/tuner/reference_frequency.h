#pragma once

namespace doveded {

// The range the reference pitch of A4 may take, and its usual value.
inline constexpr float kMinReferenceFrequency = 410.0f;
inline constexpr float kMaxReferenceFrequency = 470.0f;
inline constexpr float kDefaultReferenceFrequency = 440.0f;

// Whether a stored reference pitch lies in 410 … 470 Hz.
bool isUsableReferenceFrequency(float stored);
// The stored reference pitch when it lies in 410 … 470 Hz; anything else (a damaged settings
// file, a hand-edited value) gives 440 Hz, and the log says so once.
float usableReferenceFrequency(float stored);

}  // namespace doveded
