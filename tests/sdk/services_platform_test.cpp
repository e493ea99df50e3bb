/*
 * Checks how Platform runs a dependency check's continuation on a worker thread: held until
 * released, run at once, or discarded with the platform. Boot supplies a realistic continuation
 * that touches several services and records what happened. The main thread looks at those records
 * only after ReleaseAndWait has returned or the platform is gone. A remote fetch begun on the
 * worker is then finished on the main thread by pumping and draining.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "sdk/remote_config/service.hpp"
#include "sdk/services/crash_reporting.hpp"
#include "sdk/services/event_analytics.hpp"
#include "sdk/services/platform.hpp"
#include "sdk_fixture.hpp"

namespace sdk_test {
namespace {

using namespace sdk::services;

// The boot sequence's use of the check: on the worker it records the outcome, starts a remote
// fetch and switches collection on. Its plain (non-atomic) fields are read by the main thread
// only after ReleaseAndWait, so ThreadSanitizer proves the hand-over.
struct Boot {
    // Declared before remote, which is built from all three: the document is written into dir, and
    // the poster and clock point back at queue and time.
    TempDir dir;
    MainQueue queue;
    TestClock time;
    sdk::remote_config::Service remote{
        {dir.Write("remote.json", R"({"values": {"Internet_Must": 0}})"), queue.poster(),
         time.clock()}};
    // Collection starts switched off, so finding it on later proves that the continuation got as
    // far as its end.
    EventAnalytics analytics{{sdk::JournalOptions{dir.path(), true, 16, {}}, false}};
    CrashReporting crashes;
    bool servicesLoaded = false;
    bool ran = false;
    std::optional<DependencyStatus> status;
    std::thread::id worker;

    // The continuation holds a pointer to this Boot, so a Boot is declared before its Platform and
    // thereby outlives it.
    Platform::Continuation Continuation() {
        return [this](DependencyStatus s) {
            ran = true;
            status = s;
            worker = std::this_thread::get_id();
            if (s == DependencyStatus::Available) {
                servicesLoaded = true;
                remote.Fetch(0, [this](const sdk::remote_config::FetchResult& r) {
                    if (r.state == sdk::remote_config::TaskState::Completed)
                        remote.Activate(nullptr);
                });
            }
            analytics.SetCollectionEnabled(true);
            crashes.SetCollectionEnabled(true);
        };
    }
};

TEST(DependencyCheck, ItsContinuationRunsOnAWorkerWhenReleasedAndIsVisibleAfterwards) {
    LogCapture log;
    Boot boot;
    Platform platform({DependencyStatus::Available, Release::WhenReleased});
    platform.CheckDependencies(boot.Continuation());
    // The worker is running but holds back until released.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(platform.WaitingChecks(), 1);

    // Returns how many held checks it let go: 1 here, and 0 on the second call below, when none is
    // left.
    EXPECT_EQ(platform.ReleaseAndWait(), 1);
    EXPECT_TRUE(boot.ran);
    EXPECT_EQ(boot.status, DependencyStatus::Available);
    EXPECT_TRUE(boot.servicesLoaded);
    EXPECT_NE(boot.worker, std::this_thread::get_id());
    EXPECT_TRUE(boot.analytics.collectionEnabled());
    EXPECT_TRUE(boot.crashes.collectionEnabled());
    EXPECT_EQ(platform.WaitingChecks(), 0);
    EXPECT_EQ(platform.ReleaseAndWait(), 0);

    // The fetch started on the worker completes on the main thread.
    boot.remote.Pump();
    // The clock is a plain double that the service on the worker can read, so it is moved only
    // after the wait.
    boot.time.now = 1;
    boot.remote.Pump();
    boot.queue.Drain();
    EXPECT_EQ(boot.remote.GetValue("Internet_Must").exists(), true);
    EXPECT_EQ(platform.DefaultApp().name, "default");
}

TEST(DependencyCheck, AFailedCheckReportsItsStatusAndStartsNoFetch) {
    Boot boot;
    LogCapture log;
    Platform platform({DependencyStatus::UnavailableMissing, Release::WhenReleased});
    platform.CheckDependencies(boot.Continuation());
    platform.ReleaseAndWait();
    EXPECT_EQ(boot.status, DependencyStatus::UnavailableMissing);
    EXPECT_FALSE(boot.servicesLoaded);
    EXPECT_TRUE(boot.analytics.collectionEnabled());  // switched on whatever the result
    // The same pump, advance, pump sequence would deliver a fetch that had been started. No queued
    // task and a status of NoFetchYet show there was none.
    boot.remote.Pump();
    boot.time.now = 5;
    boot.remote.Pump();
    EXPECT_EQ(boot.queue.Drain(), 0);
    EXPECT_EQ(boot.remote.info().lastFetchStatus, sdk::remote_config::FetchStatus::NoFetchYet);

    struct Case {
        const char* text;
        std::optional<DependencyStatus> status;
    };
    // "ok" and "available" are two spellings of one status, and an unknown word such as "maybe"
    // gives no status. StatusName must return a spelling that parses back to the same status.
    for (Case c :
         {Case{"ok", DependencyStatus::Available}, Case{"fail", DependencyStatus::UnavailableOther},
          Case{"unavailable_updating", DependencyStatus::UnavailableUpdating},
          Case{"available", DependencyStatus::Available}, Case{"maybe", std::nullopt}}) {
        EXPECT_EQ(ParseDependencyOutcome(c.text), c.status) << c.text;
        if (c.status) {
            EXPECT_EQ(ParseDependencyOutcome(StatusName(*c.status)), c.status);
        }
    }
}

TEST(DependencyCheck, ImmediateChecksNeedNoReleaseAndUnreleasedOnesNeverRun) {
    LogCapture log;
    {
        Boot boot;
        Platform platform({DependencyStatus::Available, Release::Immediately});
        platform.CheckDependencies(boot.Continuation());
        // An exception leaving a thread's function would end the process, so this one has to be
        // caught on the worker and turned into a log line.
        platform.CheckDependencies([](DependencyStatus) { throw std::runtime_error("boom"); });
        EXPECT_EQ(platform.ReleaseAndWait(), 0);  // nothing was held; waits for both
        EXPECT_TRUE(boot.servicesLoaded);
        EXPECT_TRUE(log.Contains("continuation threw: boom"));
    }
    Boot boot;
    {
        // The platform goes out of scope with its check still held. The continuation must be
        // dropped, not run late, and boot lives on outside the block so that this can be checked.
        Platform platform({DependencyStatus::Available, Release::WhenReleased});
        platform.CheckDependencies(boot.Continuation());
    }
    EXPECT_FALSE(boot.ran);
}

}  // namespace
}  // namespace sdk_test
