#pragma once
// A trail behind a moving node. The front-end records the path while `emitting`; each point
// fades out after `time` seconds. Clear() drops the recorded path.
#include <cstdint>

#include "engine/render/renderer.hpp"

namespace engine {

class TrailRenderer : public Behaviour<TrailRenderer, Renderer> {
  public:
    TrailRenderer() = default;
    TrailRenderer(const TrailRenderer& o) = default;

    float time = 0.5f;   // seconds a point stays visible
    float width = 0.3f;  // width at the node; the trail narrows to its end
    bool emitting = true;

    void Clear() { ++clearCount_; }
    // Rises on every Clear(); the front-end drops its recorded path when it sees a change.
    uint64_t clearCount() const { return clearCount_; }

  private:
    uint64_t clearCount_ = 0;
};

}  // namespace engine
