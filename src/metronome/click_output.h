#pragma once

#include <string>
#include <vector>

namespace doveded {

// Where the metronome's clicks go: an audio stream that starts each click at a given moment of
// the media clock, however late the call that hands it over. Called from the hub's
// high-priority queue, one call at a time.
class ClickOutput {
  public:
    virtual ~ClickOutput() = default;
    // Gets the named click sounds ready (and the output open), so that the first clicks of a
    // run are not held up.
    virtual void prepare(const std::vector<std::string>& sounds) { (void)sounds; }
    // Sounds the click (a click-sound name) so that it starts at `time` (media clock, seconds).
    virtual void scheduleClick(double time, const std::string& sound) = 0;
    // Drops the clicks not yet started whose time is at or after `from`; the clicks scheduled
    // next carry on the same grid.
    virtual void cancelClicksFrom(double from) = 0;
    // Drops every click not yet started; the clicks scheduled next belong to a new grid.
    virtual void cancelClicks() = 0;
    // Sounds a click at once, outside the grid (a tapped beat light).
    virtual void playNow(const std::string& sound) = 0;
};

}  // namespace doveded
