#include "front/icons.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace front {

namespace {

uint32_t Hash(std::string_view s) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

std::string Lower(std::string_view s) {
    std::string o(s);
    for (char& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return o;
}

engine::Color Hsv(float h, float s, float v) {
    h = std::fmod(h, 1.f) * 6.f;
    int i = static_cast<int>(h);
    float f = h - static_cast<float>(i), p = v * (1 - s), q = v * (1 - s * f),
          t = v * (1 - s * (1 - f));
    switch (i % 6) {
        case 0:
            return {v, t, p};
        case 1:
            return {q, v, p};
        case 2:
            return {p, v, t};
        case 3:
            return {p, q, v};
        case 4:
            return {t, p, v};
        default:
            return {v, p, q};
    }
}

float Smooth(float d) {
    return std::clamp(0.5f - d, 0.f, 1.f);
}  // coverage of a pixel at signed distance d

// Signed distance (in pixels) of a point to the shape, negative inside; centre at 0, radius r.
float ShapeDistance(IconShape shape, float x, float y, float r) {
    const float pi = std::numbers::pi_v<float>;
    float len = std::sqrt(x * x + y * y);
    switch (shape) {
        case IconShape::Circle:
            return len - r;
        case IconShape::Ring:
            return std::fabs(len - r * 0.68f) - r * 0.32f;
        case IconShape::Diamond:
            return (std::fabs(x) + std::fabs(y) - r) * 0.7071f;
        case IconShape::RoundedSquare: {
            float k = r * 0.25f, qx = std::fabs(x) - (r * 0.85f - k),
                  qy = std::fabs(y) - (r * 0.85f - k);
            float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
            return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - k;
        }
        case IconShape::Star: {
            float a = std::atan2(y, x) + pi / 2;
            float spoke = std::cos(std::fmod(std::fabs(a) + pi / 5, 2 * pi / 5) - pi / 5);
            float edge = r * (0.55f + 0.45f * std::pow(spoke, 8.f));
            return len - edge;
        }
        case IconShape::Heart: {
            // Lobes at the top, the point at the bottom.
            float hx = x / r, hy = y / r * 1.1f + 0.05f;
            float v = std::pow(hx * hx + hy * hy - 0.6f, 3.f) - hx * hx * hy * hy * hy * 1.2f;
            return v * r * 1.5f;
        }
        case IconShape::Triangle: {
            float k = std::sqrt(3.f);
            float px = std::fabs(x), py = -y + r * 0.3f;
            return std::max(px * k * 0.5f + py * 0.5f, -py) - r * 0.5f;
        }
        case IconShape::Gear: {
            // Eight teeth round a wheel with a hole.
            float a = std::atan2(y, x);
            float tooth = std::clamp(std::cos(8.f * a) * 3.f, -1.f, 1.f);
            float outer = len - r * (0.80f + 0.14f * tooth);
            return std::max(outer, r * 0.30f - len);
        }
        case IconShape::Cross: {
            // Two bars at right angles, turned by 45°.
            float u = std::fabs(x + y) * 0.7071f, v = std::fabs(x - y) * 0.7071f;
            float bar = r * 0.17f, reach = r * 0.85f;
            float a = std::max(u - bar, v - reach), b = std::max(v - bar, u - reach);
            return std::min(a, b);
        }
        case IconShape::Octagon: {
            float ax = std::fabs(x), ay = std::fabs(y);
            return std::max(std::max(ax, ay), (ax + ay) * 0.7071f) - r * 0.9f;
        }
        case IconShape::Gift: {
            // A box under a bow, parted by a ribbon cross.
            float bx = std::fabs(x) - r * 0.78f, by = std::fabs(y + r * 0.12f) - r * 0.66f;
            float box = std::max(bx, by);
            float ribbon = -(std::min(std::fabs(x), std::fabs(y + r * 0.05f)) - r * 0.07f);
            float bowL =
                std::sqrt((x + r * 0.28f) * (x + r * 0.28f) + (y - r * 0.68f) * (y - r * 0.68f)) -
                r * 0.22f;
            float bowR =
                std::sqrt((x - r * 0.28f) * (x - r * 0.28f) + (y - r * 0.68f) * (y - r * 0.68f)) -
                r * 0.22f;
            return std::min(std::max(box, ribbon), std::min(bowL, bowR));
        }
        case IconShape::Padlock: {
            // A body with a keyhole under a shackle.
            float bx = std::fabs(x) - r * 0.62f, by = std::fabs(y + r * 0.3f) - r * 0.5f;
            float body = std::max(bx, by);
            float hole = r * 0.11f - std::sqrt(x * x + (y + r * 0.25f) * (y + r * 0.25f));
            float sy = y - r * 0.25f;
            float shackle = std::fabs(std::sqrt(x * x + sy * sy) - r * 0.38f) - r * 0.11f;
            shackle = std::max(shackle, -sy);
            return std::min(std::max(body, hole), shackle);
        }
        case IconShape::Count:
            break;
    }
    return len - r;
}

bool Holds(const std::string& n, const char* word) {
    return n.find(word) != std::string::npos;
}

}  // namespace

IconShape ShapeForSprite(std::string_view name) {
    std::string n = Lower(name);
    if (n.find("coin") != std::string::npos || n.find("cash") != std::string::npos ||
        n.find("donut") != std::string::npos || n.find("dounut") != std::string::npos)
        return IconShape::Ring;
    // The unlock screen's covers: variant k has the outline of the k-th shape to unlock.
    if (n.starts_with("render_") && n.size() > 7) {
        const IconShape variants[] = {IconShape::Heart, IconShape::Star, IconShape::Octagon,
                                      IconShape::RoundedSquare, IconShape::Ring};
        return variants[static_cast<size_t>(std::atoi(n.c_str() + 7)) % 5];
    }
    if (Holds(n, "star")) return IconShape::Star;
    if (Holds(n, "heart") || Holds(n, "life")) return IconShape::Heart;
    if (Holds(n, "play") || Holds(n, "arrow")) return IconShape::Triangle;
    if (Holds(n, "octa")) return IconShape::Octagon;
    if (Holds(n, "square")) return IconShape::RoundedSquare;
    if (Holds(n, "ring") || Holds(n, "classic")) return IconShape::Ring;
    if (Holds(n, "setting") || Holds(n, "gear")) return IconShape::Gear;
    if (Holds(n, "close")) return IconShape::Cross;
    if (Holds(n, "gift") || Holds(n, "prize")) return IconShape::Gift;
    if (Holds(n, "hand")) return IconShape::Circle;
    if (Holds(n, "lock")) return IconShape::Padlock;
    // Other names get one of the plain emblems.
    return static_cast<IconShape>(Hash(n) % (static_cast<uint32_t>(IconShape::Triangle) + 1));
}

engine::Color HueForSprite(std::string_view name) {
    std::string n = Lower(name);
    if (n.find("coin") != std::string::npos) return {1.f, 0.8f, 0.2f};
    if (n.find("cash") != std::string::npos || n.find("money") != std::string::npos)
        return {0.45f, 0.85f, 0.4f};
    return Hsv(static_cast<float>(Hash(n) % 360u) / 360.f, 0.5f, 0.97f);
}

IconPicture MakeIcon(std::string_view spriteName, int size) {
    IconPicture pic{size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4)};
    IconShape shape = ShapeForSprite(spriteName);
    engine::Color c = HueForSprite(spriteName);
    float r = size * 0.46f, half = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float px = static_cast<float>(x) + 0.5f - half,
                  py = half - (static_cast<float>(y) + 0.5f);
            float d = ShapeDistance(shape, px, py, r);
            float a = Smooth(d);
            // A darker rim and a lighter top give the emblem some depth.
            float rim = Smooth(-d - size * 0.06f);
            float shade = (0.72f + 0.28f * rim) * (1.f + 0.12f * py / half);
            uint8_t* o = &pic.rgba[(static_cast<size_t>(y) * size + x) * 4];
            o[0] = static_cast<uint8_t>(std::clamp(c.r * shade, 0.f, 1.f) * 255);
            o[1] = static_cast<uint8_t>(std::clamp(c.g * shade, 0.f, 1.f) * 255);
            o[2] = static_cast<uint8_t>(std::clamp(c.b * shade, 0.f, 1.f) * 255);
            o[3] = static_cast<uint8_t>(a * 255);
        }
    return pic;
}

IconPicture MakeRoundedRect(int size, float radius) {
    IconPicture pic{size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, 255)};
    float half = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float qx = std::fabs(static_cast<float>(x) + 0.5f - half) - (half - radius);
            float qy = std::fabs(static_cast<float>(y) + 0.5f - half) - (half - radius);
            float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
            float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - radius;
            pic.rgba[(static_cast<size_t>(y) * size + x) * 4 + 3] =
                static_cast<uint8_t>(Smooth(d) * 255);
        }
    return pic;
}

IconPicture MakeDot(int size) {
    IconPicture pic{size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, 255)};
    float half = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (static_cast<float>(x) + 0.5f - half) / half,
                  dy = (static_cast<float>(y) + 0.5f - half) / half;
            float t = std::clamp(1.f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
            pic.rgba[(static_cast<size_t>(y) * size + x) * 4 + 3] =
                static_cast<uint8_t>(std::min(1.f, t * 2.5f) * 255);
        }
    return pic;
}

IconCache::~IconCache() = default;

void IconCache::Init() {
    atlas_.Init(1024);
    rounded_ = Add(MakeRoundedRect(kRoundedSize, kRoundedRadius));
    dot_ = Add(MakeDot(32));
}

AtlasRegion IconCache::Add(const IconPicture& p) {
    AtlasRegion r = atlas_.Insert(p.rgba.data(), p.size, p.size);
    if (!r.valid()) {
        // Full: start again with the fixed pictures; the sprites come back as they are asked for.
        atlas_.Clear();
        sprites_.clear();
        IconPicture rr = MakeRoundedRect(kRoundedSize, kRoundedRadius), d = MakeDot(32);
        rounded_ = atlas_.Insert(rr.rgba.data(), rr.size, rr.size);
        dot_ = atlas_.Insert(d.rgba.data(), d.size, d.size);
        r = atlas_.Insert(p.rgba.data(), p.size, p.size);
    }
    return r;
}

const AtlasRegion& IconCache::Sprite(const std::string& name) {
    auto it = sprites_.find(name);
    if (it != sprites_.end()) return it->second;
    AtlasRegion r = Add(MakeIcon(name, kSpriteSize));
    return sprites_.emplace(name, r).first->second;
}

void IconCache::Release() {
    sprites_.clear();
    atlas_.Release();
}

}  // namespace front
