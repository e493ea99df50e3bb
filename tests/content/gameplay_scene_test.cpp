// The gameplay scene holds what the game code looks up: names, tags, components and child
// indices of the head, the HUD, the templates and every level.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "content/content.hpp"
#include "content/templates.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/input/drag_translator.hpp"
#include "engine/physics/box_volume.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/render/skinned_mesh.hpp"
#include "engine/render/trail_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/text.hpp"
#include "game/camera/dg_advanced_cam_follow.hpp"
#include "game/camera/dg_camera_shake.hpp"
#include "game/chain/player_movement.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/donut/object_pool.hpp"
#include "game/donut/snake_body.hpp"
#include "game/donut/trigger_juice.hpp"
#include "game/donut/trigger_script.hpp"
#include "game/donut/unicorn_script.hpp"
#include "game/flow/data.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/sound_manager.hpp"
#include "game/state/game_constants.hpp"

using namespace sugarloop;
using engine::Node;

namespace {

// Looks for a part of a name or tag, so a test for "Gate" covers tags such as Gate_Shape and
// Gate_Heart alike.
bool Has(std::string_view s, std::string_view f) {
    return s.find(f) != std::string_view::npos;
}

// Each test gets a world of its own with the gameplay scene loaded but no frame run. Tests that
// depend on what the first frame sets up run it themselves.
struct GameplayScene : ::testing::Test {
    engine::World world;
    GameManager* gm = nullptr;
    SnakeController* snake = nullptr;

    // A failed ASSERT in SetUp makes googletest skip the test's body, so the tests can use gm and
    // snake without checking them again. The scenes must be registered before one is loaded by
    // name, and GameManager::inst is read only after the load.
    void SetUp() override {
        content::RegisterScenes(world);
        world.scenes().LoadNow(content::kGameplayScene);
        gm = GameManager::inst.get();
        ASSERT_NE(gm, nullptr);
        snake = gm->PlayerController.get();
        ASSERT_NE(snake, nullptr);
    }
    // Every node of a level, depth first.
    template <class F>
    static void Walk(Node* n, F&& f) {
        // The callback sees a node before its children. It is passed on by reference, so one
        // lambda and its counters serve the whole tree. It must not add or remove children,
        // because the loop is running over that list.
        f(n);
        for (Node* c : n->children()) Walk(c, f);
    }
};

}  // namespace

TEST_F(GameplayScene, PersistentObjectsExist) {
    EXPECT_TRUE(Data::HasInstance());
    // ASSERT is used where the next lines reach through the pointer, so a missing object ends the
    // test instead of being dereferenced.
    ASSERT_TRUE(SoundManager::Instance);
    EXPECT_TRUE(SoundManager::Instance->EffectsSource);
    EXPECT_TRUE(SoundManager::Instance->MusicSource);
    EXPECT_TRUE(Data::Instance()->AdsManager);
    ASSERT_TRUE(ObjectPool::SharedInstance);
    EXPECT_TRUE(ObjectPool::SharedInstance->objectToPool);
    EXPECT_GT(ObjectPool::SharedInstance->amountToPool, 0);
    // The pool must be marked persistent to outlive a scene load, which the reload test below
    // depends on.
    EXPECT_TRUE(world.IsPersistent(&ObjectPool::SharedInstance->node()));
}

TEST_F(GameplayScene, HeadCarriesItsComponentsInOrderAndItsChildLayout) {
    Node& head = snake->node();
    const auto& comps = head.components();
    // -1 stands for not found. With drag known to be at least 0, drag < move also proves that the
    // PlayerMovement component exists.
    int drag = -1, move = -1;
    for (size_t i = 0; i < comps.size(); ++i) {
        if (dynamic_cast<engine::DragTranslator*>(comps[i].get())) drag = static_cast<int>(i);
        if (dynamic_cast<PlayerMovement*>(comps[i].get())) move = static_cast<int>(i);
    }
    ASSERT_GE(drag, 0);
    EXPECT_LT(drag, move) << "the drag must run before the clamp";
    auto* box = head.GetComponent<engine::BoxVolume>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger);
    ASSERT_NE(head.GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_TRUE(head.GetComponent<engine::Rigidbody>()->isKinematic);
    // The manager's reference must point to the very component on the head, not to another one of
    // the same type.
    EXPECT_EQ(gm->PlayerMovement.get(), head.GetComponent<PlayerMovement>());

    EXPECT_FALSE(Has(head.GetChild(0)->name, "Dounut"));  // CheckSnakeDonut keeps child 0
    EXPECT_EQ(gm->Snake->parent(), &head);                // the starting donut lands on the head
    ASSERT_TRUE(snake->handObjLeft && snake->handObjRight);
    // Both hands need a renderer and a trail on the same node.
    for (Node* cap : {snake->handBackLeft.get(), snake->handBackRight.get()}) {
        ASSERT_NE(cap, nullptr);
        EXPECT_NE(cap->GetComponent<engine::MeshRenderer>(), nullptr);
        EXPECT_NE(cap->GetComponent<engine::TrailRenderer>(), nullptr);
    }
    // Hand materials by hand index; the saved default is 5.
    EXPECT_GE(snake->handMaterial.size(), 6u);
    // One hand index is used for all three lists, so they must be equally long; otherwise an index
    // good for one could run past the end of another.
    EXPECT_EQ(snake->handCapMaterial.size(), snake->handMaterial.size());
    EXPECT_EQ(snake->handTrailMaterial.size(), snake->handMaterial.size());

    // Money text -> money panel -> money canvas; child 0 of the canvas marks the popups.
    Node* panel = snake->m_cashText->node().parent();
    // Each parent is checked before the next step up, since the following line dereferences it.
    ASSERT_NE(panel, nullptr);
    Node* canvas = panel->parent();
    ASSERT_NE(canvas, nullptr);
    EXPECT_NE(canvas->GetComponent<engine::RectPosition>(), nullptr);
    // The panel must not be child 0, because that place belongs to the marker for the popups.
    EXPECT_NE(canvas->GetChild(0), panel);
    EXPECT_NE(panel->GetComponent<engine::RectPosition>(), nullptr);
    for (Node* icon : {snake->MagnetImg.get(), snake->ShieldImg.get()}) {
        ASSERT_NE(icon, nullptr);
        EXPECT_NE(icon->GetComponent<engine::RectPosition>(), nullptr);
        // The icon node carries the position and its first child the picture, so both levels have
        // to be there.
        EXPECT_NE(icon->GetChild(0)->GetComponent<engine::Image>(), nullptr);
    }
    // The magnet object needs its own box volume, apart from the one on the head.
    ASSERT_TRUE(snake->MagnetObject);
    EXPECT_NE(snake->MagnetObject->GetComponent<engine::BoxVolume>(), nullptr);
    EXPECT_TRUE(snake->MagnetParticle);
    EXPECT_TRUE(snake->m_BodyParts && snake->passedDonuts && snake->fpsMeter);
    EXPECT_GE(snake->blockColors.size(), 2u);
}

// Goes through the references that the manager holds into the HUD. They are filled in by the
// scene, so one forgotten there shows up here and not in the middle of play.
TEST_F(GameplayScene, CameraAndHud) {
    Node* cam = world.FindWithTag("MainCamera");
    ASSERT_NE(cam, nullptr);
    // The camera found by its tag and the one the manager holds must be the same object.
    EXPECT_EQ(cam->GetComponent<engine::Camera>(), gm->mainCam.get());
    auto* follow = cam->GetComponent<dg_advancedCamFollow>();
    ASSERT_NE(follow, nullptr);
    EXPECT_GE(follow->targets.size(), 2u);
    EXPECT_NE(cam->GetComponent<dg_cameraShake>(), nullptr);
    EXPECT_TRUE(gm->cameraTarget);

    // The list holds addresses, so the manager's own references are tested and not copies of them.
    // One that the scene left unset reads as false.
    for (const engine::NodeRef* n : {&gm->button_Store,
                                     &gm->button_dailyReward,
                                     &gm->button_Name,
                                     &gm->button_CloseMrec,
                                     &gm->ui_Store,
                                     &gm->ui_levelFail,
                                     &gm->ui_swipe,
                                     &gm->ui_coin,
                                     &gm->ui_tutorialSwipe,
                                     &gm->ui_BonusPlayUI,
                                     &gm->ui_levelMenu,
                                     &gm->ui_winMultiplier,
                                     &gm->ui_unlockShape,
                                     &gm->ui_claimDonut,
                                     &gm->ui_exitPanel,
                                     &gm->ui_settingButton,
                                     &gm->ui_SettingPanel,
                                     &gm->ui_magnetButton,
                                     &gm->ui_DrawPanel,
                                     &gm->ui_IncreaseSpeed,
                                     &gm->ui_IncreaseScore,
                                     &gm->ui_Shield,
                                     &gm->speedAdButton,
                                     &gm->scoreAdButton,
                                     &gm->shieldAdButton,
                                     &gm->PriceSpeed,
                                     &gm->PriceScore,
                                     &gm->PriceShield,
                                     &gm->ui_dailyRewardPanel,
                                     &gm->ui_NoInternetPanel,
                                     &gm->gameplayUI,
                                     &gm->donutTop})
        EXPECT_TRUE(*n);
    for (const engine::Handle<engine::Text>* t :
         {&gm->levelText, &gm->priceSpeedText, &gm->priceScoreText, &gm->priceShieldText})
        EXPECT_TRUE(*t);
    EXPECT_TRUE(gm->speedParticle && gm->scoreParticle && gm->shieldParticle);
    ASSERT_TRUE(gm->levelMenuBar);  // found on ui_levelMenu's child 0's child 0
    // The bar is reached by position, child 0 of child 0. Putting another node in front of either
    // would make the manager pick up the wrong one.
    EXPECT_EQ(&gm->levelMenuBar->node(), gm->ui_levelMenu->GetChild(0)->GetChild(0));
    // The coin count is expected on the second child, so the order of the children matters here as
    // well.
    EXPECT_NE(gm->ui_coin->GetChild(1)->GetComponent<engine::Text>(), nullptr);
    EXPECT_GE(gm->ui_magnetButton->childCount(), 4);
    for (engine::Image* icon :
         {gm->hapticImage.get(), gm->soundImage.get(), gm->musicImage.get()}) {
        ASSERT_NE(icon, nullptr);
        // Each of the three setting icons needs two children or more beneath its image.
        EXPECT_GE(icon->node().childCount(), 2);
    }
    ASSERT_NE(gm->ui_dailyRewardPanel->parent(), nullptr);
    // The panels' controls call operations that exist on their targets.
    for (Node* panel : {gm->ui_levelFail.get(), gm->ui_exitPanel.get(), gm->ui_Store.get(),
                        gm->ui_NoInternetPanel.get()})
        for (engine::Button* b : panel->GetComponentsInChildren<engine::Button>(true))
            for (const auto& binding : b->onClick.bindings()) {
                // A binding names its operation as text, which the compiler cannot check against
                // the target. The lookup finds a misspelt or renamed operation without pressing
                // the button.
                ASSERT_TRUE(binding.target) << binding.operation;
                EXPECT_TRUE(binding.target->HasOperation(binding.operation)) << binding.operation;
            }
    // Every clip of the sound bank is there, under its own name.
    ASSERT_TRUE(SoundManager::Instance);
    // The position in kClipNames is cast straight to a SoundKey, so the names must stand in the
    // order of the enum. A swapped pair would load without trouble and play the wrong sound;
    // comparing the clip's name catches that.
    for (size_t i = 0; i < SoundManager::kClipNames.size(); ++i) {
        const SoundClip& clip = SoundManager::Instance->GetClip(static_cast<SoundKey>(i));
        ASSERT_TRUE(clip) << SoundManager::kClipNames[i];
        EXPECT_EQ(clip->name, SoundManager::kClipNames[i]);
    }
    EXPECT_GE(gm->donutMaterials.size(), 2u);
}

// Templates are told apart by parts of their names, and their parts are reached by child index, so
// both are fixed here for each entry of changePrefab.
TEST_F(GameplayScene, DonutTemplatesHaveTheNamesAndChildrenTheCodeTests) {
    // The scene's list and the list of template names must agree in length, and the later lookups
    // by shape index depend on it.
    ASSERT_EQ(snake->changePrefab.size(), content::kDonutTemplateNames.size());
    ASSERT_GE(snake->changePrefab.size(), 8u);
    // Collected over the whole loop: each shape has to occur in some template, not in every one.
    bool octa = false, heart = false, star = false, dough = false;
    for (const engine::NodeRef& t : snake->changePrefab) {
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->isTemplate());
        const std::string& n = t->name;
        octa |= Has(n, "Octa");
        heart |= Has(n, "Heart");
        // A name with both Octa and Star in it counts as octa only, so a plain star is needed as
        // well.
        star |= Has(n, "Star") && !Has(n, "Octa");
        dough |= Has(n, "Dough");
        auto* body = t->GetComponent<SnakeBody>();
        ASSERT_NE(body, nullptr) << n;
        EXPECT_NE(t->GetComponent<engine::MeshRenderer>(), nullptr);
        EXPECT_NE(t->GetComponent<engine::BoxVolume>(), nullptr);
        EXPECT_NE(t->GetComponent<engine::Rigidbody>(), nullptr);
        // Each template must have all of these parts, whatever its shape, so the loop tests the
        // whole set for every donut.
        for (const engine::NodeRef* d :
             {&body->m_cream, &body->m_cream2, &body->m_cream3, &body->m_bottom_juice,
              &body->m_top_juice, &body->m_frame, &body->donutPlate, &body->m_banana,
              &body->m_cherry, &body->m_pine, &body->m_bunties, &body->m_chocobar,
              &body->m_strawberry, &body->m_sprinkles})
            EXPECT_TRUE(*d) << n;
        EXPECT_TRUE(body->m_bottom_mesh && body->m_top_mesh && body->juiceParticle) << n;
        // Child 3 carries the two coloured juice layers.
        Node* juice = t->GetChild(3);
        // The juice layers are reached both through the body's references and by index under child
        // 3, so the two ways must lead to the same nodes: index 0 is the bottom layer and index 1
        // the top one.
        ASSERT_EQ(juice->childCount(), 2) << n;
        EXPECT_EQ(juice->GetChild(0), body->m_bottom_juice.get());
        EXPECT_EQ(juice->GetChild(1), body->m_top_juice.get());
        EXPECT_NE(juice->GetChild(0)->GetComponent<engine::MeshRenderer>(), nullptr);
    }
    EXPECT_TRUE(octa && heart && star && dough);
    // These constants are indices into changePrefab. Reordering the templates without changing
    // them would start the game with another shape.
    EXPECT_TRUE(Has(snake->changePrefab[content::kStartingShape]->name, "Dounut_"));
    EXPECT_TRUE(Has(snake->changePrefab[content::kDoughShape]->name, "Dough"));
    ASSERT_TRUE(snake->multiplyPref);
    EXPECT_NE(snake->multiplyPref->GetComponent<engine::MeshRenderer>(), nullptr);
    // The label is looked up on the first child of the multiplier template, not on the template
    // itself.
    EXPECT_NE(snake->multiplyPref->GetChild(0)->GetComponent<engine::WorldText>(), nullptr);
    ASSERT_EQ(snake->donutMaterial.size(), 2u);
}

// Walks every regular and bonus level and counts the nodes that a finish needs, while checking the
// components and child positions of each node it recognises by name or tag.
TEST_F(GameplayScene, EveryLevelHasTheNodesItsFinishAndContactsNeed) {
    // This is the upper limit for the material index of the juice gates checked further down.
    const int materials = static_cast<int>(gm->donutMaterials.size());
    for (LevelList* list : {&gm->Levels, &gm->BonusLevels})
        for (int i = 0; i < list->count(); ++i) {
            // count comes from the catalog, while Get hands over the level's node, so the loop
            // goes through all 24 regular and 4 bonus levels and not just the one being played.
            Node* level = list->Get(i);
            ASSERT_NE(level, nullptr) << i;
            // Adds the level's name to each failure below, including those raised inside the
            // lambda.
            SCOPED_TRACE(level->name);
            // Declared inside the loop so that each level starts from zero; the lambda changes
            // them by reference.
            int floors = 0, endLines = 0, mouths = 0, faces = 0;
            // An ASSERT that fails in here returns from the lambda only: the rest of that node's
            // checks are skipped and the walk goes on with the next node.
            Walk(level, [&](Node* n) {
                if (n->name == "Floor") {
                    ++floors;
                    EXPECT_NE(n->GetComponent<engine::BoxVolume>(), nullptr);
                }
                if (n->tag == "EndLine") {
                    ++endLines;
                    EXPECT_GE(n->childCount(), 2);
                }
                if (n->name == "TestCube") {
                    ++mouths;
                    // The parent's name tells the two endings apart: with "End" in it the mouth
                    // belongs to a cake, without it to a face.
                    if (!Has(n->parent()->name, "End")) {
                        // Face ending: the face is the mouth's parent, its grandparent the
                        // character.
                        Node* face = n->parent();
                        EXPECT_EQ(face->tag, "Face");
                        EXPECT_NE(face->GetComponent<engine::SkinnedMesh>(), nullptr);
                        EXPECT_GE(face->GetComponent<engine::SkinnedMesh>()->blendShapeCount(), 3);
                        EXPECT_NE(face->GetChild(0)->GetComponent<engine::WorldText>(), nullptr);
                        EXPECT_TRUE(
                            face->parent()->GetComponent<engine::Animator>()->HasParameter("End"));
                        // From the mouth upwards the chain is face, animated node, character. The
                        // checks on child 4 and on the name apply to the topmost of these.
                        Node* g = face->parent()->parent();
                        EXPECT_TRUE(Has(g->name, "Poppy") || Has(g->name, "Squid") ||
                                    Has(g->name, "Bunny"));
                        EXPECT_GE(g->childCount(), 5);
                        EXPECT_GE(g->GetChild(4)->childCount(), 1);
                    } else {
                        Node* cake = n->parent();
                        // At least three children are needed because the next check goes to index
                        // 2, and from there to the first child, which holds the animator.
                        EXPECT_GE(cake->childCount(), 3);
                        EXPECT_TRUE(cake->GetChild(2)
                                        ->GetChild(0)
                                        ->GetComponent<engine::Animator>()
                                        ->HasParameter("GetDonut"));
                    }
                }
                if (n->tag == "Face") ++faces;
                if (n->tag == "Finish") {
                    // The children are taken by fixed index, 1 for the target, 2 for the animator
                    // and 4 for the particles, hence at least five.
                    EXPECT_GE(n->childCount(), 5);
                    EXPECT_EQ(n->GetChild(1)->tag, "Target");
                    auto* anim = n->GetChild(2)->GetComponent<engine::Animator>();
                    ASSERT_NE(anim, nullptr);
                    EXPECT_TRUE(anim->HasParameter("GetDonut") && anim->HasParameter("NoDonut"));
                    EXPECT_NE(n->GetChild(4)->GetChild(0)->GetComponent<engine::ParticleEffect>(),
                              nullptr);
                }
                if (Has(n->tag, "Gate")) {
                    // The components are counted, so a gate with a second TriggerScript fails just
                    // like one with none.
                    EXPECT_EQ(n->GetComponents<TriggerScript>().size(), 1u);
                    EXPECT_TRUE(n->GetComponent<engine::BoxVolume>()->isTrigger);
                    // Not every gate has a TriggerJuice. Where there is one, its index must lie
                    // from 0 to one less than the number of donut materials: with 8 materials,
                    // from 0 to 7.
                    if (auto* j = n->GetComponent<TriggerJuice>()) {
                        EXPECT_GE(j->materialIndex, 0);
                        EXPECT_LT(j->materialIndex, materials);
                    }
                }
                if (n->tag == "Obstacle") {
                    // The animator sits on the obstacle's parent, not on the node that carries the
                    // tag.
                    ASSERT_NE(n->parent()->GetComponent<engine::Animator>(), nullptr);
                    if (Has(n->name, "Cube")) {
                        EXPECT_GE(n->parent()->childCount(), 3);
                    }
                }
                if (n->tag == "Thief") {
                    EXPECT_TRUE(n->GetComponent<engine::Animator>()->HasParameter("Eat"));
                    // The hand is expected at index 1, so the thief's children have to keep their
                    // order.
                    EXPECT_EQ(n->GetChild(1)->tag, "ThiefHand");
                }
                if (n->tag == "Sell") {
                    EXPECT_GE(n->childCount(), 1);
                }
                if (n->tag == "Unicorn_Button") {
                    // The button's first child is the rig, which carries both the animator and the
                    // script; the script's four references must all be set.
                    Node* rig = n->GetChild(0);
                    EXPECT_TRUE(rig->GetComponent<engine::Animator>()->HasParameter("Hit"));
                    auto* u = rig->GetComponent<UnicornScript>();
                    ASSERT_NE(u, nullptr);
                    EXPECT_TRUE(u->Unicorn && u->UnicornRod && u->Stick && u->UnicornParticle);
                }
            });
            // Exactly one of each: a level without a floor or with two end lines fails. A face is
            // optional, since a level with a cake ending needs none.
            EXPECT_EQ(floors, 1);
            EXPECT_EQ(endLines, 1);
            EXPECT_EQ(mouths, 1);
            EXPECT_LE(faces, 1);
        }
}

TEST_F(GameplayScene, FirstFrameSetsTheFirstLevelUpAndWaitsForTheStart) {
    // The load alone does not set the level up; the checks below hold only after this first frame.
    world.Frame(1.f / 60.f);
    EXPECT_EQ(gm->m_currentLevel, 1);
    EXPECT_EQ(gm->m_levelActive, 0);
    ASSERT_TRUE(gm->activeLevel);
    // m_currentLevel counts from 1 and the list from 0, so level 1 is Get(0).
    EXPECT_EQ(gm->activeLevel.get(), gm->Levels.Get(0));
    EXPECT_TRUE(gm->activeLevel->activeInHierarchy());
    // Only the level played is built; the others are counted from the catalog.
    EXPECT_EQ(gm->Levels.count(), 24);
    EXPECT_EQ(gm->BonusLevels.count(), 4);
    // One child under the regular levels and none under the bonus levels, although the counts are
    // 24 and 4, shows that asking for the count builds nothing.
    EXPECT_EQ(gm->Levels.parent()->childCount(), 1);
    EXPECT_EQ(gm->BonusLevels.parent()->childCount(), 0);
    EXPECT_TRUE(snake->IsWaitingForStart());
    EXPECT_TRUE(gm->ui_swipe->activeInHierarchy());
    EXPECT_GT(snake->maxFloorLength, 60.f);
    EXPECT_FALSE(snake->cakeEnding);  // level 1 ends with a face
    // The starting donut lands on the head and is collected like any other.
    world.RunFrames(10);
    // These further frames give the donut time to reach the head and be collected; it is then the
    // only body part.
    EXPECT_EQ(snake->BodyParts.size(), 1u);
    EXPECT_EQ(SnakeController::m_cash, 1 + 5);
}

// Loads the scene a second time within the same world. The pool must be the same object
// afterwards, while the manager must be a new one.
TEST_F(GameplayScene, ReloadingTheSceneKeepsOnePoolAndBuildsItAgain) {
    world.Frame(1.f / 60.f);
    // A plain pointer is enough to recognise the pool, because it is persistent and is still alive
    // after the second load.
    ObjectPool* pool = ObjectPool::SharedInstance.get();
    // The first manager is known by its handle and its node's id: a new one may well be made
    // where the old one was.
    engine::Handle<GameManager> first(gm);
    // The id is copied before the load, since gm must not be dereferenced afterwards. From there
    // on the test goes through GameManager::inst.
    const uint64_t firstNode = gm->node().id();
    world.scenes().LoadNow(content::kGameplayScene);
    world.Frame(1.f / 60.f);
    EXPECT_EQ(ObjectPool::SharedInstance.get(), pool);
    // Two loads must still leave a single pool in the world.
    EXPECT_EQ(world.FindObjectsOfType<ObjectPool>(true).size(), 1u);
    EXPECT_FALSE(first) << "the first scene's manager is gone";
    ASSERT_TRUE(GameManager::inst);
    EXPECT_NE(GameManager::inst->node().id(), firstNode);
    EXPECT_EQ(GameManager::inst->Levels.count(), 24);
    // The new manager starts over with one built level and does not inherit nodes from the first
    // scene.
    EXPECT_EQ(GameManager::inst->Levels.parent()->childCount(), 1);
}

// Compares the rectangles of the coin display and the level bar in screen pixels on several
// portrait screens.
TEST_F(GameplayScene, TheCoinDisplayKeepsClearOfTheLevelBarAndItsBadges) {
    auto* hud = gm->gameplayUI->GetComponent<engine::Canvas>();
    ASSERT_NE(hud, nullptr);
    Node* bar = gm->ui_levelMenu->Find("Bar");
    ASSERT_NE(bar, nullptr);
    auto* coins = gm->ui_coin->GetComponent<engine::RectPosition>();
    auto* barRect = bar->GetComponent<engine::RectPosition>();
    // Three of the screens share the ratio 9 to 16 at different sizes; 480 by 960 is narrower and
    // 600 by 960 wider, which moves the two displays against each other.
    for (engine::Vector2 screen :
         {engine::Vector2{540, 960}, {1080, 1920}, {720, 1280}, {480, 960}, {600, 960}}) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        // The size has to be set before the rectangles are read, because they depend on the
        // canvas.
        hud->SetScreenSize(screen);
        const engine::UiRect c = coins->ScreenRect(), b = barRect->ScreenRect();
        // The window draws a round badge over each end of the bar, 1.05 bar heights in radius
        // about the bar's middle line, reaching a little past the bar's ends; a few pixels more
        // keep the two apart.
        const float r = 1.05f * (b.max.y - b.min.y) + 3.f, mid = 0.5f * (b.min.y + b.max.y);
        // A gap on any one of the four sides is enough. For a bar 40 pixels high, r is 1.05 * 40 +
        // 3 = 45: the coins must lie more than 20.25 pixels beyond an end of the bar, or more than
        // 45 above or below its middle line.
        const bool apart = c.min.x > b.max.x + 0.45f * r || c.max.x < b.min.x - 0.45f * r ||
                           c.min.y > mid + r || c.max.y < mid - r;
        EXPECT_TRUE(apart) << "coins " << c.min.x << "," << c.min.y << " … " << c.max.x << ","
                           << c.max.y << " against the bar " << b.min.x << "," << b.min.y << " … "
                           << b.max.x << "," << b.max.y;
        // Being apart is not enough, since coins pushed out past the left or right edge would pass
        // that test too.
        EXPECT_GE(c.min.x, 0.f);
        EXPECT_LE(c.max.x, screen.x) << "on screen";
    }
}
