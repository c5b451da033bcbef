#pragma once

namespace doveded {

class DovededSharedData;
class FretboardView;

// The hub's two fretboard views, made together on first use and kept by the hub: the main one,
// which mirrors its marks on the light-up guitar and shows the guitar's text and canvas
// pictures, and the second one of the instrument comparison. Main thread only.
FretboardView& hubFretboardView(DovededSharedData& hub);
FretboardView& hubFretboardView2(DovededSharedData& hub);

}  // namespace doveded
