#pragma once
// A material: a name and a colour. Renderers hold materials through shared pointers, so that
// several renderers can show the same one and a change of its colour shows on all of them.
#include <memory>
#include <string>

#include "engine/core/math.hpp"

namespace engine {

class Material {
  public:
    Material() = default;
    Material(std::string name_, Color color_) : name(std::move(name_)), color(color_) {}

    static std::shared_ptr<Material> Create(std::string name, Color color) {
        return std::make_shared<Material>(std::move(name), color);
    }
    // A separate copy with the same values; the copy's name gets the usual " (Instance)".
    std::shared_ptr<Material> Clone() const {
        auto m = std::make_shared<Material>(*this);
        m->name += " (Instance)";
        return m;
    }

    std::string name;
    Color color = Color::white();
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
