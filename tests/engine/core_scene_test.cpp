// Scene loads by build index: persistence, end-of-frame loads and asynchronous progress.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"

using namespace engine;

namespace {

// Scenes are registered as build functions under an index, and loading one destroys the nodes that
// are not persistent before the new nodes are found in the world. A plain load waits for the end
// of the frame, an asynchronous one advances over several frames and can be held back, and an
// immediate one acts in the middle of a tick. The tests watch this through lists that the build
// functions and components append to, and by looking nodes up by name.
constexpr float kFrame = 1.f / 60.f;

// Records its node's name on destruction, so the list gives both who was destroyed and in what
// order.
struct Mortal : Behaviour<Mortal> {
    std::vector<std::string>* deaths = nullptr;
    void OnDestroy() override { deaths->push_back(node().name); }
};

struct Fixture {
    World w;
    std::vector<std::string> deaths;
    std::vector<int> built;
    Node *keeper, *keeperChild, *level, *levelChild;
    Fixture() {
        // Registering only stores the function. When it runs, it notes its index and creates a
        // node named after it, such as built1, which shows which scene's content is present.
        for (int index : {0, 1})
            w.scenes().Register(index, index == 0 ? "Boot" : "Game", [this, index](World& world) {
                built.push_back(index);
                world.CreateNode("built" + std::to_string(index));
            });
        keeper = Make("keeper", nullptr);
        keeperChild = Make("keeperChild", keeper);
        level = Make("level", nullptr);
        levelChild = Make("levelChild", level);
        w.DontDestroyOnLoad(keeperChild);  // marks its root
    }
    Node* Make(const char* name, Node* parent) {
        Node* n = w.CreateNode(name, parent);
        n->AddComponent<Mortal>()->deaths = &deaths;
        return n;
    }
};

}  // namespace

TEST(CoreScenes, PersistentNodesSurviveALoadOthersAreDestroyed) {
    Fixture f;
    // These references turn false once their node is destroyed, whereas the fixture's raw pointers
    // would dangle after the load.
    NodeRef keeper = f.keeper, keeperChild = f.keeperChild, level = f.level,
            levelChild = f.levelChild;
    EXPECT_TRUE(f.w.IsPersistent(f.keeper));
    // The child was the one marked, yet the mark covers its root and so the whole keeper tree.
    EXPECT_TRUE(f.w.IsPersistent(f.keeperChild));
    EXPECT_FALSE(f.w.IsPersistent(f.level));

    f.w.scenes().LoadScene(1);
    EXPECT_TRUE(level) << "the load happens at the end of the frame";
    EXPECT_TRUE(f.built.empty());
    f.w.Frame(kFrame);
    EXPECT_EQ(f.built, std::vector<int>{1});
    EXPECT_EQ(f.w.scenes().activeIndex(), 1);
    EXPECT_EQ(f.w.scenes().activeName(), "Game");
    EXPECT_TRUE(keeper);
    EXPECT_TRUE(keeperChild);
    EXPECT_FALSE(level);
    EXPECT_FALSE(levelChild);
    // The parent is recorded before its child, and the persistent pair is absent.
    EXPECT_EQ(f.deaths, (std::vector<std::string>{"level", "levelChild"}));
    EXPECT_NE(f.w.Find("built1"), nullptr);

    f.w.scenes().LoadScene(0);
    f.w.Frame(kFrame);
    // Nodes made by a build function are not persistent by default, so the next load removes them,
    // while the keeper survives a second time.
    EXPECT_EQ(f.w.Find("built1"), nullptr);
    EXPECT_NE(f.w.Find("built0"), nullptr);
    EXPECT_TRUE(keeper);
}

TEST(CoreScenes, AsyncProgressRisesToNinetyPercentAndWaitsForActivation) {
    Fixture f;
    auto load = f.w.scenes().LoadSceneAsync(1);
    // Cleared before the first frame, so the load cannot activate by itself and has to stop at
    // 0.9.
    load->allowSceneActivation = false;
    std::vector<float> progress;
    for (int i = 0; i < 10; ++i) {
        f.w.Frame(kFrame);
        progress.push_back(load->progress);
    }
    EXPECT_GT(progress[0], 0.f);
    EXPECT_LT(progress[0], 0.9f);
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
    EXPECT_FLOAT_EQ(progress.back(), 0.9f);
    // At most 8 of the 10 samples may equal 0.9, so at least two frames report less.
    EXPECT_LE(std::count(progress.begin(), progress.end(), 0.9f), 8)
        << "it takes a few frames to get there";
    EXPECT_FALSE(load->isDone);
    EXPECT_TRUE(f.built.empty());
    // Until activation the old level stays in place and the new scene is not built.
    EXPECT_NE(f.w.Find("level"), nullptr);

    load->allowSceneActivation = true;
    // Activation may take a few frames after the flag is set; the limit of three keeps a stuck
    // load from looping forever.
    for (int i = 0; i < 3 && !load->isDone; ++i) f.w.Frame(kFrame);
    EXPECT_TRUE(load->isDone);
    EXPECT_FLOAT_EQ(load->progress, 1.f);
    EXPECT_EQ(f.built, std::vector<int>{1});
    EXPECT_EQ(f.w.Find("level"), nullptr);
    EXPECT_NE(f.w.Find("keeper"), nullptr);
}

TEST(CoreScenes, AnUnknownIndexLogsAndChangesNothing) {
    Fixture f;
    Log::Capture log;
    f.w.scenes().LoadScene(7);
    auto load = f.w.scenes().LoadSceneAsync(8);
    f.w.RunFrames(5);
    EXPECT_TRUE(log.Contains("7"));
    EXPECT_TRUE(log.Contains("8"));
    EXPECT_EQ(log.lines().size(), 2u);
    // An unknown index still returns an object that can be read, but it never becomes done.
    EXPECT_FALSE(load->isDone);
    EXPECT_TRUE(f.built.empty());
    EXPECT_TRUE(f.deaths.empty());
    // The index is -1 as long as no scene has been loaded.
    EXPECT_EQ(f.w.scenes().activeIndex(), -1);
}

// Loading at once from inside a frame tick destroys the level in the middle of the pass: the
// pass goes on with the survivors and never calls a destroyed component.
TEST(CoreScenes, ALoadAtOnceDuringTheTicksLeavesThePassSafe) {
    struct Ticker : Behaviour<Ticker> {
        std::vector<std::string>* ticks = nullptr;
        std::function<void()> onUpdate;
        void Update() override {
            ticks->push_back(node().name);
            if (onUpdate) onUpdate();
        }
    };
    World w;
    std::vector<std::string> ticks;
    w.scenes().Register(0, "Level", [&](World& world) {
        world.CreateNode("fresh")->AddComponent<Ticker>()->ticks = &ticks;
    });
    auto make = [&](const std::string& name, bool keep) {
        Node* n = w.CreateNode(name);
        n->AddComponent<Ticker>()->ticks = &ticks;
        if (keep) w.DontDestroyOnLoad(n);
        return n->GetComponent<Ticker>();
    };
    Ticker* loader = make("loader", true);
    // Puts 300 nodes that will be destroyed between the two survivors, so the pass has to get past
    // all of them to reach the keeper.
    for (int i = 0; i < 300; ++i) make("level" + std::to_string(i), false);
    make("keeper", true);
    // Runs one ordinary frame first, then clears its ticks, so the next list holds only the frame
    // with the load.
    w.Frame(kFrame);
    ticks.clear();
    loader->onUpdate = [&] {
        loader->onUpdate = nullptr;
        w.scenes().LoadNow(0);
    };
    w.Frame(kFrame);
    // The node built during the pass does not tick in that same frame; it joins after the
    // survivors in the next one.
    EXPECT_EQ(ticks, (std::vector<std::string>{"loader", "keeper"}));
    ticks.clear();
    w.Frame(kFrame);
    EXPECT_EQ(ticks, (std::vector<std::string>{"loader", "keeper", "fresh"}));
}
