#pragma once
// Pictures made in code: the game's icon set, painted from signed distances (each part filled
// and rimmed in a dark ink, cartoon-style), chosen by the icon kind content puts on an image; a
// rounded rectangle for cards and a soft dot for the particles.
#include <cstdint>
#include <vector>

#include "engine/ui/sprite.hpp"
#include "front/gpu.hpp"

namespace front {

struct IconPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width x height, row 0 at the top, straight alpha
};

// Width over height of a kind's picture (1 for most, 2 for the badge, the switches, the lid).
float IconAspect(engine::IconKind kind);
// The picture of a kind, `height` pixels high.
IconPicture MakeIcon(engine::IconKind kind, int height = 64);
// A white rounded rectangle (for nine-slice drawing) and a soft round dot.
IconPicture MakeRoundedRect(int size, float radius);
IconPicture MakeDot(int size);

// The icons, the rounded rectangle and the soft dot, all in one atlas so that the UI draws them
// without changing textures. Each kind's picture is painted once, when it is first asked for.
class IconCache {
  public:
    ~IconCache();
    void Init();
    const AtlasRegion& Icon(engine::IconKind kind);
    const AtlasRegion& RoundedRect() const { return rounded_; }
    const AtlasRegion& Dot() const { return dot_; }
    GLuint texture() const { return atlas_.texture(); }
    void Release();

    static constexpr int kIconSize = 128;
    static constexpr int kRoundedSize = 64;
    static constexpr float kRoundedRadius = 20;

  private:
    AtlasRegion Add(const IconPicture& p);
    static constexpr size_t kKinds = static_cast<size_t>(engine::IconKind::Count);
    AtlasRegion icons_[kKinds]{};
    bool made_[kKinds]{};
    TextureAtlas atlas_;
    AtlasRegion rounded_, dot_;
};

}  // namespace front
