// A chain segment's contacts: what each tag does, in which order they are tested, the shield,
// drops, the magnet offer and the timed removal of a broken obstacle.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "donut_fixture.hpp"
#include "engine/anim/animator.hpp"
#include "game/donut/trigger_script.hpp"

namespace sugarloop {
namespace {

using testing::DonutScene;

// A gate that only notes which nodes it was asked to decorate.
class RecordingGate : public engine::Behaviour<RecordingGate, TriggerScript> {
  public:
    // Borrowed addresses in call order, compared by identity, so a second request for the same
    // node would show up as a second entry.
    std::vector<engine::Node*> asked;
    void AddLayer(engine::NodeRef obj) override { asked.push_back(obj.get()); }
};

// Starts from three attached segments. `seg` keeps the bodies reachable after the chain has let go
// of their nodes, so a check can still inspect a segment that was cut, sold or stolen.
struct ChainOfThree {
    DonutScene s;
    std::vector<SnakeBody*> seg;
    ChainOfThree() {
        for (int i = 0; i < 3; ++i) seg.push_back(s.Segment());
        GameConstants::IsPlayerMoving = true;
    }
    // Index 1 tells a cut from a removal: cutting the chain there leaves 1 segment, while taking
    // out just that segment leaves 2.
    SnakeBody& middle() { return *seg[1]; }
    size_t length() const { return s.snake->BodyParts.size(); }
};

// `setup` dresses the touched node before the contact and `check` runs right after it, both on the
// same node.
struct TagCase {
    const char* tag;
    std::function<void(ChainOfThree&, engine::Node& other)> setup;
    std::function<void(ChainOfThree&, engine::Node& other)> check;
};

TEST(SnakeBodyContactTest, EachTagActsOnceInItsOwnWay) {
    auto none = [](ChainOfThree&, engine::Node&) {};
    const TagCase cases[] = {
        {"Coin", [](ChainOfThree&, engine::Node& o) { o.AddComponent<SnakeBody>()->m_price = 4; },
         [](ChainOfThree& c, engine::Node& o) {
             // 3 segments plus the coin make 4, and the cash goes from 1 to 5 because the setup
             // priced the coin at 4.
             EXPECT_EQ(c.length(), 4u);
             EXPECT_EQ(c.s.snake->BodyParts.back().get(), &o);
             EXPECT_TRUE(o.GetComponent<SnakeBody>()->is_attached);
             EXPECT_EQ(SnakeController::m_cash, 5);
             // With its tag gone, the same node no longer matches as a coin on a later contact.
             EXPECT_EQ(o.tag, "Untagged");
             EXPECT_EQ(c.s.Sounds().front(), "stackAdd");
         }},
        {"Cash", none,
         [](ChainOfThree& c, engine::Node& o) {
             EXPECT_EQ(SnakeController::m_cash, 3);
             EXPECT_EQ(c.s.Popups(), std::vector<std::string>{"+$2"});
             EXPECT_EQ(o.tag, "Untagged");
             // Destruction is pending rather than done, so the node can still be read; these
             // checks have to run before time is advanced.
             EXPECT_TRUE(o.pendingDestroy());
             EXPECT_EQ(c.length(), 3u);
         }},
        {"Obstacle", none,
         [](ChainOfThree& c, engine::Node& o) {
             EXPECT_EQ(c.length(), 1u);  // cut at the middle segment
             EXPECT_TRUE(c.middle().node().pendingDestroy());
             EXPECT_EQ(c.s.Sounds().front(), "knifeCut");
             EXPECT_GT(c.s.shake->currentMagnitude(), 0.f);
             EXPECT_EQ(o.tag, "Obstacle");
         }},
        {"Magnet", none,
         [](ChainOfThree& c, engine::Node& o) {
             EXPECT_FALSE(o.activeSelf());
             EXPECT_TRUE(c.s.snake->isMagnetic);
             EXPECT_TRUE(GameConstants::IsPlayerMoving);
         }},
        {"Finish",
         [](ChainOfThree& c, engine::Node& o) {
             // the finish line's layout: spot, target, customer, flash, canon
             for (const char* n : {"Spot", "Target", "Customer", "Flash", "Canon"})
                 c.s.world.CreateNode(n, &o);
             // Children are numbered in the order of creation, so index 1 is the node named
             // Target, and the check below finds it by the same index.
             o.GetChild(1)->tag = "Target";
         },
         [](ChainOfThree& c, engine::Node& o) {
             EXPECT_EQ(o.tag, "Untagged");
             EXPECT_EQ(o.GetChild(1)->tag, "Untagged");  // the delivery target took the donut
             // Only the delivered segment leaves, 3 - 1 = 2, and its price is added to the
             // starting cash of 1.
             EXPECT_EQ(c.length(), 2u);
             EXPECT_EQ(SnakeController::m_cash, 1 + c.middle().m_price);
         }},
        {"EndLine", none,
         [](ChainOfThree& c, engine::Node& o) {
             EXPECT_EQ(o.tag, "Untagged");
             EXPECT_TRUE(c.s.snake->finishlineCrossed);
         }},
        {"Drop", none,
         [](ChainOfThree& c, engine::Node& o) {
             EXPECT_EQ(c.length(), 1u);
             EXPECT_TRUE(c.middle().once_gate);
             EXPECT_EQ(c.s.Sounds().front(), "knifeCut");
             EXPECT_EQ(o.tag, "Drop");
         }},
        {"Sell",
         [](ChainOfThree& c, engine::Node& o) {
             // The counter ends up at (2, 0, 10), away from the middle segment, which the fixture
             // puts at z = 3.5.
             o.SetPosition({0, 0, 10});
             c.s.world.CreateNode("Counter", &o)->SetLocalPosition({2, 0, 0});
         },
         [](ChainOfThree& c, engine::Node& o) {
             SnakeBody& m = c.middle();
             EXPECT_FALSE(m.is_attached);
             EXPECT_EQ(m.node().tag, "Untagged");
             EXPECT_FALSE(m.node().GetComponent<engine::BoxVolume>()->enabled());
             EXPECT_EQ(c.length(), 2u);
             EXPECT_EQ(o.tag, "Sell");
         }},
        {"Shop", none,
         [](ChainOfThree& c, engine::Node&) {
             EXPECT_TRUE(c.middle().node().pendingDestroy());
             // The shop marks the node for destruction without clearing `is_attached`, so the flag
             // alone does not tell that a segment is still in play.
             EXPECT_TRUE(c.middle().is_attached);
         }},
        {"Thief", none,
         [](ChainOfThree& c, engine::Node& o) {
             SnakeBody& m = c.middle();
             EXPECT_FALSE(m.is_attached);
             EXPECT_EQ(m.node().tag, "Untagged");
             // The thief loses its tag after one donut, whereas the Sell node above keeps its own
             // and still matches for the next segment.
             EXPECT_EQ(o.tag, "Untagged");
             EXPECT_FALSE(m.node().GetComponent<engine::BoxVolume>()->enabled());
             EXPECT_EQ(c.length(), 2u);
             EXPECT_EQ(c.s.Sounds().front(), "thief");
         }},
        {"Gate_Star", [](ChainOfThree&, engine::Node& o) { o.AddComponent<RecordingGate>(); },
         [](ChainOfThree& c, engine::Node& o) {
             // The whole vector is compared, so the gate must have been asked exactly once, and
             // about the touched segment rather than a neighbour.
             EXPECT_EQ(o.GetComponent<RecordingGate>()->asked,
                       std::vector<engine::Node*>{&c.middle().node()});
         }},
        {"Sparkle", none,
         [](ChainOfThree& c, engine::Node& o) {
             EXPECT_EQ(c.length(), 3u);
             EXPECT_EQ(SnakeController::m_cash, 1);
             EXPECT_EQ(o.tag, "Sparkle");
             EXPECT_TRUE(c.s.Sounds().empty());
         }},
    };
    for (const TagCase& tc : cases) {
        SCOPED_TRACE(tc.tag);
        // A new scene for each row, since the expected cash counts from 1 and `Sounds().front()`
        // must be the first sound of this contact.
        ChainOfThree c;
        engine::BoxVolume& other = c.s.Other(tc.tag);
        tc.setup(c, other.node());
        // The handler is called directly and no time passes, so the checks see just what one
        // contact does at once.
        c.middle().OnTriggerEnter(other);
        tc.check(c, other.node());
    }
}

TEST(SnakeBodyContactTest, DetachedSegmentTouchesNothing) {
    for (const char* tag :
         {"Coin", "Cash", "Obstacle", "Magnet", "EndLine", "Drop", "Thief", "Gate_Star"}) {
        SCOPED_TRACE(tag);
        DonutScene s;
        SnakeBody* lying = s.Segment("Dounut_Round", false);
        engine::BoxVolume& other = s.Other(tag);
        // A coin carries its own SnakeBody, as in the attached case, so the refusal comes from the
        // segment being detached and not from a missing component.
        if (std::string(tag) == "Coin") other.node().AddComponent<SnakeBody>();
        // Added whatever the tag, so a gate path taken by mistake would leave its trace in
        // `asked`.
        auto* gate = other.node().AddComponent<RecordingGate>();
        lying->OnTriggerEnter(other);
        EXPECT_TRUE(s.snake->BodyParts.empty());
        EXPECT_EQ(SnakeController::m_cash, 1);
        EXPECT_EQ(other.node().tag, tag);
        EXPECT_TRUE(other.node().activeSelf());
        EXPECT_TRUE(gate->asked.empty());
        EXPECT_FALSE(lying->once_gate);
    }
}

TEST(SnakeBodyContactTest, DropIsSkippedUnderShieldOrInsideAGate) {
    struct Row {
        const char* what;
        bool shield, onceGate;
        size_t length;
    };
    for (const Row& r : {Row{"plain", false, false, 1u}, Row{"shield", true, false, 3u},
                         Row{"inside a gate", false, true, 3u}}) {
        SCOPED_TRACE(r.what);
        ChainOfThree c;
        c.s.snake->isShieldActive = r.shield;
        c.middle().once_gate = r.onceGate;
        c.middle().OnTriggerEnter(c.s.Other("Drop"));
        EXPECT_EQ(c.length(), r.length);
        EXPECT_EQ(c.s.Sounds().empty(), r.length == 3u);
        // Gives true, false, true for the three rows: a cut sets the flag, a shielded drop leaves
        // it clear, and a segment already inside a gate keeps it set.
        EXPECT_EQ(c.middle().once_gate, r.onceGate || !r.shield);
    }
}

TEST(SnakeBodyContactTest, ShieldStopsACubeAnimationAndBreaksOtherObstacles) {
    ChainOfThree c;
    c.s.snake->isShieldActive = true;

    // The animator sits on the cube's parent, so the contact has to reach up from the touched node
    // to stop the swing.
    engine::Node* rig = c.s.world.CreateNode("SwingingRig");
    auto* anim = rig->AddComponent<engine::Animator>();
    engine::BoxVolume& cube = c.s.Other("Obstacle", "KnifeCube", rig);
    c.middle().OnTriggerEnter(cube);
    EXPECT_FALSE(anim->enabled());
    EXPECT_EQ(cube.node().tag, "Obstacle");
    EXPECT_EQ(c.length(), 3u);

    engine::BoxVolume& knife = c.s.Other("Obstacle", "Knife");
    std::vector<engine::Rigidbody*> parts;
    for (const char* p : {"Blade", "Handle"}) {
        auto* rb = c.s.world.CreateNode(p, &knife.node())->AddComponent<engine::Rigidbody>();
        // Kinematic to begin with, so finding it off after the contact proves that the pieces were
        // released.
        rb->isKinematic = true;
        rb->useGravity = true;
        parts.push_back(rb);
    }
    c.middle().OnTriggerEnter(knife);
    EXPECT_EQ(knife.node().tag, "Untagged");
    for (engine::Rigidbody* rb : parts) EXPECT_FALSE(rb->isKinematic);
    EXPECT_EQ(c.length(), 3u);
    EXPECT_TRUE(c.s.Sounds().empty());

    GameConstants::IsPlayerMoving = false;  // keep the head still while time passes
    // Turns false once the node is destroyed; the plain `knife` reference must not be read after
    // that point.
    engine::NodeRef knifeRef(&knife.node());
    // Still there at 0.9 s and gone at 1.1 s, which brackets the removal delay without relying on
    // an exact step.
    c.s.Seconds(0.9f);
    EXPECT_TRUE(knifeRef);
    c.s.Seconds(0.2f);
    EXPECT_FALSE(knifeRef);
    EXPECT_EQ(c.length(), 3u);
}

TEST(SnakeBodyContactTest, DestroyPartDiesWithItsSegment) {
    DonutScene s;
    SnakeBody* b = s.Segment("Dounut_Round", false);
    engine::NodeRef target(s.world.CreateNode("Wreck"));
    b->StartRoutine(b->DestroyPart(target));
    s.Seconds(0.5f);
    // The routine was started on the segment and ends with it at 0.5 s. The wreck still stands at
    // 1.5 s, although the broken knife in the shield test is gone by 1.1 s.
    s.world.Destroy(&b->node());
    s.Seconds(1.f);
    EXPECT_TRUE(target);
}

TEST(SnakeBodyContactTest, MagnetWithoutAServedAdvertStartsAtOnceAndKeepsRunning) {
    struct Row {
        const char* what;
        bool ready;  // true: the ready flag is stale and the request is refused
    };
    for (const Row& r : {Row{"no advert ready", false}, Row{"request refused", true}}) {
        SCOPED_TRACE(r.what);
        ChainOfThree c;
        GameConstants::isRewardedAdReady = r.ready;
        // Set beforehand so the check below can show that picking up a magnet leaves `revive`
        // alone.
        GameConstants::revive = true;
        c.middle().OnTriggerEnter(c.s.Other("Magnet"));
        EXPECT_TRUE(c.s.snake->isMagnetic);
        EXPECT_TRUE(GameConstants::IsPlayerMoving);
        EXPECT_FALSE(GameConstants::magnetAd);
        EXPECT_TRUE(GameConstants::revive);
        EXPECT_EQ(c.s.Haptics(engine::HapticKind::RigidImpact), 1);
    }
}

}  // namespace
}  // namespace sugarloop
