#pragma once
// Pictures made in code: the UI's sprites are drawn as simple emblems chosen by the sprite's
// name, and a soft dot serves the particles.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.hpp"
#include "front/gpu.hpp"

namespace front {

enum class IconShape {
    Circle,
    Ring,
    Star,
    Diamond,
    RoundedSquare,
    Heart,
    Triangle,
    Gear,
    Cross,
    Octagon,
    Gift,
    Padlock,
    Count
};

struct IconPicture {
    int size = 0;
    std::vector<uint8_t> rgba;  // size x size, row 0 at the top
};

// The emblem of a sprite name: the shape and hue follow the name (coins are golden rings).
IconShape ShapeForSprite(std::string_view name);
engine::Color HueForSprite(std::string_view name);
IconPicture MakeIcon(std::string_view spriteName, int size = 64);
// A white rounded rectangle (for nine-slice drawing) and a soft round dot.
IconPicture MakeRoundedRect(int size, float radius);
IconPicture MakeDot(int size);

// The sprites' emblems, the rounded rectangle and the soft dot, all in one atlas so that the UI
// draws them without changing textures. Regions are made once per name.
class IconCache {
  public:
    ~IconCache();
    void Init();
    const AtlasRegion& Sprite(const std::string& name);
    const AtlasRegion& RoundedRect() const { return rounded_; }
    const AtlasRegion& Dot() const { return dot_; }
    GLuint texture() const { return atlas_.texture(); }
    void Release();

    static constexpr int kSpriteSize = 96;
    static constexpr int kRoundedSize = 64;
    static constexpr float kRoundedRadius = 20;

  private:
    AtlasRegion Add(const IconPicture& p);
    std::unordered_map<std::string, AtlasRegion> sprites_;
    TextureAtlas atlas_;
    AtlasRegion rounded_, dot_;
};

}  // namespace front
