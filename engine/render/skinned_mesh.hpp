#pragma once
// A deformable mesh: a primitive shape plus blend-shape weights (0 … 100 each). The window
// draws it as a face: eyes and a mouth on its -z side (the side a camera looking along +z
// sees) that opens with the largest weight.
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

class SkinnedMesh : public Behaviour<SkinnedMesh, Renderer> {
  public:
    explicit SkinnedMesh(int blendShapeCount = 4, PrimitiveType p = PrimitiveType::Sphere)
        : primitive(p), weights_(blendShapeCount > 0 ? blendShapeCount : 0, 0.f) {}

    PrimitiveType primitive = PrimitiveType::Sphere;

    int blendShapeCount() const { return static_cast<int>(weights_.size()); }
    // Clamped to 0 … 100; an index out of range logs an error and changes nothing.
    void SetBlendShapeWeight(int index, float weight) {
        if (index < 0 || index >= blendShapeCount()) {
            Log::Error("SkinnedMesh: blend shape index {} out of range (count {})", index,
                       blendShapeCount());
            return;
        }
        weights_[index] = Mathf::Clamp(weight, 0.f, 100.f);
    }
    // 0 for an index out of range.
    float GetBlendShapeWeight(int index) const {
        return index >= 0 && index < blendShapeCount() ? weights_[index] : 0.f;
    }

  private:
    std::vector<float> weights_;
};

}  // namespace engine
