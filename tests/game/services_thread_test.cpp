// The one place that is not main-thread only: the dependency check's continuation on its worker.
// These tests also run under ThreadSanitizer (the tsan preset).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/main_thread_queue.hpp"
#include "engine/core/world.hpp"
#include "game/flow/data.hpp"
#include "game/services/game_services.hpp"
#include "game/services/remote_config_reader.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/saved_progress.hpp"

using namespace sugarloop;

namespace {

sdk::ads::AdsConfig Config() {
    sdk::ads::AdsConfig c;
    c.sdkKey = sdk::ads::SdkKey(std::string(86, 'k'));
    c.adUnits = {"00000000000000a1", "00000000000000b2", "00000000000000d4", "00000000000000e5",
                 "00000000000000c3"};
    return c;
}

// A smaller world than the fixture's: only the reader and Data, created directly. `release`
// chooses whether the dependency check may complete at once or waits for the test.
struct WorkerWorld {
    engine::World world;
    std::unique_ptr<GameServices> services;
    Data* data = nullptr;

    explicit WorkerWorld(sdk::services::Release release) {
        world.MakeCurrent();
        GameServicesOptions o;
        o.release = release;
        o.echoLog = false;
        o.journal.writeFile = false;
        o.adsConfig = Config();
        services = std::make_unique<GameServices>(world, std::move(o));
        world.CreateNode("RemoteConfigReader")->AddComponent<RemoteConfigReader>();
        data = world.CreateNode("Data")->AddComponent<Data>();
    }
    // The services were built on the world by reference, so they must go before it does.
    ~WorkerWorld() { services.reset(); }
    // Work posted from the worker reaches the main thread here, which is why a test must keep
    // calling Frame() to see its results.
    void Frame() {
        services->Pump();
        world.Frame(1.f / 60.f);
    }
};

}  // namespace

// The queue the services post to (the engine's), under ThreadSanitizer here.
TEST(ServicesThreads, TasksPostedFromManyThreadsRunOnceOnTheMainThreadInTheirOrder) {
    engine::MainThreadQueue queue;
    const std::thread::id main = std::this_thread::get_id();
    // Four threads with 500 tasks each make 2000 in all.
    constexpr int kThreads = 4, kTasks = 500;
    // One list per poster. The tasks append only while the main thread drains the queue, so the
    // lists need no lock.
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            // The task copies `t` and `i`, because both will have moved on or gone by the time it
            // runs.
            for (int i = 0; i < kTasks; ++i)
                queue.Post([&, t, i] {
                    EXPECT_EQ(std::this_thread::get_id(), main);
                    seen[t].push_back(i);
                });
        });
    // Drain() returns how many tasks it ran. Draining starts while the threads are still posting,
    // so posting and running overlap, which is the case to exercise.
    size_t ran = 0;
    while (ran < size_t{kThreads * kTasks}) ran += queue.Drain();
    for (auto& p : posters) p.join();
    // Nothing is left over once all 2000 have run.
    EXPECT_EQ(queue.Drain(), 0u);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kTasks));
        // Order is promised within one poster only; how the four are interleaved is left open.
        for (int i = 0; i < kTasks; ++i) EXPECT_EQ(seen[t][i], i);
    }
}

TEST(ServicesThreads, TheWorkerSetsTheFlagAndStartsTheFetchWhileFramesRun) {
    WorkerWorld w(sdk::services::Release::Immediately);
    // Frames go on while the worker runs whenever it is scheduled; the remote values arrive
    // through the main thread.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // ShowMaxAds is absent until the remote values are stored, so its arrival ends the loop. The
    // deadline is in real time and turns a hang into failed expectations.
    while (Saved::Get(Keys::ShowMaxAds, -1) == -1 && std::chrono::steady_clock::now() < deadline) {
        w.Frame();
        // Gives the worker real time to be scheduled between frames.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_TRUE(w.data->servicesLoaded);
    EXPECT_EQ(Saved::Get(Keys::ShowMaxAds, -1), 1);
    EXPECT_TRUE(w.services->eventAnalytics().collectionEnabled());
    EXPECT_TRUE(w.services->log().Contains("Fetching data..."));
    EXPECT_TRUE(w.services->log().Contains("Remote data loaded and ready"));
}

TEST(ServicesThreads, ABootObjectGoneBeforeTheCheckCompletesIsNotTouched) {
    WorkerWorld w(sdk::services::Release::WhenReleased);
    w.Frame();  // the check starts
    ASSERT_EQ(w.services->platform().WaitingChecks(), 1);
    // Data is destroyed while its check is still held, and the next frame completes the removal.
    // `w.data` dangles from then on and must not be used.
    engine::Destroy(&w.data->node());
    w.Frame();
    w.services->platform().ReleaseAndWait();
    // No frame has run since the release, so the worker's continuation switched this on by itself,
    // without the Data object.
    EXPECT_TRUE(w.services->eventAnalytics().collectionEnabled());
    // 60 frames are one second of world time. The reader is on a node of its own, so it outlives
    // Data and can store the values.
    for (int i = 0; i < 60; ++i) w.Frame();  // the fetch it started still lands
    EXPECT_EQ(Saved::Get(Keys::ShowMaxAds, -1), 1);
}
