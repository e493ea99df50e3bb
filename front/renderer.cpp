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

const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat4 uNormal;
out vec3 vNormal;
void main() {
    gl_Position = uViewProj * (uModel * vec4(aPos, 1.0));
    vNormal = mat3(uNormal) * aNormal;
})";

// Ambient plus a diffuse term: a lit pixel is the material colour scaled by a factor in
// [ambient, ambient + diffuse], which keeps colours recognisable.
const char* kMeshFs = R"(#version 330 core
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform float uAmbient;
out vec4 fragColor;
void main() {
    float d = max(dot(normalize(vNormal), uToLight), 0.0);
    vec3 light = vec3(uAmbient) + (1.0 - uAmbient) * d * uLightColor;
    fragColor = vec4(min(uColor.rgb * light, vec3(1.0)), uColor.a);
})";

Matrix4 NormalMatrix(const Matrix4& model) {
    Matrix4 m = model;
    m.at(0, 3) = m.at(1, 3) = m.at(2, 3) = 0;
    Matrix4 inv = m.Inverse();
    Matrix4 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t.at(r, c) = inv.at(c, r);
    return t;
}

float Determinant3(const Matrix4& m) {
    return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
           m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
           m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

Vector3 Column(const Matrix4& m, int c) {
    return {m.at(0, c), m.at(1, c), m.at(2, c)};
}

}  // namespace

Matrix4 LocalMatrix(const engine::Node& node) {
    return Matrix4::TRS(node.localPosition(), node.localRotation(), node.localScale());
}

Renderer::Renderer() {
    mesh_.Build(kMeshVs, kMeshFs);
    for (int i = 0; i < 7; ++i)
        primitives_[i].Upload(BuildPrimitive(static_cast<engine::PrimitiveType>(i)));
    batch_.Init();
    ui_ = std::make_unique<UiRenderer>(batch_, text_, icons_);
    ui_->SetMeshDrawer([this](const engine::MeshRenderer& mr, const Matrix4& toClip,
                              const Matrix4& model) { DrawUiMesh(mr, toClip, model); });
}

void Renderer::DrawUiMesh(const engine::MeshRenderer& mr, const Matrix4& toClip,
                          const Matrix4& model) {
    // Lit from the front-top-left of the screen; canvas space looks along +z like a camera.
    Vector3 toLight = Vector3{-0.35f, 0.55f, -0.75f}.normalized();
    float white[3] = {1, 1, 1};
    mesh_.Use();
    gl::UniformMatrix4fv(mesh_.Uniform("uViewProj"), 1, GL_FALSE, toClip.m.data());
    gl::Uniform3fv(mesh_.Uniform("uToLight"), 1, &toLight.x);
    gl::Uniform3fv(mesh_.Uniform("uLightColor"), 1, white);
    gl::Uniform1f(mesh_.Uniform("uAmbient"), 0.5f);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthMask(GL_TRUE);
    gl::Enable(GL_CULL_FACE);
    Color c = mr.color();
    std::vector<Draw> one{{&primitives_[static_cast<int>(mr.primitive)], model, c, 0}};
    if (c.a < 0.999f) {
        gl::Enable(GL_BLEND);
    } else {
        gl::Disable(GL_BLEND);
    }
    DrawMeshes(one, true);
}

Renderer::~Renderer() {
    for (auto& p : primitives_) p.Release();
    batch_.Release();
    icons_.Release();
}

void Renderer::DrawFrame(engine::World& world, const ViewRect& view, int drawableW, int drawableH) {
    batch_.ResetStats();
    gl::Disable(GL_SCISSOR_TEST);
    gl::Viewport(0, 0, drawableW, drawableH);
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawScene(world, view);
    ui_->DrawScreenCanvases(world, view);
    text_.EndFrame();
    stats_.drawCalls = batch_.drawCalls() + stats_.meshes;
}

bool Renderer::Visible(const Matrix4& model) const {
    Vector3 c = Column(model, 3);
    float radius = 0.87f * std::max({Column(model, 0).magnitude(), Column(model, 1).magnitude(),
                                     Column(model, 2).magnitude()});
    for (const auto& p : planes_)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
    return true;
}

void Renderer::DrawScene(engine::World& world, const ViewRect& view) {
    stats_ = {};
    gl::Viewport(view.x, view.y, view.w, view.h);
    gl::Scissor(view.x, view.y, view.w, view.h);
    gl::Enable(GL_SCISSOR_TEST);
    engine::Camera* cam = engine::Camera::main(world);
    if (!cam) cam = world.FindObjectOfType<engine::Camera>();
    Color bg = cam ? cam->backgroundColor : Color::black();
    gl::ClearColor(bg.r, bg.g, bg.b, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!cam) return;

    now_ = world.time();
    view_ = cam->worldToCameraMatrix();
    proj_ = cam->projectionMatrix();
    viewProj_ = proj_ * view_;
    cameraPos_ = cam->node().position();
    engine::Quaternion q = cam->node().rotation();
    cameraRight_ = q * Vector3::right();
    cameraUp_ = q * Vector3::up();
    cameraForward_ = q * Vector3::forward();
    ui_->SetWorldView(viewProj_, view.w, view.h);
    // Frustum planes from the rows of the view-projection matrix.
    for (int i = 0; i < 3; ++i)
        for (int s = 0; s < 2; ++s) {
            float* p = planes_[i * 2 + s];
            float sign = s == 0 ? 1.f : -1.f;
            for (int c = 0; c < 4; ++c) p[c] = viewProj_.at(3, c) + sign * viewProj_.at(i, c);
            float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if (len > 0)
                for (float& v : std::span<float>(p, 4)) v /= len;
        }

    opaque_.clear();
    transparent_.clear();
    particles_.clear();
    trailPaths_.clear();
    billboards_.clear();
    worldCanvases_.clear();
    for (engine::Node* root : world.Roots())
        if (root->activeSelf() && !root->isTemplate()) Collect(root, Matrix4::Identity());
    trails_.EndFrame();

    // The light: the first active directional light, else one from above and behind the camera.
    Vector3 toLight = Vector3{-0.3f, 0.85f, -0.45f}.normalized();
    Color lightColor = Color::white();
    for (engine::Light* l : world.FindObjectsOfType<engine::Light>())
        if (l->enabled() && l->type == engine::LightType::Directional) {
            toLight = -(l->node().forward().normalized());
            lightColor = {l->color.r * l->intensity, l->color.g * l->intensity,
                          l->color.b * l->intensity};
            break;
        }

    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    mesh_.Use();
    gl::UniformMatrix4fv(mesh_.Uniform("uViewProj"), 1, GL_FALSE, viewProj_.m.data());
    gl::Uniform3fv(mesh_.Uniform("uToLight"), 1, &toLight.x);
    float lc[3] = {lightColor.r, lightColor.g, lightColor.b};
    gl::Uniform3fv(mesh_.Uniform("uLightColor"), 1, lc);
    gl::Uniform1f(mesh_.Uniform("uAmbient"), 0.5f);
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
    DrawMeshes(opaque_, false);
    std::sort(transparent_.begin(), transparent_.end(),
              [](const Draw& a, const Draw& b) { return a.depth > b.depth; });
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::DepthMask(GL_FALSE);
    DrawMeshes(transparent_, true);
    gl::Disable(GL_CULL_FACE);
    DrawEffects();
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_DEPTH_TEST);
}

void Renderer::Collect(engine::Node* node, const Matrix4& parent) {
    Matrix4 model = parent * LocalMatrix(*node);
    for (const auto& comp : node->components()) {
        engine::Component* c = comp.get();
        if (!c->enabled()) continue;
        if (auto* mr = dynamic_cast<engine::MeshRenderer*>(c)) {
            if (!Visible(model)) {
                ++stats_.culled;
                continue;
            }
            Color col = mr->color();
            float depth = Vector3::Dot(Column(model, 3) - cameraPos_, cameraForward_);
            (col.a < 0.999f ? transparent_ : opaque_)
                .push_back({&primitives_[static_cast<int>(mr->primitive)], model, col, depth});
        } else if (auto* sk = dynamic_cast<engine::SkinnedMesh*>(c)) {
            if (!Visible(model)) {
                ++stats_.culled;
                continue;
            }
            float depth = Vector3::Dot(Column(model, 3) - cameraPos_, cameraForward_);
            opaque_.push_back(
                {&primitives_[static_cast<int>(sk->primitive)], model, sk->color(), depth});
            // The mouth on the face's -z side (the side a camera looking along +z sees) opens
            // with the largest blend-shape weight; two eyes sit above it.
            float open = 0;
            for (int i = 0; i < sk->blendShapeCount(); ++i)
                open = std::max(open, sk->GetBlendShapeWeight(i) / 100.f);
            const GpuMesh* sphere = &primitives_[static_cast<int>(engine::PrimitiveType::Sphere)];
            Color dark{0.30f, 0.05f, 0.08f, 1};
            Matrix4 mouth =
                model * Matrix4::TRS({0, -0.16f, -0.40f}, {}, {0.40f, 0.05f + 0.30f * open, 0.22f});
            opaque_.push_back({sphere, mouth, dark, depth});
            for (float side : {-1.f, 1.f}) {
                Matrix4 eye =
                    model * Matrix4::TRS({0.16f * side, 0.13f, -0.43f}, {}, {0.10f, 0.13f, 0.08f});
                opaque_.push_back({sphere, eye, Color{0.08f, 0.06f, 0.1f, 1}, depth});
            }
        } else if (auto* tr = dynamic_cast<engine::TrailRenderer*>(c)) {
            const auto& pts = trails_.Update(*tr, Column(model, 3), now_);
            if (pts.size() >= 2)
                trailPaths_.push_back({std::vector<TrailPoint>(pts.begin(), pts.end()), tr});
        } else if (auto* fx = dynamic_cast<engine::ParticleEffect*>(c)) {
            size_t before = particles_.size();
            EmitParticles(*fx, Column(model, 3), now_, particles_);
            stats_.particles += static_cast<int>(particles_.size() - before);
        } else if (auto* wt = dynamic_cast<engine::WorldText*>(c)) {
            if (wt->text.empty()) continue;
            Vector3 p = Column(model, 3);
            float depth = Vector3::Dot(p - cameraPos_, cameraForward_);
            if (depth <= 0) continue;
            billboards_.push_back({p, wt->text, wt->color, wt->size * Column(model, 1).magnitude(),
                                   static_cast<int>(wt->alignment), depth});
        } else if (auto* cv = dynamic_cast<engine::Canvas*>(c)) {
            // Screen canvases are drawn over the view afterwards; their subtrees hold no 3D.
            if (cv->isScreenSpace()) return;
            worldCanvases_.push_back(cv);
        }
    }
    for (engine::Node* child : node->children())
        if (child->activeSelf()) Collect(child, model);
}

void Renderer::DrawMeshes(std::vector<Draw>& draws, bool transparent) {
    // Opaque meshes grouped by shape to keep state changes down.
    if (!transparent)
        std::stable_sort(draws.begin(), draws.end(),
                         [](const Draw& a, const Draw& b) { return a.mesh < b.mesh; });
    const GpuMesh* bound = nullptr;
    bool flipped = false;
    gl::FrontFace(GL_CW);
    for (const Draw& d : draws) {
        bool mirror = Determinant3(d.model) < 0;
        if (mirror != flipped) {
            gl::FrontFace(mirror ? GL_CCW : GL_CW);
            flipped = mirror;
        }
        gl::UniformMatrix4fv(mesh_.Uniform("uModel"), 1, GL_FALSE, d.model.m.data());
        Matrix4 n = NormalMatrix(d.model);
        gl::UniformMatrix4fv(mesh_.Uniform("uNormal"), 1, GL_FALSE, n.m.data());
        gl::Uniform4fv(mesh_.Uniform("uColor"), 1, &d.color.r);
        if (bound != d.mesh) {
            gl::BindVertexArray(d.mesh->vao);
            bound = d.mesh;
        }
        gl::DrawElements(GL_TRIANGLES, d.mesh->count, GL_UNSIGNED_INT, nullptr);
        ++stats_.meshes;
    }
    gl::FrontFace(GL_CW);
}

void Renderer::DrawEffects() {
    batch_.Begin(viewProj_);
    // Trails: camera-facing ribbons that narrow and fade towards their end.
    batch_.SetTexture(0);
    for (const auto& [pts, tr] : trailPaths_) {
        ++stats_.trails;
        Color base = tr->color();
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            auto edge = [&](size_t k, Vector3 dir) {
                float age = static_cast<float>((now_ - pts[k].time) / std::max(tr->time, 1e-3f));
                float w = tr->width * 0.5f * std::clamp(1.f - age, 0.f, 1.f);
                Vector3 toCam = (cameraPos_ - pts[k].position).normalized();
                Vector3 side = Vector3::Cross(dir, toCam).normalized() * w;
                Color c = base;
                c.a *= std::clamp(1.f - age, 0.f, 1.f);
                return std::pair{std::pair{pts[k].position - side, pts[k].position + side}, c};
            };
            Vector3 dir = (pts[i + 1].position - pts[i].position).normalized();
            auto [a, ca] = edge(i, dir);
            auto [b, cb] = edge(i + 1, dir);
            batch_.Triangle(V(a.first, ca), V(b.first, cb), V(b.second, cb));
            batch_.Triangle(V(a.first, ca), V(b.second, cb), V(a.second, ca));
        }
    }
    // Particles: soft dots facing the camera.
    batch_.SetTexture(icons_.Dot().id);
    for (const ParticleSprite& p : particles_) {
        Vector3 r = cameraRight_ * (p.size * 0.5f), u = cameraUp_ * (p.size * 0.5f);
        batch_.Quad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u,
                    p.color, 0, 1, 1, 0);
    }
    batch_.Flush();
    // World texts: billboards, farthest first.
    std::sort(billboards_.begin(), billboards_.end(),
              [](const Billboard& a, const Billboard& b) { return a.depth > b.depth; });
    for (const Billboard& b : billboards_) {
        ++stats_.texts;
        ui_->DrawBillboardText(b.text, b.position, cameraRight_, cameraUp_, b.height, b.color,
                               b.alignment);
    }
    for (engine::Canvas* c : worldCanvases_) ui_->DrawWorldCanvas(*c, viewProj_);
    batch_.Flush();
}

}  // namespace front
