#pragma once
// Frame pacers for tests and benchmarks: the title's frames at once, or counted.
#include "state/frame_pacer.h"

namespace lumavorn {

class UnpacedFrames final : public FramePacer {
  public:
    void frameDone() override {}
};

// Counts the frames instead of pacing them.
class FrameCounter final : public FramePacer {
  public:
    void frameDone() override { ++frames; }
    int frames = 0;
};

}  // namespace lumavorn
