/*
 * Builds a complete little run in an engine world, so donut and chain code can be driven by direct
 * calls and judged by recorded effects. The constructor wires the manager, sound, camera, head,
 * money canvas and popup pool; `Segment` then builds a template, instantiates it and optionally
 * hooks the copy into the chain, while `Other` supplies a node for it to touch. Time moves when a
 * test calls `Seconds`. Sounds and haptics are read back from the world's recorders, popups from
 * the pool. `GameManager::inst` and `GameConstants::Sound` are static, so constructing a scene
 * overwrites what an earlier one set.
 */
#pragma once
// A small run scene for the donut tests: the chain controller on the head, a sleeping
// GameManager with donut materials and clips, the sound manager, the money canvas with a popup
// pool, and donut templates whose decoration nodes are wired into their SnakeBody.
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/haptics.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/box_volume.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/ui/text.hpp"
#include "game/camera/dg_camera_shake.hpp"
#include "game/chain/player_movement.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/donut/object_pool.hpp"
#include "game/donut/snake_body.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/sound_manager.hpp"
#include "game/state/game_constants.hpp"

namespace sugarloop::testing {

// Decoration nodes of a donut template, by the SnakeBody field that points at them.
enum class Deco {
    BottomJuice,
    TopJuice,
    // Visible on each template, listed or not; the other values stay hidden unless a test lists
    // them.
    Frame,
    Plate,
    Cream,
    Cream2,
    Cream3,
    Banana,
    Cherry,
    Pine,
    Bunties,
    Chocobar,
    Strawberry,
    Sprinkles
};

// The raw pointers lead into `world` and are good for as long as the scene lives and their node is
// not destroyed.
struct DonutScene {
    engine::World world;
    GameManager* gm = nullptr;
    engine::Node* head = nullptr;
    SnakeController* snake = nullptr;
    PlayerMovement* move = nullptr;
    engine::Node* canvas = nullptr;
    ObjectPool* pool = nullptr;
    dg_cameraShake* shake = nullptr;

    DonutScene() {
        world.MakeCurrent();

        engine::Node* gmNode = world.CreateNode("GameManager");
        gmNode->SetActive(false);  // asleep: sets no level up
        gm = gmNode->AddComponent<GameManager>();
        // Set by hand because the manager sleeps; code that goes through the static instance then
        // finds this scene's manager.
        GameManager::inst = gm;
        // The position in this list is the index the juice calls take: 0 is Pink, 1 Fried and 2
        // Blue, so 3 and above have no material.
        gm->donutMaterials = {engine::Material::Create("Pink", {1, 0.4f, 0.7f, 1}),
                              engine::Material::Create("Fried", {0.6f, 0.4f, 0.2f, 1}),
                              engine::Material::Create("Blue", {0.2f, 0.4f, 1, 1})};
        GameConstants::Sound = true;
        engine::Node* soundNode = world.CreateNode("SoundManager");
        auto* sound = soundNode->AddComponent<SoundManager>();
        sound->EffectsSource = soundNode->AddComponent<engine::AudioSource>();
        // The clip names are what `Sounds` hands back, so the tests compare against these strings.
        sound->SetClip(SoundKey::s_stackAdd, engine::AudioClip::Make("stackAdd", 0.2f));
        sound->SetClip(SoundKey::s_fry, engine::AudioClip::Make("fry", 0.2f));
        sound->SetClip(SoundKey::s_knifeCut, engine::AudioClip::Make("knifeCut", 0.2f));
        sound->SetClip(SoundKey::s_thief, engine::AudioClip::Make("thief", 0.2f));
        sound->SetClip(SoundKey::s_special, engine::AudioClip::Make("special", 0.2f));
        sound->SetClip(SoundKey::s_pass, engine::AudioClip::Make("pass", 0.2f));
        sound->SetClip(SoundKey::s_levelFail, engine::AudioClip::Make("levelFail", 0.2f));

        engine::Node* camNode = world.CreateNode("Main Camera");
        camNode->tag = "MainCamera";
        gm->mainCam = camNode->AddComponent<engine::Camera>();
        shake = camNode->AddComponent<dg_cameraShake>();

        head = world.CreateNode("Player");
        move = head->AddComponent<PlayerMovement>();
        snake = head->AddComponent<SnakeController>();
        gm->PlayerController = snake;
        gm->PlayerMovement = move;

        canvas = world.CreateNode("MoneyCanvas");
        world.CreateNode("PopupSpot", canvas);
        snake->canvasObj = canvas;
        engine::Node* popup = world.CreateTemplate("Popup");
        // The text must be the popup's first child, because `Popups` reads it through
        // `GetChild(0)`.
        world.CreateNode("Text", popup)->AddComponent<engine::Text>();
        engine::Node* poolNode = world.CreateNode("Pool");
        // Kept inactive while the template and the amount are filled in, so the pool does not wake
        // up with empty fields.
        poolNode->SetActive(false);
        pool = poolNode->AddComponent<ObjectPool>();
        pool->objectToPool = popup;
        pool->amountToPool = 8;
        poolNode->SetActive(true);
        // Fills the pool straight away, so a popup can be shown before any time has passed.
        pool->PoolObjects();
    }

    // A donut template: a base with the bottom mesh, the frame and the juice burst are visible,
    // plus the decorations listed in `visible`.
    engine::Node* Template(const std::string& name, std::initializer_list<Deco> visible = {}) {
        engine::Node* t = world.CreateTemplate(name);
        auto* body = t->AddComponent<SnakeBody>();
        auto child = [&](const char* n, Deco d) {
            engine::Node* c = world.CreateNode(n, t);
            // For `{Deco::Cherry}` just the frame and the cherry come out active. The other nodes
            // exist too, hidden, ready for an Add call to show them.
            bool on = d == Deco::Frame;
            for (Deco v : visible) on = on || v == d;
            c->SetActive(on);
            return engine::NodeRef(c);
        };
        engine::Node* base = world.CreateNode("Base", t);
        body->m_bottom_mesh =
            base->AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Torus);
        body->m_bottom_juice = child("BottomJuice", Deco::BottomJuice);
        body->m_top_juice = child("TopJuice", Deco::TopJuice);
        // This mesh sits on the juice node itself, so hiding the top juice hides it too, whereas
        // the bottom mesh stays on the base.
        body->m_top_mesh =
            body->m_top_juice->AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Torus);
        body->m_frame = child("Frame", Deco::Frame);
        body->donutPlate = child("Plate", Deco::Plate);
        body->m_cream = child("Cream", Deco::Cream);
        body->m_cream2 = child("Cream2", Deco::Cream2);
        body->m_cream3 = child("Cream3", Deco::Cream3);
        body->m_banana = child("Banana", Deco::Banana);
        body->m_cherry = child("Cherry", Deco::Cherry);
        body->m_pine = child("Pine", Deco::Pine);
        body->m_bunties = child("Bunties", Deco::Bunties);
        body->m_chocobar = child("Chocobar", Deco::Chocobar);
        body->m_strawberry = child("Strawberry", Deco::Strawberry);
        body->m_sprinkles = child("Sprinkles", Deco::Sprinkles);
        // Made outside `child`, so it is active from the start and counts as a visible child: a
        // bare donut has three, the base, the frame and this one.
        body->juiceParticle =
            world.CreateNode("JuiceFx", t)->AddComponent<engine::ParticleEffect>();
        auto* box = t->AddComponent<engine::BoxVolume>();
        box->isTrigger = true;
        // Kinematic, so gravity does not pull the donut down and its height stays where the code
        // puts it.
        t->AddComponent<engine::Rigidbody>()->isKinematic = true;
        return t;
    }

    // A live donut made from a fresh template; on the chain (appended to BodyParts) when attached.
    SnakeBody* Segment(const std::string& name = "Dounut_Round", bool attached = true,
                       std::initializer_list<Deco> visible = {}) {
        engine::Node* n = world.Instantiate(*Template(name, visible));
        // Placed by the current chain length: the first three attached segments stand at z = 0,
        // 3.5 and 7. Detached ones do not lengthen the chain, so several in a row share a spot.
        // The frying tests compare against the height of 0.45.
        n->SetPosition({0, 0.45f, 3.5f * static_cast<float>(snake->BodyParts.size())});
        auto* body = n->GetComponent<SnakeBody>();
        if (attached) {
            // Both steps are needed: the list makes the node part of the chain, and the flag lets
            // its contacts count.
            snake->BodyParts.emplace_back(n);
            body->is_attached = true;
        }
        return body;
    }

    // Another node's volume for handing to the contact handlers directly.
    engine::BoxVolume& Other(const std::string& tag, const std::string& name = "Thing",
                             engine::Node* parent = nullptr) {
        engine::Node* n = world.CreateNode(name, parent);
        n->tag = tag;
        auto* box = n->AddComponent<engine::BoxVolume>();
        box->SetEnabled(false);  // contacts come from the test, not from the physics step
        return *box;
    }

    void Seconds(float s) { world.RunSeconds(s, 0.02f); }

    // Nothing here resets the recording, so `front` is the first sound of the scene and `back` the
    // latest.
    std::vector<std::string> Sounds() { return world.audio().recording()->PlayedClips(); }
    int Haptics(engine::HapticKind k) { return world.haptics().recording()->Count(k); }

    // Texts of the popups shown so far, in pool order.
    std::vector<std::string> Popups() const {
        std::vector<std::string> out;
        // A popup that has gone inactive again drops out of the result, and an entry whose node is
        // gone is passed over.
        for (const engine::NodeRef& n : pool->pooledObjects)
            if (n && n->activeInHierarchy())
                out.push_back(n->GetChild(0)->GetComponent<engine::Text>()->text);
        return out;
    }
};

}  // namespace sugarloop::testing
