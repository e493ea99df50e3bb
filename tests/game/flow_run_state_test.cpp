#include <gtest/gtest.h>

#include <memory>

#include "engine/core/world.hpp"
#include "game/camera/dg_advanced_cam_follow.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/donut/object_pool.hpp"
#include "game/flow/data.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/sound_manager.hpp"
#include "game/state/game_constants.hpp"

using namespace sugarloop;

// Everything the game keeps for the process lives in the world's run state: a new world starts
// from the defaults, whatever the world before it did.
TEST(RunState, ANewWorldStartsFromTheDefaults) {
    {
        engine::World first;
        GameConstants::IsPlayerMoving = true;
        GameConstants::LevelStarted = true;
        GameConstants::shieldTime += 9.f;
        GameConstants::scoreToAdd += 3;
        GameConstants::AdsCounter = 7;
        GameConstants::Sound = GameConstants::Music = true;
        GameConstants::AdsManager = first.CreateNode("AdsManager");
        SnakeController::m_cash = 250;
        SoundManager::Instance = first.CreateNode("Sound")->AddComponent<SoundManager>();
        EXPECT_EQ(RunState::Current().m_cash, 250);
        EXPECT_FLOAT_EQ(RunState::Current().shieldTime, 19.f);
    }
    engine::World second;
    const RunState defaults;
    const RunState& now = RunState::Current();
    EXPECT_EQ(now.IsPlayerMoving, defaults.IsPlayerMoving);
    EXPECT_FALSE(GameConstants::LevelStarted);
    EXPECT_FLOAT_EQ(GameConstants::shieldTime, 10.f);
    EXPECT_EQ(GameConstants::scoreToAdd, 0);
    EXPECT_EQ(GameConstants::AdsCounter, 1);
    EXPECT_EQ(GameConstants::memorySize, 1024);
    EXPECT_FALSE(GameConstants::Sound);
    EXPECT_FALSE(GameConstants::Music);
    EXPECT_FALSE(static_cast<engine::NodeRef&>(GameConstants::AdsManager));
    EXPECT_EQ(SnakeController::m_cash, 1);
    EXPECT_FALSE(SoundManager::Instance);
    EXPECT_FALSE(GameManager::inst);
}

TEST(RunState, TwoWorldsKeepApartTheCurrentOneAnswers) {
    engine::World a;
    engine::World b;  // current now
    SnakeController::m_cash = 40;
    GameConstants::revive = true;
    a.MakeCurrent();
    EXPECT_EQ(SnakeController::m_cash, 1);
    EXPECT_FALSE(GameConstants::revive);
    SnakeController::m_cash += 5;
    b.MakeCurrent();
    EXPECT_EQ(SnakeController::m_cash, 40);
    EXPECT_TRUE(GameConstants::revive);
    a.MakeCurrent();
    EXPECT_EQ(SnakeController::m_cash, 6);
}

// The one singleton idiom: the first live instance keeps the slot (later ones are turned away),
// a destroyed one frees it, and a class that takes the slot over (the follow camera) wins last.
TEST(RunState, InstanceSlotsFirstWinsUnlessDestroyedLastWinsWhereTaken) {
    engine::World world;
    EXPECT_FALSE(Data::HasInstance());
    Data* data = Data::Instance();  // made on demand when none exists
    EXPECT_EQ(data->node().name, "Data");
    EXPECT_EQ(Data::Instance(), data);

    auto* first = world.CreateNode("Sound1")->AddComponent<SoundManager>();
    auto* second = world.CreateNode("Sound2")->AddComponent<SoundManager>();
    EXPECT_EQ(SoundManager::Instance.get(), first);
    world.Frame(0.02f);
    EXPECT_EQ(world.Find("Sound2"), nullptr);  // the duplicate removed its node
    (void)second;

    auto* pool = world.CreateNode("Pool")->AddComponent<ObjectPool>();
    EXPECT_EQ(ObjectPool::SharedInstance.get(), pool);
    world.Destroy(&pool->node());
    world.Frame(0.02f);
    EXPECT_FALSE(ObjectPool::SharedInstance);
    auto* pool2 = world.CreateNode("Pool2")->AddComponent<ObjectPool>();
    EXPECT_EQ(ObjectPool::SharedInstance.get(), pool2);

    auto* gm1 = world.CreateNode("GM1")->AddComponent<GameManager>();
    auto* gm2 = world.CreateNode("GM2")->AddComponent<GameManager>();
    EXPECT_EQ(GameManager::inst.get(), gm1);
    EXPECT_NE(world.Find("GM2"), nullptr);  // a second controller is not destroyed
    GameManager::inst = gm2;
    EXPECT_EQ(GameManager::inst.get(), gm2);

    auto* cam1 = world.CreateNode("Cam1")->AddComponent<dg_advancedCamFollow>();
    auto* cam2 = world.CreateNode("Cam2")->AddComponent<dg_advancedCamFollow>();
    EXPECT_EQ(dg_advancedCamFollow::Instance.get(), cam2);
    cam1->node().SetActive(false);
    cam1->node().SetActive(true);
    EXPECT_EQ(dg_advancedCamFollow::Instance.get(), cam1);
}

TEST(RunState, AnEmptyInstanceIsACheckedErrorNotACrash) {
    engine::World world;
    EXPECT_EQ(GameManager::inst.get(), nullptr);
    EXPECT_THROW(GameManager::inst->LoadScene(), engine::DeadHandleError);
}
