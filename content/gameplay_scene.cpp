// The gameplay scene (build index 2): camera, light, the head with its hands and money canvas,
// the chain's parent, the magnet volume, the levels, the HUD, the popup pool and GameManager.
#include "content/build_util.hpp"
#include "content/content.hpp"
#include "content/content_state.hpp"
#include "content/finish_showcase.hpp"
#include "content/hud.hpp"
#include "content/level_builder.hpp"
#include "content/sprites.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/input/drag_translator.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/render/trail_renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget_look.hpp"
#include "game/camera/dg_advanced_cam_follow.hpp"
#include "game/camera/dg_camera_shake.hpp"
#include "game/chain/magnet_script.hpp"
#include "game/chain/player_movement.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/donut/object_pool.hpp"
#include "game/flow/game_manager.hpp"

namespace sugarloop::content {

using engine::Color;
using engine::Node;
using engine::PrimitiveType;
using engine::Vector2;
using engine::Vector3;
using engine::World;

namespace {

// A root that stays inactive while it is filled and wired.
Node* Root(World& w, const char* name) {
    Node* n = w.CreateNode(name);
    n->SetActive(false);
    return n;
}

Node* WorldWidget(World& w, Node* parent, const char* name, Vector2 pos, Vector2 size) {
    Node* n = w.CreateNode(name, parent);
    auto* r = n->AddComponent<engine::RectPosition>();
    r->sizeDelta = size;
    r->SetAnchoredPosition(pos);
    return n;
}

// A power-up icon over the head; child 0 is its draining fill.
Node* PowerIcon(World& w, Node* canvas, const char* name, Color color,
                const engine::Sprite& sprite) {
    Node* icon = WorldWidget(w, canvas, name, {-0.9f, 2.5f}, {0.8f, 0.8f});
    auto* back = icon->AddComponent<engine::Image>();
    back->color = Color{0.1f, 0.1f, 0.1f, 0.6f};
    back->SetSprite(sprite);
    Node* fill = WorldWidget(w, icon, "Fill", {0, 0}, {0.8f, 0.8f});
    auto* f = fill->AddComponent<engine::Image>();
    f->color = color;
    f->filled = true;
    f->fillMethod = engine::FillMethod::Radial360;
    icon->SetActive(false);
    return icon;
}

}  // namespace

void BuildGameplayScene(World& w, const std::shared_ptr<ContentState>& state) {
    ContentState& s = *state;
    EnsurePersistentObjects(w);
    const Palette& p = s.palette;
    TemplateLibrary& t = s.Templates(w);

    Node* light = Root(w, "Directional Light");
    light->SetEulerAngles({50, -30, 0});
    light->AddComponent<engine::Light>();

    // The head: drag first, so that PlayerMovement's clamp sees the dragged position.
    Node* head = Root(w, "Player");
    auto* drag = head->AddComponent<engine::DragTranslator>();
    drag->sensitivity = 10.f;  // one screen width of drag crosses the whole track
    auto* movement = head->AddComponent<PlayerMovement>();
    auto* snake = head->AddComponent<SnakeController>();
    AddVolume(head, {1.6f, 2.f, 1.6f}, {0, 1.f, 0});
    AddBody(head, true, false);

    // Child 0: the hands (put back at height 0.45 after every gate).
    Node* model = Child(w, head, "HeadModel", {0, 0.45f, 0});
    Node* handL = Mesh(w, model, "HandLeft", PrimitiveType::Sphere, {-0.8f, 0, 0.2f},
                       {0.6f, 0.5f, 0.9f}, p.handMaterial[kStartingShape]);
    Node* handR = Mesh(w, model, "HandRight", PrimitiveType::Sphere, {0.8f, 0, 0.2f},
                       {0.6f, 0.5f, 0.9f}, p.handMaterial[kStartingShape]);
    Node* capL = Mesh(w, model, "HandBackLeft", PrimitiveType::Cylinder, {-0.8f, 0, -0.35f},
                      {0.45f, 0.2f, 0.45f}, p.handCapMaterial[kStartingShape]);
    Node* capR = Mesh(w, model, "HandBackRight", PrimitiveType::Cylinder, {0.8f, 0, -0.35f},
                      {0.45f, 0.2f, 0.45f}, p.handCapMaterial[kStartingShape]);
    for (Node* cap : {capL, capR})
        cap->AddComponent<engine::TrailRenderer>()->SetMaterial(
            p.handTrailMaterial[kStartingShape]);
    // Child 1: where the starting donut appears (on the head, so it is collected at once).
    Node* spawn = Child(w, head, "Snake");
    // Child 2 holds the money canvas (a world-space canvas): its child 0 marks where price popups
    // appear, child 1 is the money panel with the money text, then the power-up icons.
    // The canvas keeps a scale of 1 (set at every level set-up); the holder shrinks it to a
    // readable size over the head.
    Node* moneyHolder = Child(w, head, "MoneyHolder");
    moneyHolder->SetLocalScale({0.8f, 0.8f, 0.8f});
    Node* moneyCanvas = w.CreateNode("MoneyCanvas", moneyHolder);
    moneyCanvas->AddComponent<engine::Canvas>()->renderMode = engine::RenderMode::WorldSpace;
    moneyCanvas->AddComponent<engine::RectPosition>()->sizeDelta = {8, 5};
    moneyCanvas->SetLocalPosition({1, 1, 0});
    WorldWidget(w, moneyCanvas, "PopupPoint", {-2.5f, 2.f}, {1, 1});
    Node* moneyPanel = WorldWidget(w, moneyCanvas, "MoneyPanel", {-3.5f, 1.5f}, {2.4f, 1.f});
    moneyPanel->AddComponent<engine::Image>()->color = Color{0.35f, 0.1f, 0.3f, 0.8f};
    Node* moneyText = WorldWidget(w, moneyPanel, "MoneyText", {0, 0}, {2.4f, 1.f});
    auto* cashText = moneyText->AddComponent<engine::Text>();
    cashText->fontSize = 1;
    cashText->bold = true;
    cashText->text = "$1";
    cashText->color = Color{1.f, 0.9f, 0.35f, 1};
    Node* magnetImg =
        PowerIcon(w, moneyCanvas, "MagnetImg", Color{0.9f, 0.2f, 0.2f, 1}, sprites::magnet);
    Node* shieldImg =
        PowerIcon(w, moneyCanvas, "ShieldImg", Color{0.3f, 0.7f, 1.f, 1}, sprites::shield);

    Node* bodyParts = Root(w, "BodyParts");
    Node* passed = Root(w, "PassedDonuts");

    Node* magnetNode = Root(w, "MagnetObject");
    auto* magnetBox = AddVolume(magnetNode, {12.f, 3.f, 14.f}, {0, 0, 6});
    magnetBox->SetEnabled(false);
    magnetNode->AddComponent<MagnetScript>()->Snake = head;

    Node* magnetFx = Root(w, "MagnetParticle");
    auto* magnetBurst = magnetFx->AddComponent<engine::ParticleEffect>();
    magnetBurst->startColor = Color{1.f, 0.9f, 0.3f, 1};
    magnetBurst->burstCount = 30;

    Node* camNode = Root(w, "Main Camera");
    camNode->tag = "MainCamera";
    camNode->SetPosition({0, 13, -15});
    camNode->SetEulerAngles({30, 0, 0});
    auto* cam = camNode->AddComponent<engine::Camera>();
    cam->fieldOfView = 60;
    cam->backgroundColor = GameManager::defaultPinkColor;
    auto* follow = camNode->AddComponent<dg_advancedCamFollow>();
    follow->targets = {head, head};
    follow->minDistance = 6;
    follow->generalOffset = {0, 13, -9};
    // The camera keeps its fixed 30° look down the track, as it does after every level.
    follow->followTargetsCenter = false;
    camNode->AddComponent<dg_cameraShake>();
    camNode->AddComponent<FinishShowcase>();

    // The levels are built when GameManager sets one up, so that a scene holds only what it plays.
    Node* levels = Root(w, "Levels");
    Node* bonus = Root(w, "BonusLevels");

    Node* gmNode = Root(w, "GameManager");
    auto* gm = gmNode->AddComponent<GameManager>();
    HudParts hud = BuildHud(w, p, *gm);

    // The popup pool keeps its node across scene loads (a later scene's pool removes itself).
    Node* poolNode = Root(w, "ObjectPool");
    auto* pool = poolNode->AddComponent<ObjectPool>();
    pool->objectToPool = t.popup;
    pool->amountToPool = 12;

    Node* donutTop = Mesh(w, nullptr, "DonutTop", PrimitiveType::Torus, {0, -20, 0}, {1, 1, 1},
                          p.donutMaterial[0]);
    donutTop->SetActive(false);

    // SnakeController
    snake->m_cashText = cashText;
    if (auto* mirror = hud.runMoney->GetComponent<engine::WidgetLook>())
        mirror->numberText = moneyText;
    snake->blockColors = p.blockColors;
    snake->handObjLeft = handL->GetComponent<engine::MeshRenderer>();
    snake->handObjRight = handR->GetComponent<engine::MeshRenderer>();
    snake->handBackLeft = capL;
    snake->handBackRight = capR;
    snake->handMaterial = p.handMaterial;
    snake->handCapMaterial = p.handCapMaterial;
    snake->handTrailMaterial = p.handTrailMaterial;
    snake->m_BodyParts = bodyParts;
    snake->fpsMeter = hud.fpsMeter;
    snake->changePrefab = t.donuts;
    snake->donutMaterial = p.donutMaterial;
    snake->MagnetImg = magnetImg;
    snake->ShieldImg = shieldImg;
    snake->multiplyPref = t.multiplierBlock;
    snake->MagnetObject = magnetNode;
    snake->passedDonuts = passed;
    snake->MagnetParticle = magnetBurst;

    // GameManager (the HUD fields were set by BuildHud)
    gm->mainCam = cam;
    gm->PlayerController = snake;
    gm->PlayerMovement = movement;
    // The finger drags the head from the start screen's hint, never through another screen.
    drag->dragSurface = gm->ui_swipe;
    gm->Snake = spawn;
    // The lists keep the content state for the levels they build later, even after the scenes
    // were registered anew (a reloaded level file).
    auto listOf = [&w, &state](Node* parent, bool isBonus) {
        const std::vector<LevelPlan>& plans = isBonus ? state->bonus : state->regular;
        return LevelList(parent, static_cast<int>(plans.size()),
                         [&w, state, &plans](int index, Node& under) {
                             return BuildLevel(w, state->Templates(w), state->palette,
                                               plans[static_cast<size_t>(index)], &under);
                         });
    };
    gm->Levels = listOf(levels, false);
    gm->BonusLevels = listOf(bonus, true);
    gm->donutMaterials = p.donutMaterials;
    gm->juiceColors = {p.donutMaterials[0], p.donutMaterials[2], p.donutMaterials[3],
                       p.donutMaterials[4]};
    gm->donutTop = donutTop;
    gm->cameraTarget = head;
    // The sound bank, by the clips' names.
    const SoundClips& c = s.clips;
    for (const SoundClip& clip :
         {c.s_knifeCut, c.s_stackAdd, c.s_levelComplete, c.s_levelFail, c.s_coinAdd, c.s_music,
          c.s_chewingSound, c.s_crowdSound, c.s_pass, c.s_fry, c.s_thief, c.s_special, c.s_reward,
          c.s_addcash})
        SoundManager::Instance->SetClip(*SoundManager::KeyOf(clip->name), clip);

    // Wake up: the controller last, so that everything it reaches on creation is awake.
    for (Node* n : {light, camNode, hud.canvas, levels, bonus, bodyParts, passed, magnetFx,
                    magnetNode, head, poolNode, gmNode})
        n->SetActive(true);
}

}  // namespace sugarloop::content
