#pragma once
// How the frames of the title animation are spread over time. The front end
// chooses: paced against a steady clock for a player, unpaced or counted in
// tests and benchmarks.

namespace lumavorn {

class FramePacer {
  public:
    virtual ~FramePacer() = default;
    virtual void frameDone() = 0;
};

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
