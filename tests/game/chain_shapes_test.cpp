// Donut shapes and hands on the chain, the repeated shape gate, and the revive.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "chain_fixture.hpp"
#include "engine/render/trail_renderer.hpp"
#include "game/donut/trigger_shape_change.hpp"
#include "game/telemetry/saved_progress.hpp"

using namespace sugarloop;
using namespace sugarloop::testing;
using engine::Node;
using engine::Vector3;

namespace {

// Donut templates by shape index; a "Dounut" template carries juice layers at child 3.
struct Shapes {
    // Kept in the order of the names, as is changePrefab, so a position in this list is also the
    // shape index the controller uses.
    std::vector<Node*> templates;
    std::shared_ptr<engine::Material> raw = engine::Material::Create("raw", engine::Color::white());
    std::shared_ptr<engine::Material> baked =
        engine::Material::Create("baked", engine::Color::black());

    Shapes(ChainScene& s, std::vector<std::string> names) {
        for (const std::string& name : names) {
            Node* t = s.world.CreateTemplate(name);
            t->AddComponent<SnakeBody>();
            t->AddComponent<engine::MeshRenderer>();
            t->AddComponent<engine::BoxVolume>()->isTrigger = true;
            // Three inactive fillers push Juice to child index 3, where the juice layers are
            // looked up. Adding or removing a child before it would break the tests on juice
            // colours.
            for (int i = 0; i < 3; ++i) s.world.CreateNode("Deco", t)->SetActive(false);
            Node* juice = s.world.CreateNode("Juice", t);
            // Each layer's material is named after its template, so a copy that kept its own juice
            // can be told from one that took over the old donut's.
            for (int i = 0; i < 2; ++i)
                s.world.CreateNode("Layer", juice)
                    ->AddComponent<engine::MeshRenderer>()
                    ->SetMaterial(
                        engine::Material::Create(name + " layer", engine::Color::white()));
            templates.push_back(t);
            s.snake->changePrefab.push_back(t);
        }
        // The order matters: entry 0 is the raw look and entry 1 the baked one.
        s.snake->donutMaterial = {raw, baked};
    }
};

std::vector<std::string> EightShapes() {
    // The tests address these by index: 2 is the heart, 3 the star, 5 the classic, 6 the dough
    // ball and 7 the unicorn. Index 6 is the one name without the Dounut prefix.
    return {"Dounut_Round",  "Dounut_Octa",    "Dounut_Heart", "Dounut_Star",
            "Dounut_Square", "Dounut_Classic", "Dough_Ball",   "Dounut_Unicorn"};
}

}  // namespace

TEST(ReplaceObject, AGateBelowSixGivesTheSavedShapeNotItsOwn) {
    ChainScene s;
    Shapes shapes(s, EightShapes());
    Saved::Set(Keys::Shape, 2);
    auto chain = s.Chain({1, 1});
    const int cash = SnakeController::m_cash;
    // The gate asks for 3, the star, but indices below 6 stand for the player's saved shape, so
    // the copy is the heart at index 2.
    s.snake->ReplaceObject(1, 3);
    Node* copy = s.snake->BodyParts[1].get();
    EXPECT_NE(copy, chain[1].get());
    EXPECT_EQ(copy->name, "Dounut_Heart");
    EXPECT_EQ(copy->parent(), s.bodyParts);
    // The old donut is destroyed at the end of the frame, so its position and its record can still
    // be read here.
    EXPECT_EQ(copy->position(), chain[1]->position());
    auto* body = copy->GetComponent<SnakeBody>();
    EXPECT_TRUE(body->is_attached);
    EXPECT_TRUE(body->once_gate);
    EXPECT_EQ(body->donutLayer, chain[1]->GetComponent<SnakeBody>()->donutLayer)
        << "the same record moves on";
    EXPECT_EQ(copy->GetComponent<engine::MeshRenderer>()->material(), shapes.raw);
    EXPECT_EQ(SnakeController::m_cash, cash) << "the gate pays, not the replacement";
    s.Frames(1);
    EXPECT_FALSE(engine::NodeRef(chain[1]));
}

TEST(ReplaceObject, TheShapesOfTheLevelsGatesAreCopiedAsItLoads) {
    ChainScene s;
    Shapes shapes(s, EightShapes());
    Saved::Set(Keys::Shape, 2);
    // One gate below 6 and two with the same index above it. The first has to lead to copies of
    // the saved heart, the other two to twice as many unicorns. The gates must exist before
    // InitializeLevel, which counts them.
    for (int index : {3, 7, 7})
        s.world.CreateNode("ShapeGate")->AddComponent<TriggerShapeChange>()->shapeIndex = index;
    s.snake->InitializeLevel();
    auto chain = s.Chain({1, 1});
    ASSERT_EQ(s.snake->BodyParts.size(), 2u);
    std::set<Node*> prepared;
    std::map<std::string, size_t> byName;
    // The copies are collected before any replacement, because ReplaceObject moves the ones it
    // uses out of PreparedShapes and under the chain's holder.
    for (Node* root : s.world.Roots())
        if (root->name == "PreparedShapes")
            for (Node* copy : root->children()) {
                prepared.insert(copy);
                ++byName[copy->name];
            }
    ASSERT_EQ(byName.size(), 2u) << "the saved shape (gate 3) and the unicorn (gate 7)";
    EXPECT_GT(byName["Dounut_Heart"], 0u);
    EXPECT_EQ(byName["Dounut_Unicorn"], 2 * byName["Dounut_Heart"]) << "two gates give it";

    const auto record = chain[1]->GetComponent<SnakeBody>()->donutLayer;
    s.snake->ReplaceObject(1, 3);
    s.snake->ReplaceObject(0, 7);
    Node* heart = s.snake->BodyParts[1].get();
    Node* unicorn = s.snake->BodyParts[0].get();
    EXPECT_EQ(heart->name, "Dounut_Heart");
    EXPECT_EQ(unicorn->name, "Dounut_Unicorn");
    for (Node* copy : {heart, unicorn}) {
        // Membership in the set proves that the donut on the chain is one of the ready copies and
        // not a new instance made at the gate.
        EXPECT_TRUE(prepared.count(copy)) << copy->name << " was copied ahead";
        EXPECT_EQ(copy->parent(), s.bodyParts);
        EXPECT_TRUE(copy->activeInHierarchy());
    }
    EXPECT_EQ(heart->position(), chain[1]->position());
    EXPECT_EQ(heart->GetComponent<SnakeBody>()->donutLayer, record) << "the record moves on";
}

TEST(ReplaceObject, ShapeSixOnlyTurnsDoughAndSevenOnIsTakenAsIs) {
    ChainScene s;
    Shapes shapes(s, EightShapes());
    // The two donuts differ in name and position alone, so it is the name that decides whether
    // shape 6 applies.
    Node* finished = s.Donut(1, {0, 0.45f, 0}, "Dounut_Classic");
    Node* dough = s.Donut(1, {0, 0.45f, 4}, "Dough_Piece");
    for (Node* d : {finished, dough}) {
        s.snake->GrowSnake(d);
        d->tag = "Untagged";
    }
    // For a finished donut shape 6 does nothing at all: the very same node stays in the chain.
    s.snake->ReplaceObject(0, 6);
    EXPECT_EQ(s.snake->BodyParts[0].get(), finished);
    s.snake->ReplaceObject(1, 6);
    EXPECT_EQ(s.snake->BodyParts[1]->name, "Dough_Ball");
    // Index 7 has no such condition, so the finished donut that refused shape 6 now changes.
    s.snake->ReplaceObject(0, 7);
    EXPECT_EQ(s.snake->BodyParts[0]->name, "Dounut_Unicorn");
}

TEST(ReplaceObject, ABakedJuicyDonutKeepsItsBakeAndItsJuiceColours) {
    ChainScene s;
    Shapes shapes(s, EightShapes());
    Saved::Set(Keys::Shape, 0);
    Node* old = s.world.Instantiate(*shapes.templates[5]);
    old->GetComponent<SnakeBody>()->is_baked = true;
    auto juice0 = engine::Material::Create("cherry juice", engine::Color::red());
    auto juice1 = engine::Material::Create("cherry top", engine::Color::red());
    // Both layers get materials that no template has, so finding them on the copy can only mean
    // they were carried over.
    old->GetChild(3)->GetChild(0)->GetComponent<engine::MeshRenderer>()->SetMaterial(juice0);
    old->GetChild(3)->GetChild(1)->GetComponent<engine::MeshRenderer>()->SetMaterial(juice1);
    s.snake->GrowSnake(old);
    // Index 1 again stands for the saved shape, here 0, which is why the round donut comes out and
    // not the octagonal one.
    s.snake->ReplaceObject(0, 1);
    Node* copy = s.snake->BodyParts[0].get();
    EXPECT_EQ(copy->name, "Dounut_Round");
    EXPECT_TRUE(copy->GetComponent<SnakeBody>()->is_baked);
    EXPECT_EQ(copy->GetComponent<engine::MeshRenderer>()->material(), shapes.baked);
    EXPECT_EQ(copy->GetChild(3)->GetChild(0)->GetComponent<engine::MeshRenderer>()->material(),
              juice0);
    EXPECT_EQ(copy->GetChild(3)->GetChild(1)->GetComponent<engine::MeshRenderer>()->material(),
              juice1);
}

TEST(RemoveSameGate, HidesTheGateThatWouldRepeatTheChosenShape) {
    struct Case {
        const char* name;
        const char* hidden;
    };
    // Dounut_OctaStar contains both Octa and Star, and the Octa rule has to win: Gate_Starry goes
    // and Gate_Star stays. The round shape has no gate of its own, so nothing is hidden.
    for (Case c : {Case{"Dounut_Octa", "Gate_Starry"}, Case{"Dounut_OctaStar", "Gate_Starry"},
                   Case{"Dounut_Heart", "Gate_Heart"}, Case{"Dounut_Star", "Gate_Star"},
                   Case{"Dounut_Round", ""}}) {
        ChainScene s;
        Shapes shapes(s, {c.name});
        std::vector<Node*> gates;
        // Gate_Star appears twice on purpose. Just the first gate with the matching tag is hidden;
        // the fourth one must stay active in every case.
        for (const char* tag : {"Gate_Starry", "Gate_Heart", "Gate_Star", "Gate_Star"}) {
            gates.push_back(s.world.CreateNode(tag));
            gates.back()->tag = tag;
        }
        s.snake->RemoveSameGate(0);
        for (size_t i = 0; i < gates.size(); ++i) {
            const bool firstOfTag = i < 3;
            EXPECT_EQ(gates[i]->activeSelf(), !(firstOfTag && gates[i]->tag == c.hidden))
                << c.name << " " << i;
        }
    }
}

TEST(ChangeShape, ReskinsTheLevelsActiveDonutsAndResetsTheRun) {
    ChainScene s;
    Shapes shapes(s, EightShapes());
    Saved::Set(Keys::Shape, 3);
    Node* level = s.world.CreateNode("Level");
    Node* a = s.Donut(1, {1, 0, 20}, "Dounut_Round");
    a->SetParent(level);
    auto layer = a->GetComponent<SnakeBody>()->donutLayer;
    // Changes the record so that it is more than a default one; the copy has to carry this same
    // record on.
    layer->hasCherry = true;
    Node* hidden = s.Donut(1, {0, 0, 30}, "Dounut_Round");
    hidden->SetActive(false);
    // The list is filled by hand, with an inactive donut as its second entry. That one has to keep
    // its old node, while the active one is swapped in place at the same index.
    s.snake->donuts = {a, hidden};
    s.Chain({2});
    // A NodeRef turns false once its node is gone, which lets the last check see that the replaced
    // donut was really destroyed after the frame.
    engine::NodeRef aRef(a);
    s.snake->ChangeShape();
    EXPECT_TRUE(s.snake->BodyParts.empty());
    EXPECT_EQ(SnakeController::m_cash, 1);
    Node* copy = s.snake->donuts[0].get();
    EXPECT_EQ(copy->name, "Dounut_Star");
    EXPECT_EQ(copy->tag, "Coin");
    EXPECT_EQ(copy->parent(), level);
    EXPECT_EQ(copy->position(), Vector3(1, 0, 20));
    EXPECT_EQ(copy->GetComponent<SnakeBody>()->donutLayer, layer);
    EXPECT_EQ(s.snake->donuts[1].get(), hidden);
    s.Frames(1);
    EXPECT_FALSE(aRef);
}

TEST(ChangePlayerHand, DressesBothHandsTheirCapsAndTrails) {
    ChainScene s;
    std::vector<std::shared_ptr<engine::Material>> hand, cap, trail;
    for (int i = 0; i < 6; ++i) {
        hand.push_back(
            engine::Material::Create("hand" + std::to_string(i), engine::Color::white()));
        cap.push_back(engine::Material::Create("cap" + std::to_string(i), engine::Color::white()));
        trail.push_back(
            engine::Material::Create("trail" + std::to_string(i), engine::Color::white()));
    }
    // The three lists run in parallel: one saved hand number picks the entry from each, so they
    // need the same length and order.
    s.snake->handMaterial = hand;
    s.snake->handCapMaterial = cap;
    s.snake->handTrailMaterial = trail;
    s.snake->handObjLeft = s.world.CreateNode("HandL")->AddComponent<engine::MeshRenderer>();
    s.snake->handObjRight = s.world.CreateNode("HandR")->AddComponent<engine::MeshRenderer>();
    for (engine::NodeRef* capNode : {&s.snake->handBackLeft, &s.snake->handBackRight}) {
        *capNode = s.world.CreateNode("Cap");
        (*capNode)->AddComponent<engine::MeshRenderer>();
        (*capNode)->AddComponent<engine::TrailRenderer>();
    }
    Saved::Set(Keys::Hand, 2);
    s.snake->ChangePlayerHand();
    EXPECT_EQ(s.snake->handObjLeft->material(), hand[2]);
    EXPECT_EQ(s.snake->handObjRight->material(), hand[2]);
    for (engine::NodeRef* capNode : {&s.snake->handBackLeft, &s.snake->handBackRight}) {
        EXPECT_EQ((*capNode)->GetComponent<engine::MeshRenderer>()->material(), cap[2]);
        EXPECT_EQ((*capNode)->GetComponent<engine::TrailRenderer>()->material(), trail[2]);
    }
}

TEST(Revive, PutsTheHeadPastTheObstacleAndResumesASecondLater) {
    for (bool donutOnHead : {false, true}) {
        ChainScene s;
        Shapes shapes(s, EightShapes());
        GameConstants::LevelStarted = true;
        // This child is not tagged Coin, so it does not add to the count below. It is there to
        // make the head look as if it already carried a donut.
        if (donutOnHead) s.world.CreateNode("Dounut_Classic", s.head);
        s.head->SetPosition({1, 0, 50});
        s.gm->Snake->SetPosition({1, 0, 54});
        s.headBox->SetEnabled(false);
        s.drag->SetEnabled(false);
        // The routine runs up to its first wait inside this call. The head's new place, the drag
        // control and the starting donut are therefore checked without running a frame.
        s.snake->StartRoutine(s.snake->Revive());
        EXPECT_EQ(s.head->position(), Vector3(1, 0, 54));
        EXPECT_TRUE(s.drag->enabled());
        // A new donut is laid down only if the head has none, so a revive cannot leave the player
        // with two or with nothing to start from.
        EXPECT_EQ(s.world.FindAllWithTag("Coin").size(), donutOnHead ? 0u : 1u) << donutOnHead;
        s.world.RunSeconds(0.9f, 0.02f);
        EXPECT_FALSE(GameConstants::IsPlayerMoving);
        s.world.RunSeconds(0.2f, 0.02f);
        EXPECT_TRUE(GameConstants::IsPlayerMoving);
        // The head's box comes back with the movement after the one-second wait, later than the
        // drag control, which is enabled at once.
        EXPECT_TRUE(s.headBox->enabled());
    }
}

TEST(FryDonut, GivesTheSegmentsFirstChildTheBakedLook) {
    ChainScene s;
    Shapes shapes(s, EightShapes());
    auto chain = s.Chain({1});
    // The renderer sits on a child because FryDonut changes the look of the segment's first child
    // and not of the segment node. Its argument is the index in the chain.
    auto* mesh = s.world.CreateNode("Mesh", chain[0].get())->AddComponent<engine::MeshRenderer>();
    s.snake->FryDonut(0);
    EXPECT_EQ(mesh->material(), shapes.baked);
}
