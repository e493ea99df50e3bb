#pragma once
// Draws what the world holds through its main camera: primitive meshes lit by one directional
// light, skinned faces with their mouths, trails, particle bursts, world texts as billboards
// and world-space canvases. Inactive nodes and disabled renderers are not drawn.
//
// A frame walks the active part of the scene once, then draws meshes as instances, one draw per
// mesh shape (and facing) for everything opaque, back to front for what is see-through. Its
// buffers keep their size between frames, so a steady scene draws without heap allocations.
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/render/matrix4.hpp"
#include "engine/render/mesh_look.hpp"
#include "front/effects.hpp"
#include "front/framing.hpp"
#include "front/gpu.hpp"
#include "front/icons.hpp"
#include "front/text_cache.hpp"
#include "front/view_rect.hpp"

namespace engine {
class World;
class Node;
class Camera;
class Canvas;
class Light;
class MeshRenderer;
class SkinnedMesh;
class TrailRenderer;
class ParticleEffect;
class WorldText;
}  // namespace engine

namespace front {

class UiRenderer;

struct RenderStats {
    int meshes = 0, culled = 0, particles = 0, trails = 0, texts = 0, drawCalls = 0;
    int meshDraws = 0;  // instanced draws
};

// The meshes the renderer draws: the engine's primitives (in the engine's order), then coarser
// ones for far things.
enum class MeshId : uint8_t {
    Box,
    Cylinder,
    Sphere,
    Plane,
    Cone,
    Torus,
    Quad,
    SphereLow,
    CylinderLow,
    ConeLow,
    TorusLow,
    SphereTiny,
    CylinderTiny,
    ConeTiny,
    TorusTiny,
    SphereSpeck,
    CylinderSpeck,
    ConeSpeck,
    TorusSpeck,
    SphereDot,
    CylinderDot,
    ConeDot,
    TorusDot,
    HeartRing,
    StarRing,
    OctaRing,
    SquareRing,
    ThinRing,
    Horseshoe,
    Count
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

    // How the main camera is framed (the camera as it is, unless set).
    void SetFraming(const ViewFraming& framing) { framing_ = framing; }
    const ViewFraming& framing() const { return framing_; }

    UiRenderer& ui() { return *ui_; }
    TextCache& text() { return text_; }
    IconCache& icons() { return icons_; }
    Batch& batch() { return batch_; }
    const RenderStats& stats() const { return stats_; }

  private:
    template <class T>
    struct Found {
        T* component;
        engine::Matrix4 model;
    };
    struct Item {
        uint32_t key;  // mesh and facing
        float depth;
        uint32_t instance;
    };
    struct Run {
        uint32_t key;
        MeshId mesh;
        bool mirrored;
        uint32_t first, count;
    };
    // What a component is to the renderer, worked out once per component type.
    enum class Kind : uint8_t { None, Camera, Mesh, Skin, Trail, Effect, WorldText, Light, Canvas };
    Kind KindOf(engine::Component* c);
    // How a mesh renderer is drawn: the model its look names (see engine/render/mesh_look.hpp).
    using Part = engine::MeshModel;
    struct Look {
        uint64_t node = 0;
        MeshId mesh = MeshId::Box;
        Part part = Part::Plain;
        bool shaped = false;  // the mesh replaces the primitive
        engine::GateSign gate = engine::GateSign::Other;
        bool decoration = false;                      // a donut's topping, cream, juice or plate
        int8_t side = 0;                              // a kerb's side
        const engine::MeshRenderer* donut = nullptr;  // the donut's own renderer (not read)
        uint64_t donutNode = 0;
        uint64_t firstSeen = 0, lastSeen = 0;  // frames
        engine::Color lastColor;
        double lastSpark = -1;
    };
    Look& LookOf(const engine::MeshRenderer& mr);
    void AddBurst(engine::Vector3 at, engine::Color color, float size = 0.22f, int count = 14);
    void AddSprinkles(const engine::Matrix4& model, engine::Color color, float depth);
    void AddShadow(const engine::Matrix4& model, float radius);
    // Sweets along the kerbs near the camera.
    void AddScenery(const engine::Matrix4& kerb, float side);
    // Heads, horns, edges and signs that make people, knives, the unicorn and shops plain.
    void AddFeatures(Part part, const engine::Matrix4& model, engine::Color color, float depth);
    // Toppings, cream and the plate as small sweets of their own; false keeps the plain mesh.
    bool AddTopping(Part part, const engine::Matrix4& model, engine::Color color, float depth);
    // What makes a gate look like what it does, around its curtain.
    void AddGateDressing(const engine::MeshRenderer& curtain, const engine::Matrix4& model,
                         engine::GateSign gate, engine::Color color, float depth);
    void DrawSky(engine::Color background);
    void Walk(engine::Node* node, const engine::Matrix4& parent);
    engine::Camera* ChooseCamera() const;
    // `ground`: the track and its kerbs, drawn after what stands on them.
    void AddMesh(MeshId mesh, const engine::Matrix4& model, engine::Color color, float depth,
                 int pattern = 0, bool ground = false);
    static constexpr uint32_t kGroundKey = 1u << 16;
    // True when a dot-sized mesh is hidden by a nearer one in its cell of the screen (or takes
    // the place of a farther one: then dotReplacing_ names the instance to overwrite).
    bool HiddenDot(MeshId mesh, const engine::Matrix4& model, float depth);
    MeshId Detail(MeshId full, const engine::Matrix4& model, float depth) const;
    void BuildRuns();
    void DrawRuns(size_t from, size_t to, GLuint buffer);
    void DrawEffects();
    void DrawUiMesh(const engine::MeshRenderer& mr, const engine::Matrix4& toClip,
                    const engine::Matrix4& model);
    bool Visible(const engine::Matrix4& model) const;
    void SetLight(const engine::Matrix4& viewProj, engine::Vector3 toLight, const float color[3]);

    ShaderProgram mesh_, sky_;
    GLuint skyVao_ = 0;
    GpuMesh meshes_[static_cast<int>(MeshId::Count)];
    Batch batch_;
    StreamBuffers instanceBuffers_;
    TextCache text_;
    IconCache icons_;
    TrailTracker trails_;
    std::unique_ptr<UiRenderer> ui_;
    RenderStats stats_;

    ViewFraming framing_;
    // Per-frame state; the vectors keep their capacity.
    engine::Matrix4 view_, proj_, viewProj_;
    engine::Vector3 cameraPos_, cameraRight_, cameraUp_, cameraForward_;
    float planes_[6][4] = {};
    float pixelsPerUnit_ = 1;  // on screen, per world unit at depth 1
    float viewW_ = 1, viewH_ = 1;
    // Cells of two by two pixels, each holding the nearest dot-sized mesh of a kind this frame.
    struct DotCell {
        uint64_t frame = 0;
        uint32_t key = 0, item = 0;
    };
    static constexpr int kDotCellBits = 12, kDotCells = 1 << kDotCellBits;
    static constexpr uint32_t kNoInstance = ~0u;
    DotCell dotCells_[kDotCells];
    uint32_t dotReplacing_ = kNoInstance;
    double now_ = 0;
    std::unordered_map<const std::type_info*, Kind> kinds_;
    std::unordered_map<const engine::MeshRenderer*, Look> looks_;
    struct Shadow {
        engine::Vector3 centre;
        float radius;
    };
    std::vector<Shadow> shadows_;
    std::vector<Burst> bursts_;  // a ring: the oldest burst gives way
    size_t nextBurst_ = 0;
    uint64_t frame_ = 0;
    struct Blade {
        Look* look;
        engine::Vector3 at;
    };
    std::vector<Blade> blades_;
    std::vector<engine::Vector3> donutsAt_;
    std::vector<engine::Node*> roots_;
    std::vector<engine::Camera*> cameras_;
    std::vector<engine::Light*> lights_;
    std::vector<Found<engine::MeshRenderer>> foundMeshes_;
    std::vector<Found<engine::SkinnedMesh>> foundSkins_;
    std::vector<Found<engine::TrailRenderer>> foundTrails_;
    std::vector<Found<engine::ParticleEffect>> foundEffects_;
    std::vector<Found<engine::WorldText>> foundTexts_;
    std::vector<engine::Canvas*> worldCanvases_;
    std::vector<MeshInstance> instances_, ordered_;
    std::vector<Item> opaque_, transparent_;
    std::vector<Run> runs_;
    size_t transparentRunsFrom_ = 0;
    std::vector<ParticleSprite> particles_;
    std::vector<const TrailPath*> trailPaths_;
    std::vector<const engine::TrailRenderer*> trailOwners_;
    struct Billboard {
        const engine::WorldText* text;
        engine::Vector3 position;
        float height, depth;
        float alpha;
    };
    std::vector<Billboard> billboards_;
};

// The node's transform as a matrix (translation, rotation, scale of its local values).
engine::Matrix4 LocalMatrix(const engine::Node& node);

}  // namespace front
