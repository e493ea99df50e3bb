/*
 * Checks the application object that a world holds: its pause flag and the notifications sent to
 * components, its default values and its quit request.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/application.hpp"
#include "engine/core/world.hpp"

using namespace engine;

namespace {
struct PauseListener : Behaviour<PauseListener> {
    // One entry for each notification, so a repeated one would show up.
    std::vector<bool> heard;
    void OnApplicationPause(bool paused) override { heard.push_back(paused); }
};
}  // namespace

TEST(Application, PauseNotificationsReachActiveComponentsOncePerChange) {
    World w;
    auto* awake = w.CreateNode("awake")->AddComponent<PauseListener>();
    Node* asleep = w.CreateNode("asleep");
    auto* inactive = asleep->AddComponent<PauseListener>();
    // Switched off before the first change, so this component must hear neither the pause nor the
    // resume.
    asleep->SetActive(false);

    Application& app = w.app();
    EXPECT_FALSE(app.isPaused());
    app.SetPaused(false);  // no change
    app.SetPaused(true);
    app.SetPaused(true);
    EXPECT_TRUE(app.isPaused());
    app.SetPaused(false);
    app.SetPaused(false);
    EXPECT_EQ(awake->heard, (std::vector<bool>{true, false}));
    EXPECT_TRUE(inactive->heard.empty());
}

TEST(Application, DefaultFactsAndQuit) {
    World w;
    Application& app = w.app();
    EXPECT_EQ(app.version, "1.0");
    EXPECT_EQ(app.internetReachability, NetworkReachability::ViaLocalArea);
    EXPECT_EQ(app.systemMemorySize, 4096);
    EXPECT_FALSE(app.neverSleep);
    EXPECT_FALSE(app.quitRequested());
    // Only raises a flag that can be read afterwards; the test itself carries on.
    app.Quit();
    EXPECT_TRUE(app.quitRequested());
}
