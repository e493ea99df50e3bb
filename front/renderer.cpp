/*
 * Draws a frame with OpenGL: the 3D scene first, then the screen canvases over it. DrawScene walks
 * the active nodes into lists, chooses the camera, and turns what was found into instances through
 * AddMesh and the helpers above it. BuildRuns sorts those into runs that share a draw call, and
 * DrawRuns issues them around the sky and the shadow blobs, with trails, particles and texts last.
 * The lists and camera fields are members that DrawScene refills each frame, so the helpers work
 * only after it has set them; looks_ and bursts_ carry over between frames.
 */
#include "front/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "front/ui_renderer.hpp"

namespace front {

using engine::Color;
using engine::Matrix4;
using engine::Vector3;

namespace {

// Soft light, worked out at the vertices: ambient plus a wrapped diffuse term, so a lit pixel
// is the material colour scaled by a factor from the ambient (facing away) to 1 (facing the
// light), which keeps colours true. Patterns are bands across one line of the world (linear in
// the position, so it is worked out at the vertices too): 1 the track's candy bands, 2 the
// kerbs' and awnings' stripes, 3 a thief's jumper. The pixels only mix and scale.
const char* kMeshVs = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aNormal0;
layout(location = 7) in vec4 aNormal1;
layout(location = 8) in vec4 aNormal2;
layout(location = 9) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform float uAmbient;
out vec4 vColor;
out vec3 vLight;
out float vStripe;
flat out vec4 vTint;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPos, 1.0);
    gl_Position = uViewProj * world;
    vec3 n = normalize(mat3(aNormal0.xyz, aNormal1.xyz, aNormal2.xyz) * aNormal);
    float wrap = clamp(dot(n, uToLight) * 0.6 + 0.4, 0.0, 1.0);
    vLight = vec3(uAmbient) + (1.0 - uAmbient) * wrap * wrap * uLightColor;
    vColor = aColor;
    int pattern = int(aNormal0.w + 0.5);
    vStripe = 0.0;
    vTint = vec4(1.0, 1.0, 1.0, 0.0);
    if (pattern == 1) {
        vStripe = world.z / 6.0;
        vTint.a = 0.22;
    } else if (pattern == 3) {
        vStripe = world.y * 2.2;
        vTint = vec4(0.95, 0.95, 0.95, 0.8);
    } else if (pattern == 2) {
        vStripe = (world.z + world.y * 1.5) / 1.4;
        vTint.a = 0.85;
    }
})";

// The tint covers the half of each stripe period where the fraction is 0.5 or more, as strongly as
// its alpha says. With no pattern the stripe value and the alpha are both 0, so the colour passes
// through.
const char* kMeshFs = R"(#version 300 es
precision highp float;
in vec4 vColor;
in vec3 vLight;
in float vStripe;
flat in vec4 vTint;
out vec4 fragColor;
void main() {
    vec3 base = mix(vColor.rgb, vTint.rgb, vTint.a * step(0.5, fract(vStripe)));
    fragColor = vec4(min(base * vLight, vec3(1.0)), vColor.a);
})";

// The sky: a gradient from the camera's colour a little above the middle of the view to a
// brighter top, at the far plane, drawn after the opaque meshes so that only the pixels they
// left are filled.
const char* kSkyVs = R"(#version 300 es
precision highp float;
uniform vec4 uMid;
uniform vec4 uTop;
out vec4 vColor;
void main() {
    vec2 corners[6] = vec2[6](vec2(-1.0, 0.1), vec2(1.0, 0.1), vec2(1.0, 1.0),
                              vec2(-1.0, 0.1), vec2(1.0, 1.0), vec2(-1.0, 1.0));
    vec2 p = corners[gl_VertexID];
    gl_Position = vec4(p, 1.0, 1.0);
    vColor = mix(uMid, uTop, (p.y - 0.1) / 0.9);
})";

const char* kSkyFs = R"(#version 300 es
precision highp float;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
})";

// Determinant of the upper 3 x 3 part. Callers use its sign: a negative one means the matrix
// mirrors, which turns the winding of the triangles round.
float Determinant3(const Matrix4& m) {
    return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
           m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
           m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

// Columns 0 to 2 are the model's axes with their scale in them, and column 3 is its position.
Vector3 Column(const Matrix4& m, int c) {
    return {m.at(0, c), m.at(1, c), m.at(2, c)};
}

// The length of the longest axis, used to bound a unit shape's size whatever way it is turned.
float MaxScale(const Matrix4& m) {
    return std::max({Column(m, 0).magnitude(), Column(m, 1).magnitude(), Column(m, 2).magnitude()});
}

// The instance record: the model matrix, the inverse transpose of its 3 x 3 part for normals
// (non-uniform scales keep their normals right), and the colour.
MeshInstance MakeInstance(const Matrix4& model, Color c, int pattern = 0) {
    // The zero start matters: the spare fourth floats of the other two normal columns are never
    // written below. The matrix goes in column by column, as the shader's mat4 is built from four
    // column attributes.
    MeshInstance in{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) in.model[col * 4 + row] = model.at(row, col);
    const float a = model.at(0, 0), b = model.at(0, 1), cc = model.at(0, 2);
    const float d = model.at(1, 0), e = model.at(1, 1), f = model.at(1, 2);
    const float g = model.at(2, 0), h = model.at(2, 1), i = model.at(2, 2);
    // Cofactors: the inverse transpose is the cofactor matrix over the determinant; the length
    // of the normal does not matter (the shader normalises), only the sign does.
    float det = a * (e * i - f * h) - b * (d * i - f * g) + cc * (d * h - e * g);
    // The sign stands in for dividing by the determinant. For a scale of (2, 1, 1) the cofactors
    // are (1, 2, 2), the same direction as the true inverse (0.5, 1, 1). A flattened model with
    // determinant 0 divides nothing and gets +1.
    const float k = det < 0 ? -1.f : 1.f;
    const float cof[3][3] = {{e * i - f * h, -(d * i - f * g), d * h - e * g},
                             {-(b * i - cc * h), a * i - cc * g, -(a * h - b * g)},
                             {b * f - cc * e, -(a * f - cc * d), a * e - b * d}};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) in.normal[col * 4 + row] = k * cof[row][col];
    // The first normal column has a spare fourth float, which carries the pattern; the shader
    // rounds it back to an integer.
    in.normal[3] = static_cast<float>(pattern);
    in.color[0] = c.r;
    in.color[1] = c.g;
    in.color[2] = c.b;
    in.color[3] = c.a;
    return in;
}

using engine::GateSign;

// Must not be asked for a plain primitive, which would come back as a box; LookOf checks for that
// before it calls.
MeshId OutlineMesh(engine::MeshOutline outline) {
    switch (outline) {
        case engine::MeshOutline::HeartRing:
            return MeshId::HeartRing;
        case engine::MeshOutline::StarRing:
            return MeshId::StarRing;
        case engine::MeshOutline::OctaRing:
            return MeshId::OctaRing;
        case engine::MeshOutline::SquareRing:
            return MeshId::SquareRing;
        case engine::MeshOutline::ThinRing:
            return MeshId::ThinRing;
        case engine::MeshOutline::Horseshoe:
            return MeshId::Horseshoe;
        case engine::MeshOutline::Primitive:
            break;
    }
    return MeshId::Box;
}

// Moves each channel the fraction k of its way to white: 0.2 with k = 0.5 becomes 0.6. The alpha
// is set to 1, so the result goes in with the opaque meshes.
Color Lighter(Color c, float k) {
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, 1};
}

// Holds as long as the first entries of MeshId follow the order of PrimitiveType; the constructor
// fills the mesh table by the same numbers.
MeshId PrimitiveMesh(engine::PrimitiveType p) {
    return static_cast<MeshId>(static_cast<int>(p));
}

}  // namespace

Matrix4 LocalMatrix(const engine::Node& node) {
    return Matrix4::TRS(node.localPosition(), node.localRotation(), node.localScale());
}

// Needs a current OpenGL context, as it builds shaders and uploads the whole mesh table. The order
// of the uploads is the order of MeshId, so a new mesh has to be added in both places.
Renderer::Renderer() {
    mesh_.Build(kMeshVs, kMeshFs);
    sky_.Build(kSkyVs, kSkyFs);
    // The sky's corners come from the vertex number inside its shader, so this vertex array has no
    // buffers or attributes.
    gl::GenVertexArrays(1, &skyVao_);
    for (int i = 0; i < 7; ++i)
        meshes_[i].Upload(BuildPrimitive(static_cast<engine::PrimitiveType>(i)));
    const engine::PrimitiveType detailed[4] = {
        engine::PrimitiveType::Sphere, engine::PrimitiveType::Cylinder, engine::PrimitiveType::Cone,
        engine::PrimitiveType::Torus};
    // Four shapes for each level, in the order sphere, cylinder, cone, torus. Detail relies on
    // this layout: it picks the sphere of a level and adds 0 to 3 for the shape. The level 3
    // torus, for one, sits at SphereLow + 2 * 4 + 3.
    for (int level = 1; level <= 4; ++level)
        for (int i = 0; i < 4; ++i)
            meshes_[static_cast<int>(MeshId::SphereLow) + (level - 1) * 4 + i].Upload(
                BuildPrimitiveLow(detailed[i], level));
    const DonutShape shapes[6] = {DonutShape::Heart,  DonutShape::Star,     DonutShape::Octagon,
                                  DonutShape::Square, DonutShape::ThinRing, DonutShape::Horseshoe};
    for (int i = 0; i < 6; ++i)
        meshes_[static_cast<int>(MeshId::HeartRing) + i].Upload(BuildDonutShape(shapes[i]));
    batch_.Init();
    icons_.Init();
    ui_ = std::make_unique<UiRenderer>(batch_, text_, icons_);
    // The callback holds this object's address, so the renderer must stay where it is while ui_
    // can call it.
    ui_->SetMeshDrawer([this](const engine::MeshRenderer& mr, const Matrix4& toClip,
                              const Matrix4& model) { DrawUiMesh(mr, toClip, model); });
    // Room for a busy scene up front, so that the first frames do not keep growing these lists.
    foundMeshes_.reserve(4096);
    instances_.reserve(4096);
    ordered_.reserve(4096);
    opaque_.reserve(4096);
}

// The OpenGL context must still be current here, since the buffers and vertex arrays are deleted
// through it.
Renderer::~Renderer() {
    for (auto& m : meshes_) m.Release();
    if (skyVao_) gl::DeleteVertexArrays(1, &skyVao_);
    batch_.Release();
    instanceBuffers_.Release();
    icons_.Release();
}

// Also makes the mesh program the current one. toLight must have length 1 and point from the
// surface to the light. With a white light and 0.5 ambient, a face turned away gets 0.5, one
// side-on 0.5 + 0.5 * 0.4 * 0.4 = 0.58, and one facing the light 1.
void Renderer::SetLight(const Matrix4& viewProj, Vector3 toLight, const float color[3]) {
    mesh_.Use();
    gl::UniformMatrix4fv(mesh_.Uniform("uViewProj"), 1, GL_FALSE, viewProj.m.data());
    gl::Uniform3fv(mesh_.Uniform("uToLight"), 1, &toLight.x);
    gl::Uniform3fv(mesh_.Uniform("uLightColor"), 1, color);
    gl::Uniform1f(mesh_.Uniform("uAmbient"), 0.5f);
}

// Draws one mesh at once, outside the sorted runs, for a mesh found inside a canvas. It takes the
// renderer's plain primitive at full detail. The mesh program, depth test, depth writes and
// culling are left on for the caller to deal with; just the front face is put back.
void Renderer::DrawUiMesh(const engine::MeshRenderer& mr, const Matrix4& toClip,
                          const Matrix4& model) {
    // Lit from the front-top-left of the screen; canvas space looks along +z like a camera.
    Vector3 toLight = Vector3{-0.35f, 0.55f, -0.75f}.normalized();
    const float white[3] = {1, 1, 1};
    SetLight(toClip, toLight, white);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthMask(GL_TRUE);
    gl::Enable(GL_CULL_FACE);
    Color c = mr.color();
    if (c.a < 0.999f)
        gl::Enable(GL_BLEND);
    else
        gl::Disable(GL_BLEND);
    MeshInstance one = MakeInstance(model, c);
    GLuint buffer = instanceBuffers_.Next(&one, sizeof one);
    const GpuMesh& mesh = meshes_[static_cast<int>(PrimitiveMesh(mr.primitive))];
    // A mirrored model shows its triangles the other way round, so the front face turns with it;
    // otherwise culling would remove the near side.
    gl::FrontFace(Determinant3(model) < 0 ? GL_CCW : GL_CW);
    mesh.BindInstances(buffer, 0);
    mesh.DrawInstanced(1);
    gl::FrontFace(GL_CW);
    ++stats_.meshes;
    ++stats_.meshDraws;
}

// The order matters: batch counters and buffers are renewed before anything draws, the canvases
// come after the scene that collected them, and the text's frame ends once all texts are drawn.
void Renderer::DrawFrame(engine::World& world, const ViewRect& view, int drawableW, int drawableH) {
    batch_.ResetStats();
    batch_.NewFrame();
    batch_.SetAtlases(icons_.texture(), text_.atlasTexture());
    instanceBuffers_.NewFrame();
    // Clearing obeys the scissor rectangle, so it is off here to blacken the whole window, bars
    // round the view included. DrawScene then limits itself to the view.
    gl::Disable(GL_SCISSOR_TEST);
    gl::Viewport(0, 0, drawableW, drawableH);
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawScene(world, view);
    ui_->DrawScreenCanvases(world, view);
    text_.EndFrame();
    // Added up last, because DrawScene resets stats_ and canvas meshes still count into it
    // afterwards.
    stats_.drawCalls = batch_.drawCalls() + stats_.meshDraws;
}

// Tests a ball round the model against the six planes DrawScene worked out for this frame. The
// planes point inwards and have unit normals, so the sum is a distance in world units.
bool Renderer::Visible(const Matrix4& model) const {
    Vector3 c = Column(model, 3);
    // Half the diagonal of a unit cube is 0.866, so 0.87 covers a unit shape in any turn. The
    // longest axis scales it: a model scaled by (1, 1, 4) is tested with a radius of 3.48.
    float radius = 0.87f * MaxScale(model);
    for (const auto& p : planes_)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
    return true;
}

// Sorts a component by its real type and remembers the answer, so the chain of casts runs once for
// each class and not for each component in each frame. Types of no interest are remembered as None
// too. A subclass gets the kind of its base; where several would fit, the first in the chain wins.
Renderer::Kind Renderer::KindOf(engine::Component* c) {
    const std::type_info* type = &typeid(*c);
    auto it = kinds_.find(type);
    if (it != kinds_.end()) return it->second;
    Kind k = Kind::None;
    if (dynamic_cast<engine::Camera*>(c))
        k = Kind::Camera;
    else if (dynamic_cast<engine::MeshRenderer*>(c))
        k = Kind::Mesh;
    else if (dynamic_cast<engine::SkinnedMesh*>(c))
        k = Kind::Skin;
    else if (dynamic_cast<engine::TrailRenderer*>(c))
        k = Kind::Trail;
    else if (dynamic_cast<engine::ParticleEffect*>(c))
        k = Kind::Effect;
    else if (dynamic_cast<engine::WorldText*>(c))
        k = Kind::WorldText;
    else if (dynamic_cast<engine::Light*>(c))
        k = Kind::Light;
    else if (dynamic_cast<engine::Canvas*>(c))
        k = Kind::Canvas;
    kinds_.emplace(type, k);
    return k;
}

// Goes depth first and passes each node's world matrix down, so parents enter the lists before
// their children. The caller checks that the node is active; children are checked here.
void Renderer::Walk(engine::Node* node, const Matrix4& parent) {
    Matrix4 model = parent * LocalMatrix(*node);
    for (const auto& comp : node->components()) {
        engine::Component* c = comp.get();
        const Kind kind = KindOf(c);
        if (kind == Kind::None) continue;
        // Cameras are noted before the enabled test, since ChooseCamera may fall back on a
        // disabled one.
        if (kind == Kind::Camera) {
            cameras_.push_back(static_cast<engine::Camera*>(c));
            continue;
        }
        if (!c->enabled()) continue;
        switch (kind) {
            case Kind::Mesh:
                foundMeshes_.push_back({static_cast<engine::MeshRenderer*>(c), model});
                break;
            case Kind::Skin:
                foundSkins_.push_back({static_cast<engine::SkinnedMesh*>(c), model});
                break;
            case Kind::Trail:
                foundTrails_.push_back({static_cast<engine::TrailRenderer*>(c), model});
                break;
            case Kind::Effect:
                foundEffects_.push_back({static_cast<engine::ParticleEffect*>(c), model});
                break;
            case Kind::WorldText:
                foundTexts_.push_back({static_cast<engine::WorldText*>(c), model});
                break;
            case Kind::Light:
                lights_.push_back(static_cast<engine::Light*>(c));
                break;
            case Kind::Canvas: {
                auto* cv = static_cast<engine::Canvas*>(c);
                // Screen canvases are drawn over the view afterwards; their subtrees hold no 3D.
                if (cv->isScreenSpace()) {
                    ui_->AddScreenCanvas(cv);
                    // Leaves the whole node: its remaining components and its children are the
                    // canvas renderer's business. A world canvas, by contrast, lets the walk go on
                    // below it.
                    return;
                }
                worldCanvases_.push_back(cv);
                break;
            }
            default:
                break;
        }
    }
    for (engine::Node* child : node->children())
        if (child->activeSelf()) Walk(child, model);
}

// What is remembered about a mesh renderer from frame to frame, filled in the first time it is
// met. The part, outline and gate are copied then, so a later change of them on the same renderer
// does not show while the entry lives.
Renderer::Look& Renderer::LookOf(const engine::MeshRenderer& mr) {
    const engine::Node& node = mr.node();
    Look& look = looks_[&mr];
    // The key is an address, which a new renderer may take over from a deleted one. The node id
    // tells the two apart, and the 0 test catches an entry that was created by the lookup itself.
    if (look.node == node.id() && look.node != 0) return look;
    look = Look{};
    look.node = node.id();
    // DrawScene compares this with the current frame to tell a newcomer from something that was
    // there before.
    look.firstSeen = frame_;
    look.mesh = PrimitiveMesh(mr.primitive);
    const engine::MeshLook& data = mr.look;
    look.part = data.model;
    look.gate = data.gate;
    look.decoration = data.decoration;
    look.side = data.side;
    if (data.outline != engine::MeshOutline::Primitive) {
        look.mesh = OutlineMesh(data.outline);
        look.shaped = true;
    }
    if (data.decoration) {
        // The donut it sits on: its parent, or its grandparent for a layer in a group.
        const engine::Node* n = node.parent();
        for (int up = 0; up < 2 && n; ++up, n = n->parent()) {
            const auto* donut = n->GetComponent<engine::MeshRenderer>();
            if (donut && donut->look.model == Part::Donut) {
                // The donut's node id is kept beside its address so that the address can later
                // serve as a mere key into looks_: if the donut has gone, the id no longer matches
                // and nothing is read through the pointer.
                look.donut = donut;
                look.donutNode = n->id();
                break;
            }
        }
    }
    return look;
}

// Bursts live in a list of at most 48. Once it is full the oldest is overwritten: the 49th, with
// nextBurst_ at 48, goes to slot 48 % 48 = 0.
void Renderer::AddBurst(Vector3 at, Color color, float size, int count) {
    Burst b;
    b.origin = at;
    b.color = color;
    b.color.a = 1;
    b.start = now_;
    b.size = size;
    b.count = count;
    // The running number keeps the seeds of bursts started in the same frame apart.
    b.seed = static_cast<uint32_t>(frame_ * 31u + nextBurst_);
    if (bursts_.size() < 48)
        bursts_.push_back(b);
    else
        bursts_[nextBurst_ % bursts_.size()] = b;
    ++nextBurst_;
}

void Renderer::AddSprinkles(const Matrix4& model, Color color, float depth) {
    // Little candy rods scattered round the top, in the topping's colour and four bright ones.
    static constexpr Color kCandy[5] = {{1.f, 0.35f, 0.55f, 1},
                                        {0.30f, 0.70f, 1.f, 1},
                                        {0.55f, 0.90f, 0.35f, 1},
                                        {1.f, 0.90f, 0.95f, 1},
                                        {0.75f, 0.45f, 1.f, 1}};
    constexpr int kRods = 18;
    // Nothing here is random, so the rods stay put from frame to frame. The angle is nudged by i %
    // 3 to break the even spacing, and the radius steps through 0.30, 0.345 and 0.39. Rods 0, 6
    // and 12 take the topping's own colour.
    for (int i = 0; i < kRods; ++i) {
        float a = 6.2831853f * (static_cast<float>(i) + 0.37f * static_cast<float>(i % 3)) / kRods;
        float r = 0.30f + 0.09f * static_cast<float>((i * 7) % 3) / 2.f;
        Vector3 at{r * std::cos(a), 0.6f, r * std::sin(a)};
        engine::Quaternion turn =
            engine::Quaternion::Euler({0, static_cast<float>(i * 47 % 180), 0});
        Matrix4 rod = model * Matrix4::TRS(at, turn, {0.13f, 1.6f, 0.035f});
        Color c = i % 6 == 0 ? color : kCandy[i % 5];
        AddMesh(MeshId::Box, rod, c, depth);
    }
}

void Renderer::AddShadow(const Matrix4& model, float radius) {
    Vector3 c = Column(model, 3);
    // A blob under two pixels across is not worth its fill.
    float depth = Vector3::Dot(c - cameraPos_, cameraForward_);
    // pixelsPerUnit_ is the size of one world unit at depth 1, so dividing by the depth gives the
    // radius in pixels. The depth test comes first and keeps points at or behind the camera out of
    // the division.
    if (depth <= 0.1f || radius * pixelsPerUnit_ / depth < 1.f) return;
    // Just the place in x and z is used: the blob lies at a fixed height whatever its owner's, a
    // little above 0 so that a surface at y = 0 does not fight it for depth.
    shadows_.push_back({{c.x, 0.03f, c.z}, radius});
}

// Adds the extras alone; the body itself is queued by DrawScene. Places and sizes are in the
// body's own unit space, so they stretch with it, and the extras share its depth for sorting.
void Renderer::AddFeatures(Part part, const Matrix4& model, Color color, float depth) {
    const Color skin{1.f, 0.82f, 0.68f, 1}, dark{0.12f, 0.08f, 0.14f, 1};
    auto put = [&](MeshId mesh, Vector3 at, Vector3 size, Color c,
                   engine::Quaternion q = engine::Quaternion::identity()) {
        AddMesh(mesh, model * Matrix4::TRS(at, q, size), c, depth);
    };
    switch (part) {
        case Part::Thief:
            // A head in a beanie above the striped jumper (the mask is the scene's own).
            put(MeshId::Sphere, {0, 0.72f, 0}, {0.85f, 0.42f, 0.85f}, skin);
            put(MeshId::Sphere, {0, 0.84f, 0}, {0.9f, 0.3f, 0.9f}, dark);
            put(MeshId::SphereLow, {0, 1.0f, 0}, {0.3f, 0.15f, 0.3f}, Color{0.95f, 0.25f, 0.3f, 1});
            put(MeshId::SphereLow, {0.55f, 0.1f, 0.2f}, {0.7f, 0.45f, 0.7f},
                Color{0.85f, 0.75f, 0.55f, 1});  // the loot sack
            break;
        case Part::Customer:
            // A smiling head under the hat.
            put(MeshId::Sphere, {0, 0.72f, 0}, {0.8f, 0.4f, 0.8f}, skin);
            // The face is on the -z side, the one a camera looking along +z sees.
            for (float side : {-1.f, 1.f})
                put(MeshId::SphereTiny, {0.15f * side, 0.76f, -0.36f}, {0.1f, 0.06f, 0.06f}, dark);
            put(MeshId::TorusLow, {0, 0.66f, -0.38f}, {0.25f, 0.1f, 0.1f},
                Color{0.85f, 0.2f, 0.3f, 1}, engine::Quaternion::Euler({90, 0, 0}));
            break;
        case Part::Blade:
            // A bright edge and a spine make the knife read as a blade from behind.
            put(MeshId::Box, {0, -0.47f, 0}, {1.6f, 0.06f, 1.02f}, Color{1, 1, 1, 1});
            put(MeshId::Box, {0, 0.45f, 0}, {2.2f, 0.1f, 1.0f}, Color{0.55f, 0.6f, 0.7f, 1});
            // The knife's blob has a fixed radius, not one taken from its scale.
            AddShadow(model, 1.3f);
            break;
        case Part::Unicorn:
            // A golden horn, two ears and a rainbow mane.
            put(MeshId::Cone, {0, 0.62f, -0.12f}, {0.18f, 0.5f, 0.18f}, Color{1.f, 0.85f, 0.3f, 1},
                engine::Quaternion::Euler({-20, 0, 0}));
            for (float side : {-1.f, 1.f})
                put(MeshId::ConeLow, {0.22f * side, 0.45f, 0.05f}, {0.14f, 0.25f, 0.1f}, color);
            {
                static constexpr Color kMane[4] = {{1.f, 0.45f, 0.65f, 1},
                                                   {0.55f, 0.75f, 1.f, 1},
                                                   {1.f, 0.85f, 0.35f, 1},
                                                   {0.6f, 0.9f, 0.5f, 1}};
                for (int i = 0; i < 4; ++i)
                    put(MeshId::SphereLow, {0, 0.4f - 0.13f * static_cast<float>(i), 0.42f},
                        {0.22f, 0.22f, 0.22f}, kMane[i]);
            }
            break;
        case Part::Roof: {
            // A big donut sign on the roof.
            put(MeshId::Torus, {0, 2.4f, 0}, {0.5f, 3.5f, 0.5f}, Color{1.f, 0.55f, 0.75f, 1},
                engine::Quaternion::Euler({0, 0, 90}));
            break;
        }
        default:
            break;
    }
}

// Returns true when the topping has been built from its own pieces, and the caller must then not
// draw the plain mesh as well. False means nothing was added.
bool Renderer::AddTopping(Part part, const Matrix4& model0, Color color, float depth) {
    // Toppings a little larger than the scene makes them, so they read on a phone.
    const float grow = part == Part::Plate || part == Part::Cream ? 1.f : 1.25f;
    // The growth is multiplied on the right, so it works about the topping's own centre and does
    // not move it.
    const Matrix4 model = model0 * Matrix4::TRS({}, {}, {grow, grow, grow});
    auto put = [&](MeshId mesh, Vector3 at, Vector3 size, Color c,
                   engine::Quaternion q = engine::Quaternion::identity()) {
        AddMesh(mesh, model * Matrix4::TRS(at, q, size), c, depth);
    };
    const Color leaf{0.30f, 0.78f, 0.30f, 1};
    switch (part) {
        case Part::Cream:
            // A piped swirl: rings getting smaller up to a soft tip.
            put(MeshId::Torus, {0, -0.3f, 0}, {1.15f, 1.1f, 1.15f}, color);
            put(MeshId::Torus, {0, 0.02f, 0}, {0.85f, 1.f, 0.85f}, color);
            put(MeshId::Torus, {0, 0.3f, 0}, {0.55f, 0.9f, 0.55f}, color);
            put(MeshId::Cone, {0, 0.52f, 0}, {0.35f, 0.5f, 0.35f}, color);
            return true;
        case Part::Bunties: {
            // Candy-coated buttons in several colours.
            static constexpr Color kShells[3] = {
                {1.f, 0.85f, 0.2f, 1}, {1.f, 0.35f, 0.45f, 1}, {0.55f, 0.9f, 0.4f, 1}};
            put(MeshId::SphereLow, {0, 0, 0}, {1.f, 0.55f, 1.f}, color);
            for (int i = 0; i < 3; ++i) {
                // Steps of 2.1 radians, about a third of a turn, space the three buttons evenly
                // round the middle one.
                float a = 2.1f * static_cast<float>(i) + 0.6f;
                put(MeshId::SphereLow, {1.3f * std::cos(a), 0.1f, 1.3f * std::sin(a)},
                    {1.f, 0.55f, 1.f}, kShells[i]);
            }
            return true;
        }
        case Part::Chocobar:
            // A bar of chocolate with its squares raised.
            put(MeshId::Box, {0, 0, 0}, {1, 1, 1}, color);
            // Three squares at x = -0.33, 0 and 0.33, each 0.28 wide, which leaves grooves of 0.05
            // between them.
            for (int i = 0; i < 3; ++i)
                put(MeshId::Box, {-0.33f + 0.33f * static_cast<float>(i), 0.6f, 0},
                    {0.28f, 0.4f, 0.8f}, Lighter(color, 0.12f));
            return true;
        case Part::Strawberry:
            // A berry a little taller than wide, with its leaves and seeds.
            put(MeshId::Sphere, {0, 0, 0}, {0.9f, 1.05f, 0.9f}, color);
            put(MeshId::ConeLow, {0, 0.5f, 0}, {0.6f, 0.25f, 0.6f}, leaf);
            for (int i = 0; i < 4; ++i) {
                float a = 1.57f * static_cast<float>(i) + 0.4f;
                put(MeshId::SphereSpeck, {0.4f * std::cos(a), 0.05f, 0.4f * std::sin(a)},
                    {0.1f, 0.1f, 0.1f}, Color{1.f, 0.9f, 0.4f, 1});
            }
            return true;
        case Part::Cherry:
            put(MeshId::Sphere, {0, 0, 0}, {1, 1, 1}, color);
            put(MeshId::CylinderLow, {0.1f, 0.75f, 0}, {0.08f, 0.7f, 0.08f},
                Color{0.35f, 0.6f, 0.2f, 1}, engine::Quaternion::Euler({0, 0, -15}));
            return true;
        case Part::Kiwi:
            // A slice: the green flesh, a pale heart and a ring of seeds.
            put(MeshId::Cylinder, {0, 0, 0}, {1, 1, 1}, color);
            // The pale heart is 0.7 tall about y = 0.2 and so ends at 0.55, just proud of the
            // slice's top at 0.5; level with it, the two faces would flicker.
            put(MeshId::CylinderLow, {0, 0.2f, 0}, {0.35f, 0.7f, 0.35f},
                Color{0.95f, 1.f, 0.8f, 1});
            for (int i = 0; i < 8; ++i) {
                // An eighth of a turn for each seed. A seed reaches from 0.45 to 0.65, so its
                // upper part shows above the flesh.
                float a = 0.785f * static_cast<float>(i);
                put(MeshId::SphereSpeck, {0.3f * std::cos(a), 0.55f, 0.3f * std::sin(a)},
                    {0.07f, 0.2f, 0.07f}, Color{0.1f, 0.08f, 0.06f, 1});
            }
            return true;
        case Part::Pine:
            // A chunk of pineapple with its criss-cross top.
            put(MeshId::Box, {0, 0, 0}, {1, 1, 1}, color);
            // The two bars are the same box turned 45 degrees either way, which makes the cross.
            put(MeshId::Box, {0, 0.55f, 0}, {0.9f, 0.15f, 0.15f}, Lighter(color, 0.4f),
                engine::Quaternion::Euler({0, 45, 0}));
            put(MeshId::Box, {0, 0.55f, 0}, {0.9f, 0.15f, 0.15f}, Lighter(color, 0.4f),
                engine::Quaternion::Euler({0, -45, 0}));
            return true;
        case Part::Plate:
            // A plate with a raised rim.
            put(MeshId::Cylinder, {0, 0, 0}, {1, 1, 1}, color);
            put(MeshId::Torus, {0, 0.6f, 0}, {1.08f, 2.5f, 1.08f}, Lighter(color, 0.5f));
            return true;
        default:
            return false;
    }
}

// Sets sweets along one side of a kerb, worked out afresh each frame with no nodes behind them.
// side is -1 or 1 and says which way they stand off the kerb.
void Renderer::AddScenery(const Matrix4& kerb, float side) {
    static constexpr Color kSweets[6] = {{1.f, 0.42f, 0.62f, 1}, {0.42f, 0.78f, 1.f, 1},
                                         {1.f, 0.80f, 0.25f, 1}, {0.55f, 0.90f, 0.45f, 1},
                                         {0.78f, 0.52f, 1.f, 1}, {1.f, 0.58f, 0.30f, 1}};
    const Color stick{0.98f, 0.96f, 0.92f, 1}, cream{1.f, 0.95f, 0.88f, 1};
    Vector3 c = Column(kerb, 3);
    float half = 0.5f * Column(kerb, 2).magnitude();
    // Only the stretch from 4 behind the camera to 110 ahead is filled, so a long kerb costs no
    // more than a short one. The kerb's length is taken to run along the world's z.
    float from = std::max(c.z - half, cameraPos_.z - 4.f),
          to = std::min(c.z + half, cameraPos_.z + 110.f);
    constexpr float kStep = 7.f;
    const float x = c.x + side * 2.6f;
    // Coarser meshes far away, as for everything else.
    auto AddScenic = [&](MeshId mesh, const Matrix4& m, Color col, float depth) {
        // Count means too small to see; it is not a mesh and must not reach AddMesh.
        MeshId detail = Detail(mesh, m, depth);
        if (detail != MeshId::Count) AddMesh(detail, m, col, depth);
    };
    // Starts at a multiple of 7 in world space, not at the window's edge, so the sweets stand
    // still while the camera moves. A window from z = 10 begins at ceil(10 / 7) * 7 = 14.
    for (float z = std::ceil(from / kStep) * kStep; z <= to; z += kStep) {
        // A number mixed from the slot's index and the side. The unsigned product wraps on
        // purpose, and the same slot gives the same number each frame. Different bits choose the
        // colour, the shifts in x and z, and the kind of sweet, so these do not go in step.
        uint32_t h = static_cast<uint32_t>(static_cast<int>(z / kStep) * 2654435761u) ^
                     (side > 0 ? 0x9e3779b9u : 0u);
        h ^= h >> 13;
        const Color col = kSweets[h % 6];
        const float jx = side * 0.8f * static_cast<float>((h >> 4) % 5) / 4.f;
        Vector3 base{x + jx, 0, z + static_cast<float>((h >> 8) % 3)};
        float depth = Vector3::Dot(base - cameraPos_, cameraForward_);
        // Sweets beside or behind the camera are left out before any piece is built.
        if (depth < 0.5f) continue;
        switch ((h >> 12) % 3) {
            case 0:  // a lollipop
                AddScenic(MeshId::Cylinder,
                          Matrix4::TRS(base + Vector3{0, 1.4f, 0}, {}, {0.16f, 2.8f, 0.16f}), stick,
                          depth);
                AddScenic(MeshId::Torus,
                          Matrix4::TRS(base + Vector3{0, 3.1f, 0},
                                       engine::Quaternion::Euler({90, 0, 0}), {1.9f, 1.2f, 1.9f}),
                          col, depth);
                AddScenic(MeshId::Sphere,
                          Matrix4::TRS(base + Vector3{0, 3.1f, 0}, {}, {0.9f, 0.9f, 0.35f}), cream,
                          depth);
                break;
            case 1:  // a candy tree: a cone of icing on a trunk, a cherry on top
                AddScenic(MeshId::Cylinder,
                          Matrix4::TRS(base + Vector3{0, 0.5f, 0}, {}, {0.4f, 1.f, 0.4f}),
                          Color{0.72f, 0.45f, 0.25f, 1}, depth);
                AddScenic(MeshId::Cone,
                          Matrix4::TRS(base + Vector3{0, 2.0f, 0}, {}, {2.0f, 2.4f, 2.0f}), col,
                          depth);
                AddScenic(MeshId::Sphere,
                          Matrix4::TRS(base + Vector3{0, 3.3f, 0}, {}, {0.5f, 0.5f, 0.5f}),
                          Color{0.95f, 0.15f, 0.25f, 1}, depth);
                break;
            default:  // a gumdrop
                AddScenic(MeshId::Sphere,
                          Matrix4::TRS(base + Vector3{0, 0.5f, 0}, {}, {1.8f, 1.5f, 1.8f}), col,
                          depth);
                break;
        }
        AddShadow(Matrix4::TRS(base, {}, {1, 1, 1}), 1.1f);
    }
}

// Adds the moving parts round a gate's curtain. All movement comes from the game time, with
// nothing stored, so it stops whenever that time stops.
void Renderer::AddGateDressing(const engine::MeshRenderer& curtain, const Matrix4& model,
                               GateSign gate, Color color, float depth) {
    const engine::Node& node = curtain.node();
    const float w = node.localScale().x;
    // The gate's own frame: the curtain's matrix without the curtain's place and size.
    Matrix4 g = model * LocalMatrix(node).Inverse();
    const float t = static_cast<float>(now_);
    auto put = [&](MeshId mesh, Vector3 at, Vector3 size, Color c,
                   engine::Quaternion q = engine::Quaternion::identity()) {
        AddMesh(mesh, g * Matrix4::TRS(at, q, size), c, depth);
    };
    // The curtain may be see-through but its dressing is solid, so these pieces are sorted and
    // drawn with the opaque meshes.
    color.a = 1;
    const Color beam = Lighter(color, 0.35f), white{1, 0.98f, 0.96f, 1};
    const engine::Quaternion down = engine::Quaternion::Euler({180, 0, 0});
    if (gate != GateSign::Plate) put(MeshId::Box, {0, 2.98f, 0}, {w + 0.5f, 0.32f, 0.6f}, beam);
    // About one piece for each 1.1 of width, and never fewer than two. A width of 3.6 gives 3
    // slots, centred at x = -1.2, 0 and 1.2.
    const int slots = std::max(2, static_cast<int>(w / 1.1f));
    for (int i = 0; i < slots; ++i) {
        float x = -0.5f * w + (static_cast<float>(i) + 0.5f) * w / static_cast<float>(slots);
        // Runs from 0 to 1 about 0.9 times a second. The 0.37 for each slot puts neighbours out of
        // step.
        float phase = std::fmod(t * 0.9f + 0.37f * static_cast<float>(i), 1.f);
        switch (gate) {
            case GateSign::Juice:
                // Drips hang from the beam and drops fall through the curtain.
                put(MeshId::SphereLow, {x, 2.8f, 0}, {0.35f, 0.45f, 0.35f}, color);
                // The drop falls from 2.8 to 0.1 and then starts again at the beam, where the
                // hanging drip hides the jump.
                put(MeshId::SphereLow, {x + 0.3f, 2.8f - 2.7f * phase, 0.1f}, {0.22f, 0.3f, 0.22f},
                    color);
                break;
            case GateSign::Cream:
                // Piping nozzles with a swirl of cream at their tips.
                put(MeshId::Cone, {x, 2.5f, 0}, {0.5f, 0.7f, 0.5f}, Color{0.85f, 0.85f, 0.9f, 1},
                    down);
                put(MeshId::SphereLow, {x, 2.1f - 0.15f * phase, 0}, {0.35f, 0.3f, 0.35f}, white);
                break;
            case GateSign::Topping: {
                // Sprinkler heads shaking candy down.
                put(MeshId::CylinderLow, {x, 2.7f, 0}, {0.45f, 0.3f, 0.45f}, white);
                static constexpr Color kBits[4] = {{1.f, 0.35f, 0.55f, 1},
                                                   {0.3f, 0.7f, 1.f, 1},
                                                   {1.f, 0.85f, 0.2f, 1},
                                                   {0.5f, 0.9f, 0.4f, 1}};
                for (int k = 0; k < 2; ++k) {
                    // The second bit is half a cycle behind the first, so there is always one on
                    // its way down.
                    float f = std::fmod(phase + 0.5f * static_cast<float>(k), 1.f);
                    put(MeshId::Box, {x + 0.25f * static_cast<float>(k) - 0.1f, 2.6f - 2.5f * f, 0},
                        {0.08f, 0.22f, 0.08f}, kBits[(i + k) % 4],
                        engine::Quaternion::Euler({0, 0, 40.f * static_cast<float>(k) - 20.f}));
                }
                break;
            }
            // A bubble rises from 0.1 to 0.4 while its size shrinks from 0.3 to 0.05, so the jump
            // back to the start is hardly seen.
            case GateSign::Fry:
                // Bubbles rising in the oil.
                put(MeshId::SphereTiny, {x, 0.1f + 0.3f * phase, 0.2f * std::sin(5.f * x)},
                    {0.25f * (1 - phase) + 0.05f, 0.25f * (1 - phase) + 0.05f,
                     0.25f * (1 - phase) + 0.05f},
                    Color{1.f, 0.85f, 0.45f, 1});
                break;
            default:
                break;
        }
    }
    // Pieces that a gate has once, not once for each slot.
    switch (gate) {
        case GateSign::Fry:
            // The fryer's tub round its oil.
            for (float side : {-1.f, 1.f}) {
                put(MeshId::Box, {0, 0.2f, side * 0.8f}, {w, 0.4f, 0.1f},
                    Color{0.72f, 0.74f, 0.8f, 1});
                put(MeshId::Box, {side * 0.5f * w, 0.2f, 0}, {0.1f, 0.4f, 1.6f},
                    Color{0.72f, 0.74f, 0.8f, 1});
            }
            break;
        case GateSign::Shape: {
            // A press stamping a star.
            float press = 0.35f * std::fabs(std::sin(t * 3.f));
            const float x = 0.28f * w;
            put(MeshId::Box, {x, 3.6f, 0}, {1.4f, 0.8f, 1.2f}, Color{0.55f, 0.45f, 0.85f, 1});
            // The rod moves half as far as the star below it. At full stroke the star is at 2.7 -
            // 0.35 = 2.35, and the absolute sine turns it back at the top without a pause.
            put(MeshId::CylinderLow, {x, 3.1f - 0.5f * press, 0}, {0.25f, 0.6f, 0.25f}, beam);
            put(MeshId::StarRing, {x, 2.7f - press, 0}, {1.1f, 1.1f, 1.1f},
                Color{1.f, 0.85f, 0.3f, 1});
            break;
        }
        default:
            break;
    }
}

// Expects DrawScene to have set the depth and culling state, and leaves the sky program current,
// so the mesh program must be chosen again afterwards. Below the gradient nothing is drawn: the
// clear colour shows there, and the gradient starts from the same colour.
void Renderer::DrawSky(Color bg) {
    // Brighter towards the top of the view; the lower sky keeps the camera's own colour.
    const float top[4] = {bg.r + (1 - bg.r) * 0.45f, bg.g + (1 - bg.g) * 0.45f,
                          bg.b + (1 - bg.b) * 0.6f, 1};
    const float mid[4] = {bg.r, bg.g, bg.b, 1};
    sky_.Use();
    gl::Uniform4fv(sky_.Uniform("uMid"), 1, mid);
    gl::Uniform4fv(sky_.Uniform("uTop"), 1, top);
    gl::BindVertexArray(skyVao_);
    gl::DrawArrays(GL_TRIANGLES, 0, 6);
    ++stats_.meshDraws;
}

// Gives null when the scene has no active camera. The smallest node id wins in both searches, so
// the order of the walk does not matter.
engine::Camera* Renderer::ChooseCamera() const {
    // As the engine picks them: the first main camera that is active and enabled, else the
    // first active camera (creation order, which node ids follow).
    engine::Camera* main = nullptr;
    engine::Camera* any = nullptr;
    for (engine::Camera* c : cameras_) {
        // The fallback does not ask whether the camera is enabled.
        if (!any || c->node().id() < any->node().id()) any = c;
        if (c->enabled() && c->node().CompareTag(engine::kMainCameraTag) &&
            (!main || c->node().id() < main->node().id()))
            main = c;
    }
    return main ? main : any;
}

// Chooses a mesh by size on screen. With pixelsPerUnit_ at 1000, a torus of scale 1 at depth 20
// has a radius of 0.5 * 1000 / 20 = 25 pixels: below 64 but not below 14, so it gets SphereLow +
// 3, the low torus.
MeshId Renderer::Detail(MeshId full, const Matrix4& model, float depth) const {
    // Radius on screen in pixels. Under a pixel nothing is drawn; the coarser meshes take over
    // where their facets no longer show.
    float px = 0.5f * MaxScale(model) * pixelsPerUnit_ / std::max(depth, 1e-3f);
    // Count is the sign to draw nothing, and callers must test for it. This comes before the
    // switch, so boxes and other shapes without coarse meshes are dropped too. The floor on the
    // depth makes things at or behind the camera count as huge, not tiny.
    if (px < 0.6f) return MeshId::Count;
    int offset;
    switch (full) {
        case MeshId::Sphere:
            offset = 0;
            break;
        case MeshId::Cylinder:
            offset = 1;
            break;
        case MeshId::Cone:
            offset = 2;
            break;
        case MeshId::Torus:
            offset = 3;
            break;
        default:
            return full;
    }
    if (px >= 64.f) return full;
    MeshId coarse = px >= 14.f  ? MeshId::SphereLow
                    : px >= 4.f ? MeshId::SphereTiny
                    : px >= 2.f ? MeshId::SphereSpeck
                                : MeshId::SphereDot;
    return static_cast<MeshId>(static_cast<int>(coarse) + offset);
}

// True means the caller has nothing to add: the dot is hidden, or it has taken over the item of a
// farther one, whose instance number is then left in dotReplacing_. False means the dot must be
// added as usual.
bool Renderer::HiddenDot(MeshId mesh, const Matrix4& model, float depth) {
    // Dots a couple of pixels across that fall in the same cell of the screen (far down a long
    // chain they pile up) show only the nearest: the rest are behind it.
    if (mesh < MeshId::SphereDot || mesh > MeshId::TorusDot) return false;
    const auto clip = viewProj_.Multiply4(Column(model, 3));
    if (clip[3] <= 0.1f) return false;
    // Half the view's width times (x + 1) would be pixels; a quarter makes cells of two pixels. In
    // a view 800 wide, x = 0.5 is pixel 600 and cell 1.5 * 800 * 0.25 = 300.
    const int cx = static_cast<int>(std::floor((clip[0] / clip[3] + 1.f) * viewW_ * 0.25f));
    const int cy = static_cast<int>(std::floor((clip[1] / clip[3] + 1.f) * viewH_ * 0.25f));
    // Fourteen bits for each cell coordinate and four for the mesh, so dots of different shapes
    // never hide each other.
    const uint32_t key = (static_cast<uint32_t>(cx) & 0x3fffu) |
                         ((static_cast<uint32_t>(cy) & 0x3fffu) << 14) |
                         (static_cast<uint32_t>(static_cast<int>(mesh) & 0xf) << 28);
    // The top bits of the product choose the slot. Wrapping with a mask below needs kDotCells to
    // be the power of two that kDotCellBits stands for.
    uint32_t slot = (key * 2654435761u) >> (32 - kDotCellBits);
    for (int probe = 0; probe < 8; ++probe, slot = (slot + 1) & (kDotCells - 1)) {
        DotCell& cell = dotCells_[slot];
        // An entry from an earlier frame counts as empty, so the table is never cleared.
        if (cell.frame != frame_) {
            // A free cell: the dot that comes next takes it.
            cell = {frame_, key, static_cast<uint32_t>(opaque_.size())};
            return false;
        }
        // Another dot's cell in the same slot: look at the next one, up to eight in all.
        if (cell.key != key) continue;
        Item& shown = opaque_[cell.item];
        if (depth >= shown.depth) return true;
        // Nearer than the dot there: it takes the dot's place.
        shown.key = static_cast<uint32_t>(mesh) * 2u + (Determinant3(model) < 0 ? 1u : 0u);
        shown.depth = depth;
        dotReplacing_ = shown.instance;
        return true;
    }
    // All eight slots were taken by others. The dot is drawn without being noted, which costs a
    // little and loses nothing.
    return false;
}

// The one way into the instance lists for the sorted passes. An alpha below 0.999 sends the mesh
// to the see-through list.
void Renderer::AddMesh(MeshId mesh, const Matrix4& model, Color color, float depth, int pattern,
                       bool ground) {
    // See-through meshes and the ground skip the test, because HiddenDot assumes that what it lets
    // pass lands in opaque_ without the ground bit.
    if (color.a >= 0.999f && !ground && HiddenDot(mesh, model, depth)) {
        if (dotReplacing_ != kNoInstance) {
            // The nearer dot's data goes over the farther one's, so the item already in the list
            // draws it and no instance is added.
            instances_[dotReplacing_] = MakeInstance(model, color, pattern);
            dotReplacing_ = kNoInstance;
        }
        return;
    }
    bool mirrored = Determinant3(model) < 0;
    // Mesh and facing packed for sorting: a mirrored mesh number 5 becomes 5 * 2 + 1 = 11, which
    // BuildRuns takes apart again. The ground bit has to lie above all of these, so that ground
    // sorts last.
    uint32_t key =
        (ground ? kGroundKey : 0u) + static_cast<uint32_t>(mesh) * 2u + (mirrored ? 1u : 0u);
    uint32_t index = static_cast<uint32_t>(instances_.size());
    instances_.push_back(MakeInstance(model, color, pattern));
    (color.a < 0.999f ? transparent_ : opaque_).push_back({key, depth, index});
}

// Collects, sorts and draws the 3D view. The walk comes before the camera is known, as it is what
// finds the cameras; culling waits until the frustum planes are set.
void Renderer::DrawScene(engine::World& world, const ViewRect& view) {
    stats_ = {};
    ++frame_;
    gl::Viewport(view.x, view.y, view.w, view.h);
    gl::Scissor(view.x, view.y, view.w, view.h);
    // From here on clears and draws stay inside the view, so the camera's colour does not spill
    // into the black bars.
    gl::Enable(GL_SCISSOR_TEST);

    // One walk over the active part of the scene.
    roots_.clear();
    cameras_.clear();
    lights_.clear();
    foundMeshes_.clear();
    foundSkins_.clear();
    foundTrails_.clear();
    foundEffects_.clear();
    foundTexts_.clear();
    worldCanvases_.clear();
    // Must come before the walk, which hands the screen canvases it meets to ui_.
    ui_->BeginCanvases();
    for (engine::Node* n : world.liveNodes())
        if (!n->parent() && n->activeSelf() && !n->isTemplate()) roots_.push_back(n);
    for (engine::Node* root : roots_) Walk(root, Matrix4::Identity());

    // Looks of renderers long gone are forgotten now and then.
    if (looks_.size() > 4 * foundMeshes_.size() + 4096) looks_.clear();
    engine::Camera* cam = ChooseCamera();
    Color bg = cam ? cam->backgroundColor : Color::black();
    gl::ClearColor(bg.r, bg.g, bg.b, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without a camera the view stays black; the screen canvases are still drawn by DrawFrame.
    if (!cam) return;

    now_ = world.time();
    ui_->SetTime(now_);
    const FramedView framed = FrameCamera(*cam, framing_);
    view_ = framed.view;
    proj_ = framed.proj;
    viewProj_ = proj_ * view_;
    // For a perspective view this is the height in pixels of one unit at depth 1. With a 60 degree
    // view 1280 pixels high it is 1.732 * 640, about 1108, so a unit at depth 10 covers about 111
    // pixels.
    pixelsPerUnit_ = proj_.at(1, 1) * static_cast<float>(view.h) * 0.5f;
    viewW_ = static_cast<float>(view.w);
    viewH_ = static_cast<float>(view.h);
    cameraPos_ = framed.position;
    engine::Quaternion q = framed.rotation;
    cameraRight_ = q * Vector3::right();
    cameraUp_ = q * Vector3::up();
    cameraForward_ = q * Vector3::forward();
    ui_->SetWorldView(viewProj_, view.w, view.h);
    // Frustum planes from the rows of the view-projection matrix.
    for (int i = 0; i < 3; ++i)
        for (int s = 0; s < 2; ++s) {
            float* p = planes_[i * 2 + s];
            float sign = s == 0 ? 1.f : -1.f;
            // A point is inside when -w <= x <= w, and likewise for y and z. Adding or subtracting
            // a row of the matrix from its last row turns each half of that into a plane whose
            // positive side is inside.
            for (int c = 0; c < 4; ++c) p[c] = viewProj_.at(3, c) + sign * viewProj_.at(i, c);
            float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            // Scaled to unit normals so that Visible can compare the result with a radius; the
            // test keeps a zero plane from being divided by 0.
            if (len > 0)
                for (float& v : std::span<float>(p, 4)) v /= len;
        }

    instances_.clear();
    shadows_.clear();
    opaque_.clear();
    transparent_.clear();
    particles_.clear();
    trailPaths_.clear();
    trailOwners_.clear();
    billboards_.clear();
    auto depthOf = [&](const Matrix4& m) {
        return Vector3::Dot(Column(m, 3) - cameraPos_, cameraForward_);
    };
    blades_.clear();
    donutsAt_.clear();
    for (const auto& [mr, model] : foundMeshes_) {
        // Every active renderer is looked at, seen or not, so that a decoration that appears
        // or a juice that changes colour can be told.
        Look& look = LookOf(*mr);
        // True when the renderer was met in the previous frame as well. One that was switched off
        // in between fails this and counts as appearing again.
        const bool wasSeen = look.lastSeen + 1 == frame_;
        const Color now = mr->color();
        if (look.decoration || look.part == Part::Donut) {
            // The donut's own entry, found without touching its renderer (which the walk has
            // just met, being the decoration's ancestor).
            const Look* donut = &look;
            // A decoration for which no donut was found keeps pointing at itself, so its own age
            // decides below.
            if (look.donut) {
                auto it = looks_.find(look.donut);
                donut =
                    it != looks_.end() && it->second.node == look.donutNode ? &it->second : nullptr;
            }
            // A donut that is new this frame sets off nothing, neither for its colour nor for the
            // decorations it arrives with.
            const bool donutWasThere = donut && donut->firstSeen < frame_;
            // Needs wasSeen, since the stored colour of a renderer that was away is out of date.
            const bool changed =
                wasSeen && (now.r != look.lastColor.r || now.g != look.lastColor.g ||
                            now.b != look.lastColor.b);
            if (donutWasThere && (changed || (look.decoration && !wasSeen)))
                AddBurst(Column(model, 3) + Vector3{0, 0.4f, 0}, now);
            if (look.part == Part::Donut) {
                donutsAt_.push_back(Column(model, 3));
                // A donut that falls through a gap leaves a puff of crumbs.
                if (Column(model, 3).y < -0.2f && look.lastSpark < 0 && donutWasThere) {
                    // Also marks the donut as having crumbled: the value starts below 0 and the
                    // test above wants it so, which gives one puff for each fall.
                    look.lastSpark = now_;
                    AddBurst(Column(model, 3) + Vector3{0, 0.5f, 0}, now, 0.2f, 18);
                }
            }
        }
        // Noted before culling, as are the donuts, so sparks do not depend on what is in view. The
        // pointer is used later in the frame, so looks_ must keep its entries in place while more
        // are added.
        if (look.part == Part::Blade) blades_.push_back({&look, Column(model, 3)});
        // Set before the culling test as well; otherwise a decoration coming back into view would
        // count as new and burst.
        look.lastSeen = frame_;
        look.lastColor = now;
        if (!Visible(model)) {
            ++stats_.culled;
            continue;
        }
        float depth = depthOf(model);
        // Drawn as a soft blob in place of its mesh.
        if (look.part == Part::BlobShadow) {
            AddShadow(model,
                      0.55f * std::max(Column(model, 0).magnitude(), Column(model, 2).magnitude()));
            continue;
        }
        // Shaped meshes have no coarser versions, so they skip the size test altogether.
        MeshId mesh = look.shaped ? look.mesh : Detail(look.mesh, model, depth);
        if (mesh == MeshId::Count) {
            ++stats_.culled;
            continue;
        }
        Color color = mr->color();
        // A case that ends in continue has queued all its meshes; one that ends in break leaves
        // the body to the AddMesh after the switch.
        switch (look.part) {
            case Part::Sprinkles:
                AddSprinkles(model, color, depth);
                continue;
            case Part::GateCurtain:
                // A curtain of juice: see-through, so what comes through it shows.
                AddGateDressing(*mr, model, look.gate, color, depth);
                // Once the head is through, the curtain thins out as it nears the camera, so
                // that it does not wall off the chain from below.
                color.a = std::min(color.a, 0.55f) * std::clamp((depth - 13.f) / 4.f, 0.f, 1.f);
                // At depth 15 the factor is (15 - 13) / 4 = 0.5, so an alpha of 0.55 becomes
                // 0.275; at 13 or nearer it is 0 and no curtain is queued. The dressing is in
                // already and does not fade.
                if (color.a <= 0.01f) continue;
                break;
            case Part::Donut:
                AddShadow(model, 0.6f * std::max(Column(model, 0).magnitude(),
                                                 Column(model, 2).magnitude()));
                break;
            case Part::Track:
                // Pattern 1 with the ground bit, which draws the track after the other opaque
                // meshes.
                AddMesh(mesh, model, color, depth, 1, true);
                continue;
            case Part::Thief:
            case Part::Roof:
                AddMesh(mesh, model, color, depth, look.part == Part::Thief ? 3 : 2);
                AddFeatures(look.part, model, color, depth);
                continue;
            case Part::Customer:
            case Part::Blade:
            case Part::Unicorn:
                AddFeatures(look.part, model, color, depth);
                break;
            case Part::Magnet: {
                // Silver poles at the ends of the horseshoe.
                AddMesh(mesh, model, color, depth);
                // The horseshoe's tube has a radius of 0.14 and ends at x = -0.3 and 0.3, y = 0.
                // The poles are 0.29 wide and reach from 0.01 down to -0.17, so they just wrap the
                // open ends and close them.
                for (float side : {-1.f, 1.f})
                    AddMesh(
                        MeshId::CylinderLow,
                        model * Matrix4::TRS({0.3f * side, -0.08f, 0}, {}, {0.29f, 0.18f, 0.29f}),
                        Color{0.85f, 0.88f, 0.95f, 1}, depth);
                continue;
            }
            case Part::Cream:
            case Part::Bunties:
            case Part::Chocobar:
            case Part::Strawberry:
            case Part::Cherry:
            case Part::Kiwi:
            case Part::Pine:
            case Part::Plate:
                if (AddTopping(look.part, model, color, depth)) continue;
                break;
            case Part::MultiplierBand: {
                // The step reached last glows in a white frame; the ones below it dim.
                const engine::Node* holder = mr->node().parent();
                // The last active band among the holder's children wins, so the order of the
                // children is what makes a band the newest. Without a parent it stays null and the
                // band is drawn dimmed.
                const engine::Node* newest = nullptr;
                if (holder)
                    for (const engine::Node* c : holder->children())
                        if (c->activeSelf())
                            if (const auto* band = c->GetComponent<engine::MeshRenderer>();
                                band && band->look.model == Part::MultiplierBand)
                                newest = c;
                if (newest == &mr->node()) {
                    const float pulse = 0.5f + 0.5f * std::sin(static_cast<float>(now_) * 8.f);
                    // The frame is wider and taller than the band but only 0.9 as deep, so the
                    // band's front stands out of it and is not covered.
                    AddMesh(MeshId::Box, model * Matrix4::TRS({}, {}, {1.08f, 1.16f, 0.9f}),
                            Color{1.f, 1.f, 0.92f, 1}, depth);
                    AddMesh(mesh, model, Lighter(color, 0.25f + 0.15f * pulse), depth);
                } else {
                    AddMesh(mesh, model, Color{color.r * 0.7f, color.g * 0.7f, color.b * 0.7f, 1},
                            depth);
                }
                continue;
            }
            case Part::Kerb:
                AddMesh(mesh, model, color, depth, 2, true);
                // Any side that is not negative counts as the right, so a kerb with 0 still gets
                // its sweets.
                AddScenery(model, look.side < 0 ? -1.f : 1.f);
                continue;
            default:
                break;
        }
        AddMesh(mesh, model, color, depth);
    }
    // Sparks where a knife meets a donut of the chain, now and then.
    for (Blade& b : blades_)
        for (const Vector3& d : donutsAt_) {
            float dx = d.x - b.at.x, dz = d.z - b.at.z;
            // Within about 1.18 units on the ground plane, height ignored. The time is kept for
            // each blade and set at once below, so a blade between two donuts sparks for one of
            // them.
            if (dx * dx + dz * dz > 1.4f || now_ - b.look->lastSpark < 0.25) continue;
            b.look->lastSpark = now_;
            AddBurst(d + Vector3{0, 0.6f, 0}, Color{1.f, 0.9f, 0.5f, 1}, 0.16f, 20);
        }
    // Particles are rebuilt from nothing each frame: a burst stores just how it began, and its
    // dots follow from the time.
    for (const Burst& b : bursts_) EmitBurst(b, now_, particles_);
    for (const auto& [sk, model] : foundSkins_) {
        if (!Visible(model)) {
            ++stats_.culled;
            continue;
        }
        float depth = depthOf(model);
        AddMesh(PrimitiveMesh(sk->primitive), model, sk->color(), depth);
        // The mouth on the face's -z side (the side a camera looking along +z sees) opens
        // with the largest blend-shape weight; two eyes sit above it.
        float open = 0;
        // Weights run to 100. A largest weight of 50 gives open = 0.5 and a mouth 0.05 + 0.15 =
        // 0.20 high; a closed one keeps a line of 0.05.
        for (int i = 0; i < sk->blendShapeCount(); ++i)
            open = std::max(open, sk->GetBlendShapeWeight(i) / 100.f);
        Color dark{0.30f, 0.05f, 0.08f, 1};
        Matrix4 mouth =
            model * Matrix4::TRS({0, -0.16f, -0.40f}, {}, {0.40f, 0.05f + 0.30f * open, 0.22f});
        AddMesh(MeshId::Sphere, mouth, dark, depth);
        for (float side : {-1.f, 1.f}) {
            Matrix4 eye =
                model * Matrix4::TRS({0.16f * side, 0.13f, -0.43f}, {}, {0.10f, 0.13f, 0.08f});
            AddMesh(MeshId::Sphere, eye, Color{0.08f, 0.06f, 0.1f, 1}, depth);
        }
    }
    for (const auto& [tr, model] : foundTrails_) {
        const TrailPath& pts = trails_.Update(*tr, Column(model, 3), now_);
        // One point makes no ribbon. The path is kept by address until DrawEffects, so the trail
        // store must not move it in the meantime.
        if (pts.size() >= 2) {
            trailPaths_.push_back(&pts);
            trailOwners_.push_back(tr);
        }
    }
    // Called once all the trails of this frame have been updated.
    trails_.EndFrame();
    for (const auto& [fx, model] : foundEffects_) {
        size_t before = particles_.size();
        EmitParticles(*fx, Column(model, 3), now_, particles_);
        // Dots from bursts are not in this count; they were added before.
        stats_.particles += static_cast<int>(particles_.size() - before);
    }
    for (const auto& [wt, model] : foundTexts_) {
        if (wt->text.empty()) continue;
        Vector3 p = Column(model, 3);
        float depth = Vector3::Dot(p - cameraPos_, cameraForward_);
        // Signs the head has passed fade as they come at the camera, so that a gate's name
        // never spreads over the picture.
        const float alpha = std::clamp((depth - 14.f) / 3.5f, 0.f, 1.f);
        // At depth 15.75 the sign is at (15.75 - 14) / 3.5 = 0.5 of its strength, and at 14 or
        // nearer it is gone.
        if (alpha <= 0.01f) continue;
        billboards_.push_back({wt, p, wt->size * Column(model, 1).magnitude(), depth, alpha});
    }

    // The light: the first active directional light, else one from above and behind the camera.
    Vector3 toLight = Vector3{-0.3f, 0.85f, -0.45f}.normalized();
    Color lightColor = Color::white();
    engine::Light* light = nullptr;
    for (engine::Light* l : lights_)
        if (l->type == engine::LightType::Directional &&
            (!light || l->node().id() < light->node().id()))
            light = l;
    if (light) {
        // The light shines along its node's forward axis, and the shader wants the way back to it.
        // The intensity is multiplied into the colour, as there is no separate uniform for it.
        toLight = -(light->node().forward().normalized());
        lightColor = {light->color.r * light->intensity, light->color.g * light->intensity,
                      light->color.b * light->intensity};
    }

    // Has to run before the upload: it writes ordered_, the array the runs count their instances
    // in.
    BuildRuns();
    GLuint buffer = ordered_.empty() ? 0
                                     : instanceBuffers_.Next(
                                           ordered_.data(), ordered_.size() * sizeof(MeshInstance));
    // The state is set in full here, because the UI and the end of the last frame leave it
    // otherwise.
    gl::Enable(GL_DEPTH_TEST);
    // Less-or-equal is what lets the sky pass: it lies exactly at the far plane, the depth the
    // buffer was cleared to.
    gl::DepthFunc(GL_LEQUAL);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    const float lc[3] = {lightColor.r, lightColor.g, lightColor.b};
    SetLight(viewProj_, toLight, lc);
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
    DrawRuns(0, transparentRunsFrom_, buffer);
    // The sky fills what the opaque meshes left, at the far plane, without writing depth.
    gl::DepthMask(GL_FALSE);
    // The sky's triangles run anticlockwise on screen while clockwise counts as front here, so
    // culling would remove them.
    gl::Disable(GL_CULL_FACE);
    DrawSky(bg);
    gl::Enable(GL_CULL_FACE);
    // DrawSky changed the program. The light's uniforms belong to the mesh program and are still
    // set.
    mesh_.Use();
    gl::Enable(GL_BLEND);
    // Alpha has factors of its own, so drawing see-through things over an opaque picture leaves
    // its alpha at 1.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // See-through meshes are hidden by what is in front of them but write no depth, so they do not
    // cut into each other.
    gl::DepthMask(GL_FALSE);
    if (!shadows_.empty()) {
        // Soft blobs on the ground under everything that moves.
        gl::Disable(GL_CULL_FACE);
        batch_.Begin(viewProj_);
        const AtlasRegion& dot = icons_.Dot();
        const Color shade{0.25f, 0.05f, 0.2f, 0.28f};
        for (const Shadow& sh : shadows_) {
            Vector3 x{sh.radius, 0, 0}, z{0, 0, sh.radius};
            batch_.Quad(sh.centre - x - z, sh.centre + x - z, sh.centre + x + z, sh.centre - x + z,
                        shade, Page::Icons, dot.u0, dot.v1, dot.u1, dot.v0);
        }
        // The batch draws here, so this must come while culling is off. It uses its own program,
        // hence the mesh program is chosen again after it.
        batch_.Flush();
        gl::Enable(GL_CULL_FACE);
        mesh_.Use();
    }
    DrawRuns(transparentRunsFrom_, runs_.size(), buffer);
    gl::Disable(GL_CULL_FACE);
    DrawEffects();
    // Clearing the depth buffer obeys this mask too; left off, the next frame would keep the old
    // depths.
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_DEPTH_TEST);
}

// Sorts both lists and copies the instances into draw order, so that a run is one unbroken stretch
// of ordered_. Equal items fall back on the instance number, which keeps their order fixed and
// stops them from flickering between frames.
void Renderer::BuildRuns() {
    // Opaque: by mesh and facing, nearest first within each, and the ground after everything
    // that stands on it, so that the depth test turns away hidden pixels before they are
    // shaded; see-through: farthest first, neighbours of the same mesh sharing a draw.
    std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
        if (a.key != b.key) return a.key < b.key;
        return a.depth != b.depth ? a.depth < b.depth : a.instance < b.instance;
    });
    std::sort(transparent_.begin(), transparent_.end(), [](const Item& a, const Item& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.instance < b.instance;
    });
    ordered_.clear();
    runs_.clear();
    auto add = [&](const std::vector<Item>& items) {
        for (const Item& it : items) {
            uint32_t at = static_cast<uint32_t>(ordered_.size());
            ordered_.push_back(instances_[it.instance]);
            // Undoes the packing in AddMesh. Opaque keys 2, 2, 2, 7 give a run of mesh 1 from 0
            // with three instances, then one of mesh 3, mirrored, from 3 with a single instance.
            MeshId mesh = static_cast<MeshId>((it.key & ~kGroundKey) / 2);
            bool mirrored = (it.key & 1u) != 0;
            if (!runs_.empty() && runs_.back().key == it.key && runs_.back().mirrored == mirrored &&
                runs_.back().first + runs_.back().count == at)
                ++runs_.back().count;
            else
                runs_.push_back({it.key, mesh, mirrored, at, 1});
        }
    };
    add(opaque_);
    transparentRunsFrom_ = runs_.size();
    add(transparent_);
    stats_.meshes = static_cast<int>(ordered_.size());
}

// Draws the runs from `from` up to but not including `to`. The mesh program must be current and
// buffer must hold ordered_ as BuildRuns left it. The front face is clockwise again on return.
void Renderer::DrawRuns(size_t from, size_t to, GLuint buffer) {
    bool flipped = false;
    gl::FrontFace(GL_CW);
    for (size_t i = from; i < to; ++i) {
        const Run& r = runs_[i];
        // The front face is changed only when the facing differs from the run before.
        if (r.mirrored != flipped) {
            gl::FrontFace(r.mirrored ? GL_CCW : GL_CW);
            flipped = r.mirrored;
        }
        const GpuMesh& mesh = meshes_[static_cast<int>(r.mesh)];
        // The run's first instance goes into the attribute offsets, because OpenGL ES 3.0 has no
        // instanced draw that starts at a given instance.
        mesh.BindInstances(buffer, r.first);
        mesh.DrawInstanced(static_cast<GLsizei>(r.count));
        ++stats_.meshDraws;
    }
    gl::FrontFace(GL_CW);
}

// Runs last in the scene with the depth test on, and depth writes and culling off, as DrawScene
// left them: ribbons and dots are thin and may be seen from either side.
void Renderer::DrawEffects() {
    batch_.Begin(viewProj_);
    // Trails: camera-facing ribbons that narrow and fade towards their end.
    for (size_t t = 0; t < trailPaths_.size(); ++t) {
        const TrailPath& pts = *trailPaths_[t];
        const engine::TrailRenderer* tr = trailOwners_[t];
        ++stats_.trails;
        Color base = tr->color();
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            auto edge = [&](size_t k, Vector3 dir) {
                // Age as a share of the trail's lifetime, with a floor so that a lifetime of 0
                // does not divide by 0. A point 0.25 s old on a trail of 0.5 s and width 0.4 has
                // age 0.5, so it reaches 0.1 to each side at half the alpha.
                float age = static_cast<float>((now_ - pts[k].time) / std::max(tr->time, 1e-3f));
                float w = tr->width * 0.5f * std::clamp(1.f - age, 0.f, 1.f);
                Vector3 toCam = (cameraPos_ - pts[k].position).normalized();
                // Square to both the ribbon's direction and the line to the camera, which turns
                // the flat of the ribbon to the viewer.
                Vector3 side = Vector3::Cross(dir, toCam).normalized() * w;
                Color c = base;
                c.a *= std::clamp(1.f - age, 0.f, 1.f);
                return std::pair{std::pair{pts[k].position - side, pts[k].position + side}, c};
            };
            // Both ends of a piece use this one direction, so at a bend the edges of two pieces
            // differ slightly.
            Vector3 dir = (pts[i + 1].position - pts[i].position).normalized();
            auto [a, ca] = edge(i, dir);
            auto [b, cb] = edge(i + 1, dir);
            batch_.Triangle(V(a.first, ca), V(b.first, cb), V(b.second, cb));
            batch_.Triangle(V(a.first, ca), V(b.second, cb), V(a.second, ca));
        }
    }
    // Particles: soft dots facing the camera.
    const AtlasRegion& dot = icons_.Dot();
    for (const ParticleSprite& p : particles_) {
        // Built on the camera's own axes, so the dots face it without a matrix for each.
        Vector3 r = cameraRight_ * (p.size * 0.5f), u = cameraUp_ * (p.size * 0.5f);
        batch_.Quad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u,
                    p.color, Page::Icons, dot.u0, dot.v1, dot.u1, dot.v0);
    }
    batch_.Flush();
    // World texts: billboards, farthest first.
    std::sort(billboards_.begin(), billboards_.end(),
              [](const Billboard& a, const Billboard& b) { return a.depth > b.depth; });
    // The order set by the sort matters because nothing here writes depth: a nearer text covers a
    // farther one just by being drawn later.
    for (const Billboard& b : billboards_) {
        ++stats_.texts;
        Color color = b.text->color;
        color.a *= b.alpha;
        ui_->DrawBillboardText(b.text->text, b.position, cameraRight_, cameraUp_, b.height, color,
                               static_cast<int>(b.text->alignment));
    }
    for (engine::Canvas* c : worldCanvases_) ui_->DrawWorldCanvas(*c, viewProj_);
    // Whatever the texts and canvases left waiting has to go out now, before DrawScene switches
    // the depth test off.
    batch_.Flush();
}

}  // namespace front
