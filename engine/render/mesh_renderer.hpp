#pragma once
// A primitive shape drawn with its materials, scaled by the node's transform. Every primitive
// is centred on the node and fits the cube from -0.5 to 0.5: a box of size 1, a sphere of
// diameter 1, a cylinder and a cone (tip up) of diameter 1 and height 1 along y, a torus of
// outer diameter 1 lying in the xz plane (tube radius 0.17), a plane of 1 x 1 in xz facing up
// and a quad of 1 x 1 in xy facing -z.
#include "engine/render/mesh_look.hpp"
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
    MeshLook look;  // how the window dresses it
};

}  // namespace engine
