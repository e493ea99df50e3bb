#pragma once
// What every visible component shares: a list of materials. Materials are shared by default
// (assigning one material to many renderers shows a colour change on all of them);
// ownMaterial() gives this renderer its own copy of the first one, like an instanced material.
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/render/material.hpp"

namespace engine {

enum class PrimitiveType { Box, Cylinder, Sphere, Plane, Cone, Torus, Quad };

class Renderer : public Component {
  public:
    Renderer() = default;
    // A copied renderer shares its original's materials but does not own them.
    Renderer(const Renderer& o) : Component(o), materials(o.materials) {}

    std::vector<MaterialPtr> materials;

    // The first material (shared), or null when there is none.
    MaterialPtr material() const { return materials.empty() ? nullptr : materials.front(); }
    MaterialPtr sharedMaterial() const { return material(); }
    // Replaces the first material (adds one to an empty list); the renderer shares it.
    void SetMaterial(MaterialPtr m);
    // Copied into the renderer's own list: no allocation once the list has room.
    void SetMaterials(const std::vector<MaterialPtr>& ms);
    // This renderer's own copy of the first material, made on the first call and kept until
    // the first material is replaced. Creates a white one when the list is empty.
    MaterialPtr ownMaterial();
    // The colour shown: the first material's colour, white without a material.
    Color color() const {
        return materials.empty() || !materials.front() ? Color::white() : materials.front()->color;
    }

  private:
    bool ownsFirst_ = false;
};

inline void Renderer::SetMaterial(MaterialPtr m) {
    if (materials.empty())
        materials.push_back(std::move(m));
    else
        materials.front() = std::move(m);
    ownsFirst_ = false;
}

inline void Renderer::SetMaterials(const std::vector<MaterialPtr>& ms) {
    if (&ms != &materials) materials.assign(ms.begin(), ms.end());
    ownsFirst_ = false;
}

inline MaterialPtr Renderer::ownMaterial() {
    if (materials.empty() || !materials.front()) {
        SetMaterial(Material::Create("Default", Color::white()));
        ownsFirst_ = true;
    } else if (!ownsFirst_) {
        materials.front() = materials.front()->Clone();
        ownsFirst_ = true;
    }
    return materials.front();
}

}  // namespace engine
