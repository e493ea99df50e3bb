// Work posted from other threads runs on the main thread, at the start of a frame, once each.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;

// Notes the phase and frame of its Start, to compare with when posted work ran.
struct Starter : Behaviour<Starter> {
    std::vector<std::string>* log = nullptr;
    void Start() override { log->push_back("Start " + std::to_string(world().frameCount())); }
};

}  // namespace

TEST(CoreMainThreadQueue, WorkFromWorkerThreadsRunsOnTheMainThreadOnceEachInPostOrder) {
    constexpr int kThreads = 4, kPerThread = 500;
    World w;
    const std::thread::id mainThread = std::this_thread::get_id();
    // Touched only on the main thread: a data race here is what ThreadSanitizer would report.
    std::vector<std::vector<int>> seen(kThreads);
    int offMainThread = 0;
    std::atomic<int> started{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            ++started;
            for (int i = 0; i < kPerThread; ++i)
                w.mainThread().Post([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) ++offMainThread;
                    seen[t].push_back(i);
                });
        });
    // Frames run while the workers post.
    while (started.load() < kThreads) w.Frame(kFrame);
    for (int i = 0; i < 50; ++i) w.Frame(kFrame);
    for (auto& worker : workers) worker.join();
    w.Frame(kFrame);

    EXPECT_EQ(w.mainThread().pending(), 0u);
    EXPECT_EQ(offMainThread, 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread)) << "thread " << t;
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

TEST(CoreMainThreadQueue, DrainsAtTheStartOfTheFrameBeforeStart) {
    World w;
    std::vector<std::string> log;
    w.CreateNode("n")->AddComponent<Starter>()->log = &log;
    w.mainThread().Post([&] {
        log.push_back("work " + std::to_string(w.frameCount()) + " " +
                      (w.phase() == LoopPhase::Start ? "in Start" : "elsewhere"));
        // Posted while draining: waits for the next frame.
        w.mainThread().Post([&] { log.push_back("later " + std::to_string(w.frameCount())); });
    });
    EXPECT_TRUE(log.empty()) << "nothing runs before the loop drains";
    w.RunFrames(2, kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"work 1 in Start", "Start 1", "later 2"}));
}

TEST(CoreMainThreadQueue, AFailingClosureIsLoggedAndTheOthersStillRun) {
    World w;
    Log::Capture capture;
    int ran = 0;
    w.mainThread().Post([&] { ++ran; });
    w.mainThread().Post([] { throw std::runtime_error("no network"); });
    w.mainThread().Post([&] { ++ran; });
    w.Frame(kFrame);
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(capture.Contains("no network"));
    w.Frame(kFrame);
    EXPECT_EQ(ran, 2) << "each closure runs once";
}

TEST(CoreMainThreadQueue, WorkStillQueuedWhenTheWorldGoesIsDropped) {
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    bool ran = false;
    {
        World w;
        w.mainThread().Post([&ran, token = std::move(token)] { ran = true; });
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired()) << "the closure and what it holds are released";
}
