/*
 * Fills a World with a small showcase and can play it by itself. BuildDemoScene creates nodes and
 * components first and wires them last: the director receives pointers to the counter, fill bar,
 * face and sparkles, and the button's click is bound to its "Boost" operation. From then on the
 * behaviours animate the scene from world time, and a boost passes from the director to the
 * spinners through their boost field. DemoAutoplay touches none of this directly; it finds the
 * button by name and sends pointer events through the InputBridge.
 */
#include "front/demo_scene.hpp"

#include <cmath>
#include <string>

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/input/drag_translator.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "front/input_bridge.hpp"

namespace front {

using namespace engine;

namespace {

// Spins and bobs its node; the button's "Boost" speeds it up for a moment.
struct DemoSpinner : Behaviour<DemoSpinner> {
    Vector3 spin{0, 90, 0};
    float bob = 0, phase = 0, boost = 1;
    Vector3 base;
    // The resting place is taken here, so the node must be positioned before Start runs.
    void Start() override { base = node().localPosition(); }
    void Update() override {
        float dt = world().deltaTime();
        // Falls by 2 a second and stops at 1, the normal speed: a boost of 4 is used up after 1.5
        // seconds.
        boost = std::max(1.f, boost - dt * 2);
        node().Rotate(spin * (dt * boost));
        float t = static_cast<float>(world().time());
        // The offset is added to the stored base, not to the current position, so the bobbing
        // cannot drift. It also overwrites any local move made elsewhere.
        node().SetLocalPosition(base + Vector3{0, bob * std::sin(t * 2 + phase), 0});
    }
};

// The scene's director: counts taps, animates the fill bar, the face and the sparkles.
struct DemoDirector : Behaviour<DemoDirector> {
    // Set by BuildDemoScene after the component is added. Each handle is tested before use, so an
    // unset target is skipped.
    Handle<Text> counter;
    Handle<Image> fill;
    Handle<SkinnedMesh> face;
    Handle<ParticleEffect> sparkles;
    int taps = 0;
    // The names declared here are the strings that the button's binding and InvokeRepeating refer
    // to; renaming one means changing both places.
    void DeclareOperations(Operations& ops) override {
        ops.Call("Boost", [this] {
            ++taps;
            if (counter) counter->text = "Taps: " + std::to_string(taps);
            // The boost is set, not added, so quick taps restart the decay from 4 and do not pile
            // up.
            for (DemoSpinner* s : world().FindObjectsOfType<DemoSpinner>()) s->boost = 4;
            if (sparkles) sparkles->Play();
        });
        ops.Call("Sparkle", [this] {
            if (sparkles) sparkles->Play();
        });
    }
    void Start() override { InvokeRepeating("Sparkle", 0.5f, 1.5f); }
    void Update() override {
        float t = static_cast<float>(world().time());
        // Maps the sine from -1 … 1 to a fill of 0 … 1, one full swing taking about 7.9 seconds.
        if (fill) fill->SetFillAmount(0.5f + 0.5f * std::sin(t * 0.8f));
        if (face) face->SetBlendShapeWeight(0, 50 + 50 * std::sin(t * 3));
    }
};

// Position and scale are local, so with a parent they are measured in the parent's space. The name
// serves both the node and its material.
Node* Mesh(World& w, const char* name, PrimitiveType p, Color c, Vector3 pos, Vector3 scale,
           Node* parent = nullptr) {
    Node* n = w.CreateNode(name, parent);
    n->SetLocalPosition(pos);
    n->SetLocalScale(scale);
    n->AddComponent<MeshRenderer>(p, Material::Create(name, c));
    return n;
}

// Both anchor corners get the same point, so the widget hangs from one spot of its parent and does
// not stretch with it.
Node* Widget(World& w, const char* name, Node* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    Node* n = w.CreateNode(name, parent);
    auto* r = n->AddComponent<RectPosition>();
    r->anchorMin = r->anchorMax = anchor;
    r->sizeDelta = size;
    r->SetAnchoredPosition(pos);
    return n;
}

}  // namespace

void BuildDemoScene(World& w) {
    Node* camNode = w.CreateNode("Main Camera");
    camNode->tag = engine::kMainCameraTag;
    camNode->SetPosition({0, 7, -10});
    camNode->SetEulerAngles({30, 0, 0});
    auto* cam = camNode->AddComponent<Camera>();
    cam->backgroundColor = kDemoBackground;
    cam->fieldOfView = 60;

    Node* sun = w.CreateNode("Directional Light");
    sun->SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();

    Mesh(w, "Floor", PrimitiveType::Box, {0.96f, 0.93f, 0.86f}, {0, -0.5f, 6}, {6, 0.4f, 24})
        ->GetComponent<MeshRenderer>()
        ->look.model = engine::MeshModel::Track;
    // Even boxes stand on the left and odd ones on the right, 2.5 apart in depth from z = 2 to z =
    // 14.5. Using the index as phase keeps them from bobbing in step.
    for (int i = 0; i < 6; ++i) {
        Color c = i % 2 ? Color{0.55f, 0.36f, 0.80f} : Color{0.98f, 0.60f, 0.35f};
        Node* b = Mesh(w, "Box", PrimitiveType::Box, c,
                       {i % 2 ? 2.2f : -2.2f, 0.4f, 2.f + 2.5f * i}, {0.8f, 0.8f, 0.8f});
        auto* s = b->AddComponent<DemoSpinner>();
        s->spin = {0, 40.f + 10 * i, 0};
        s->bob = 0.2f;
        s->phase = static_cast<float>(i);
    }
    // The index also picks from kDemoDonutColours, which has three entries, so more donuts need
    // more colours. They stand at x = -1.6, 0 and 1.6.
    for (int i = 0; i < 3; ++i) {
        Node* d = Mesh(w, "Donut", PrimitiveType::Torus, kDemoDonutColours[i],
                       {-1.6f + 1.6f * i, 0.9f, 1.5f}, {1.4f, 1.4f, 1.4f});
        d->SetLocalEulerAngles({-55, 0, 0});
        auto* s = d->AddComponent<DemoSpinner>();
        s->spin = {0, 0, 60};
        s->bob = 0.15f;
        s->phase = 1.3f * i;
    }
    // The head: a sphere the pointer drags sideways, with a trail and a cone hat.
    Node* head =
        Mesh(w, "Head", PrimitiveType::Sphere, {1, 1, 1}, {0, 0.5f, -1.f}, {0.7f, 0.7f, 0.7f});
    head->AddComponent<DragTranslator>()->sensitivity = 4;
    auto* trail = head->AddComponent<TrailRenderer>();
    trail->SetMaterial(Material::Create("Trail", {1, 0.6f, 0.8f, 0.9f}));
    trail->width = 0.5f;
    trail->time = 0.6f;
    // As a child of the head the hat follows every drag. Its offset is scaled by the head too: 0.8
    // × 0.7 puts it 0.56 above the centre.
    Mesh(w, "Hat", PrimitiveType::Cone, {0.3f, 0.6f, 1}, {0, 0.8f, 0}, {0.7f, 0.8f, 0.7f}, head);

    Node* faceNode = w.CreateNode("Face");
    faceNode->SetPosition({0, 2.2f, 9});
    faceNode->SetLocalScale({2.4f, 2.4f, 2.4f});
    auto* face = faceNode->AddComponent<SkinnedMesh>(3);
    face->SetMaterial(Material::Create("Skin", {1.f, 0.84f, 0.70f}));
    Node* banner = w.CreateNode("Banner", faceNode);
    banner->SetLocalPosition({0, 0.75f, 0});
    auto* label = banner->AddComponent<WorldText>();
    label->text = "10x";
    label->color = {0.95f, 0.25f, 0.45f};
    label->size = 0.4f;

    Node* fxNode = w.CreateNode("Sparkles");
    fxNode->SetPosition({0, 2.0f, 0.2f});
    auto* fx = fxNode->AddComponent<ParticleEffect>();
    fx->startColor = {1, 1, 0.55f};
    fx->burstCount = 30;
    fx->startSize = 0.35f;

    // The screen canvas.
    Node* canvasNode = w.CreateNode("Canvas");
    canvasNode->AddComponent<Canvas>();
    Node* title = Widget(w, "Title", canvasNode, {0.5f, 1}, {0, -120}, {900, 140});
    auto* tt = title->AddComponent<Text>();
    tt->text = "Sugarloop";
    tt->fontSize = 96;
    tt->bold = true;
    tt->color = {1, 1, 1};
    Node* bar = Widget(w, "Bar", canvasNode, {0.5f, 1}, {0, -240}, {600, 40});
    bar->AddComponent<Image>()->color = {0, 0, 0, 0.3f};
    // Same size and centre as the bar it belongs to, so a full amount covers the bar exactly. The
    // director sets the amount in every Update.
    Node* fillNode = Widget(w, "Fill", bar, {0.5f, 0.5f}, {0, 0}, {600, 40});
    auto* fill = fillNode->AddComponent<Image>();
    fill->color = {1, 0.5f, 0.7f};
    fill->filled = true;
    Node* coin = Widget(w, "Coin", canvasNode, {1, 1}, {-100, -240}, {90, 90});
    auto* coinImg = coin->AddComponent<Image>();
    coinImg->icon = engine::IconKind::Coin;
    coinImg->filled = true;
    coinImg->fillMethod = FillMethod::Radial360;
    coinImg->SetFillAmount(0.75f);

    Node* button = Widget(w, kDemoButtonName, canvasNode, {0.5f, 0}, {0, 260}, {520, 150});
    button->AddComponent<Image>()->color = {0.98f, 0.45f, 0.62f};
    auto* btn = button->AddComponent<Button>();
    Node* buttonLabel = Widget(w, "Label", button, {0.5f, 0.5f}, {0, 0}, {520, 150});
    auto* bl = buttonLabel->AddComponent<Text>();
    bl->text = "TAP TO BOOST";
    bl->fontSize = 56;
    bl->bold = true;
    Node* counterNode = Widget(w, kDemoCounterName, canvasNode, {0.5f, 0}, {0, 400}, {600, 80});
    auto* counter = counterNode->AddComponent<Text>();
    counter->text = "Taps: 0";
    counter->fontSize = 48;
    counter->color = {0.2f, 0.15f, 0.3f};
    Node* sliderNode = Widget(w, "Volume", canvasNode, {0.5f, 0}, {0, 120}, {600, 60});
    sliderNode->AddComponent<Slider>()->SetValue(0.7f);

    Node* director = w.CreateNode("Director");
    auto* d = director->AddComponent<DemoDirector>();
    d->counter = counter;
    d->fill = fill;
    d->face = face;
    d->sparkles = fx;
    // The string must equal the name in DemoDirector::DeclareOperations.
    btn->onClick.AddBinding(d, "Boost");
}

// Expects one call for each sixtieth of a second. Presses and releases are tied to exact values of
// k, so a skipped frame could lose one, for instance leaving the drag held past k = 160.
void DemoAutoplay(World& world, InputBridge& input, double t) {
    // In cycles of three seconds: a tap on the button (held for ten frames), then a drag of
    // the head from side to side.
    const long frame = std::lround(t * 60);
    // The offset of 150 brings the first tap early: k reaches 0 at frame 30, half a second in,
    // with the release at frame 40 and the drag from frame 50 to 190.
    const long k = (frame + 150) % 180;
    Vector2 screen = world.input().screenSize();
    if (k == 0 || k == 10) {
        if (Node* b = world.Find(kDemoButtonName)) {
            Vector2 c = b->GetComponent<RectPosition>()->ScreenRect().center();
            if (k == 0)
                input.PointerDown(c);
            else
                input.PointerUp(c);
        }
        return;
    }
    if (k >= 20 && k <= 160) {
        // Sweeps between 0.2 and 0.8 of the screen's width at half its height, so the pointer
        // stays clear of the side edges.
        float x = screen.x * (0.5f + 0.3f * static_cast<float>(std::sin(t * 2.5)));
        Vector2 p{x, screen.y * 0.5f};
        if (k == 20)
            input.PointerDown(p);
        else if (k == 160)
            input.PointerUp(p);
        else
            input.PointerMove(p);
    }
}

}  // namespace front
