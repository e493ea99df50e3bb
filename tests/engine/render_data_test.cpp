/*
 * Checks the state that render components hold, without drawing anything: blend shape weights,
 * shared and own materials, particle playback time and trail clears. Each test builds its own
 * world, changes a component through its setters and reads the result back. Several also
 * instantiate the node, to pin down what a copy takes along and what it shares with the original.
 */
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render.hpp"

using namespace engine;

namespace {

TEST(SkinnedMeshTest, BlendWeightsClampAndIgnoreBadIndices) {
    World w;
    auto* skin = w.CreateNode("Face")->AddComponent<SkinnedMesh>(3);
    struct Case {
        int index;
        float set, expect;
    };
    // Weights are held to 0..100, so 140 reads back as 100 and -5 as 0. The order of the rows
    // matters: index 0 is left at 100 and index 2 at 0.5, and the checks after the loop rely on
    // both.
    const Case cases[] = {{0, 50, 50}, {0, 140, 100}, {1, -5, 0}, {2, 100, 100}, {2, 0.5f, 0.5f}};
    for (const Case& k : cases) {
        skin->SetBlendShapeWeight(k.index, k.set);
        EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(k.index), k.expect)
            << "index " << k.index << " set " << k.set;
    }
    // The capture has to exist before the two bad calls, or their message could not be found in
    // it.
    Log::Capture log;
    skin->SetBlendShapeWeight(3, 40);
    skin->SetBlendShapeWeight(-1, 40);
    EXPECT_TRUE(log.Contains("out of range"));
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(3), 0);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(2), 0.5f);
    // A copy keeps the weights.
    Node* copy = w.Instantiate(skin->node());
    EXPECT_FLOAT_EQ(copy->GetComponent<SkinnedMesh>()->GetBlendShapeWeight(0), 100);
}

TEST(RendererMaterialTest, SharedMaterialShowsOnEveryRendererOwnCopyDoesNot) {
    World w;
    auto pink = Material::Create("Pink", {1, 0.5f, 0.7f});
    auto* a = w.CreateNode("a")->AddComponent<MeshRenderer>(PrimitiveType::Torus, pink);
    auto* b = w.CreateNode("b")->AddComponent<MeshRenderer>(PrimitiveType::Box);
    b->SetMaterial(pink);
    EXPECT_EQ(a->material(), b->material());
    // The change goes through the shared pointer only; b shows it without being assigned again.
    pink->color = Color::green();
    EXPECT_EQ(b->color(), Color::green());

    // b takes its own copy: changing it leaves a and the shared material alone.
    MaterialPtr own = b->ownMaterial();
    EXPECT_NE(own, pink);
    EXPECT_EQ(b->ownMaterial(), own) << "the copy is made once";
    own->color = Color::red();
    EXPECT_EQ(a->color(), Color::green());
    EXPECT_EQ(pink->color, Color::green());
    EXPECT_EQ(b->color(), Color::red());

    // Assigning a shared material again drops the ownership: the next ownMaterial copies anew.
    b->SetMaterial(pink);
    EXPECT_EQ(b->material(), pink);
    EXPECT_NE(b->ownMaterial(), pink);
    EXPECT_EQ(a->material(), pink);

    // An instantiated copy shares the original's materials but makes its own copy on request.
    Node* c = w.Instantiate(a->node());
    auto* cr = c->GetComponent<MeshRenderer>();
    EXPECT_EQ(cr->primitive, PrimitiveType::Torus);
    EXPECT_EQ(cr->material(), pink);
    EXPECT_NE(cr->ownMaterial(), pink);
    EXPECT_EQ(a->material(), pink);
}

TEST(RendererMaterialTest, EmptyRendererShowsWhiteAndOwnMaterialCreatesOne) {
    World w;
    auto* r = w.CreateNode("r")->AddComponent<MeshRenderer>();
    EXPECT_EQ(r->material(), nullptr);
    // White is only the colour reported when there is no material; the list stays empty until
    // ownMaterial adds an entry.
    EXPECT_EQ(r->color(), Color::white());
    r->ownMaterial()->color = Color::black();
    EXPECT_EQ(r->color(), Color::black());
    ASSERT_EQ(r->materials.size(), 1u);
}

TEST(ParticleEffectTest, PlaysForDurationPlusLifetimeUnlessLooping) {
    World w;
    auto* p = w.CreateNode("fx")->AddComponent<ParticleEffect>();
    p->duration = 0.5f;
    p->startLifetime = 0.5f;
    EXPECT_FALSE(p->isPlaying());
    p->Play();
    EXPECT_EQ(p->playCount(), 1u);
    // Duration plus lifetime is 1 second. At 0.5 s the effect still counts as playing, and at 1.1
    // s it has ended.
    w.RunSeconds(0.5f);
    EXPECT_TRUE(p->isPlaying());
    w.RunSeconds(0.6f);
    EXPECT_FALSE(p->isPlaying());

    p->loop = true;
    p->Play();
    // Three times the 1 second a single run would last, so only the loop can keep it playing.
    w.RunSeconds(3.f);
    EXPECT_TRUE(p->isPlaying());
    p->Stop();
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->playCount(), 2u);

    p->Play();
    // The effect still loops here, so it cannot have ended by itself.
    p->node().SetActive(false);
    EXPECT_FALSE(p->isPlaying()) << "deactivation stops the effect";
    // Set while the node is inactive, so that the next activation starts the effect without a call
    // to Play.
    p->playOnAwake = true;
    p->node().SetActive(true);
    EXPECT_TRUE(p->isPlaying());
}

TEST(TrailRendererTest, ClearIsCountedAndCopiesShareTheMaterial) {
    World w;
    auto mat = Material::Create("Trail", Color::red());
    auto* t = w.CreateNode("cap")->AddComponent<TrailRenderer>();
    t->SetMaterial(mat);
    t->Clear();
    t->Clear();
    EXPECT_EQ(t->clearCount(), 2u);
    auto* copy = w.Instantiate(t->node())->GetComponent<TrailRenderer>();
    EXPECT_EQ(copy->material(), mat);
    EXPECT_FLOAT_EQ(copy->time, t->time);
}

}  // namespace
