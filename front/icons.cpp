/*
 * Draws the icons in code and keeps them in a texture atlas. Each picture is a stack of parts, and
 * each part is a signed distance function that Painter turns into smooth-edged coverage and blends
 * over what is already there, so the order of the Part calls is the order of depth.
 * IconCache::Icon runs MakeIcon the first time a kind is asked for, which sizes the canvas by
 * IconAspect, paints it and converts it to bytes for the atlas. Init must come before Icon, since
 * it creates the atlas texture, and both need a current OpenGL context. The rounded rectangle and
 * the dot skip Painter and write their alpha directly.
 */
#include "front/icons.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace front {

using engine::IconKind;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A point or a vector in picture units, with y pointing up.
struct P {
    float x, y;
};
P operator-(P a, P b) {
    return {a.x - b.x, a.y - b.y};
}
float Dot(P a, P b) {
    return a.x * b.x + a.y * b.y;
}
float Len(P a) {
    return std::sqrt(Dot(a, a));
}

struct Rgb {
    float r, g, b;
};
// The rim colour of every rimmed part, also used as a plain fill for dark details.
constexpr Rgb kInk{0.22f, 0.08f, 0.22f};
constexpr Rgb kWhite{1.f, 1.f, 1.f};

// Signed distances in picture units (the picture spans y from -1 to 1), negative inside.
using Sdf = std::function<float(P)>;

float Circle(P p, P c, float r) {
    return Len(p - c) - r;
}
// hx and hy are half sizes with the rounding r included, so r must not exceed either. With half
// size 0.82 and r 0.2, the point (0.82, 0) has qx = 0.2 and gives 0.2 - 0.2 = 0, right on the
// edge. The min term supplies the negative distance inside, where ox and oy are both zero.
float Box(P p, P c, float hx, float hy, float r) {
    float qx = std::fabs(p.x - c.x) - (hx - r), qy = std::fabs(p.y - c.y) - (hy - r);
    float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}
float Capsule(P p, P a, P b, float r) {
    P pa = p - a, ba = b - a;
    // h is how far along the segment the nearest point lies, held to its ends, which makes the
    // caps round. The small floor avoids dividing by zero when a equals b, leaving a circle.
    float h = std::clamp(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-6f), 0.f, 1.f);
    return Len({pa.x - ba.x * h, pa.y - ba.y * h}) - r;
}
// A closed polygon's distance (even-odd inside test).
float Polygon(P p, const std::vector<P>& v) {
    // Works with squared distances and takes one root at the end. The list must not be empty, and
    // neighbouring points must differ, since the edge length is a divisor below.
    float d = Dot(p - v[0], p - v[0]);
    float s = 1.f;
    // j trails i by one and starts at the last point, so the closing edge is included.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        P e = v[j] - v[i], w = p - v[i];
        float h = std::clamp(Dot(w, e) / Dot(e, e), 0.f, 1.f);
        P b{w.x - e.x * h, w.y - e.y * h};
        d = std::min(d, Dot(b, b));
        // An edge counts as crossed when it spans the height of p and p lies on the proper side of
        // it; each crossing flips the sign. Using >= at one end and < at the other keeps a corner
        // shared by two edges from counting twice.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
float Heart(P p, float size) {
    // Lobes at the top, the point at the bottom, about 2 x size high and as wide.
    const float s = size * 1.62f;
    // Folds the shape about its vertical axis and puts the bottom point, at y = -size, at the
    // origin of q.
    P q{std::fabs(p.x) / s, (p.y + size) / s};
    float d;
    // Beyond this diagonal the nearest outline is the round lobe, centred at (0.25, 0.75); the
    // rest is measured to the notch at (0, 1) and to the straight side along x = y.
    if (q.y + q.x > 1.f) {
        d = Len({q.x - 0.25f, q.y - 0.75f}) - std::sqrt(2.f) / 4.f;
    } else {
        float m = 0.5f * std::max(q.x + q.y, 0.f);
        float a = Dot(q - P{0, 1}, q - P{0, 1}), b = Dot(q - P{m, m}, q - P{m, m});
        d = std::sqrt(std::min(a, b)) * (q.x - q.y > 0 ? 1.f : -1.f);
    }
    // Back from the scaled space to picture units, so that edges and rims keep their width.
    return d * s;
}
float Star(P p, float r, float inner) {
    std::vector<P> v;
    for (int k = 0; k < 10; ++k) {
        // Starts at a quarter turn, so the first point is straight up. Even corners are the tips,
        // and odd ones the notches at r * inner.
        float a = kPi / 2 + static_cast<float>(k) * kPi / 5;
        float rr = k % 2 ? r * inner : r;
        v.push_back({std::cos(a) * rr, std::sin(a) * rr});
    }
    return Polygon(p, v);
}
// The first corner lies at angle `turn`: a triangle with 0 points right and with -kPi / 2 points
// down, while an octagon with kPi / 8 has a flat top.
float Regular(P p, int sides, float r, float turn) {
    std::vector<P> v;
    for (int k = 0; k < sides; ++k) {
        float a = turn + static_cast<float>(k) * 2 * kPi / static_cast<float>(sides);
        v.push_back({std::cos(a) * r, std::sin(a) * r});
    }
    return Polygon(p, v);
}

// A picture under construction: parts are laid on in order, each filled and rimmed.
class Painter {
  public:
    // All zero means fully transparent. Values stay in floating point until Done, so stacked parts
    // do not add up rounding errors.
    Painter(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0.f) {}

    // Fills the shape with `c` (lighter at the top), rimmed with ink `rim` picture units wide.
    void Part(const Sdf& sdf, Rgb c, float rim = 0.07f, float alpha = 1.f, bool shade = true) {
        // The rim grows outwards from the shape, so a part with a rim covers `rim` more on each
        // side than its distance function says.
        Each(
            [&](P p, float unit) {
                const float d = sdf(p);
                const float fill = Cover(d / unit);
                const float edge = rim > 0 ? Cover((d - rim) / unit) : fill;
                if (edge <= 0) return Rgb{0, 0, 0};
                // From about 1.04 at the top of the picture to 0.76 at the bottom; the min calls
                // below catch light colours going over 1.
                const float k = shade ? 0.9f + 0.14f * p.y : 1.f;
                Rgb body{std::min(c.r * k, 1.f), std::min(c.g * k, 1.f), std::min(c.b * k, 1.f)};
                // The share of this pixel's coverage that is body and not rim: fill 0.5 with edge
                // 1 mixes ink and body half and half. With no rim the two are equal, so no ink
                // shows.
                const float t = edge > 0 ? fill / edge : 0.f;
                return Rgb{kInk.r + (body.r - kInk.r) * t, kInk.g + (body.g - kInk.g) * t,
                           kInk.b + (body.b - kInk.b) * t};
            },
            [&](P p, float unit) {
                const float d = sdf(p);
                // Opacity follows the outer edge, rim included, while the colour function decides
                // what is ink.
                return alpha * (rim > 0 ? Cover((d - rim) / unit) : Cover(d / unit));
            });
    }
    // A soft white sheen over part of a shape.
    void Sheen(const Sdf& sdf, float alpha) { Part(sdf, kWhite, 0.f, alpha, false); }

    IconPicture Done() const {
        IconPicture pic{w_, h_, std::vector<uint8_t>(static_cast<size_t>(w_) * h_ * 4)};
        // Clamped and rounded to the nearest byte. Colour is not multiplied by alpha, so a drawer
        // has to blend with source alpha.
        for (size_t i = 0; i < px_.size(); ++i)
            pic.rgba[i] = static_cast<uint8_t>(std::lround(std::clamp(px_[i], 0.f, 1.f) * 255));
        return pic;
    }

  private:
    // Turns a distance in pixels into coverage over a ramp one pixel wide: 0.5 on the edge, 1 from
    // half a pixel inside and 0 from half a pixel outside.
    static float Cover(float dPixels) { return std::clamp(0.5f - dPixels, 0.f, 1.f); }
    // Runs both functions at each pixel centre, alpha first, so that the colour is worked out only
    // where something shows. They are called before this returns, so lambdas may capture locals by
    // reference.
    template <class Colour, class Alpha>
    void Each(Colour colour, Alpha alpha) {
        const float unit = 2.f / static_cast<float>(h_);  // picture units per pixel
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                // Puts the origin in the middle and flips y, as row 0 is the top. Only the height
                // sets the scale, so a picture twice as wide as high has x from -2 to 2.
                P p{(static_cast<float>(x) + 0.5f - w_ * 0.5f) * unit,
                    (h_ * 0.5f - static_cast<float>(y) - 0.5f) * unit};
                const float a = alpha(p, unit);
                if (a <= 0) continue;
                const Rgb c = colour(p, unit);
                float* o = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
                // Lays the part over what is there: half-opaque white on opaque black gives out =
                // 1 and a colour of 0.5.
                const float out = a + o[3] * (1 - a);
                for (int k = 0; k < 3; ++k) {
                    const float src = k == 0 ? c.r : (k == 1 ? c.g : c.b);
                    // The old colour is weighted by its own alpha, because colours are stored
                    // unmultiplied; the floor guards the division when out is tiny.
                    o[k] = (src * a + o[k] * o[3] * (1 - a)) / std::max(out, 1e-6f);
                }
                // Written last, as the loop above still needs the old alpha.
                o[3] = out;
            }
    }
    int w_, h_;
    std::vector<float> px_;
};

// Letters drawn as strokes, for the badge and the switches: `x` is the letter's left edge.
float LetterWidth(char ch, float h) {
    // Widths as fractions of the height; D, N and any character not named here get 0.6.
    return h * (ch == 'O' ? 0.8f : ch == 'A' ? 0.7f : ch == 'F' ? 0.5f : 0.6f);
}
// The letter is centred on y = 0, and s is half the stroke width. The strokes are joined by taking
// the smallest distance.
float Letter(char ch, P p, float x, float h, float s) {
    const float w = LetterWidth(ch, h), y0 = -h / 2, y1 = h / 2;
    switch (ch) {
        case 'A':
            return std::min(
                {Capsule(p, {x, y0}, {x + w / 2, y1}, s),
                 Capsule(p, {x + w, y0}, {x + w / 2, y1}, s),
                 Capsule(p, {x + w * 0.25f, y0 + h * 0.35f}, {x + w * 0.75f, y0 + h * 0.35f}, s)});
        case 'D': {
            const float r = h / 2;
            // The curved side is a ring, of which the next line keeps only the part right of its
            // centre, so it meets the two horizontal strokes.
            float bow = std::fabs(Len(p - P{x + w - r * 0.9f, 0}) - r * 0.9f) - s;
            bow = std::max(bow, x + w - r * 0.9f - p.x);
            return std::min({Capsule(p, {x, y0}, {x, y1}, s),
                             Capsule(p, {x, y1 - 0.f}, {x + w - r * 0.9f, y1}, s),
                             Capsule(p, {x, y0}, {x + w - r * 0.9f, y0}, s), bow});
        }
        case 'O': {
            // An upright oval: a circle stretched by h / w, its distance scaled back.
            const float k = h / w;
            // Stretches x so that the oval becomes a circle of radius h / 2. With w = 0.8 h, k is
            // 1.25; the stroke is then s to each side of the line at the flanks and a quarter
            // thicker at top and bottom.
            P q{(p.x - (x + w / 2)) * k, p.y};
            return (std::fabs(Len(q) - h / 2) - s * k) / k;
        }
        case 'N':
            return std::min({Capsule(p, {x, y0}, {x, y1}, s),
                             Capsule(p, {x + w, y0}, {x + w, y1}, s),
                             Capsule(p, {x, y1}, {x + w, y0}, s)});
        case 'F':
            return std::min({Capsule(p, {x, y0}, {x, y1}, s), Capsule(p, {x, y1}, {x + w, y1}, s),
                             Capsule(p, {x, 0.05f * h}, {x + w * 0.8f, 0.05f * h}, s)});
        default:
            // So far away that a letter without a drawing leaves a blank of its width.
            return 1e3f;
    }
}
float Word(const char* word, P p, float x, float h, float s) {
    float d = 1e3f;
    // Letters are 0.32 h apart. For "ON" at x = -1.42 and h = 0.8, the O takes 0.64 and the gap
    // 0.256, so the N starts at -0.524.
    for (; *word; x += LetterWidth(*word, h) + h * 0.32f, ++word)
        d = std::min(d, Letter(*word, p, x, h, s));
    return d;
}

// ---- The set -------------------------------------------------------------------------------

void CoinPicture(Painter& pt) {
    // From back to front: the outer disc, a lighter inner disc with a thinner rim, the star, then
    // the sheen.
    pt.Part([](P p) { return Circle(p, {0, 0}, 0.86f); }, {1.f, 0.74f, 0.16f});
    pt.Part([](P p) { return Circle(p, {0, 0}, 0.62f); }, {1.f, 0.86f, 0.34f}, 0.04f);
    pt.Part([](P p) { return Star(p, 0.36f, 0.45f); }, {1.f, 0.7f, 0.12f}, 0.f, 1.f, false);
    pt.Sheen([](P p) { return Capsule(p, {-0.42f, 0.2f}, {-0.15f, 0.5f}, 0.07f); }, 0.6f);
}

// What differs between the donuts; the dough, sprinkles and sheen are shared. The hole is a radius
// round the origin.
struct DonutLook {
    Sdf outline;
    Rgb glaze;
    float hole;  // 0: none
};

void DonutPicture(Painter& pt, const DonutLook& look) {
    const Rgb dough{0.93f, 0.66f, 0.36f};
    // The outline shrunk by `inset`, with the hole cut out and widened by 0.6 of the inset. For a
    // hole of 0.42 and an inset of 0.13 the opening becomes 0.498, so a band of dough shows round
    // it too.
    auto withHole = [&](P p, float inset) {
        float d = look.outline(p) + inset;
        if (look.hole > 0) d = std::max(d, look.hole + inset * 0.6f - Len(p));
        return d;
    };
    pt.Part([&](P p) { return withHole(p, 0.f); }, dough);
    // The glaze stops short of the edge with a wavy drip line.
    pt.Part(
        [&](P p) {
            // Seven waves go round the edge, moving the inset between 0.095 and 0.165.
            const float a = std::atan2(p.y, p.x);
            return withHole(p, 0.13f + 0.035f * std::sin(7 * a)) - 0.f;
        },
        look.glaze, 0.f);
    // Sprinkles on the glaze.
    const P at[] = {{-0.38f, 0.3f},  {0.32f, 0.42f}, {0.45f, -0.12f}, {-0.2f, -0.45f},
                    {0.12f, -0.55f}, {-0.5f, -0.1f}, {0.05f, 0.58f}};
    const Rgb colours[] = {{1, 1, 1}, {0.4f, 0.8f, 1.f}, {1.f, 0.95f, 0.4f}, {0.5f, 0.9f, 0.5f}};
    for (int i = 0; i < 7; ++i) {
        const P c = at[i];
        // Turning 1.3 radians from one sprinkle to the next makes them look scattered, yet the
        // picture comes out the same each time.
        const float a = static_cast<float>(i) * 1.3f;
        const P d{std::cos(a) * 0.07f, std::sin(a) * 0.07f};
        pt.Part(
            [&, c, d](P p) {
                float s = Capsule(p, {c.x - d.x, c.y - d.y}, {c.x + d.x, c.y + d.y}, 0.035f);
                // Taking the larger distance keeps only what both shapes share, so a sprinkle is
                // cut off at the glaze's edge and at the hole.
                return std::max(s, withHole(p, 0.16f));
            },
            colours[i % 4], 0.f, 1.f, false);
    }
    pt.Sheen(
        [&](P p) {
            // The highlight is a disc at the upper left, trimmed to stay within the glaze.
            return std::max(withHole(p, 0.2f), Circle(p, {-0.35f, 0.45f}, 0.28f));
        },
        0.35f);
}

void ShapePicture(Painter& pt, IconKind kind) {
    switch (kind) {
        case IconKind::ShapeHeart:
            DonutPicture(pt, {[](P p) { return Heart(p, 0.9f); }, {1.f, 0.36f, 0.52f}, 0});
            break;
        case IconKind::ShapeStar:
            DonutPicture(pt, {[](P p) {
                                  // Adding to p.y moves the star down by 0.08, which centres it
                                  // better, as its top tip reaches higher than its lower ones.
                                  // Taking 0.04 off the distance swells it and rounds the tips.
                                  return Star({p.x, p.y + 0.08f}, 0.9f, 0.55f) - 0.04f;
                              },
                              {1.f, 0.85f, 0.3f},
                              0});
            break;
        case IconKind::ShapeOcta:
            DonutPicture(
                pt,
                {[](P p) { return Regular(p, 8, 0.92f, kPi / 8) - 0.02f; }, {0.72f, 0.5f, 1.f}, 0});
            break;
        case IconKind::ShapeSquare:
            DonutPicture(pt, {[](P p) {
                                  return Box(p, {0, 0}, 0.82f, 0.82f, 0.2f);
                              },
                              {0.45f, 0.9f, 0.7f},
                              0});
            break;
        case IconKind::ShapeRing:
            DonutPicture(pt, {[](P p) {
                                  return Circle(p, {0, 0}, 0.9f);
                              },
                              {0.55f, 0.32f, 0.2f},
                              0.42f});
            break;
        default:  // the classic
            DonutPicture(pt, {[](P p) {
                                  return Circle(p, {0, 0}, 0.88f);
                              },
                              {1.f, 0.55f, 0.75f},
                              0.3f});
            break;
    }
}

// An open glove: cuff, palm, thumb and four fingers.
void HandPicture(Painter& pt, IconKind kind) {
    // The colours of the plain glove, which the default case keeps.
    Rgb skin{0.97f, 0.95f, 0.92f}, cuff{0.85f, 0.3f, 0.4f};
    switch (kind) {
        case IconKind::HandGold:
            skin = {1.f, 0.8f, 0.25f};
            cuff = {0.85f, 0.55f, 0.1f};
            break;
        case IconKind::HandRobot:
            skin = {0.72f, 0.76f, 0.82f};
            cuff = {0.35f, 0.4f, 0.5f};
            break;
        case IconKind::HandAlien:
            skin = {0.5f, 0.9f, 0.4f};
            cuff = {0.55f, 0.3f, 0.8f};
            break;
        case IconKind::HandCandy:
            skin = {1.f, 0.7f, 0.85f};
            cuff = {1.f, 1.f, 1.f};
            break;
        case IconKind::HandIce:
            skin = {0.7f, 0.9f, 1.f};
            cuff = {0.35f, 0.6f, 0.95f};
            break;
        default:
            break;
    }
    // The thumb and fingers come first so that the palm hides their lower ends and rims; the cuff
    // then covers the bottom of the palm.
    pt.Part([](P p) { return Capsule(p, {-0.42f, -0.25f}, {-0.75f, 0.12f}, 0.14f); }, skin);
    const float fx[] = {-0.3f, -0.1f, 0.1f, 0.3f}, top[] = {0.55f, 0.72f, 0.7f, 0.52f};
    for (int i = 0; i < 4; ++i)
        pt.Part([&, i](P p) { return Capsule(p, {fx[i], 0.f}, {fx[i], top[i]}, 0.1f); }, skin);
    pt.Part([](P p) { return Box(p, {0, -0.22f}, 0.42f, 0.34f, 0.2f); }, skin);
    pt.Part([](P p) { return Box(p, {0, -0.72f}, 0.4f, 0.16f, 0.06f); }, cuff);
    if (kind == IconKind::HandRobot)
        for (float x : {-0.2f, 0.2f})
            pt.Part([x](P p) { return Circle(p, {x, -0.22f}, 0.07f); }, {0.45f, 0.5f, 0.6f}, 0.03f);
    if (kind == IconKind::HandCandy)
        pt.Part(
            [](P p) {
                // Diagonal stripes that repeat every 0.24 along x - y. Adding 4 keeps the fmod
                // argument positive over the whole picture, as a negative one would shift the
                // pattern.
                float stripe = std::fabs(std::fmod(p.x - p.y + 4.f, 0.24f) - 0.12f) - 0.05f;
                // Trimmed to a box 0.04 smaller than the cuff on each side, so the stripes stay
                // clear of its rim.
                return std::max(stripe, Box(p, {0, -0.72f}, 0.36f, 0.12f, 0.04f));
            },
            {1.f, 0.4f, 0.6f}, 0.f);
    pt.Sheen([](P p) { return Capsule(p, {-0.2f, -0.1f}, {0.15f, -0.05f}, 0.05f); }, 0.45f);
}

// A gloved hand pointing up, the fingertip at the top of the picture.
void FingerPicture(Painter& pt) {
    const Rgb glove{1.f, 1.f, 1.f}, cuff{1.f, 0.45f, 0.62f};
    // The tip reaches 0.78 + 0.16 = 0.94, and the rim fills what is left up to the top edge.
    pt.Part([](P p) { return Capsule(p, {-0.2f, -0.1f}, {-0.2f, 0.78f}, 0.16f); }, glove, 0.08f);
    pt.Part([](P p) { return Box(p, {0.06f, -0.34f}, 0.44f, 0.36f, 0.2f); }, glove, 0.08f);
    // Three curled fingers at y = -0.1, -0.31 and -0.52, laid over the palm; the thumb then
    // crosses in front of them.
    for (int i = 0; i < 3; ++i) {
        const float y = -0.1f - 0.21f * static_cast<float>(i);
        pt.Part([y](P p) { return Capsule(p, {0.12f, y}, {0.42f, y}, 0.12f); }, glove, 0.07f);
    }
    pt.Part([](P p) { return Capsule(p, {-0.44f, -0.3f}, {0.02f, -0.46f}, 0.12f); }, glove, 0.07f);
    pt.Part([](P p) { return Box(p, {0.06f, -0.84f}, 0.34f, 0.13f, 0.05f); }, cuff, 0.08f);
}

void GiftBody(Painter& pt, float top) {
    // The bottom is fixed at -0.92 and only the top varies: for top = 0.25 the half height h is
    // 0.585 and the centre c is -0.335.
    const float h = (top + 0.92f) / 2, c = top - h;
    pt.Part([=](P p) { return Box(p, {0, c}, 0.74f, h, 0.08f); }, {1.f, 0.38f, 0.55f});
    pt.Part([=](P p) { return Box(p, {0, c}, 0.13f, h - 0.04f, 0.f); }, {1.f, 0.84f, 0.3f}, 0.f);
    pt.Sheen([=](P p) { return Box(p, {-0.5f, c + h * 0.3f}, 0.06f, h * 0.45f, 0.05f); }, 0.3f);
}
// (cx, cy) is the middle of the lid bar. The bow is drawn before the bar, so its lower part is
// tucked behind it.
void GiftLid(Painter& pt, float cx, float cy, float halfW) {
    for (float side : {-1.f, 1.f})
        pt.Part(
            [=](P p) {
                // Dividing x by 1.5 widens each ring into a lying loop, one on each side of the
                // knot.
                P q{(p.x - (cx + side * 0.26f)) / 1.5f, p.y - (cy + 0.3f)};
                return std::fabs(Len(q) - 0.14f) - 0.07f;
            },
            {1.f, 0.84f, 0.3f});
    pt.Part([=](P p) { return Circle(p, {cx, cy + 0.27f}, 0.1f); }, {1.f, 0.75f, 0.2f});
    pt.Part([=](P p) { return Box(p, {cx, cy}, halfW, 0.15f, 0.06f); }, {0.92f, 0.25f, 0.45f});
    pt.Part([=](P p) { return Box(p, {cx, cy}, 0.14f, 0.11f, 0.f); }, {1.f, 0.84f, 0.3f}, 0.f);
}

void GearPicture(Painter& pt) {
    auto gear = [](P p) {
        const float a = std::atan2(p.y, p.x), len = Len(p);
        // cos(8a) gives eight teeth. Scaling it by 2.5 and clamping flattens the tops and gaps, so
        // the radius stays mostly at 0.85 or 0.59 with short slopes between.
        const float tooth = std::clamp(std::cos(8.f * a) * 2.5f, -1.f, 1.f);
        // The difference is measured along the radius, which overstates the distance at the steep
        // tooth sides; the factor tones that down.
        return (len - (0.72f + 0.13f * tooth)) * 0.8f;
    };
    pt.Part([&](P p) { return std::max(gear(p), 0.28f - Len(p)); }, {0.95f, 0.93f, 0.97f});
    pt.Part([](P p) { return std::fabs(Len(p) - 0.46f) - 0.05f; }, {0.78f, 0.74f, 0.85f}, 0.f);
}

void PadlockPicture(Painter& pt) {
    pt.Part(
        [](P p) {
            const float ring = std::fabs(Len(p - P{0, 0.15f}) - 0.36f) - 0.1f;
            // Keeps the ring only above y = 0.1. The body reaches up to 0.13 and is drawn next, so
            // the cut ends are hidden.
            return std::max(ring, 0.1f - p.y);
        },
        {0.8f, 0.82f, 0.88f});
    pt.Part([](P p) { return Box(p, {0, -0.35f}, 0.6f, 0.48f, 0.12f); }, {1.f, 0.76f, 0.2f});
    pt.Part(
        [](P p) {
            return std::min(Circle(p, {0, -0.26f}, 0.12f),
                            Capsule(p, {0, -0.3f}, {0, -0.58f}, 0.06f));
        },
        kInk, 0.f);
    pt.Sheen([](P p) { return Box(p, {-0.38f, -0.3f}, 0.06f, 0.3f, 0.05f); }, 0.35f);
}

void MagnetPicture(Painter& pt) {
    auto u = [](P p) {
        float arc = std::fabs(Len(p - P{0, -0.05f}) - 0.46f) - 0.2f;
        // Keeps the lower half of the ring. The legs start at the same height, y = -0.05, and have
        // the ring's thickness and spacing, so the three pieces join without a step.
        arc = std::max(arc, p.y + 0.05f);
        const float legs = std::min(Box(p, {-0.46f, 0.25f}, 0.2f, 0.3f, 0.f),
                                    Box(p, {0.46f, 0.25f}, 0.2f, 0.3f, 0.f));
        return std::min(arc, legs);
    };
    pt.Part(u, {0.95f, 0.25f, 0.3f});
    // Pale pole tips laid over the ends of the legs.
    pt.Part(
        [](P p) {
            return std::min(Box(p, {-0.46f, 0.62f}, 0.2f, 0.14f, 0.03f),
                            Box(p, {0.46f, 0.62f}, 0.2f, 0.14f, 0.03f));
        },
        {0.88f, 0.9f, 0.95f});
}

float ShieldShape(P p) {
    // Static, so the list is built once and not for each pixel.
    static const std::vector<P> v = {{-0.7f, 0.78f},   {0.f, 0.92f},    {0.7f, 0.78f},
                                     {0.68f, 0.1f},    {0.42f, -0.45f}, {0.f, -0.9f},
                                     {-0.42f, -0.45f}, {-0.68f, 0.1f}};
    return Polygon(p, v) - 0.04f;
}

void ShieldPicture(Painter& pt) {
    pt.Part(ShieldShape, {0.35f, 0.65f, 1.f});
    pt.Part(
        [](P p) {
            // Scaling the point by 1.35 draws the shield at about 0.74 of its size. The distance
            // is divided by the same factor, otherwise the edge would be too sharp.
            return ShieldShape({p.x * 1.35f, p.y * 1.35f + 0.06f}) / 1.35f;
        },
        {0.6f, 0.82f, 1.f}, 0.f);
    pt.Part([](P p) { return Star({p.x, p.y - 0.05f}, 0.36f, 0.45f); }, {1.f, 1.f, 1.f}, 0.f);
}

void SpeedPicture(Painter& pt) {
    static const std::vector<P> bolt = {{0.15f, 0.95f},  {-0.5f, -0.05f}, {-0.02f, -0.05f},
                                        {-0.2f, -0.95f}, {0.52f, 0.15f},  {0.04f, 0.15f}};
    pt.Part([](P p) { return Polygon(p, bolt) - 0.02f; }, {1.f, 0.85f, 0.2f});
}

void ScorePicture(Painter& pt) {
    for (int i = 0; i < 3; ++i) {
        // Each coin is 0.32 high but sits only 0.26 above the one before, so it overlaps that one
        // and the stack reads from bottom to top.
        const float y = -0.55f + 0.26f * static_cast<float>(i);
        pt.Part([y](P p) { return Box(p, {-0.12f, y}, 0.6f, 0.16f, 0.14f); }, {1.f, 0.76f, 0.18f});
    }
    pt.Part([](P p) { return Circle(p, {0.42f, 0.42f}, 0.36f); }, {0.4f, 0.85f, 0.45f});
    pt.Part(
        [](P p) {
            return std::min(Capsule(p, {0.24f, 0.42f}, {0.6f, 0.42f}, 0.06f),
                            Capsule(p, {0.42f, 0.24f}, {0.42f, 0.6f}, 0.06f));
        },
        kWhite, 0.f, 1.f, false);
}

void StorePicture(Painter& pt) {
    pt.Part(
        [](P p) {
            // The upper half of a ring. The bag painted next covers its lower ends.
            return std::max(std::fabs(Len(p - P{0, 0.28f}) - 0.3f) - 0.07f, -p.y);
        },
        {0.85f, 0.3f, 0.55f});
    static const std::vector<P> bag = {
        {-0.62f, 0.3f}, {0.62f, 0.3f}, {0.72f, -0.86f}, {-0.72f, -0.86f}};
    pt.Part([](P p) { return Polygon(p, bag) - 0.05f; }, {1.f, 0.5f, 0.7f});
    pt.Part([](P p) { return Star({p.x, p.y + 0.28f}, 0.3f, 0.45f); }, {1.f, 0.9f, 0.4f}, 0.f);
}

void PenPicture(Painter& pt) {
    // A pencil lying from bottom-left to top-right.
    auto along = [](P p) {
        // Turns the picture by 45 degrees, so the parts below can be laid out along one axis: the
        // eraser at positive x, the wood from 0.53 to -0.37 and the tip down to -0.8. A pure
        // rotation keeps distances true.
        const float c = 0.7071f;
        return P{(p.x + p.y) * c, (p.y - p.x) * c};
    };
    pt.Part([&](P p) { return Box(along(p), {0.62f, 0}, 0.16f, 0.2f, 0.08f); }, {1.f, 0.55f, 0.7f});
    pt.Part([&](P p) { return Box(along(p), {0.08f, 0}, 0.45f, 0.2f, 0.f); }, {1.f, 0.8f, 0.2f});
    static const std::vector<P> tip = {{-0.37f, 0.2f}, {-0.37f, -0.2f}, {-0.8f, 0.f}};
    pt.Part([&](P p) { return Polygon(along(p), tip); }, {0.98f, 0.85f, 0.65f});
    pt.Part([&](P p) { return Circle(along(p), {-0.74f, 0}, 0.07f); }, kInk, 0.f);
}

void BadgePicture(Painter& pt) {
    // The picture is 2:1, so x runs from -2 to 2 and this pill nearly fills it.
    pt.Part([](P p) { return Box(p, {0, 0}, 1.84f, 0.8f, 0.78f); }, {1.f, 0.8f, 0.22f}, 0.1f);
    pt.Part([](P p) { return Circle(p, {-1.05f, 0}, 0.52f); }, kInk, 0.f, 1.f, false);
    pt.Part(
        [](P p) {
            return Regular({p.x + 0.98f, p.y}, 3, 0.3f, 0.f) - 0.04f;
        },
        kWhite, 0.f, 1.f, false);
    pt.Part([](P p) { return Word("AD", p, -0.3f, 0.95f, 0.1f); }, kInk, 0.f, 1.f, false);
}

void SwitchPicture(Painter& pt, bool on) {
    const Rgb track = on ? Rgb{0.3f, 0.8f, 0.42f} : Rgb{0.58f, 0.52f, 0.64f};
    pt.Part([](P p) { return Box(p, {0, 0}, 1.85f, 0.8f, 0.8f); }, track, 0.1f);
    // The knob sits at the right when on and at the left when off, and the word takes the side
    // left free.
    const float knob = on ? 1.05f : -1.05f;
    pt.Part([=](P p) { return Circle(p, {knob, 0}, 0.6f); }, kWhite, 0.06f);
    if (on)
        pt.Part([](P p) { return Word("ON", p, -1.42f, 0.8f, 0.1f); }, kWhite, 0.f, 1.f, false);
    else
        pt.Part([](P p) { return Word("OFF", p, -0.3f, 0.74f, 0.1f); }, kWhite, 0.f, 1.f, false);
}

// A kind without a case would leave the picture transparent. The white symbols can be tinted,
// because the batch shader multiplies the texture by the vertex colour.
void Paint(Painter& pt, IconKind kind) {
    switch (kind) {
        case IconKind::None:
            pt.Part([](P p) { return Circle(p, {0, 0}, 0.86f); }, kWhite, 0.f);
            break;
        case IconKind::Coin:
            CoinPicture(pt);
            break;
        case IconKind::Cash:
            pt.Part([](P p) { return Box(p, {0, 0}, 0.9f, 0.55f, 0.1f); }, {0.45f, 0.82f, 0.42f});
            pt.Part([](P p) { return Circle(p, {0, 0}, 0.3f); }, {0.7f, 0.95f, 0.6f}, 0.f);
            break;
        case IconKind::ShapeClassic:
        case IconKind::ShapeHeart:
        case IconKind::ShapeStar:
        case IconKind::ShapeOcta:
        case IconKind::ShapeSquare:
        case IconKind::ShapeRing:
            ShapePicture(pt, kind);
            break;
        case IconKind::HandGlove:
        case IconKind::HandGold:
        case IconKind::HandRobot:
        case IconKind::HandAlien:
        case IconKind::HandCandy:
        case IconKind::HandIce:
            HandPicture(pt, kind);
            break;
        case IconKind::Finger:
            FingerPicture(pt);
            break;
        case IconKind::Gift:
            // The lid bar covers y from 0.15 to 0.45 and so hides the top edge of the body at
            // 0.25.
            GiftBody(pt, 0.25f);
            GiftLid(pt, 0, 0.3f, 0.86f);
            break;
        case IconKind::GiftBox:
            GiftBody(pt, 0.6f);
            break;
        case IconKind::GiftLid:
            // Drawn on a 2:1 canvas, which is why the half width can exceed 1.
            GiftLid(pt, 0, -0.2f, 1.42f);
            break;
        case IconKind::Gear:
            GearPicture(pt);
            break;
        case IconKind::Padlock:
            PadlockPicture(pt);
            break;
        case IconKind::Close:
            pt.Part(
                [](P p) {
                    return std::min(Capsule(p, {-0.55f, -0.55f}, {0.55f, 0.55f}, 0.16f),
                                    Capsule(p, {-0.55f, 0.55f}, {0.55f, -0.55f}, 0.16f));
                },
                kWhite);
            break;
        case IconKind::Play:
            pt.Part([](P p) { return Regular({p.x + 0.1f, p.y}, 3, 0.8f, 0.f) - 0.08f; }, kWhite);
            break;
        case IconKind::AdvertBadge:
            BadgePicture(pt);
            break;
        case IconKind::PointerDown:
            pt.Part(
                [](P p) {
                    return Regular({p.x, p.y - 0.1f}, 3, 0.82f, -kPi / 2) - 0.1f;
                },
                kWhite, 0.09f);
            break;
        case IconKind::Magnet:
            MagnetPicture(pt);
            break;
        case IconKind::Shield:
            ShieldPicture(pt);
            break;
        case IconKind::Speed:
            SpeedPicture(pt);
            break;
        case IconKind::Score:
            ScorePicture(pt);
            break;
        case IconKind::StoreBag:
            StorePicture(pt);
            break;
        case IconKind::Pen:
            PenPicture(pt);
            break;
        case IconKind::Heart:
            pt.Part([](P p) { return Heart(p, 0.9f); }, kWhite, 0.f);
            pt.Sheen(
                [](P p) {
                    // The disc is trimmed by a slightly smaller heart, so the highlight cannot
                    // reach the edge.
                    return std::max(Circle(p, {-0.4f, 0.4f}, 0.14f), Heart(p, 0.8f));
                },
                0.5f);
            break;
        case IconKind::Star:
            pt.Part([](P p) { return Star({p.x, p.y + 0.08f}, 0.92f, 0.5f) - 0.03f; }, kWhite, 0.f);
            break;
        case IconKind::Ring:
            pt.Part([](P p) { return std::fabs(Len(p) - 0.7f) - 0.26f; }, kWhite, 0.f, 1.f, false);
            break;
        case IconKind::Frame:
            pt.Part(
                [](P p) {
                    // Taking the absolute distance turns the filled box into a line along its
                    // edge, 0.05 to each side.
                    return std::fabs(Box(p, {0, 0}, 0.93f, 0.93f, 0.22f)) - 0.05f;
                },
                kWhite, 0.f, 1.f, false);
            break;
        case IconKind::SwitchOn:
        case IconKind::SwitchOff:
            SwitchPicture(pt, kind == IconKind::SwitchOn);
            break;
        // Only the number of kinds, not a picture.
        case IconKind::Count:
            break;
    }
}

}  // namespace

// Width divided by height. The kinds listed are drawn with x from -2 to 2, so moving one to the
// other group means redrawing it.
float IconAspect(IconKind kind) {
    switch (kind) {
        case IconKind::AdvertBadge:
        case IconKind::SwitchOn:
        case IconKind::SwitchOff:
        case IconKind::GiftLid:
            return 2.f;
        default:
            return 1.f;
    }
}

IconPicture MakeIcon(IconKind kind, int height) {
    // The height must be above zero, since Painter divides by it. A height of 128 gives 256 x 128
    // for the wide kinds.
    Painter pt(static_cast<int>(std::lround(height * IconAspect(kind))), height);
    Paint(pt, kind);
    return pt.Done();
}

IconPicture MakeRoundedRect(int size, float radius) {
    // Starts out white and opaque; only the alpha is changed, so the vertex colour decides the
    // final colour.
    IconPicture pic{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, 255)};
    float half = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The same rounded box distance as Box, but in pixels, so it can be used for coverage
            // without scaling.
            float qx = std::fabs(static_cast<float>(x) + 0.5f - half) - (half - radius);
            float qy = std::fabs(static_cast<float>(y) + 0.5f - half) - (half - radius);
            float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
            float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - radius;
            pic.rgba[(static_cast<size_t>(y) * size + x) * 4 + 3] =
                static_cast<uint8_t>(std::clamp(0.5f - d, 0.f, 1.f) * 255);
        }
    return pic;
}

IconPicture MakeDot(int size) {
    IconPicture pic{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, 255)};
    float half = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (static_cast<float>(x) + 0.5f - half) / half,
                  dy = (static_cast<float>(y) + 0.5f - half) / half;
            // Falls from 1 at the centre to 0 at the edge. Multiplied by 2.5 and capped, it gives
            // a dot that is solid to 0.6 of the radius and fades out from there.
            float t = std::clamp(1.f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
            pic.rgba[(static_cast<size_t>(y) * size + x) * 4 + 3] =
                static_cast<uint8_t>(std::min(1.f, t * 2.5f) * 255);
        }
    return pic;
}

// The atlas texture has no destructor of its own, so Release has to be called while the context is
// still current.
IconCache::~IconCache() = default;

void IconCache::Init() {
    atlas_.Init(2048);
    // The two helper shapes are placed right away, while the icons wait until they are asked for.
    rounded_ = Add(MakeRoundedRect(kRoundedSize, kRoundedRadius));
    dot_ = Add(MakeDot(32));
}

AtlasRegion IconCache::Add(const IconPicture& p) {
    return atlas_.Insert(p.rgba.data(), p.width, p.height);
}

const AtlasRegion& IconCache::Icon(IconKind kind) {
    // A kind past the end shares the last slot, so the arrays are never read out of bounds.
    const size_t i = std::min(static_cast<size_t>(kind), kKinds - 1);
    if (!made_[i]) {
        // The whole set fits the atlas, so a region once made stays.
        icons_[i] = Add(MakeIcon(static_cast<IconKind>(i), kIconSize));
        // Set whatever Add returned, so a picture that did not fit is not drawn again on every
        // call; its region just stays invalid.
        made_[i] = true;
    }
    return icons_[i];
}

void IconCache::Release() {
    // The stored regions point into the texture deleted below, so the flags are cleared to make
    // Icon draw each picture afresh.
    for (bool& m : made_) m = false;
    atlas_.Release();
}

}  // namespace front
