#pragma once
// How the frames of the title animation are spread over time. The emulated PC
// paces them against its steady clock, or lets them run at once when its one
// pacing switch is off; tests and benchmarks count them instead.

namespace lumavorn {

class FramePacer {
  public:
    virtual ~FramePacer() = default;
    virtual void frameDone() = 0;
};

}  // namespace lumavorn
