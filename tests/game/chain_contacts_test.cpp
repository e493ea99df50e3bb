// The head's contacts, trading with shops, thieves and finish customers, and the start of the
// finish.
#include <gtest/gtest.h>

#include <functional>

#include "chain_fixture.hpp"
#include "engine/anim/animator.hpp"
#include "engine/app/application.hpp"
#include "engine/render/particle_effect.hpp"
#include "game/telemetry/saved_progress.hpp"

using namespace sugarloop;
using namespace sugarloop::testing;
using engine::Node;
using engine::Vector3;

namespace {

// Builds the controller from the names passed in, so list each bool or trigger that the contact
// sets and the test reads.
engine::Animator* AddAnimator(Node* n, std::initializer_list<const char*> bools,
                              std::initializer_list<const char*> triggers = {}) {
    auto* a = n->AddComponent<engine::Animator>();
    a->SetController(Controller(bools, triggers));
    return a;
}

// A finish customer: target at child 1, the customer (animator, a hand below) at child 2, a flash
// node at child 3 and a cannon with a particle effect at child 4.
struct Customer {
    // Plain pointers into nodes owned by the scene's world, so a Customer must not be used after
    // its scene is gone.
    Node* finish;
    Node* target;
    Node* hand;
    engine::Animator* anim;
};

// Creation order fixes the child indexes: Sign fills index 0 so that Target, Customer, Flash and
// Cannon land at 1 to 4. A node inserted earlier would shift them, and the flash test, which
// fetches child 3, would stop at its name check.
Customer AddCustomer(ChainScene& s, float z) {
    Customer c{};
    c.finish = s.world.CreateNode("Finish");
    c.finish->tag = "Finish";
    c.finish->SetPosition({0, 0, z});
    s.world.CreateNode("Sign", c.finish);
    c.target = s.world.CreateNode("Target", c.finish);
    c.target->SetLocalPosition({3, 1, 0});
    Node* person = s.world.CreateNode("Customer", c.finish);
    c.anim = AddAnimator(person, {}, {"GetDonut"});
    Node* arm = s.world.CreateNode("Arm", person);
    c.hand = s.world.CreateNode("Hand", arm);
    c.hand->tag = "Hand";
    s.world.CreateNode("Fingers", c.hand);
    Node* flash = s.world.CreateNode("Flash", c.finish);
    flash->SetActive(false);
    Node* cannon = s.world.CreateNode("Cannon", c.finish);
    s.world.CreateNode("Confetti", cannon)->AddComponent<engine::ParticleEffect>();
    return c;
}

// Line is created first and Flicker second. The hand-over test expects the node named Flicker as
// objectToFlicker, so keep both the order and the name.
void AddEndLine(ChainScene& s) {
    Node* end = s.world.CreateNode("EndLine");
    end->tag = "EndLine";
    s.world.CreateNode("Line", end);
    s.world.CreateNode("Flicker", end);
}

}  // namespace

// ---------------------------------------------------------------- dispatch by tag

TEST(HeadContacts, EachTagActsInItsTurnAndTheFinishBlocksTheLaterOnes) {
    // The predicate gets the scene and the touched node, because some effects show on the node,
    // such as a cleared tag or an animator bool, and others on the head or in the run's state.
    struct Case {
        const char* tag;
        bool afterFinish;
        std::function<bool(ChainScene&, Node&)> acted;
    };
    auto jumped = [](ChainScene& s, Node&) { return s.move->jump && s.snake->gateCrossed; };
    auto magnetised = [](ChainScene& s, Node& o) { return s.snake->isMagnetic && !o.activeSelf(); };
    // A donut priced 3 on top of a starting cash of 1 makes 4.
    auto collected = [](ChainScene& s, Node& o) {
        return s.snake->BodyParts.size() == 1 && o.tag == "Untagged" &&
               SnakeController::m_cash == 4;
    };
    auto cashed = [](ChainScene& s, Node& o) {
        return SnakeController::m_cash == 3 && o.tag == "Untagged";
    };
    auto failed = [](ChainScene& s, Node&) {
        return !GameConstants::IsPlayerMoving && !s.headBox->enabled();
    };
    auto ended = [](ChainScene& s, Node&) {
        return s.snake->finishlineCrossed && !GameConstants::IsPlayerMoving;
    };
    auto hit = [](ChainScene&, Node& o) {
        return o.GetComponent<engine::Animator>()->GetBool("Hit");
    };
    // Coin, Cash and Obstacle act before and after the finish line. Magnet, Drop and
    // Unicorn_Button are listed only for the time before it; the second loop checks that they do
    // nothing afterwards.
    const Case cases[] = {
        {"Coin", false, collected},     {"Coin", true, collected},     {"Cash", false, cashed},
        {"Cash", true, cashed},         {"Obstacle", false, failed},   {"Obstacle", true, failed},
        {"EndLine", false, ended},      {"Magnet", false, magnetised}, {"Drop", false, jumped},
        {"Unicorn_Button", false, hit},
    };
    for (const Case& c : cases) {
        ChainScene s;
        s.gm->ui_levelFail = s.world.CreateNode("fail");
        AddEndLine(s);
        GameConstants::LevelStarted = true;
        // An obstacle is ignored while the player is not moving, so without this the Obstacle
        // cases would see no failure.
        GameConstants::IsPlayerMoving = true;
        s.snake->finishlineCrossed = c.afterFinish;
        // The tag is a const char*, so it is compared through std::string; comparing the pointers
        // would test addresses instead of text.
        Node* o = c.tag == std::string("Coin") ? s.Donut(3) : s.world.CreateNode("Thing");
        o->tag = c.tag;
        if (c.tag == std::string("Unicorn_Button")) AddAnimator(o, {"Hit"});
        // A donut already comes with a box, which is reused; a plain node gets a new one.
        auto* box = o->GetComponent<engine::BoxVolume>() ? o->GetComponent<engine::BoxVolume>()
                                                         : o->AddComponent<engine::BoxVolume>();
        // The handler is called directly rather than through a physics step, so its effects can be
        // checked at once and the test decides the order of contacts.
        s.snake->OnTriggerEnter(*box);
        EXPECT_TRUE(c.acted(s, *o)) << c.tag << " after finish " << c.afterFinish;
    }
    for (const char* tag : {"Magnet", "Drop", "Unicorn_Button"}) {
        ChainScene s;
        GameConstants::IsPlayerMoving = true;
        s.snake->finishlineCrossed = true;
        auto& o = s.Touch(tag);
        if (tag == std::string("Unicorn_Button")) AddAnimator(&o.node(), {"Hit"});
        s.snake->OnTriggerEnter(o);
        EXPECT_FALSE(s.snake->isMagnetic) << tag;
        EXPECT_FALSE(s.move->jump) << tag;
        EXPECT_TRUE(o.node().activeSelf()) << tag;
        // Only the Unicorn_Button node has an animator, so this check is skipped for the other two
        // tags.
        if (auto* a = o.node().GetComponent<engine::Animator>()) {
            EXPECT_FALSE(a->GetBool("Hit"));
        }
    }
}

// Collecting clears the donut's tag, so the second call with the same box finds nothing to take:
// one body part, cash 1 + 2 = 3 and a single sound.
TEST(HeadContacts, ACoinIsCollectedOnceWithItsSound) {
    ChainScene s;
    Node* d = s.Donut(2);
    auto* box = d->GetComponent<engine::BoxVolume>();
    s.snake->OnTriggerEnter(*box);
    s.snake->OnTriggerEnter(*box);
    EXPECT_EQ(s.snake->BodyParts.size(), 1u);
    EXPECT_EQ(SnakeController::m_cash, 3);
    EXPECT_EQ(s.Sounds(), std::vector<std::string>{"stackAdd"});
}

TEST(HeadContacts, CashAddsTwoWithAGreenPopupAndGoes) {
    ChainScene s;
    auto& cash = s.Touch("Cash");
    s.snake->OnTriggerEnter(cash);
    EXPECT_EQ(SnakeController::m_cash, 3);
    EXPECT_EQ(s.PopupTexts(), std::vector<std::string>{"+$2"});
    // The reference is taken while the node still exists, and it turns false once the next frame
    // has removed the node.
    engine::NodeRef n(&cash.node());
    s.Frames(1);
    EXPECT_FALSE(n);
}

// IsPlayerMoving is not set here; the test relies on the scene starting with it false.
TEST(HeadContacts, AnObstacleWhileThePlayerIsNotMovingDoesNothing) {
    ChainScene s;
    s.gm->ui_levelFail = s.world.CreateNode("fail");
    s.gm->ui_levelFail->SetActive(false);
    auto& knife = s.Touch("Obstacle", "Knife");
    s.snake->OnTriggerEnter(knife);
    EXPECT_TRUE(s.headBox->enabled());
    EXPECT_TRUE(s.drag->enabled());
    EXPECT_FALSE(s.gm->ui_levelFail->activeSelf());
}

TEST(HeadContacts, AnObstacleWithoutShieldFailsTheRun) {
    ChainScene s;
    s.gm->ui_levelFail = s.world.CreateNode("fail");
    // Hidden beforehand, so that finding it active later proves the failure switched it on.
    s.gm->ui_levelFail->SetActive(false);
    GameConstants::IsPlayerMoving = true;
    auto& knife = s.Touch("Obstacle", "Knife");
    s.snake->OnTriggerEnter(knife);
    EXPECT_FALSE(GameConstants::IsPlayerMoving);
    EXPECT_FALSE(s.headBox->enabled());
    EXPECT_FALSE(s.drag->enabled());
    EXPECT_TRUE(s.gm->ui_levelFail->activeSelf());
    // Only the first sound is checked, so sounds that follow the failure do not matter here.
    EXPECT_EQ(s.Sounds().front(), "levelFail");
}

// The two scenes differ in the obstacle's name and parent, which leads to two ways of breaking it.
// In both the player keeps moving, unlike in the test without a shield.
TEST(HeadContacts, TheShieldSmashesCubesAtOnceAndBreaksOtherObstaclesApart) {
    {  // a cube: its parent stops animating, the parent's child 2 and the cube go at once
        ChainScene s;
        GameConstants::IsPlayerMoving = true;
        s.snake->isShieldActive = true;
        Node* rig = s.world.CreateNode("CubeRig");
        auto* anim = AddAnimator(rig, {});
        // The cube is the rig's child 0, Base becomes child 1 and Extra child 2, so Extra has to
        // go with the cube while Base only fills the index between them.
        auto& cube = s.Touch("Obstacle", "Cube (3)", rig);
        s.world.CreateNode("Base", rig);
        Node* extra = s.world.CreateNode("Extra", rig);
        s.snake->OnTriggerEnter(cube);
        EXPECT_FALSE(anim->enabled());
        EXPECT_TRUE(GameConstants::IsPlayerMoving);
        // The nodes can still be referenced after the contact because their removal takes effect
        // with the next frame.
        engine::NodeRef cubeRef(&cube.node()), extraRef(extra);
        s.Frames(1);
        EXPECT_FALSE(cubeRef);
        EXPECT_FALSE(extraRef);
    }
    {  // a knife: untagged, its pieces fall, it goes two seconds later
        ChainScene s;
        GameConstants::IsPlayerMoving = true;
        s.snake->isShieldActive = true;
        auto& knife = s.Touch("Obstacle", "Knife");
        Node* knifeNode = &knife.node();
        std::vector<engine::Rigidbody*> pieces;
        for (int i = 0; i < 2; ++i) {
            Node* piece = s.world.CreateNode("Piece", knifeNode);
            pieces.push_back(piece->AddComponent<engine::Rigidbody>());
            // Kinematic pieces are not moved by physics, so the cleared flag is what lets them
            // fall.
            pieces.back()->isKinematic = true;
        }
        s.snake->OnTriggerEnter(knife);
        EXPECT_EQ(knifeNode->tag, "Untagged");
        for (auto* p : pieces) EXPECT_FALSE(p->isKinematic);
        EXPECT_TRUE(GameConstants::IsPlayerMoving);
        EXPECT_TRUE(s.headBox->enabled());
        engine::NodeRef ref(knifeNode);
        // The two runs bracket the two-second delay: the knife is still there after 1.9 s and gone
        // after 2.1 s.
        s.world.RunSeconds(1.9f, 0.02f);
        EXPECT_TRUE(ref);
        s.world.RunSeconds(0.2f, 0.02f);
        EXPECT_FALSE(ref);
    }
}

// The second Drop is entered while the lift is still on, so it must not add another haptic.
// Leaving clears gateCrossed at once, but jump lasts 0.2 s longer: still set at 0.18 s, cleared by
// 0.22 s.
TEST(HeadContacts, DropLiftsOnceAndLeavingEndsTheLiftAFifthOfASecondLater) {
    ChainScene s;
    auto& a = s.Touch("Drop");
    auto& b = s.Touch("Drop");
    s.snake->OnTriggerEnter(a);
    s.snake->OnTriggerEnter(b);
    EXPECT_TRUE(s.move->jump);
    EXPECT_EQ(s.world.haptics().recording()->Count(engine::HapticKind::RigidImpact), 1);
    s.snake->OnTriggerExit(b);
    EXPECT_FALSE(s.snake->gateCrossed);
    s.world.RunSeconds(0.18f, 0.02f);
    EXPECT_TRUE(s.move->jump);
    s.world.RunSeconds(0.04f, 0.02f);
    EXPECT_FALSE(s.move->jump);
}

// The head starts enlarged and its child raised, so both resets are visible. The child's height
// becomes 0.45 whatever it was, while its depth stays at 3.
TEST(HeadContacts, LeavingAGateResetsTheHeadAndLowersItsFirstChild) {
    ChainScene s;
    Node* first = s.world.CreateNode("Dounut_0", s.head);
    first->SetPosition({1, 2, 3});
    s.head->SetLocalScale({1.5f, 1.5f, 1.5f});
    s.snake->gateCrossed = true;
    auto& gate = s.Touch("Gate_Fry");
    s.snake->OnTriggerExit(gate);
    EXPECT_EQ(s.head->localScale(), Vector3::one());
    EXPECT_NEAR(first->position().y, 0.45f, 1e-5f);
    EXPECT_NEAR(first->position().z, 3.f, 1e-5f);
    EXPECT_FALSE(s.snake->gateCrossed);
}

// ---------------------------------------------------------------- the magnet offer

TEST(HeadContacts, AMagnetWithoutAReadyAdvertStartsAtOnce) {
    // isRewardedAdReady is not set here, in contrast to the next test. Both expect the same
    // outcome, so the magnet must not depend on an advert being shown.
    ChainScene s;
    GameConstants::IsPlayerMoving = true;
    auto& magnet = s.Touch("Magnet");
    s.snake->OnTriggerEnter(magnet);
    EXPECT_TRUE(s.snake->isMagnetic);
    EXPECT_TRUE(GameConstants::IsPlayerMoving);
    EXPECT_FALSE(magnet.node().activeSelf());
}

// The flag promises an advert that then fails to show. The run must not stay paused waiting for
// it: the player keeps moving, the magnet starts and magnetAd is false at the end.
TEST(HeadContacts, AMagnetAdvertThatCannotBeShownBehavesAsIfNoneWasReady) {
    ChainScene s;
    GameConstants::IsPlayerMoving = true;
    GameConstants::isRewardedAdReady = true;  // stale: the ad network serves nothing
    auto& magnet = s.Touch("Magnet");
    s.snake->OnTriggerEnter(magnet);
    EXPECT_TRUE(s.snake->isMagnetic);
    EXPECT_TRUE(GameConstants::IsPlayerMoving);
    EXPECT_FALSE(GameConstants::magnetAd);
}

// ---------------------------------------------------------------- trading

TEST(Trading, AShopPaysTheDonutsPriceIntoTheRunAndTheSavedCoins) {
    ChainScene s;
    Saved::Set(Keys::Coins, 50);
    // The numbers are the donuts' prices. The middle one is sold, so the test also sees the gap
    // close: the donut from index 2 moves up to index 1.
    auto chain = s.Chain({1, 3, 2});
    // Read after the chain is built, so that only the sale counts in the difference.
    const int cash = SnakeController::m_cash;
    const float magnet = s.magnetBox->center().z;
    s.snake->SellDonut(1, {0, 0, 2});
    EXPECT_EQ(SnakeController::m_cash, cash + 3);
    EXPECT_EQ(Saved::Get(Keys::Coins, 0), 53);
    ASSERT_EQ(s.snake->BodyParts.size(), 2u);
    EXPECT_EQ(s.snake->BodyParts[1].get(), chain[2].get());
    // The magnet's box follows the length of the chain and moves back 1.5 for the one donut lost.
    EXPECT_FLOAT_EQ(s.magnetBox->center().z, magnet - 1.5f);
    EXPECT_EQ(chain[1]->parent(), nullptr);
    auto* rb = chain[1]->GetComponent<engine::Rigidbody>();
    // The sold donut is handed to physics without gravity and with forward speed, so it flies off
    // level instead of dropping.
    EXPECT_FALSE(rb->isKinematic);
    EXPECT_FALSE(rb->useGravity);
    EXPECT_GT(rb->velocity.z, 0.f);
    s.world.RunSeconds(2.1f, 0.02f);
    EXPECT_FALSE(engine::NodeRef(chain[1]));
}

TEST(Trading, AThiefTakesTheDonutToItsHandAndTheRunLosesItsPrice) {
    ChainScene s;
    auto chain = s.Chain({1, 4});
    Node* thief = s.world.CreateNode("Thief");
    auto* anim = AddAnimator(thief, {"Eat"});
    Node* hand = s.world.CreateNode("Hand", thief);
    hand->tag = "ThiefHand";
    hand->SetPosition({2, 1, 30});
    // A second node with the same tag outside this thief: the donut must go to the thief's own
    // hand, not just to some node tagged ThiefHand.
    Node* otherHand = s.world.CreateNode("Hand2");
    otherHand->tag = "ThiefHand";
    const int cash = SnakeController::m_cash;

    s.snake->GrabDonut(chain[1], thief);
    EXPECT_EQ(s.snake->BodyParts.size(), 1u);
    EXPECT_EQ(chain[1]->parent(), hand);
    EXPECT_EQ(chain[1]->position(), Vector3(2, 1, 30));
    EXPECT_TRUE(anim->GetBool("Eat"));
    EXPECT_EQ(SnakeController::m_cash, cash - 4);

    // The charges add up: 4 for the chain's donut and 2 for this one make the 6 expected below.
    Node* stray = s.Donut(2);  // not in the chain: still taken and still charged
    s.snake->GrabDonut(stray, thief);
    EXPECT_EQ(stray->parent(), hand);
    EXPECT_EQ(SnakeController::m_cash, cash - 6);
}

// Only the first hand-over starts the finish: it sets the speed to 25, takes steering away and
// centres the head. Each hand-over that finds a donut raises xCount by one and pays the donut's
// price, here 5 and then 2, together 7.
TEST(Trading, TheFirstHandOverSlowsIntoTheFinishAndLaterOnesOnlyPay) {
    ChainScene s;
    AddEndLine(s);
    auto chain = s.Chain({2, 5, 7});
    s.head->SetPosition({3, 0, 10});
    auto first = AddCustomer(s, 40);
    auto second = AddCustomer(s, 60);
    const int cash = SnakeController::m_cash;

    s.snake->PassDonut(1, first.target);
    EXPECT_EQ(s.move->playerSpeed, 25.f);
    EXPECT_EQ(s.snake->xCount, 2);
    EXPECT_EQ(SnakeController::m_cash, cash + 5);
    EXPECT_EQ(first.target->tag, "Untagged");
    EXPECT_EQ(first.target->parent(), first.hand) << "the spot follows the customer's hand";
    EXPECT_TRUE(first.anim->IsTriggerSet("GetDonut"));
    EXPECT_FALSE(s.drag->enabled());
    EXPECT_EQ(s.snake->objectToFlicker->name, "Flicker");
    ASSERT_EQ(s.snake->BodyParts.size(), 2u);
    // Noted once the target hangs on the customer's hand, since this is the place where the donut
    // has to arrive.
    const Vector3 spot = first.target->position();
    s.Seconds(0.1f);
    EXPECT_NEAR(s.head->position().x, 0.f, 1e-4f) << "the head centres on the track";

    // A speed other than 25 makes a repeated slowdown visible: if the second hand-over set the
    // speed again, the 20 would be lost.
    s.gm->SetPlayerSpeed(20);
    s.snake->PassDonut(0, second.target);
    EXPECT_EQ(s.move->playerSpeed, 20.f);
    EXPECT_EQ(s.snake->xCount, 3);
    EXPECT_EQ(SnakeController::m_cash, cash + 7);
    s.Seconds(1.1f);
    EXPECT_LT(Vector3::Distance(chain[1]->position(), spot), 1e-3f);
    // By now the donut lies in the customer's hand, and its disabled box keeps it from causing
    // further contacts.
    EXPECT_FALSE(chain[1]->GetComponent<engine::BoxVolume>()->enabled());

    auto third = AddCustomer(s, 80);
    // Index 5 is past the end of a chain that holds one donut, so neither the count nor the chain
    // may change.
    s.snake->PassDonut(5, third.target);  // nothing left at that index: only the show
    EXPECT_EQ(s.snake->xCount, 3);
    EXPECT_EQ(s.snake->BodyParts.size(), 1u);
}

// Two calls in a row must not start the ending twice. The sound list and the haptic count would
// each show a second run, and the 1.5 s give the sequence time to play its sound first.
TEST(Trading, CompleteLevelStartsOneFinishSequence) {
    ChainScene s;
    AddEndLine(s);
    s.snake->cakeEnding = true;
    Node* ending = s.world.CreateNode("EndCake");
    s.snake->mouth = s.world.CreateNode("TestCube", ending);
    s.world.CreateNode("Presentation", ending);
    s.snake->blockLayout = s.world.CreateNode("Blocks", ending);
    Node* target = s.world.CreateNode("Customer");
    target->tag = "Target";
    // Empties the chain from its first donut on, so that the ending takes its empty-chain path.
    s.snake->RemoveBodyParts(0);
    s.snake->CompleteLevel();
    s.snake->CompleteLevel();
    s.Seconds(1.5f);
    EXPECT_EQ(s.Sounds(), std::vector<std::string>{"crowd"}) << "one empty-chain sequence";
    EXPECT_EQ(s.world.haptics().recording()->Count(engine::HapticKind::Success), 1);
}

TEST(Trading, TheCustomersFlashShowsOnlyWithoutReducedMotion) {
    for (bool reduced : {false, true}) {
        ChainScene s;
        s.world.app().reducedMotion = reduced;
        AddEndLine(s);
        s.Chain({2, 5});
        auto customer = AddCustomer(s, 40);
        Node* flash = customer.finish->GetChild(3);
        ASSERT_EQ(flash->name, "Flash");
        s.snake->PassDonut(0, customer.target);
        bool shown = false;
        // The flash may be lit only briefly, so it is looked at after each of 30 frames, 0.6 s in
        // all; checking just the end would miss it, as it is off again by then.
        for (int frame = 0; frame < 30; ++frame) {
            s.world.Frame(0.02f);
            shown = shown || flash->activeSelf();
        }
        EXPECT_EQ(shown, !reduced) << (reduced ? "reduced motion" : "normal");
        EXPECT_FALSE(flash->activeSelf()) << "the flash goes out again";
    }
}
