// The small track components: the popup pool, the unicorn's animation events, spinning decor.
#include <gtest/gtest.h>

#include <vector>

#include "donut_fixture.hpp"
#include "game/donut/rotate_model.hpp"
#include "game/donut/rotate_sprite.hpp"
#include "game/donut/unicorn_script.hpp"

namespace sugarloop {
namespace {

using testing::DonutScene;

// The pool keeps no separate record of what is lent out. An entry counts as free while its node is
// inactive, so a caller takes it by activating it and gives it back by hiding it.
TEST(ObjectPoolTest, FixedSetOfHiddenCopiesHandedOutWhileHidden) {
    DonutScene s;
    ObjectPool& pool = *s.pool;
    ASSERT_EQ(ObjectPool::SharedInstance.get(), &pool);
    pool.amountToPool = 3;
    // Copies the handles before the rebuild, because PoolObjects replaces the list and the earlier
    // nodes could not be checked afterwards.
    std::vector<engine::NodeRef> old = pool.pooledObjects;
    pool.PoolObjects();
    pool.PoolObjects();  // twice: still exactly three
    ASSERT_EQ(pool.pooledObjects.size(), 3u);
    for (const engine::NodeRef& n : pool.pooledObjects) {
        ASSERT_TRUE(n);
        EXPECT_FALSE(n->activeSelf());
        EXPECT_EQ(n->name, "Popup");
    }
    // Either outcome is accepted for an earlier entry: the handle is already empty, or the node is
    // still there but marked for destruction.
    for (const engine::NodeRef& n : old) EXPECT_TRUE(!n || n->pendingDestroy());

    EXPECT_EQ(pool.GetPooledObject(), pool.pooledObjects[0]);
    for (engine::NodeRef& n : pool.pooledObjects) n->SetActive(true);
    EXPECT_FALSE(pool.GetPooledObject());
    pool.pooledObjects[1]->SetActive(false);
    EXPECT_EQ(pool.GetPooledObject(), pool.pooledObjects[1]);

    // only the first amountToPool entries are handed out; gone entries are skipped
    pool.pooledObjects[1]->SetActive(true);
    // This node is hidden and so looks free, but it lands at index 3 while amountToPool is 3, so
    // the search must stop before reaching it.
    engine::Node* extra = s.world.CreateNode("Extra");
    extra->SetActive(false);
    pool.pooledObjects.emplace_back(extra);
    EXPECT_FALSE(pool.GetPooledObject());
    // The frame lets the destruction finish. Entry 0 is then gone, entries 1 and 2 are active and
    // the extra lies past the limit, so nothing can be handed out.
    s.world.Destroy(pool.pooledObjects[0].get());
    s.world.RunFrames(1);
    EXPECT_FALSE(pool.GetPooledObject());
    // Rebuilding from four entries, one of them gone, gives three again, so leftovers are not
    // carried over.
    pool.PoolObjects();
    EXPECT_EQ(pool.pooledObjects.size(), 3u);
}

TEST(ObjectPoolTest, SecondPoolRemovesItselfAndTheFirstOutlivesSceneLoads) {
    DonutScene s;
    engine::Node* second = s.world.CreateNode("Pool");
    ObjectPool* other = second->AddComponent<ObjectPool>();
    // No frame has run yet, so the duplicate marks its node for destruction while the component is
    // being added.
    EXPECT_TRUE(second->pendingDestroy());
    EXPECT_EQ(ObjectPool::SharedInstance.get(), s.pool);
    EXPECT_NE(ObjectPool::SharedInstance.get(), other);
    EXPECT_TRUE(s.world.IsPersistent(&s.pool->node()));
}

TEST(UnicornScriptTest, AnimationEventsHitTheTrackAndTidyUp) {
    DonutScene s;
    engine::Node* coin = s.world.CreateTemplate("Dounut_Coin");
    // The coin template is read from slot 7, so the list needs at least eight entries.
    s.snake->changePrefab.resize(8);
    s.snake->changePrefab[7] = coin;

    engine::Node* root = s.world.CreateNode("UnicornStand");
    auto* u = root->AddComponent<UnicornScript>();
    u->UnicornRod = s.world.CreateNode("Rod", root);
    u->Unicorn = s.world.CreateNode("Unicorn", root);
    u->Unicorn->SetPosition({2, 1, 40});
    u->UnicornParticle = s.world.CreateNode("Burst", root);
    u->UnicornParticle->SetActive(false);
    u->Stick = s.world.CreateNode("Stick", root);

    // Events are found by their text, so these strings must match the registered names exactly,
    // including the spelling of AnimCompletetEvent below.
    ASSERT_TRUE(root->SendOperation("UnicornHitEvent"));
    EXPECT_FALSE(u->Unicorn->activeSelf());
    EXPECT_TRUE(u->UnicornParticle->activeSelf());
    const auto coins = s.world.FindAllWithTag("Coin");
    ASSERT_EQ(coins.size(), 4u);  // scattered around the unicorn
    for (engine::Node* c : coins) EXPECT_NEAR(c->position().z, 40.f, 5.f);

    ASSERT_TRUE(root->SendOperation("AnimCompletetEvent"));
    EXPECT_FALSE(u->UnicornRod->activeSelf());
    EXPECT_FALSE(u->Stick->activeSelf());
    // Compares the whole list, so a second sound from either event would fail here.
    EXPECT_EQ(s.Sounds(), std::vector<std::string>{"special"});
}

TEST(RotateDecorTest, SpinAtTheirRateAboutTheirOwnAxes) {
    engine::World w;
    w.MakeCurrent();
    auto* model = w.CreateNode("Sign")->AddComponent<RotateModel>();
    auto* turned = w.CreateNode("Wheel")->AddComponent<RotateModel>();
    turned->rotaionAngles = {0, 1, 0};
    turned->speed = 30.f;
    // The tilt separates a spin about the node's own axis from one about the world's y axis, which
    // would otherwise look the same.
    turned->node().SetLocalEulerAngles({90, 0, 0});  // its own y axis points along the world's z
    auto* sprite = w.CreateNode("Star")->AddComponent<RotateSprite>();
    sprite->speed = 90.f;
    w.RunFrames(50, 0.02f);  // one second

    // RotateModel is left at its defaults here: 50 degrees per second about z, over 50 frames of
    // 0.02 s, gives 50.
    EXPECT_NEAR(model->node().localEulerAngles().z, 50.f, 0.05f);
    EXPECT_NEAR(sprite->node().localEulerAngles().z, 90.f, 0.05f);
    // Follows a rotated x vector instead of reading angles, since one orientation can have several
    // sets of Euler angles. The y vector would not do, as it lies on the spin axis and never
    // moves.
    const engine::Vector3 up = turned->node().rotation() * engine::Vector3{1, 0, 0};
    const engine::Vector3 expected = engine::Quaternion::Euler({90, 0, 0}) *
                                     engine::Quaternion::Euler({0, 30, 0}) *
                                     engine::Vector3{1, 0, 0};
    EXPECT_NEAR(up.x, expected.x, 1e-3f);
    EXPECT_NEAR(up.y, expected.y, 1e-3f);
    EXPECT_NEAR(up.z, expected.z, 1e-3f);

    // A new rate, then longer frames: each frame turns by its own step.
    model->speed = 20.f;
    // At 20 degrees per second these are 25 steps of 0.4 and then 10 steps of 1, adding 10 degrees
    // each time: 50 + 10 + 10 = 70.
    w.RunFrames(25, 0.02f);  // half a second
    w.RunFrames(10, 0.05f);  // half a second
    EXPECT_NEAR(model->node().localEulerAngles().z, 70.f, 0.05f);
}

}  // namespace
}  // namespace sugarloop
