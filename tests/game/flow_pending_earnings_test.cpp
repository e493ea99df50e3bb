// A won level's earnings are stored with the new level number and stay pending until the win
// screen credits them, so a game stopped on that screen loses nothing and gains nothing twice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/preferences.hpp"
#include "game/chain/snake_controller.hpp"
#include "screens_fixture.hpp"

using namespace sugarloop;
using sugarloop::testing::ScreensScene;

namespace {

// Keeps every batch the store commits, starting from what the test put there.
class BatchLog : public engine::PreferenceBackend {
  public:
    // The batches go into a vector held by reference, so a test can still read them after the
    // backend itself has been moved into the preferences.
    BatchLog(engine::PrefMap start, std::vector<engine::PrefBatch>& batches)
        : start_(std::move(start)), batches_(batches) {}
    engine::PrefMap Load() override { return start_; }
    // Records the batch and reports success, but leaves start_ as it was: a second Load would
    // return the starting values again, not the committed ones.
    bool Apply(const engine::PrefBatch& batch) override {
        batches_.push_back(batch);
        return true;
    }

  private:
    engine::PrefMap start_;
    std::vector<engine::PrefBatch>& batches_;
};

struct Game {
    ScreensScene s;
    std::vector<engine::PrefBatch> batches;

    explicit Game(engine::PrefMap stored) {
        // The preferences are attached before Boot because a start has to find the stored values:
        // crediting leftover earnings is part of what the start is tested for.
        s.world.AttachPreferences(std::make_unique<engine::Preferences>(
            std::make_unique<BatchLog>(std::move(stored), batches)));
        s.Boot();
    }
    bool Pending() { return s.world.prefs().HasKey("PendingEarnings"); }
    // The commit that set (or deleted) `key`.
    const engine::PrefBatch* CommitOf(const std::string& key, bool deleted) const {
        // Goes from the oldest batch to the newest and returns the first match. A change without a
        // value is a deletion, so deleted = true matches only those. The pointer leads into
        // batches, and a later commit may move the vector's contents, so use it before the game
        // runs on.
        for (const engine::PrefBatch& b : batches)
            for (const engine::PrefChange& c : b.changes)
                if (c.key == key && c.value.has_value() != deleted) return &b;
        return nullptr;
    }
    static const engine::PrefChange* Change(const engine::PrefBatch* b, const std::string& key) {
        // A null batch gives null, so the result of CommitOf can be passed straight in and a
        // missing commit fails an expectation instead of being dereferenced.
        if (b)
            for (const engine::PrefChange& c : b->changes)
                if (c.key == key) return &c;
        return nullptr;
    }
};

}  // namespace

TEST(PendingEarnings, WinStoresThemWithTheNewLevelAndEveryCollectClearsThemWithTheCoins) {
    enum class Collect { Plain, StopPointer, Advert };
    struct Case {
        const char* name;
        Collect path;
        // Coins added to the stored 500: the plain 150, or 150 * 5 = 750 on the two paths that
        // take the multiplier.
        int credited;
    } cases[] = {{"plain", Collect::Plain, 150},
                 {"stop pointer", Collect::StopPointer, 750},
                 {"advert", Collect::Advert, 750}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g({{"Level", 2}, {"Coins", 500}});
        g.s.Win(150);
        // Level and earnings land in one commit; the coins are not touched yet.
        const engine::PrefBatch* won = g.CommitOf("PendingEarnings", false);
        ASSERT_NE(won, nullptr);
        ASSERT_NE(Game::Change(won, "Level"), nullptr) << "the same commit as the level number";
        EXPECT_EQ(*Game::Change(won, "Level")->value, engine::PrefValue(3));
        EXPECT_EQ(*Game::Change(won, "PendingEarnings")->value, engine::PrefValue(150));
        EXPECT_EQ(g.s.Coins(), 500);

        // Every path starts with the multiplier at 5, the plain one too, so its 150 shows that a
        // plain collect ignores it.
        g.s.win->_imgPos->SetAnchoredX(-5);
        g.s.pointer->GetComponent<WinPointerCurved>()->Muptiplier(5);
        g.s.world.Frame(1.f / 60.f);
        switch (c.path) {
            case Collect::Plain:
                g.s.win->GetCoins();
                break;
            case Collect::StopPointer:
                g.s.win->StopPointer();
                break;
            case Collect::Advert:
                g.s.win->WatchVideo(true);
                // Called directly after the request, with no frame in between, so the case does
                // not depend on an advert running to its end.
                g.s.win->GetRewardedCoins();
                break;
        }
        g.s.Seconds(1.5f);
        // The stop-pointer path is left out of this midway check; for it only the state after the
        // full 2.5 seconds counts.
        if (c.path != Collect::StopPointer) {
            EXPECT_TRUE(g.Pending()) << "pending while the cash is still flying";
            EXPECT_EQ(g.s.Coins(), 500);
        }
        g.s.Seconds(1.f);
        EXPECT_EQ(g.s.Coins(), 500 + c.credited);
        EXPECT_FALSE(g.Pending());
        // Finds the commit that deleted the key. The coins must change in that same commit: with
        // two commits, a stop between them could lose the earnings or credit them again.
        const engine::PrefBatch* credit = g.CommitOf("PendingEarnings", true);
        ASSERT_NE(credit, nullptr);
        ASSERT_NE(Game::Change(credit, "Coins"), nullptr) << "cleared in the commit of the coins";
        EXPECT_EQ(*Game::Change(credit, "Coins")->value, engine::PrefValue(500 + c.credited));

        // The next level's set-up finds nothing pending and credits nothing more.
        g.s.gm->LoadScene();
        g.s.world.Frame(1.f / 60.f);
        EXPECT_EQ(g.s.Coins(), 500 + c.credited);
    }
}

TEST(PendingEarnings, AStartThatFindsThemCreditsThemPlainOnce) {
    struct Case {
        engine::PrefMap stored;
        // The balance expected after the start. In the last case 2147483000 + 1000 would pass the
        // largest int by 353, so the sum is held at 2147483647. The -40 is removed without
        // changing the 500.
        int coins;
    } cases[] = {
        {{{"Level", 3}, {"Coins", 500}, {"PendingEarnings", 150}}, 650},
        {{{"Level", 3}, {"PendingEarnings", 150}}, 250},  // no balance yet: 100 + 150
        {{{"Level", 3}, {"Coins", 500}}, 500},
        {{{"Level", 3}, {"Coins", 500}, {"PendingEarnings", -40}}, 500},  // not earnings
        {{{"Level", 3}, {"Coins", 2147483000}, {"PendingEarnings", 1000}}, 2147483647},
    };
    for (const Case& c : cases) {
        Game g(c.stored);
        SCOPED_TRACE(c.coins);
        EXPECT_EQ(g.s.Coins(), c.coins);
        EXPECT_FALSE(g.Pending());
        const auto pending = c.stored.find("PendingEarnings");
        // Only a positive amount leads to a credit, so only then must the deleting commit also
        // carry Coins. The -40 case is checked just for the key being gone.
        if (pending != c.stored.end() && std::get<int>(pending->second) > 0) {
            EXPECT_NE(Game::Change(g.CommitOf("PendingEarnings", true), "Coins"), nullptr)
                << "removed in the commit of the credit";
        }
        g.s.gm->LoadScene();
        g.s.world.Frame(1.f / 60.f);
        EXPECT_EQ(g.s.Coins(), c.coins) << "credited once";
    }
}
