/*
 * Builds a ready-to-run chain scene in the constructor of one struct and gives the tests short
 * ways to drive it and read it back. Chain feeds new donuts to the controller's GrowSnake, Frames
 * and Seconds move the world on in steps of 0.02 s, and Sounds and PopupTexts report what the run
 * produced. The GameManager, the controller and the sound clips are wired by hand, so tests call
 * the controller directly instead of playing a level. Global state is shared between scenes: the
 * constructor sets GameManager::inst and GameConstants::Sound again for each new one.
 */
#pragma once
// A small run scene for the chain tests: the head with its controller, movement, trigger volume
// and drag translator, a body-parts holder, the money canvas with a popup pool, the magnet
// volume and icons, a floor, and a GameManager wired to them (asleep, so it sets no level up).
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/anim/animator_controller.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/input/drag_translator.hpp"
#include "engine/physics/box_volume.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/skinned_mesh.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/text.hpp"
#include "game/camera/dg_advanced_cam_follow.hpp"
#include "game/chain/magnet_script.hpp"
#include "game/chain/player_movement.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/donut/object_pool.hpp"
#include "game/donut/snake_body.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/sound_manager.hpp"
#include "game/state/game_constants.hpp"

namespace sugarloop::testing {

// The pointers are plain views of nodes and components created through world, so they are good for
// as long as the node lives. Nodes that a test expects to be destroyed are held as NodeRef, which
// turns false when the node is gone.
struct ChainScene {
    engine::World world;
    GameManager* gm = nullptr;
    engine::Node* head = nullptr;
    SnakeController* snake = nullptr;
    PlayerMovement* move = nullptr;
    engine::BoxVolume* headBox = nullptr;
    engine::DragTranslator* drag = nullptr;
    engine::Node* bodyParts = nullptr;
    engine::Node* canvas = nullptr;
    engine::Node* panel = nullptr;
    engine::Text* cashText = nullptr;
    engine::Node* popupSpot = nullptr;
    ObjectPool* pool = nullptr;
    engine::Node* magnetNode = nullptr;
    engine::BoxVolume* magnetBox = nullptr;
    engine::Node* magnetImg = nullptr;
    engine::Node* shieldImg = nullptr;
    engine::Node* passed = nullptr;
    engine::Node* floor = nullptr;

    explicit ChainScene(int poolSize = 4) {
        world.SetFixedDeltaTime(0.02f);

        engine::Node* gmNode = world.CreateNode("GameManager");
        // Switched off before the component is added; the other way round the GameManager would
        // wake up in an active node and run its start-up code.
        gmNode->SetActive(false);
        gm = gmNode->AddComponent<GameManager>();
        GameManager::inst = gm;
        gm->ui_swipe = world.CreateNode("ui_swipe");
        gm->ui_swipe->SetActive(false);
        gm->Snake = world.CreateNode("Snake");
        GameConstants::Sound = true;
        engine::Node* soundNode = world.CreateNode("SoundManager");
        auto* sound = soundNode->AddComponent<SoundManager>();
        sound->EffectsSource = soundNode->AddComponent<engine::AudioSource>();
        // The clip names are what Sounds returns, so tests compare against strings such as crowd
        // and not against the keys.
        sound->SetClip(SoundKey::s_stackAdd, engine::AudioClip::Make("stackAdd", 0.2f));
        sound->SetClip(SoundKey::s_levelFail, engine::AudioClip::Make("levelFail", 0.2f));
        sound->SetClip(SoundKey::s_pass, engine::AudioClip::Make("pass", 0.2f));
        sound->SetClip(SoundKey::s_crowdSound, engine::AudioClip::Make("crowd", 0.2f));
        sound->SetClip(SoundKey::s_chewingSound, engine::AudioClip::Make("chewing", 0.2f));
        sound->SetClip(SoundKey::s_special, engine::AudioClip::Make("special", 0.2f));

        head = world.CreateNode("Player");
        headBox = head->AddComponent<engine::BoxVolume>();
        headBox->isTrigger = true;
        head->AddComponent<engine::Rigidbody>()->isKinematic = true;
        move = head->AddComponent<PlayerMovement>();
        snake = head->AddComponent<SnakeController>();
        drag = head->AddComponent<engine::DragTranslator>();
        gm->PlayerController = snake;
        gm->PlayerMovement = move;

        bodyParts = world.CreateNode("BodyParts");
        snake->m_BodyParts = bodyParts;

        canvas = world.CreateNode("MoneyCanvas");
        canvas->AddComponent<engine::Canvas>()->renderMode = engine::RenderMode::WorldSpace;
        canvas->AddComponent<engine::RectPosition>();
        popupSpot = world.CreateNode("PopupSpot", canvas);
        popupSpot->SetLocalPosition({0, 3, 0});
        panel = world.CreateNode("MoneyPanel", canvas);
        panel->AddComponent<engine::RectPosition>();
        engine::Node* textNode = world.CreateNode("CashText", panel);
        cashText = textNode->AddComponent<engine::Text>();
        snake->m_cashText = cashText;
        snake->canvasObj = canvas;

        engine::Node* popup = world.CreateTemplate("Popup");
        // PopupTexts reads GetChild(0) of a popup, so the text must be the first child of the
        // template.
        world.CreateNode("Text", popup)->AddComponent<engine::Text>();
        engine::Node* poolNode = world.CreateNode("Pool");
        // The node sleeps until the template and the amount are set, so the pool cannot start with
        // empty fields. The direct call to PoolObjects fills it before the first frame runs.
        poolNode->SetActive(false);
        pool = poolNode->AddComponent<ObjectPool>();
        pool->objectToPool = popup;
        pool->amountToPool = poolSize;
        poolNode->SetActive(true);
        pool->PoolObjects();

        magnetNode = world.CreateNode("Magnet");
        magnetBox = magnetNode->AddComponent<engine::BoxVolume>();
        magnetBox->isTrigger = true;
        // Disabled, so the volume collects nothing by itself; its centre can still be read, and
        // the growth tests see it move by 1.5 per segment.
        magnetBox->SetEnabled(false);
        auto* script = magnetNode->AddComponent<MagnetScript>();
        script->Snake = head;
        snake->MagnetObject = magnetNode;
        snake->magnetCollider = magnetBox;

        for (engine::Node** icon : {&magnetImg, &shieldImg}) {
            *icon = world.CreateNode("Icon", canvas);
            (*icon)->AddComponent<engine::RectPosition>();
            world.CreateNode("Fill", *icon)->AddComponent<engine::Image>();
            (*icon)->SetActive(false);
        }
        snake->MagnetImg = magnetImg;
        snake->ShieldImg = shieldImg;

        passed = world.CreateNode("PassedDonuts");
        snake->passedDonuts = passed;

        floor = world.CreateNode("Floor");
        auto* floorBox = floor->AddComponent<engine::BoxVolume>();
        // Centre 100 and length 200 make the floor run from z 0 to 200; maxFloorLength below lies
        // 5 units past its end.
        floorBox->SetCenter({0, 0, 100});
        floorBox->SetSize({10, 1, 200});
        floorBox->SetEnabled(false);
        snake->maxFloorLength = 205;
    }

    // A collectable donut lying on the track.
    engine::Node* Donut(int price, engine::Vector3 pos = {},
                        const std::string& name = "Dounut_Round") {
        // The name matters: CheckSnakeDonut removes children of the head whose name contains
        // Dounut, spelled this way.
        engine::Node* n = world.CreateNode(name);
        n->tag = "Coin";
        n->SetPosition(pos);
        auto* body = n->AddComponent<SnakeBody>();
        body->m_price = price;
        auto* box = n->AddComponent<engine::BoxVolume>();
        box->isTrigger = true;
        n->AddComponent<engine::Rigidbody>()->isKinematic = true;
        return n;
    }

    // A chain of donuts with the given prices, front-most last, laid out ahead of the head.
    std::vector<engine::NodeRef> Chain(const std::vector<int>& prices) {
        std::vector<engine::NodeRef> out;
        for (size_t i = 0; i < prices.size(); ++i) {
            // Donuts lie 3.5 units apart from z 0, so three prices put the front-most at z 7.
            // GrowSnake adds the price to the cash at once, so a test that wants a baseline must
            // read the cash after this call.
            engine::Node* d = Donut(prices[i], {0, 0.45f, 3.5f * static_cast<float>(i)});
            snake->GrowSnake(d);
            // The chain's donuts lose the Coin tag, so a test that finds the tag on a cut-off
            // donut knows the cut put it back.
            d->tag = "Untagged";
            out.emplace_back(d);
        }
        return out;
    }

    // A volume of another node touching the head, for calling the contact handlers directly.
    engine::BoxVolume& Touch(const std::string& tag, const std::string& name = "Thing",
                             engine::Node* parent = nullptr) {
        engine::Node* n = world.CreateNode(name, parent);
        n->tag = tag;
        auto* box = n->AddComponent<engine::BoxVolume>();
        box->SetEnabled(false);  // contacts are delivered by the test, not by the physics step
        return *box;
    }

    void Frames(int n) { world.RunFrames(n, 0.02f); }
    void Seconds(float s) { world.RunSeconds(s, 0.02f); }

    // Clips played so far, in order.
    std::vector<std::string> Sounds() { return world.audio().recording()->PlayedClips(); }

    // Texts of the active popups, in pool order.
    std::vector<std::string> PopupTexts() const {
        // Popups hidden by a test or by their parent are skipped, and destroyed entries are passed
        // over before they are read.
        std::vector<std::string> out;
        for (engine::NodeRef& n : pool->pooledObjects)
            if (n && n->activeInHierarchy())
                out.push_back(n->GetChild(0)->GetComponent<engine::Text>()->text);
        return out;
    }
};

// An animator controller with the given parameters and one idle state.
inline std::shared_ptr<engine::AnimatorController> Controller(
    std::initializer_list<const char*> bools, std::initializer_list<const char*> triggers = {}) {
    // The one state has no transitions, so an Animator stays in Idle and its parameters keep what
    // the game code set.
    auto c = std::make_shared<engine::AnimatorController>();
    for (const char* b : bools) c->Bool(b);
    for (const char* t : triggers) c->Trigger(t);
    c->State("Idle");
    return c;
}

}  // namespace sugarloop::testing
