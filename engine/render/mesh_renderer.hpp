#pragma once
// A primitive shape drawn with its materials. The shape is a unit primitive centred on the
// node (a box of size 1, a sphere of diameter 1, a torus of outer diameter 1, ...), scaled by
// the node's transform.
#include "engine/render/renderer.hpp"

namespace engine {

class MeshRenderer : public Behaviour<MeshRenderer, Renderer> {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(PrimitiveType p, MaterialPtr m = nullptr) : primitive(p) {
        if (m) materials.push_back(std::move(m));
    }

    PrimitiveType primitive = PrimitiveType::Box;
    bool castShadows = true;
};

}  // namespace engine
