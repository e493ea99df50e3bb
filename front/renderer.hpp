#pragma once
// Draws what the world holds through its main camera: primitive meshes lit by one directional
// light, skinned faces with their mouths, trails, particle bursts, world texts as billboards
// and world-space canvases. Inactive nodes and disabled renderers are not drawn.
#include <memory>
#include <vector>

#include "engine/render/matrix4.hpp"
#include "front/effects.hpp"
#include "front/gpu.hpp"
#include "front/icons.hpp"
#include "front/text_cache.hpp"
#include "front/view_rect.hpp"

namespace engine {
class World;
class Node;
class Camera;
class Canvas;
class MeshRenderer;
}  // namespace engine

namespace front {

class UiRenderer;

struct RenderStats {
    int meshes = 0, culled = 0, particles = 0, trails = 0, texts = 0, drawCalls = 0;
};

class Renderer {
  public:
    // Needs a current OpenGL 3.3 core context. Throws std::runtime_error if a shader fails.
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the drawable (bars black), then draws the 3D view and every screen canvas into `view`.
    void DrawFrame(engine::World& world, const ViewRect& view, int drawableW, int drawableH);
    // The 3D part only (the camera's background, then the scene).
    void DrawScene(engine::World& world, const ViewRect& view);

    UiRenderer& ui() { return *ui_; }
    TextCache& text() { return text_; }
    IconCache& icons() { return icons_; }
    Batch& batch() { return batch_; }
    const RenderStats& stats() const { return stats_; }

  private:
    struct Draw {
        const GpuMesh* mesh;
        engine::Matrix4 model;
        engine::Color color;
        float depth;
    };
    struct Billboard {
        engine::Vector3 position;
        std::string text;
        engine::Color color;
        float height;
        int alignment;
        float depth;
    };
    void Collect(engine::Node* node, const engine::Matrix4& parent);
    void DrawMeshes(std::vector<Draw>& draws, bool transparent);
    void DrawEffects();
    void DrawUiMesh(const engine::MeshRenderer& mr, const engine::Matrix4& toClip,
                    const engine::Matrix4& model);
    bool Visible(const engine::Matrix4& model) const;

    ShaderProgram mesh_;
    GpuMesh primitives_[7];
    Batch batch_;
    TextCache text_;
    IconCache icons_;
    TrailTracker trails_;
    std::unique_ptr<UiRenderer> ui_;
    RenderStats stats_;

    // Per-frame state.
    engine::Matrix4 view_, proj_, viewProj_;
    engine::Vector3 cameraPos_, cameraRight_, cameraUp_, cameraForward_;
    float planes_[6][4] = {};
    double now_ = 0;
    std::vector<Draw> opaque_, transparent_;
    std::vector<ParticleSprite> particles_;
    std::vector<std::pair<std::vector<TrailPoint>, const engine::TrailRenderer*>> trailPaths_;
    std::vector<Billboard> billboards_;
    std::vector<engine::Canvas*> worldCanvases_;
};

// The node's transform as a matrix (translation, rotation, scale of its local values).
engine::Matrix4 LocalMatrix(const engine::Node& node);

}  // namespace front
