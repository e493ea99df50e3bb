// The finish sequences: the face ending and the cake ending.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "chain_fixture.hpp"
#include "engine/anim/animator.hpp"
#include "engine/render/skinned_mesh.hpp"

using namespace sugarloop;
using namespace sugarloop::testing;
using engine::Node;
using engine::Vector3;

namespace {

// Stands in for the win screen: counts how often the controller hands it the run money.
class WinScreenProbe : public engine::Behaviour<WinScreenProbe> {
  public:
    int takes = 0;
    void DeclareOperations(engine::Operations& o) override {
        // The operation is registered by name, so the string has to match the one the game code
        // calls; if the two differ, takes stays at 0.
        o.Call("UpdateCoins", [this] { ++takes; });
    }
};

// Holds the scene, the nodes both endings need and one ending at a time. A test calls Face or Cake
// first, then Chain if it wants donuts, and then CompleteLevel on the controller. Cake leaves
// character, face and skin null, and Face leaves ending null, so a test may read just the pointers
// its own ending sets.
struct Finish {
    ChainScene s;
    std::vector<std::shared_ptr<engine::Material>> colours;
    Node* blocks = nullptr;
    Node* stand = nullptr;
    Node* ending = nullptr;
    Node* face = nullptr;
    Node* character = nullptr;
    engine::SkinnedMesh* skin = nullptr;
    dg_advancedCamFollow* follow = nullptr;
    WinScreenProbe* winScreen = nullptr;

    Finish() {
        GameConstants::LevelStarted = true;
        // With four colours the modulus is three, so the indices 0, 1 and 2 come up and the fourth
        // colour is out of reach. A block that reports the name never would show that the last
        // entry had slipped into the cycle.
        for (const char* c : {"red", "green", "blue", "never"})
            colours.push_back(engine::Material::Create(c, engine::Color::white()));
        s.snake->blockColors = colours;
        Node* block = s.world.CreateTemplate("Block");
        block->AddComponent<engine::MeshRenderer>();
        // The label has to stay child 0 of the block, since BlockTexts reads the text from
        // GetChild(0).
        s.world.CreateNode("Label", block)->AddComponent<engine::WorldText>();
        s.snake->multiplyPref = block;
        Node* end = s.world.CreateNode("EndLine");
        end->tag = "EndLine";
        s.world.CreateNode("Line", end);
        s.world.CreateNode("Flicker", end)->SetActive(false);
        s.gm->m_currentLevel = 7;
        // The win panel: ScoreMultiplier shows it and hands it the run money.
        Node* win = s.world.CreateNode("WinPanel");
        win->SetActive(false);
        winScreen = win->AddComponent<WinScreenProbe>();
        s.gm->ui_winMultiplier = win;
        Node* cam = s.world.CreateNode("Main Camera");
        follow = cam->AddComponent<dg_advancedCamFollow>();
        follow->SetEnabled(false);
    }

    // Builds the cake ending 100 units down the track. Child order is part of the setup: the tests
    // reach Presentation as GetChild(1) of the ending, and the first stacked block as GetChild(1)
    // of Blocks, because BlockAnimator already takes slot 0 there.
    void Cake() {
        ending = s.world.CreateNode("EndCake");
        ending->SetPosition({0, 0, 100});
        stand = s.world.CreateNode("TestCube", ending);
        s.world.CreateNode("Presentation", ending)->SetActive(false);
        blocks = s.world.CreateNode("Blocks", ending);
        s.world.CreateNode("BlockAnimator", blocks)
            ->AddComponent<engine::Animator>()
            ->SetController(Controller({}, {"GetDonut"}));
        // Runs last, once all nodes of the ending exist, so that the controller can find them
        // while it sets the level up.
        s.snake->InitializeLevel();
    }

    // Builds a character whose name matters: with Squid_Big the controller picks blend shape 2,
    // with Poppy the mouth is shape 0. The children must keep their order, as a test reads the
    // plate as GetChild(2) of the character and the banner as GetChild(0) of the face.
    void Face(const std::string& name) {
        character = s.world.CreateNode(name);
        character->AddComponent<engine::Animator>()->SetController(Controller({"End"}));
        Node* body = s.world.CreateNode("Body", character);
        body->AddComponent<engine::Animator>()->SetController(Controller({"End"}));
        stand = s.world.CreateNode("TestCube", character);
        s.world.CreateNode("Plate", character);
        s.world.CreateNode("CamTarget", character);
        blocks = s.world.CreateNode("Blocks", s.world.CreateNode("Holder", character));
        face = s.world.CreateNode("Face", body);
        face->tag = "Face";
        skin = face->AddComponent<engine::SkinnedMesh>(4);
        s.world.CreateNode("Banner", face)->AddComponent<engine::WorldText>();
        s.snake->InitializeLevel();
    }

    // A chain of donuts (front-most last); filled[i] says whether donut i was filled with juice.
    std::vector<engine::NodeRef> Chain(const std::vector<int>& prices,
                                       const std::vector<bool>& filled = {}) {
        auto chain = s.Chain(prices);
        for (size_t i = 0; i < chain.size(); ++i) {
            // Donuts past the end of filled count as filled, so a test with no list gets a chain
            // that is filled throughout.
            chain[i]->GetComponent<SnakeBody>()->is_filled = i < filled.size() ? filled[i] : true;
            // The height of 0.5 feeds the stacking check in the cake test: doubled by the scale of
            // 2 it becomes 1, half of which lies above the centre at y 0.45, so the next donut
            // belongs at 0.95.
            chain[i]->GetComponent<engine::BoxVolume>()->SetSize({1, 0.5f, 1});
        }
        s.Seconds(1.f);  // the scale wave of the growth is over
        for (auto& n : s.pool->pooledObjects) n->SetActive(false);
        return chain;
    }

    // Filters by name because Blocks also holds BlockAnimator in the cake ending. The result
    // follows child order, which for the blocks is the order of scoring.
    std::vector<std::string> BlockTexts() const {
        std::vector<std::string> out;
        for (Node* b : blocks->children())
            if (b->name == "Block")
                out.push_back(b->GetChild(0)->GetComponent<engine::WorldText>()->text);
        return out;
    }
    std::vector<std::string> BlockColours() const {
        std::vector<std::string> out;
        for (Node* b : blocks->children())
            if (b->name == "Block")
                out.push_back(b->GetComponent<engine::MeshRenderer>()->material()->name);
        return out;
    }
    bool WinScreenOpened() const {
        return s.gm->ui_winMultiplier->activeSelf() && winScreen->takes == 1;
    }
};

}  // namespace

TEST(FaceEnding, FeedsTheChainFrontFirstWithRisingMultipliers) {
    Finish f;
    f.Face("Poppy");
    GameConstants::IsPlayerMoving = true;
    auto chain = f.Chain({2, 3, 5});
    const int cash = SnakeController::m_cash;
    f.s.snake->CompleteLevel();
    EXPECT_FALSE(GameConstants::IsPlayerMoving);
    EXPECT_FLOAT_EQ(f.skin->GetBlendShapeWeight(0), 100.f) << "Poppy starts with the mouth open";
    f.s.Seconds(0.35f);
    // The front donut, last in the list, is scored first at ten times its price and the factor
    // rises by one per donut: 50 + 33 + 24 = 107 on top of the old cash.
    EXPECT_EQ(SnakeController::m_cash, cash + 5 * 10 + 3 * 11 + 2 * 12);
    EXPECT_EQ(f.BlockTexts(), (std::vector<std::string>{"10x", "11x", "12x"}));
    // Colour of a block: (chain index + 1) mod (colours - 1).
    EXPECT_EQ(f.BlockColours(), (std::vector<std::string>{"red", "blue", "green"}));
    EXPECT_TRUE(f.character->GetChild(2)->activeSelf());
    EXPECT_FALSE(f.s.drag->enabled());

    f.s.Seconds(1.5f);
    Node* banner = f.face->GetChild(0);
    EXPECT_TRUE(banner->activeSelf());
    EXPECT_EQ(banner->GetComponent<engine::WorldText>()->text, "Level 7  Completed  ");
    for (const engine::NodeRef& d : chain) EXPECT_FALSE(d->activeSelf());
    EXPECT_FALSE(f.WinScreenOpened());

    f.s.Seconds(4.2f);  // three chews, then a second
    EXPECT_TRUE(f.WinScreenOpened());
    EXPECT_FALSE(banner->activeSelf());
    EXPECT_FLOAT_EQ(f.skin->GetBlendShapeWeight(0), 0.f);
    EXPECT_TRUE(f.s.drag->enabled());
    auto sounds = f.s.Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "chewing"), 3);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "pass"), 3);
}

// Scored donuts fly to the mouth through whatever lies there: they are cashed in already, so
// nothing they touch on the way may pay again or change them.
TEST(FaceEnding, ScoredDonutsTouchNothingOnTheirWayToTheMouth) {
    Finish f;
    f.Face("Poppy");
    // The character stands inside the pickup's volume, which is 4 units wide on each axis, so a
    // donut flying to the mouth must pass into it.
    f.character->SetPosition({0, 0.45f, 14});
    Node* pickup = f.s.world.CreateNode("Cash");
    pickup->tag = "Cash";
    pickup->SetPosition({0, 0.45f, 14});
    pickup->AddComponent<engine::BoxVolume>()->isTrigger = true;
    pickup->GetComponent<engine::BoxVolume>()->SetSize({4, 4, 4});
    auto chain = f.Chain({2, 3, 5});
    f.s.snake->CompleteLevel();
    f.s.Seconds(0.35f);
    // All three donuts are scored by now, so a later change in cash would have to come from a
    // contact on the way.
    const int scored = SnakeController::m_cash;
    f.s.Seconds(2.f);
    for (auto& donut : chain) {
        ASSERT_TRUE(donut);
        EXPECT_NEAR(donut->position().z, 14.f, 0.01f) << "the donut reached the mouth";
        EXPECT_FALSE(donut->GetComponent<engine::BoxVolume>()->enabled());
    }
    EXPECT_EQ(SnakeController::m_cash, scored) << "a scored donut picked up cash at the mouth";
    EXPECT_TRUE(pickup->activeSelf());
}

TEST(FaceEnding, ASquidChewsWithBlendShapeTwo) {
    Finish f;
    f.Face("Squid_Big");
    f.Chain({1});
    f.s.snake->CompleteLevel();
    EXPECT_EQ(f.s.snake->blendShapeIndex, 2);
    EXPECT_FLOAT_EQ(f.skin->GetBlendShapeWeight(2), 100.f);
    EXPECT_FLOAT_EQ(f.skin->GetBlendShapeWeight(0), 0.f);
}

TEST(FaceEnding, AnEmptyChainLetsTheCustomersMissOutAndShowsTheBanner) {
    Finish f;
    f.Face("Octo");
    std::vector<engine::Animator*> sad;
    for (int i = 0; i < 2; ++i) {
        Node* seat = f.s.world.CreateNode("Seat");
        // The tag is on one child and the Animator on another, so the controller has to get from
        // the target to the person through the seat they share.
        f.s.world.CreateNode("Target", seat)->tag = "Target";
        f.s.world.CreateNode("Chair", seat);
        Node* person = f.s.world.CreateNode("Person", seat);
        sad.push_back(person->AddComponent<engine::Animator>());
        sad.back()->SetController(Controller({"NoDonut"}));
    }
    f.s.snake->CompleteLevel();
    f.s.Seconds(1.1f);
    // The customers react one after another: at 1.1 s the first is sad and the second is not, and
    // by 1.3 s both are.
    EXPECT_TRUE(sad[0]->GetBool("NoDonut"));
    EXPECT_FALSE(sad[1]->GetBool("NoDonut"));
    f.s.Seconds(0.2f);
    EXPECT_TRUE(sad[1]->GetBool("NoDonut"));
    EXPECT_EQ(f.s.snake->DonutTargets.size(), 2u);
    f.s.Seconds(0.2f);
    EXPECT_EQ(f.s.Sounds(), std::vector<std::string>{"crowd"});
    EXPECT_TRUE(f.face->GetChild(0)->activeSelf());
    f.s.Seconds(3.2f);
    EXPECT_TRUE(f.WinScreenOpened());
    EXPECT_FALSE(f.face->GetChild(0)->activeSelf());
    EXPECT_TRUE(f.BlockTexts().empty());
}

TEST(CakeEnding, StacksFilledDonutsAndDropsTheUnfilledFrontOne) {
    Finish f;
    f.Cake();
    auto chain = f.Chain({2, 3, 4}, {true, true, false});
    // Four parts go under the donut that ends on top, the last one hidden: the later check on
    // GetChild(3) sees whether the finish turned it on.
    for (int i = 0; i < 4; ++i) f.s.world.CreateNode("Part", chain[0].get())->SetActive(i != 3);
    const int cash = SnakeController::m_cash;
    f.s.snake->CompleteLevel();
    f.s.Seconds(0.3f);
    EXPECT_FALSE(engine::NodeRef(chain[2])) << "the unfilled front donut earns nothing";
    // The unfilled donut uses up no multiplier, so the first filled one behind it still gets 10x:
    // 3 * 10 + 2 * 11 = 52.
    EXPECT_EQ(f.BlockTexts(), (std::vector<std::string>{"10x", "11x"}));
    EXPECT_EQ(SnakeController::m_cash, cash + 3 * 10 + 2 * 11);
    EXPECT_EQ(chain[1]->parent(), f.stand);
    EXPECT_EQ(chain[0]->parent(), f.stand);
    EXPECT_EQ(chain[1]->localScale(), Vector3(2, 2, 2));
    EXPECT_NEAR(chain[0]->localScale().x, 1.9f, 1e-5f);
    EXPECT_EQ(f.blocks->GetChild(1)->localScale(), Vector3(0.4f, 0.3f, 0.4f));
    EXPECT_TRUE(f.s.snake->changeScale);
    EXPECT_EQ(f.s.snake->camTarget.get(), chain[0].get());
    EXPECT_FALSE(f.s.drag->enabled());

    f.s.Seconds(1.f);  // the stack has landed and the presentation runs
    EXPECT_LT(Vector3::Distance(chain[1]->position(), {0, 0, 100}), 1e-3f);
    // The second donut sits on the top of the first one's volume as it was when it was stacked.
    EXPECT_LT(Vector3::Distance(chain[0]->position(), {0, 0.45f + 0.5f, 100}), 1e-3f);
    EXPECT_TRUE(chain[0]->GetChild(3)->activeSelf()) << "the top donut shows its crown";
    EXPECT_TRUE(f.ending->GetChild(1)->activeSelf());
    EXPECT_EQ(f.follow->targets[0].get(), chain[0].get());
    EXPECT_EQ(f.follow->targets[1].get(), chain[0].get());
    EXPECT_FLOAT_EQ(f.follow->minDistance, 15.f);
    EXPECT_EQ(f.follow->generalOffset, Vector3(0, 20, -10));
    EXPECT_FALSE(f.s.snake->reachEnd);
    EXPECT_TRUE(f.s.drag->enabled());
    EXPECT_FALSE(f.WinScreenOpened());

    f.s.Seconds(3.f);
    EXPECT_TRUE(f.WinScreenOpened());
    EXPECT_FALSE(f.ending->GetChild(1)->activeSelf());
    // Half a turn over 5 s at an even pace, begun when the presentation started (t = 1.2 s).
    EXPECT_NEAR(f.stand->eulerAngles().y, (4.3f - 1.2f) / 5.f * 180.f, 1.5f);
}

TEST(CakeEnding, WithoutAFilledDonutNothingIsStackedAndTheCameraWatchesTheStand) {
    Finish f;
    f.Cake();
    auto chain = f.Chain({2, 3}, {false, false});
    const int cash = SnakeController::m_cash;
    f.s.snake->CompleteLevel();
    f.s.Seconds(1.5f);
    EXPECT_TRUE(f.BlockTexts().empty());
    EXPECT_EQ(SnakeController::m_cash, cash);
    EXPECT_EQ(f.stand->childCount(), 0);
    EXPECT_FALSE(f.s.snake->reachEnd);
    EXPECT_EQ(f.follow->targets[0].get(), f.stand);
    EXPECT_EQ(f.blocks->childCount(), 1);
    // The controller has an idle state and no transitions, so nothing uses the trigger up before
    // it is read.
    EXPECT_TRUE(f.blocks->GetChild(0)->GetComponent<engine::Animator>()->IsTriggerSet("GetDonut"));
}

TEST(CakeEnding, AnEmptyChainGoesStraightToTheWinScreen) {
    Finish f;
    f.Cake();
    f.s.snake->CompleteLevel();
    f.s.Seconds(1.3f);
    EXPECT_EQ(f.s.Sounds(), std::vector<std::string>{"crowd"});
    EXPECT_FALSE(f.WinScreenOpened());
    f.s.Seconds(3.f);
    EXPECT_TRUE(f.WinScreenOpened());
    EXPECT_FALSE(f.ending->GetChild(1)->activeSelf());
}
