/*
 * Exercises the preference store on both of its backends, memory and a SQLite file: what it keeps,
 * what a commit sends to storage, and how it behaves when the file or the machine fails.
 * Parameterised suites run one test body over several cases, and a case for the file suites often
 * carries the function that spoils the file first. A recording backend shows the batches without a
 * disk, while FileFaults replaces SQLite's system calls for one scratch directory. The file tests
 * tend to follow one order: write, commit or close, spoil, open again, then check the values, the
 * saving status, the log and the copies set aside. Closing a store also saves its pending changes,
 * so several tests write without calling Commit.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/prefs/preferences.hpp"

namespace {

namespace fs = std::filesystem;
using engine::PrefBatch;
using engine::Preferences;
using engine::PrefType;
using engine::PrefValue;

// A fresh directory for one test, removed afterwards.
class ScratchDir {
  public:
    ScratchDir() {
        // mkdtemp rewrites the XXXXXX in place, so the pattern has to be a mutable string, and it
        // is the real directory name only after the call succeeds.
        std::string pattern = (fs::path(testing::TempDir()) / "sl-prefs-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
        // A constructor cannot use gtest's ASSERT macros, because they return from the function. A
        // failure here marks the test as failed but lets it run on with an empty path.
        EXPECT_FALSE(path_.empty()) << "mkdtemp failed";
    }
    ~ScratchDir() {
        // The error_code overload keeps the destructor from throwing when something in the
        // directory cannot be removed.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path file() const { return path_ / Preferences::kFileName; }

    // Finds the set-aside copies by their name prefix. A journal kept beside a copy is skipped, so
    // one damaged store counts once. Directory order is unspecified, so callers check that the
    // size is 1 before they use the first element.
    std::vector<fs::path> DamagedCopies() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(path_)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("prefs.sqlite3.damaged-", 0) == 0 && !name.ends_with("-wal")) {
                out.push_back(e.path());
            }
        }
        return out;
    }

  private:
    fs::path path_;
};

// Reads in binary so that byte comparisons are exact. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and the next step sees the full contents.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs statements over a connection of its own, past the preference store, to build files the
// store would not write itself. A failed ASSERT leaves only this helper, not the calling test.
void Sql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A healthy store spanning many pages.
void WriteHealthyStore(const fs::path& file) {
    // Nothing is committed by hand: the store saves when it goes out of scope. 300 values of 200
    // bytes make 60000 bytes, more than 14 pages of 4096, so cutting the file after three pages or
    // overwriting the second one hits real content.
    auto prefs = Preferences::OpenFile(file);
    for (int i = 0; i < 300; ++i) {
        prefs->SetString("key" + std::to_string(i),
                         std::string(200, static_cast<char>('a' + i % 26)));
    }
}

// Leaves the comparison to SameValue because the round-trip cases include a NaN, which == never
// finds equal to itself. The text of both values is built only on a mismatch.
testing::AssertionResult Same(const PrefValue& expected, const PrefValue& actual) {
    if (engine::SameValue(expected, actual)) return testing::AssertionSuccess();
    auto show = [](const PrefValue& v) {
        return std::string(engine::PrefTypeName(engine::TypeOf(v))) + " " +
               std::visit(
                   [](const auto& x) {
                       std::ostringstream s;
                       // Nine significant digits tell any two different floats apart: 0.1f shows
                       // as 0.100000001 and not as 0.1.
                       s.precision(9);
                       s << x;
                       return s.str();
                   },
                   v);
    };
    return testing::AssertionFailure() << "expected " << show(expected) << ", got " << show(actual);
}

// --- Behaviour shared by both backends -------------------------------------------------------

enum class Store { Memory, File };

// Gives each test a store on the backend its parameter selects, with a scratch directory that the
// memory backend leaves unused.
class PrefsStore : public testing::TestWithParam<Store> {
  protected:
    // For a file, a second call finds what the first store saved. For memory it would start empty,
    // which is why only the file case is reopened.
    std::unique_ptr<Preferences> Open() {
        return GetParam() == Store::Memory ? Preferences::InMemory()
                                           : Preferences::OpenFile(dir_.file());
    }
    // Runs the check on the live store and, for a file, again on the file read back.
    void CheckLiveAndReopened(const std::function<void(const Preferences&)>& check) {
        {
            SCOPED_TRACE("live");
            check(*prefs);
        }
        if (GetParam() == Store::File) {
            // The commit sends the changes before the store closes, and the reset closes the old
            // store before the new one opens, so the values must come from the file. The reopened
            // store stays in prefs, and a test can go on writing to it.
            prefs->Commit();
            prefs.reset();
            prefs = Open();
            SCOPED_TRACE("reopened");
            check(*prefs);
        }
    }

    // Declared before prefs because Open() in the next initializer needs the directory. Members
    // are destroyed in reverse, so the store also closes before its directory is removed.
    ScratchDir dir_;
    std::unique_ptr<Preferences> prefs = Open();
};

TEST_P(PrefsStore, AbsentKeyYieldsTheReadersDefaultAndCreatesNothing) {
    EXPECT_EQ(prefs->GetInt("Level"), 0);
    EXPECT_EQ(prefs->GetInt("Level", 1), 1);
    EXPECT_EQ(prefs->GetInt("Restart", -1), -1);
    EXPECT_EQ(prefs->GetFloat("Render"), 0.0f);
    EXPECT_EQ(prefs->GetFloat("Render", 1.5f), 1.5f);
    EXPECT_EQ(prefs->GetString("PlayerName"), "");
    EXPECT_EQ(prefs->GetString("Note_title", "Sugarloop"), "Sugarloop");
    // The reads above passed defaults such as 1 and "Sugarloop". An empty store afterwards shows
    // that a default is handed back and not stored.
    CheckLiveAndReopened([](const Preferences& p) {
        EXPECT_FALSE(p.HasKey("Level"));
        EXPECT_TRUE(p.Entries().empty());
    });
}

TEST_P(PrefsStore, KeyIsReadOnlyAsTheTypeItWasWritten) {
    const struct {
        const char* key;
        PrefValue value;
    } written[] = {{"i", 7}, {"f", 2.5f}, {"s", std::string("seven")}};
    for (const auto& w : written) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // The visitor is instantiated once for each type in the variant, and if constexpr
                // drops the calls that do not match. With a plain if, SetInt would have to compile
                // for a string too.
                if constexpr (std::is_same_v<T, int>) prefs->SetInt(w.key, v);
                if constexpr (std::is_same_v<T, float>) prefs->SetFloat(w.key, v);
                if constexpr (std::is_same_v<T, std::string>) prefs->SetString(w.key, v);
            },
            w.value);
    }
    CheckLiveAndReopened([&](const Preferences& p) {
        for (const auto& w : written) {
            SCOPED_TRACE(w.key);
            const PrefType t = engine::TypeOf(w.value);
            EXPECT_TRUE(p.HasKey(w.key));
            // The defaults differ from the stored values, so a conversion would show. Key "f"
            // holds 2.5f, and GetInt must give -3, not a truncated 2.
            EXPECT_EQ(p.GetInt(w.key, -3), t == PrefType::Int ? 7 : -3);
            EXPECT_EQ(p.GetFloat(w.key, -3.5f), t == PrefType::Float ? 2.5f : -3.5f);
            EXPECT_EQ(p.GetString(w.key, "def"), t == PrefType::String ? "seven" : "def");
        }
    });
}

TEST_P(PrefsStore, WritingAnotherTypeReplacesTheKey) {
    // "k" changes type after a commit, so a stored entry has to be replaced. "m" goes from float
    // to int within one uncommitted frame, so just its last type may reach the storage.
    prefs->SetInt("k", 1);
    prefs->Commit();
    prefs->SetString("k", "one");
    prefs->SetFloat("m", 1.0f);
    prefs->SetInt("m", 2);
    CheckLiveAndReopened([](const Preferences& p) {
        EXPECT_EQ(p.GetInt("k", -1), -1);
        EXPECT_EQ(p.GetString("k"), "one");
        EXPECT_EQ(p.GetFloat("m", -1.0f), -1.0f);
        EXPECT_EQ(p.GetInt("m"), 2);
        const auto entries = p.Entries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].type(), PrefType::String);
        EXPECT_EQ(entries[1].type(), PrefType::Int);
    });
}

TEST_P(PrefsStore, ValuesAndKeysRoundTripExactly) {
    // The keys must be distinct, since the check below counts them. Strings with a zero byte pass
    // their length, as "a\0b" would otherwise end after the "a". Some keys and values are not
    // valid UTF-8, one key looks like SQL and one is empty: each has to come back byte for byte.
    const std::vector<std::pair<std::string, PrefValue>> cases = {
        {"int max", std::numeric_limits<int>::max()},
        {"int min", std::numeric_limits<int>::min()},
        {"int zero", 0},
        {"float tenth", 0.1f},
        {"float third", 1.0f / 3.0f},
        {"float negative zero", -0.0f},
        {"float smallest", std::numeric_limits<float>::denorm_min()},
        {"float max", std::numeric_limits<float>::max()},
        {"float lowest", std::numeric_limits<float>::lowest()},
        {"float infinity", std::numeric_limits<float>::infinity()},
        {"float nan", std::numeric_limits<float>::quiet_NaN()},
        {"float whole", 3.0f},
        {"string empty", std::string()},
        {"string unicode", std::string("S\xC3\xBC\xC3\x9F \xF0\x9F\x8D\xA9")},
        {"string zero byte", std::string("a\0b", 3)},
        {"string invalid utf-8", std::string("\xC3\x28 \xFF\xFE \xED\xA0\x80")},
        {std::string("key \xF0\x28\x8C"), std::string("\x80")},
        {"string digits", std::string("000300")},
        {"string long", std::string(100000, 'x')},
        {"x'); DROP TABLE prefs; --", std::string("quote ' \" ; --")},
        {"", 5},
        {std::string("key\0zero", 8), 6},
    };
    for (const auto& [key, value] : cases) {
        // The key is captured through an initializer because a lambda could not capture a
        // structured binding before C++20.
        std::visit(
            [&, k = key](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int>) prefs->SetInt(k, v);
                if constexpr (std::is_same_v<T, float>) prefs->SetFloat(k, v);
                if constexpr (std::is_same_v<T, std::string>) prefs->SetString(k, v);
            },
            value);
    }
    CheckLiveAndReopened([&](const Preferences& p) {
        // Collecting the entries by key makes the check independent of their order. The size test
        // comes first so that a surplus key fails as well as a missing one.
        std::map<std::string, PrefValue> got;
        for (const auto& e : p.Entries()) got.emplace(e.key, e.value);
        ASSERT_EQ(got.size(), cases.size());
        for (const auto& [key, value] : cases) {
            ASSERT_TRUE(got.count(key)) << key;
            EXPECT_TRUE(Same(value, got.at(key))) << key;
        }
        // A NaN is unequal to itself and -0.0f equals 0.0f, so neither value could be verified
        // with an ordinary comparison.
        EXPECT_TRUE(std::isnan(p.GetFloat("float nan")));
        EXPECT_TRUE(std::signbit(p.GetFloat("float negative zero")));
    });
}

TEST_P(PrefsStore, DeleteKeyAndDeleteAll) {
    prefs->SetInt("a", 1);
    prefs->SetInt("b", 2);
    prefs->SetInt("c", 3);
    prefs->Commit();
    // "b" is already committed, so its deletion has to reach the storage. Deleting a key that was
    // never there must change nothing, which leaves "a" and "c".
    prefs->DeleteKey("b");
    prefs->DeleteKey("never there");
    CheckLiveAndReopened([](const Preferences& p) {
        EXPECT_FALSE(p.HasKey("b"));
        EXPECT_EQ(p.GetInt("b", -1), -1);
        EXPECT_EQ(p.Entries().size(), 2u);
    });

    // DeleteAll affects just what came before it in the frame. The committed "a" and "c" go, "d"
    // written afterwards stays, and "e" is written and deleted again before it is ever stored.
    prefs->DeleteAll();
    prefs->SetInt("d", 4);
    prefs->SetInt("e", 5);
    prefs->DeleteKey("e");
    CheckLiveAndReopened([](const Preferences& p) {
        const auto entries = p.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].key, "d");
        EXPECT_EQ(p.GetInt("d"), 4);
    });
}

TEST_P(PrefsStore, EntriesAreSortedByKeyWithTheirTypes) {
    // Written in an order that is not the sorted one, so the expected Coins, Render, Shapes cannot
    // come from insertion order.
    prefs->SetString("Shapes", "100000");
    prefs->SetInt("Coins", 100);
    prefs->SetFloat("Render", 0.25f);
    CheckLiveAndReopened([](const Preferences& p) {
        const auto entries = p.Entries();
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].key, "Coins");
        EXPECT_EQ(entries[0].type(), PrefType::Int);
        EXPECT_EQ(std::get<int>(entries[0].value), 100);
        EXPECT_EQ(entries[1].key, "Render");
        EXPECT_EQ(entries[1].type(), PrefType::Float);
        EXPECT_EQ(entries[2].key, "Shapes");
        EXPECT_EQ(engine::PrefTypeName(entries[2].type()), "string");
    });
}

// gtest builds test names from these strings, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Backends, PrefsStore, testing::Values(Store::Memory, Store::File),
                         [](const auto& info) {
                             return info.param == Store::Memory ? "Memory" : "File";
                         });

// --- Commit batching -------------------------------------------------------------------------

// Records what reaches the storage; refuses while `refuse` is set.
class RecordingBackend : public engine::PreferenceBackend {
  public:
    // Kept apart from the backend because Preferences owns and destroys the backend. The test
    // still reads these records after the store is gone.
    struct Shared {
        std::vector<PrefBatch> applied;
        int refused = 0;
        bool refuse = false;
    };
    // Holds a reference, so the Shared object has to be declared before the store. Closing the
    // store may still call Apply and write into it.
    explicit RecordingBackend(Shared& s) : s_(s) {}
    // The store starts with one entry, which lets a test delete or carry over a key that this
    // session did not write.
    engine::PrefMap Load() override { return {{"old", 1}}; }
    // A refused batch is counted but not recorded, so applied holds exactly what the storage
    // accepted. Returning false is how the store learns that the save failed.
    bool Apply(const PrefBatch& batch) override {
        if (s_.refuse) {
            ++s_.refused;
            return false;
        }
        s_.applied.push_back(batch);
        return true;
    }

  private:
    Shared& s_;
};

// Turns a batch into one line such as "clear;a=int;old deleted;". A change without a value is a
// deletion. Values are not shown, so a test that cares about them compares them separately.
std::string Describe(const PrefBatch& b) {
    std::string out = b.clearAll ? "clear;" : "";
    for (const auto& c : b.changes) {
        out += c.key + (c.value ? "=" + std::string(engine::PrefTypeName(engine::TypeOf(*c.value)))
                                : " deleted");
        out += ";";
    }
    return out;
}

TEST(PrefsCommit, SendsOneBatchPerChangedFrameWithTheLatestChangePerKey) {
    RecordingBackend::Shared rec;
    Preferences prefs(std::make_unique<RecordingBackend>(rec));
    EXPECT_EQ(prefs.GetInt("old"), 1);

    prefs.SetInt("a", 1);
    prefs.SetInt("a", 2);
    prefs.SetFloat("b", 1.0f);
    prefs.DeleteKey("absent");
    prefs.DeleteKey("old");
    prefs.Commit();
    ASSERT_EQ(rec.applied.size(), 1u);
    // Five calls become three changes, listed by key. The two writes to "a" merge into one, and
    // deleting "absent" leaves no trace because there was nothing to delete.
    EXPECT_EQ(Describe(rec.applied[0]), "a=int;b=float;old deleted;");
    EXPECT_TRUE(Same(2, *rec.applied[0].changes[0].value));

    // A frame without changes, or one that rewrites what is stored, costs nothing.
    prefs.Commit();
    prefs.SetInt("a", 2);
    prefs.SetFloat("b", 1.0f);
    // "old" is already gone from the storage, so this repeat is no change either, like the two
    // rewrites above it.
    prefs.DeleteKey("old");
    EXPECT_FALSE(prefs.HasPendingChanges());
    prefs.Commit();
    EXPECT_EQ(rec.applied.size(), 1u);

    // This write precedes the DeleteAll and is swallowed by it: the batch holds the clear and "c",
    // with no entry for "b".
    prefs.SetFloat("b", -1.0f);
    prefs.DeleteAll();
    prefs.SetString("c", "x");
    prefs.Commit();
    ASSERT_EQ(rec.applied.size(), 2u);
    EXPECT_EQ(Describe(rec.applied[1]), "clear;c=string;");
}

TEST(PrefsCommit, RefusedChangesAreRetriedEveryFewSecondsWithTheWholeStoreInOneBatch) {
    // The capture starts before the store is created, so messages from its whole life are seen.
    engine::Log::Capture log;
    RecordingBackend::Shared rec;
    Preferences prefs(std::make_unique<RecordingBackend>(rec));
    EXPECT_EQ(prefs.savingStatus().state, engine::SavingState::Saving);
    rec.refuse = true;
    prefs.SetInt("a", 1);
    prefs.Commit();
    EXPECT_EQ(rec.refused, 1);
    EXPECT_EQ(prefs.savingStatus().state, engine::SavingState::NotSaving);
    EXPECT_FALSE(prefs.savingStatus().reason.empty());
    EXPECT_TRUE(log.Contains("failed"));

    // Frames go on without asking the storage again until the retry is due.
    prefs.SetInt("b", 2);
    // Starts at 1 and so makes one commit fewer than the retry period. The commit after the loop
    // is the one that falls due and raises the count from 1 to 2.
    for (int i = 1; i < Preferences::kRetryEveryCommits; ++i) prefs.Commit();
    EXPECT_EQ(rec.refused, 1);
    EXPECT_EQ(prefs.GetInt("a"), 1) << "reads see the latest values";
    EXPECT_EQ(prefs.GetInt("b"), 2);
    prefs.Commit();
    EXPECT_EQ(rec.refused, 2);
    EXPECT_TRUE(prefs.HasPendingChanges());

    rec.refuse = false;
    prefs.SetInt("c", 3);
    prefs.DeleteKey("old");
    // Stops at the first accepted batch. The bound of one full period is enough, because the wait
    // is counted from the last refusal.
    for (int i = 0; i < Preferences::kRetryEveryCommits && rec.applied.empty(); ++i) prefs.Commit();
    ASSERT_EQ(rec.applied.size(), 1u);
    // After a refusal the batch is a clear followed by the full store. "old" needs no deletion of
    // its own: the clear removes it and it is not written back.
    EXPECT_EQ(Describe(rec.applied[0]), "clear;a=int;b=int;c=int;");
    EXPECT_FALSE(prefs.HasPendingChanges());
    EXPECT_EQ(prefs.savingStatus().state, engine::SavingState::Saving);
    EXPECT_TRUE(log.Contains("works again"));

    // Saving again goes back to this frame's changes only.
    prefs.SetInt("d", 4);
    prefs.Commit();
    ASSERT_EQ(rec.applied.size(), 2u);
    EXPECT_EQ(Describe(rec.applied[1]), "d=int;");
}

TEST(PrefsCommit, ClosingTriesAtOnceWhateverTheRetryWait) {
    RecordingBackend::Shared rec;
    {
        Preferences prefs(std::make_unique<RecordingBackend>(rec));
        rec.refuse = true;
        prefs.SetInt("a", 1);
        // This refusal starts the retry wait. The storage accepts again right after it, but no
        // further Commit is called, so the save can only come from closing the store.
        prefs.Commit();
        rec.refuse = false;
        prefs.SetInt("b", 2);
    }
    ASSERT_EQ(rec.applied.size(), 1u);
    // "old" was merely loaded and never touched, yet it is in the batch: after a refusal the whole
    // store is sent, and the clear would otherwise lose it.
    EXPECT_EQ(Describe(rec.applied[0]), "clear;a=int;b=int;old=int;");
}

// Writes from every part of a frame: its tick, an end-of-frame routine, its own OnDestroy.
struct FrameWriter : engine::Behaviour<FrameWriter> {
    // Lets a test run code from inside the component's Update, in the middle of a frame.
    std::function<void(FrameWriter&)> onUpdate;
    void Start() override { StartRoutine(Late()); }
    void Update() override {
        // The frame number differs from frame to frame, so the write counts as a change. Rewriting
        // a constant would leave nothing to commit.
        prefs().SetInt("tick", static_cast<int>(world().frameCount()));
        if (onUpdate) onUpdate(*this);
    }
    void OnDestroy() override { prefs().SetInt("gone", 1); }
    // Never finishes by itself: it sleeps until the end of a frame, writes, and waits for the next
    // one.
    engine::Routine Late() {
        for (;;) {
            co_await engine::EndOfFrame{};
            prefs().SetInt("late", static_cast<int>(world().frameCount()));
        }
    }
    Preferences& prefs() const { return world().prefs(); }
};

TEST(PrefsCommit, TheLoopSendsEachFramesChangesInOneBatchAtItsVeryEnd) {
    RecordingBackend::Shared rec;
    engine::World w;
    w.AttachPreferences(std::make_unique<Preferences>(std::make_unique<RecordingBackend>(rec)));
    w.scenes().Register(0, "Next",
                        [](engine::World& world) { world.prefs().SetString("scene", "Next"); });
    auto* writer = w.CreateNode("writer")->AddComponent<FrameWriter>();

    w.Frame(1.f / 60);
    ASSERT_EQ(rec.applied.size(), 1u);
    // Start, Update and the end-of-frame routine all ran in this first frame, and the loop
    // committed once after them without a Commit in the test.
    EXPECT_EQ(Describe(rec.applied[0]), "late=int;tick=int;");

    // Destruction and a scene load come after the end-of-frame routines; they still count.
    writer->onUpdate = [&](FrameWriter& self) {
        self.onUpdate = nullptr;
        w.Destroy(&self.node());
        w.scenes().LoadScene(0);
    };
    w.Frame(1.f / 60);
    ASSERT_EQ(rec.applied.size(), 2u);
    // The node is destroyed from its own Update, but "late" is still written in that frame. Writes
    // from OnDestroy and from the scene's builder join the same batch, so the commit has to come
    // after both.
    EXPECT_EQ(Describe(rec.applied[1]), "gone=int;late=int;scene=string;tick=int;");
    EXPECT_FALSE(w.prefs().HasPendingChanges());

    // The writer is gone by now, so nothing changes in these frames and their commits must not
    // reach the backend.
    w.RunFrames(3);
    EXPECT_EQ(rec.applied.size(), 2u) << "frames without changes write nothing";
}

// --- The SQLite file -------------------------------------------------------------------------

TEST(PrefsFile, OnlyCommittedChangesReachTheFile) {
    ScratchDir dir;
    auto writer = Preferences::OpenFile(dir.file());
    writer->SetInt("Coins", 100);
    writer->Commit();
    writer->SetInt("Coins", 250);
    writer->SetInt("Level", 2);
    // Opens a second store on the same file while the writer is still open. It reads 100 because
    // the 250 exists just in the writer's memory until the next commit.
    EXPECT_EQ(Preferences::OpenFile(dir.file())->GetInt("Coins"), 100);
    EXPECT_FALSE(Preferences::OpenFile(dir.file())->HasKey("Level"));
    writer->Commit();
    EXPECT_EQ(Preferences::OpenFile(dir.file())->GetInt("Coins"), 250);
    EXPECT_EQ(Preferences::OpenFile(dir.file())->GetInt("Level"), 2);
}

TEST(PrefsFile, OpenDefaultCreatesTheOverrideDirectory) {
    ScratchDir dir;
    const fs::path save = dir.path() / "nested" / "save";
    EXPECT_EQ(engine::DefaultDataDirectory(save), save);
    // The returned store is a temporary. It closes at the end of the statement, and closing saves
    // the value. Both "nested" and "save" have to be created on the way.
    Preferences::OpenDefault(save)->SetInt("Level", 3);
    EXPECT_TRUE(fs::is_regular_file(save / "prefs.sqlite3"));
    EXPECT_EQ(Preferences::OpenDefault(save)->GetInt("Level"), 3);
}

// What the store holds is the player's own, whatever the umask would let others have.
TEST(PrefsFile, TheStoreAndTheFoldersMadeForItAreTheOwnersAlone) {
    ScratchDir dir;
    // With a mask of 0 the system removes no permission bits, so the modes seen below are the ones
    // the store set itself. The mask belongs to the whole process and is restored after the block.
    // The checks in between are EXPECTs, which do not leave the function early.
    const mode_t before = umask(0);
    const fs::path save = dir.path() / "share" / "sugarloop";
    {
        auto prefs = Preferences::OpenDefault(save);
        prefs->SetInt("Level", 3);
        prefs->Commit();
        // Runs while the store is open, because SQLite removes the -wal file when the last
        // connection closes cleanly. The 0777 mask drops the file type bits from st_mode.
        auto mode = [](const fs::path& p) {
            struct stat st {};
            EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
            return st.st_mode & 0777;
        };
        EXPECT_EQ(mode(dir.path() / "share"), 0700u);
        EXPECT_EQ(mode(save), 0700u);
        EXPECT_EQ(mode(save / "prefs.sqlite3"), 0600u);
        EXPECT_EQ(mode(save / "prefs.sqlite3-wal"), 0600u) << "the journal follows the file";
    }
    umask(before);
    EXPECT_EQ(Preferences::OpenDefault(save)->GetInt("Level"), 3);
}

// One way to spoil a store file: make is given the path where the store will be opened and leaves
// the bad file there.
struct Damage {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool setAside;  // false: the file holds nothing and is simply used
};

// Only SQLite's "corrupt" and "not a database", or a database that is not a preference store,
// set a file aside.

class PrefsDamagedFile : public testing::TestWithParam<Damage> {};

TEST_P(PrefsDamagedFile, IsSetAsideAndTheGameStartsEmpty) {
    ScratchDir dir;
    GetParam().make(dir.file());
    // Taken before the store is opened, so that the copy can be compared with the file as it was
    // found.
    const std::string before = ReadBytes(dir.file());

    {
        engine::Log::Capture log;
        auto prefs = Preferences::OpenFile(dir.file());
        const auto copies = dir.DamagedCopies();
        if (!GetParam().setAside) {
            EXPECT_TRUE(copies.empty());
            EXPECT_FALSE(log.Contains("damaged"));
            EXPECT_TRUE(log.Contains("is empty")) << "the fresh start is logged";
        } else {
            // An ASSERT, because the checks below read copies[0].
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_TRUE(log.Contains("damaged"));
            EXPECT_TRUE(log.Contains(copies[0].string())) << "the log line names the copy";
            EXPECT_EQ(ReadBytes(copies[0]), before) << "the copy is kept as it was found";
        }
        const engine::SavingStatus status = prefs->savingStatus();
        EXPECT_EQ(status.state, GetParam().setAside ? engine::SavingState::SetAsideDamaged
                                                    : engine::SavingState::Saving);
        if (GetParam().setAside) {
            EXPECT_EQ(status.damagedCopy, copies[0]);
        }
        EXPECT_TRUE(prefs->Entries().empty());
        // Saved when the store closes at the end of this block. The reopening below depends on it.
        prefs->SetInt("Level", 4);
    }
    // The fresh file works and is not taken for damaged again.
    engine::Log::Capture log;
    // Uses a new capture, since the first one may already hold the word "damaged". The fresh file
    // must load normally, and the number of copies must not grow.
    EXPECT_EQ(Preferences::OpenFile(dir.file())->GetInt("Level"), 4);
    EXPECT_FALSE(log.Contains("damaged"));
    EXPECT_EQ(dir.DamagedCopies().size(), GetParam().setAside ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsDamagedFile,
    testing::Values(Damage{"NotADatabase",
                           [](const fs::path& f) {
                               WriteBytes(f, "Coins=100\nLevel=3\n" + std::string(5000, '#'));
                           },
                           true},
                    Damage{"HeaderWiped",
                           [](const fs::path& f) {
                               // The helper has closed its store by the time it returns, so the
                               // bytes read next are a complete file. A SQLite file starts with a
                               // fixed 16-byte signature. Zeroing it leaves the pages behind it
                               // intact but makes the file unrecognisable.
                               WriteHealthyStore(f);
                               std::string b = ReadBytes(f);
                               std::fill_n(b.begin(), 16, '\0');
                               WriteBytes(f, b);
                           },
                           true},
                    Damage{"Truncated",
                           [](const fs::path& f) {
                               WriteHealthyStore(f);
                               // Keeps 3 * 4096 + 100 = 12388 bytes: three whole pages and a piece
                               // of the fourth. The header still looks valid, but it describes a
                               // longer file.
                               WriteBytes(f, ReadBytes(f).substr(0, 3 * 4096 + 100));
                           },
                           true},
                    Damage{"PageScribbled",
                           [](const fs::path& f) {
                               WriteHealthyStore(f);
                               std::string b = ReadBytes(f);
                               // The fixed seed writes the same bytes on each run. They cover
                               // offsets 4096 to 8191, the second page, so the header on the first
                               // page stays valid and the damage lies behind it.
                               std::mt19937 rng(7);
                               for (size_t i = 4096; i < 2 * 4096; ++i)
                                   b[i] = static_cast<char>(rng());
                               WriteBytes(f, b);
                           },
                           true},
                    Damage{"ForeignDatabase",
                           [](const fs::path& f) { Sql(f, "CREATE TABLE settings(a, b)"); }, true},
                    Damage{
                        "WrongColumns",
                        [](const fs::path& f) {
                            // The table name and the format version are right, but there is no
                            // value column. Matching those two alone must not be enough to accept
                            // the file.
                            Sql(f,
                                "CREATE TABLE prefs(key TEXT PRIMARY KEY); PRAGMA user_version=1");
                        },
                        true},
                    Damage{"EmptyFile", [](const fs::path& f) { WriteBytes(f, ""); }, false},
                    // Shorter than any database: SQLite would take it for an empty one.
                    Damage{"OneByte", [](const fs::path& f) { WriteBytes(f, "x"); }, true},
                    Damage{"ShortOfAHeader",
                           [](const fs::path& f) { WriteBytes(f, "SQLite format 3"); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrefsFile, AnIntegerBeyond32BitsIsHeldAtTheNearestEndAndLogged) {
    ScratchDir dir;
    // Creates a valid store first, so that the table for the INSERT below exists.
    Preferences::OpenFile(dir.file())->SetInt("Level", 5);
    Sql(dir.file(),
        "INSERT OR REPLACE INTO prefs VALUES('Coins', 4294967296), ('Debt', -9000000000), "
        "('Level', 7)");
    engine::Log::Capture log;
    auto prefs = Preferences::OpenFile(dir.file());
    // 4294967296 is 2 to the 32nd, whose low 32 bits are zero, so plain truncation would give 0.
    // The store must give 2147483647, and for the debt the lowest int.
    EXPECT_EQ(prefs->FindInt("Coins"), std::numeric_limits<int>::max());
    EXPECT_EQ(prefs->FindInt("Debt"), std::numeric_limits<int>::min());
    EXPECT_EQ(prefs->GetInt("Level"), 7);
    EXPECT_TRUE(
        log.Contains("\"Coins\" holds 4294967296, beyond a 32-bit integer; read as "
                     "2147483647"));
    EXPECT_TRUE(log.Contains("\"Debt\" holds -9000000000"));
    EXPECT_FALSE(log.Contains("Level"));
}

TEST(PrefsFile, UnusableDirectoryFallsBackToMemory) {
    ScratchDir dir;
    // A regular file stands where the path needs a directory, so the store's folder cannot be
    // created, whatever the user's permissions.
    WriteBytes(dir.path() / "blocker", "a file where a directory should be");
    engine::Log::Capture log;
    auto prefs = Preferences::OpenFile(dir.path() / "blocker" / "prefs.sqlite3");
    EXPECT_TRUE(log.Contains("memory only"));
    prefs->SetInt("Level", 2);
    prefs->Commit();
    EXPECT_EQ(prefs->GetInt("Level"), 2);
    // The commit succeeds here because the store runs on memory, so nothing stays pending although
    // the status is NotSaving. When an existing file refuses a write, the changes do stay pending.
    EXPECT_FALSE(prefs->HasPendingChanges());
    EXPECT_EQ(prefs->savingStatus().state, engine::SavingState::NotSaving);
    EXPECT_NE(prefs->savingStatus().reason.find("blocker"), std::string::npos);
}

// --- Faults of the machine -------------------------------------------------------------------

// Makes SQLite's own system calls fail for the files of one directory, the way a full disk, a
// file-size limit, a failing disk or missing permissions make them fail.
// ReadOnlyFolder: nothing in the directory may be created or opened for writing, as in a
// read-only folder or mount (root is not stopped by permission bits, so tests cannot use them).
enum class Fault { None, DiskFull, SizeLimit, IoError, ReadOnly, NoAccess, ReadOnlyFolder };

// SQLite's system call hooks are plain function pointers without a user argument. The static
// replacements therefore find their object through active_, which allows one instance at a time.
class FileFaults {
  public:
    // The trailing slash makes the prefix test match files inside this directory and not in a
    // neighbour whose name merely starts the same way.
    explicit FileFaults(fs::path dir) : dir_(dir.string() + "/") {
        vfs_ = sqlite3_vfs_find(nullptr);
        // The call names and signatures used below belong to SQLite's "unix" VFS, so the test has
        // to run on that one.
        EXPECT_EQ(std::string(vfs_->zName), "unix");
        // Set before the first Install, because a replacement reads active_ as soon as it is
        // called.
        active_ = this;
        Install("open", reinterpret_cast<sqlite3_syscall_ptr>(&Open));
        Install("pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&Pwrite));
        Install("write", reinterpret_cast<sqlite3_syscall_ptr>(&Write));
        Install("ftruncate", reinterpret_cast<sqlite3_syscall_ptr>(&Ftruncate));
    }
    ~FileFaults() {
        // A null pointer makes the VFS go back to its default for that call. This comes before
        // active_ is cleared, so no replacement can run without an object.
        for (const char* name : {"open", "pwrite64", "write", "ftruncate"})
            vfs_->xSetSystemCall(vfs_, name, nullptr);
        active_ = nullptr;
    }
    void Set(Fault f) { fault_ = f; }
    // Tests compare this count before and after a commit to see whether the storage was tried at
    // all.
    int refused() const { return refused_; }  // calls failed so far

  private:
    // Remembers the current call before replacing it, because the replacement forwards to it when
    // no fault applies.
    void Install(const char* name, sqlite3_syscall_ptr fn) {
        originals_[name] = vfs_->xGetSystemCall(vfs_, name);
        ASSERT_EQ(vfs_->xSetSystemCall(vfs_, name, fn), SQLITE_OK) << name;
    }
    template <class Fn>
    static Fn Original(const char* name) {
        // The caller supplies the exact function type, since the VFS stores the calls as one
        // generic pointer type. at() throws for a name that was never installed.
        return reinterpret_cast<Fn>(active_->originals_.at(name));
    }
    static bool Under(const std::string& path) { return path.rfind(active_->dir_, 0) == 0; }
    // Write calls receive just a descriptor, so the path is looked up through /proc, which ties
    // this to Linux. readlink adds no terminator, hence the explicit length. A failed lookup gives
    // an empty path, which is not under the directory and so meets no fault.
    static std::string PathOf(int fd) {
        char buf[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = readlink(link.c_str(), buf, sizeof buf);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }
    // The error a write to the directory meets, 0 for none.
    static int WriteError(int fd) {
        // The permission faults give 0 here because they act when a file is opened. The path is
        // looked up only once an error is set, so ordinary writes skip that cost.
        const Fault f = active_->fault_;
        const int err = f == Fault::DiskFull    ? ENOSPC
                        : f == Fault::SizeLimit ? EFBIG
                        : f == Fault::IoError   ? EIO
                                                : 0;
        return err != 0 && Under(PathOf(fd)) ? err : 0;
    }
    // Fails the way a system call does, with errno set and -1 returned, so SQLite takes its normal
    // error path.
    static int Refuse(int err) {
        ++active_->refused_;
        errno = err;
        return -1;
    }
    static int Open(const char* path, int flags, int mode) {
        const Fault f = active_->fault_;
        // The main file without its -wal and -shm companions. NoAccess and ReadOnly stop only this
        // one, while ReadOnlyFolder covers everything in the directory.
        const bool store = Under(path) && !std::string_view(path).ends_with("-wal") &&
                           !std::string_view(path).ends_with("-shm");
        // O_RDONLY is 0, so a non-zero access mode means the file is wanted for writing. Under
        // ReadOnly a plain read still goes through, and SQLite can fall back to it.
        if (store && (f == Fault::NoAccess || (f == Fault::ReadOnly && (flags & O_ACCMODE) != 0)))
            return Refuse(EACCES);
        if (f == Fault::ReadOnlyFolder && Under(path) &&
            ((flags & O_ACCMODE) != 0 || (flags & O_CREAT) != 0)) {
            struct stat st {};
            // Gives the error the system would: a missing file opened without O_CREAT does not
            // exist (ENOENT), while an existing one, or one to be created, is forbidden (EACCES).
            return Refuse(stat(path, &st) == 0 || (flags & O_CREAT) != 0 ? EACCES : ENOENT);
        }
        return Original<int (*)(const char*, int, int)>("open")(path, flags, mode);
    }
    static ssize_t Pwrite(int fd, const void* buf, size_t n, off_t at) {
        if (const int err = WriteError(fd)) return Refuse(err);
        return Original<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64")(fd, buf, n, at);
    }
    static ssize_t Write(int fd, const void* buf, size_t n) {
        if (const int err = WriteError(fd)) return Refuse(err);
        return Original<ssize_t (*)(int, const void*, size_t)>("write")(fd, buf, n);
    }
    static int Ftruncate(int fd, off_t size) {
        // Only growing a file can meet a size limit or a bad block; a full disk keeps it sparse.
        struct stat st {};
        // Shrinking, or keeping the size, is let through under each fault, as it needs no new
        // space. If fstat fails, the call also goes to the original.
        const bool grows = fstat(fd, &st) == 0 && size > st.st_size;
        if (const int err = WriteError(fd); grows && err != 0 && err != ENOSPC) return Refuse(err);
        return Original<int (*)(int, off_t)>("ftruncate")(fd, size);
    }

    static inline FileFaults* active_ = nullptr;
    sqlite3_vfs* vfs_ = nullptr;
    std::string dir_;
    Fault fault_ = Fault::None;
    int refused_ = 0;
    std::map<std::string, sqlite3_syscall_ptr> originals_;
};

// "Level" as the file holds it, read past the preference store: shared, or alone when a full
// disk does not let SQLite rebuild its shared index.
int StoredLevel(const fs::path& file) {
    // The first pass opens read-only. If it finds no value, the second opens for writing in
    // exclusive mode, where SQLite keeps the journal's index in its own memory and needs no -shm
    // file. -1 means not found, so a stored -1 could not be told apart.
    for (const bool alone : {false, true}) {
        sqlite3* db = nullptr;
        sqlite3_stmt* s = nullptr;
        int level = -1;
        if (sqlite3_open_v2(file.c_str(), &db, alone ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY,
                            nullptr) == SQLITE_OK &&
            (!alone || sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr,
                                    nullptr) == SQLITE_OK) &&
            sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'Level'", -1, &s,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            level = sqlite3_column_int(s, 0);
        // Runs on each path, successful or not: sqlite3_open_v2 usually gives a handle even on
        // failure, and both calls accept null. The statement goes first, since a connection with
        // an open statement refuses to close.
        sqlite3_finalize(s);
        sqlite3_close(db);
        if (level != -1) return level;
    }
    return -1;
}

// Commits until a retry has happened (or one retry period has passed).
void CommitThroughARetry(Preferences& prefs) {
    // A retry falls due at the latest one full period after the last refusal, so this many commits
    // reach it. The loop ends early once nothing is pending.
    for (int i = 0; i < Preferences::kRetryEveryCommits && prefs.HasPendingChanges(); ++i)
        prefs.Commit();
}

struct WriteFault {
    const char* name;
    Fault fault;
    const char* reason;  // part of what the status says
};

class PrefsWriteFault : public testing::TestWithParam<WriteFault> {};

TEST_P(PrefsWriteFault, KeepsTheFileAndTheGameAndSavesEverythingOnceItPasses) {
    ScratchDir dir;
    // Created after the directory and before the stores, so it is destroyed after the stores have
    // closed and their last writes still meet the chosen fault.
    FileFaults faults(dir.path());
    engine::Log::Capture log;
    auto prefs = Preferences::OpenFile(dir.file());
    prefs->SetInt("Level", 5);
    prefs->SetInt("Coins", 300);
    prefs->SetInt("Restart", 2);
    // Puts level 5 in the file before the fault begins. The checks below tell this value from the
    // 6 that is held only in memory.
    prefs->Commit();

    faults.Set(GetParam().fault);
    prefs->SetInt("Level", 6);
    prefs->Commit();
    engine::SavingStatus status = prefs->savingStatus();
    EXPECT_EQ(status.state, engine::SavingState::NotSaving);
    EXPECT_NE(status.reason.find(GetParam().reason), std::string::npos) << status.reason;
    EXPECT_EQ(prefs->GetInt("Level"), 6);
    EXPECT_EQ(StoredLevel(dir.file()), 5) << "the saved progress stays as it was";
    {
        // A game started meanwhile finds its progress and sets nothing aside.
        auto second = Preferences::OpenFile(dir.file());
        EXPECT_EQ(second->GetInt("Level"), 5);
        EXPECT_EQ(second->GetInt("Coins"), 300);
        // This store closes at the end of the block while the fault is still set, so its attempt
        // to save is refused.
        second->SetInt("Level", 1);  // and cannot save it either
    }

    // The game goes on; the storage is left alone until the retry is due.
    const int refusedBefore = faults.refused();
    prefs->SetInt("Coins", 400);
    prefs->DeleteKey("Restart");
    for (int i = 1; i < Preferences::kRetryEveryCommits; ++i) prefs->Commit();
    // The count covers refusals from both stores, so the baseline was taken after the second one
    // had closed. An unchanged count shows that these commits made no failing call.
    EXPECT_EQ(faults.refused(), refusedBefore);
    prefs->Commit();
    // Compares with "greater than" because one retry may be refused in more than one system call.
    EXPECT_GT(faults.refused(), refusedBefore);
    EXPECT_TRUE(prefs->HasPendingChanges());

    faults.Set(Fault::None);
    prefs->SetInt("Level", 7);
    CommitThroughARetry(*prefs);
    EXPECT_FALSE(prefs->HasPendingChanges());
    EXPECT_EQ(prefs->savingStatus().state, engine::SavingState::Saving);
    prefs.reset();

    auto reopened = Preferences::OpenFile(dir.file());
    EXPECT_EQ(reopened->GetInt("Level"), 7);
    // These two changes were made while saving was failing. They arrive with the level because the
    // retry writes the whole store.
    EXPECT_EQ(reopened->GetInt("Coins"), 400);
    EXPECT_FALSE(reopened->HasKey("Restart"));
    EXPECT_TRUE(dir.DamagedCopies().empty());
    EXPECT_FALSE(log.Contains("damaged"));
}

// SQLite reports ENOSPC as a full disk and other write errors as an I/O error, so the size limit
// and the failing disk share a reason.
INSTANTIATE_TEST_SUITE_P(Cases, PrefsWriteFault,
                         testing::Values(WriteFault{"DiskFull", Fault::DiskFull, "disk is full"},
                                         WriteFault{"SizeLimit", Fault::SizeLimit, "I/O error"},
                                         WriteFault{"IoError", Fault::IoError, "I/O error"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A store that cannot be used as it stands is never set aside: the session keeps its changes in
// memory and the file comes back as it was once the cause is gone.
struct Unusable {
    const char* name;
    std::function<void(const fs::path&, FileFaults&)> make, undo;
    bool readable;       // the session starts from the stored progress
    const char* reason;  // part of what the status says
};

class PrefsUnusableFile : public testing::TestWithParam<Unusable> {};

TEST_P(PrefsUnusableFile, IsLeftAsItIsAndTheGameGoesOnInMemory) {
    ScratchDir dir;
    FileFaults faults(dir.path());
    {
        auto prefs = Preferences::OpenFile(dir.file());
        prefs->SetInt("Level", 5);
        prefs->SetInt("Coins", 300);
    }
    GetParam().make(dir.file(), faults);
    // Reads through the C++ library, whose calls are not replaced, so this works under NoAccess
    // too. In the case where a directory is in the way there is no file, before stays empty and
    // the byte comparison is skipped.
    const std::string before = fs::is_regular_file(dir.file()) ? ReadBytes(dir.file()) : "";
    {
        engine::Log::Capture log;
        auto prefs = Preferences::OpenFile(dir.file());
        const engine::SavingStatus status = prefs->savingStatus();
        EXPECT_EQ(status.state, engine::SavingState::NotSaving);
        EXPECT_NE(status.reason.find(GetParam().reason), std::string::npos) << status.reason;
        // The default 1 differs from the stored 5, which separates a session that read the file
        // from one that started empty.
        EXPECT_EQ(prefs->GetInt("Level", 1), GetParam().readable ? 5 : 1);
        prefs->SetInt("Level", 2);
        prefs->SetInt("Coins", 100);
        // Long enough for several retries, each of which has to fail without touching the file.
        for (int i = 0; i < 3 * Preferences::kRetryEveryCommits; ++i) prefs->Commit();
        EXPECT_EQ(prefs->GetInt("Level"), 2);
        EXPECT_EQ(prefs->savingStatus().state, engine::SavingState::NotSaving);
        EXPECT_FALSE(log.Contains("damaged"));
    }
    EXPECT_TRUE(dir.DamagedCopies().empty());
    if (!before.empty()) {
        EXPECT_EQ(ReadBytes(dir.file()), before) << "the file is untouched";
    }

    GetParam().undo(dir.file(), faults);
    auto prefs = Preferences::OpenFile(dir.file());
    EXPECT_EQ(prefs->savingStatus().state, engine::SavingState::Saving);
    // The session's 2 and 100 were lost with it. The file gives back the 5 and 300 saved before
    // the obstacle.
    EXPECT_EQ(prefs->GetInt("Level"), 5);
    EXPECT_EQ(prefs->GetInt("Coins"), 300);
}

const auto kClearFaults = [](const fs::path&, FileFaults& f) { f.Set(Fault::None); };

// Opening fails in the main file in three cases and beside it in WalIsADirectory, so that is the
// one case whose progress can still be read. NewerFormat raises the version stored in the file to
// 9, and setting it back to 1 makes the same file usable again.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsUnusableFile,
    testing::Values(
        // Left owned by root with mode 600 after a run under sudo.
        Unusable{"NoPermission", [](const fs::path&, FileFaults& f) { f.Set(Fault::NoAccess); },
                 kClearFaults, false, "Permission denied"},
        Unusable{"WalIsADirectory",
                 [](const fs::path& f, FileFaults&) { fs::create_directory(f.string() + "-wal"); },
                 [](const fs::path& f, FileFaults&) { fs::remove(f.string() + "-wal"); }, true,
                 "cannot be written"},
        Unusable{"DirectoryInTheWay",
                 [](const fs::path& f, FileFaults&) {
                     // The real store is moved away and an empty directory takes its name.
                     fs::rename(f, f.string() + ".saved");
                     fs::create_directory(f);
                 },
                 [](const fs::path& f, FileFaults&) {
                     // The directory has to go first, since a file cannot be renamed over it.
                     fs::remove(f);
                     fs::rename(f.string() + ".saved", f);
                 },
                 false, "unable to open"},
        Unusable{"NewerFormat",
                 [](const fs::path& f, FileFaults&) { Sql(f, "PRAGMA user_version=9"); },
                 [](const fs::path& f, FileFaults&) { Sql(f, "PRAGMA user_version=1"); }, false,
                 "newer version"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrefsFile, ReadOnlyFileIsReadAndSavedOnceItIsWritableAgain) {
    ScratchDir dir;
    FileFaults faults(dir.path());
    Preferences::OpenFile(dir.file())->SetInt("Level", 5);

    faults.Set(Fault::ReadOnly);
    engine::Log::Capture log;
    auto prefs = Preferences::OpenFile(dir.file());
    EXPECT_EQ(prefs->GetInt("Level"), 5);
    EXPECT_EQ(prefs->savingStatus().state, engine::SavingState::NotSaving);
    EXPECT_NE(prefs->savingStatus().reason.find("read-only"), std::string::npos);
    prefs->SetInt("Level", 6);
    // Nothing can be saved, so each call runs a full retry period: two periods of failed attempts
    // must leave the file at level 5.
    CommitThroughARetry(*prefs);
    CommitThroughARetry(*prefs);
    EXPECT_TRUE(prefs->HasPendingChanges());
    EXPECT_EQ(StoredLevel(dir.file()), 5);

    faults.Set(Fault::None);
    prefs->SetInt("Coins", 250);
    CommitThroughARetry(*prefs);
    EXPECT_EQ(prefs->savingStatus().state, engine::SavingState::Saving);
    prefs.reset();
    auto reopened = Preferences::OpenFile(dir.file());
    // The 6 was set while the file was read-only. It stayed pending and was saved together with
    // the later coins.
    EXPECT_EQ(reopened->GetInt("Level"), 6);
    EXPECT_EQ(reopened->GetInt("Coins"), 250);
    EXPECT_TRUE(dir.DamagedCopies().empty());
}

// A store in a folder that cannot be written: read as it stands, with the last changes still in
// its journal after a crash, and saved again once the folder can be written.
class PrefsReadOnlyFolder : public testing::TestWithParam<bool> {};

TEST_P(PrefsReadOnlyFolder, IsPlayedFromAndLeftAsItIs) {
    const bool crashed = GetParam();
    ScratchDir dir;
    FileFaults faults(dir.path());
    {
        auto prefs = Preferences::OpenFile(dir.file());
        prefs->SetInt("Level", 5);
        prefs->SetInt("Coins", 300);
    }
    if (crashed) {
        // A commit that reached the journal but not the file, as a killed game leaves it.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file().c_str(), &db), SQLITE_OK);
        // Turns off SQLite's automatic copying of the journal into the main file, so the update
        // below stays in the -wal file.
        sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
        ASSERT_EQ(sqlite3_exec(db, "UPDATE prefs SET value = 6 WHERE key = 'Level'", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        // Closing the last connection would fold the journal into the file and delete it. Both are
        // therefore copied while the connection is open and put back after it has closed, which
        // recreates the state a killed process leaves.
        const fs::path side = dir.path() / "side";
        fs::create_directory(side);
        fs::copy_file(dir.file(), side / "f");
        fs::copy_file(dir.file().string() + "-wal", side / "w");
        sqlite3_close(db);
        fs::copy_file(side / "f", dir.file(), fs::copy_options::overwrite_existing);
        fs::copy_file(side / "w", dir.file().string() + "-wal");
        fs::remove_all(side);
        // The index is rebuilt from the journal, so a stale one must not lie beside the restored
        // files. Removing a file that is not there is no error.
        fs::remove(dir.file().string() + "-shm");
        // If the journal were empty, the crashed case would test the same thing as the clean one.
        ASSERT_GT(fs::file_size(dir.file().string() + "-wal"), 0u);
    }
    const std::string before = ReadBytes(dir.file());
    // Level 6 exists just in the journal and the file itself still says 5, so reading 6 shows that
    // the journal was taken into account.
    const int level = crashed ? 6 : 5;

    faults.Set(Fault::ReadOnlyFolder);
    {
        engine::Log::Capture log;
        auto prefs = Preferences::OpenFile(dir.file());
        EXPECT_EQ(prefs->GetInt("Level", 1), level) << "the saved progress is played";
        EXPECT_EQ(prefs->GetInt("Coins", 100), 300);
        const engine::SavingStatus status = prefs->savingStatus();
        EXPECT_EQ(status.state, engine::SavingState::NotSaving);
        EXPECT_NE(status.reason.find("cannot be written"), std::string::npos) << status.reason;
        // In such a folder SQLite may also look for side files that do not exist. The player must
        // be told that the folder cannot be written, not that a file is missing.
        EXPECT_EQ(status.reason.find("No such file"), std::string::npos) << status.reason;
        EXPECT_TRUE(log.Contains("progress is not being saved"));
        prefs->SetInt("Coins", 350);
        for (int i = 0; i < 2 * Preferences::kRetryEveryCommits; ++i) prefs->Commit();
        EXPECT_EQ(prefs->GetInt("Coins"), 350);
        EXPECT_TRUE(prefs->HasPendingChanges());
        EXPECT_EQ(prefs->savingStatus().reason, status.reason) << "retrying says the same";
        EXPECT_FALSE(log.Contains("damaged"));
    }
    // Also shows that the journal's changes were not copied into the file while the folder was
    // read-only.
    EXPECT_EQ(ReadBytes(dir.file()), before) << "the file is untouched";
    EXPECT_TRUE(dir.DamagedCopies().empty());

    faults.Set(Fault::None);
    auto prefs = Preferences::OpenFile(dir.file());
    EXPECT_EQ(prefs->savingStatus().state, engine::SavingState::Saving);
    EXPECT_EQ(prefs->GetInt("Level"), level);
    // The 350 was never saved, because the store closed while the folder was still read-only.
    EXPECT_EQ(prefs->GetInt("Coins"), 300);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefsReadOnlyFolder, testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "AfterACrash" : "Clean");
});

TEST(PrefsFile, DamageFoundWhenSavingResumesSetsTheFileAsideAndSavesEverythingAfresh) {
    ScratchDir dir;
    FileFaults faults(dir.path());
    auto prefs = Preferences::OpenFile(dir.file());
    prefs->SetInt("Level", 5);
    prefs->SetString("Shapes", "010000");
    prefs->Commit();
    faults.Set(Fault::IoError);
    prefs->SetInt("Level", 6);
    // The refusal leaves level 6 pending. The store next goes to the file when the retry is due,
    // and by then the file has been overwritten.
    prefs->Commit();
    ASSERT_EQ(prefs->savingStatus().state, engine::SavingState::NotSaving);

    faults.Set(Fault::None);
    // Meanwhile something else overwrites the file.
    WriteBytes(dir.file(), "Level=6\n" + std::string(5000, '#'));
    // SQLite reads pages from a journal in preference to the file, so the old side files must not
    // stay behind to cover the overwritten one.
    fs::remove(dir.file().string() + "-wal");
    fs::remove(dir.file().string() + "-shm");
    CommitThroughARetry(*prefs);
    const engine::SavingStatus status = prefs->savingStatus();
    EXPECT_EQ(status.state, engine::SavingState::SetAsideDamaged);
    ASSERT_EQ(dir.DamagedCopies().size(), 1u);
    EXPECT_EQ(status.damagedCopy, dir.DamagedCopies()[0]);
    prefs.reset();

    auto reopened = Preferences::OpenFile(dir.file());
    EXPECT_EQ(reopened->GetInt("Level"), 6);
    // "Shapes" was saved before the trouble and did not change since. It survives because the new
    // file gets the whole store from memory, not just the pending level.
    EXPECT_EQ(reopened->GetString("Shapes"), "010000");
}

// Child side of the kill test: frame after frame, writes the frame number to "a", a key of its
// own, a page-sized filler and "b", commits, then reports the number to the parent. Never returns.
[[noreturn]] void WriteFramesUntilKilled(const fs::path& file, int report) {
    auto prefs = Preferences::OpenFile(file);
    // Continues after the last frame in the file. In an empty store "a" reads as -1, so the first
    // frame is 0.
    for (int n = prefs->GetInt("a", -1) + 1;; ++n) {
        prefs->SetInt("a", n);
        prefs->SetInt("frame" + std::to_string(n), n);
        // The length varies from 3000 to 5800 bytes and the letter changes with the frame, so the
        // value identifies its frame: n = 7 gives 4400 times 'h'.
        prefs->SetString("filler",
                         std::string(3000 + 700 * (n % 5), static_cast<char>('a' + n % 26)));
        // "a" is written first and "b" last, so a frame saved in part would leave them unequal.
        prefs->SetInt("b", n);
        prefs->Commit();
        // Reported only after the commit, so a number the parent reads stands for a frame that
        // must survive. _exit ends the child without running the exit handlers it inherited from
        // the test process.
        if (write(report, &n, sizeof n) != sizeof n) _exit(3);
    }
}

TEST(PrefsFile, KillAtAnyMomentKeepsEveryCommittedFrame) {
    ScratchDir dir;
    // The seed changes from run to run, and the trace prints it with a failure. It fixes the
    // targets, but not the exact moment at which the child dies.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    int confirmed = -1;  // last frame the child reported as committed
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            try {
                // An exception must not leave this block, or the child would go on running a
                // second copy of the test program.
                WriteFramesUntilKilled(dir.file(), fds[1]);
            } catch (...) {
                _exit(2);
            }
        }
        // While the parent holds a write end, read would never report the end of the pipe, and a
        // child that died early would leave the loop below waiting.
        close(fds[1]);
        // Between 1 and 40 frames past the last known one. In the first round confirmed is -1, so
        // the target lies between 0 and 39.
        const int target = confirmed + std::uniform_int_distribution<int>(1, 40)(rng);
        int n = -1;
        while (confirmed < target && read(fds[0], &n, sizeof n) == sizeof n) confirmed = n;
        // The child does not wait for the parent, so the signal can arrive at any point of a later
        // frame, including inside a commit.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(fds[0]);
        // Tells the intended kill from a child that ended on its own, which exits with 2 after an
        // exception or 3 when the pipe fails.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself, status " << status;
        ASSERT_GE(confirmed, target);

        engine::Log::Capture log;
        auto prefs = Preferences::OpenFile(dir.file());
        EXPECT_FALSE(log.Contains("damaged"));
        EXPECT_TRUE(dir.DamagedCopies().empty());
        const int a = prefs->GetInt("a", -1);
        // The two defaults differ, so a store that lost both keys does not pass as consistent. a
        // may be above confirmed, since the child can commit frames whose numbers the parent had
        // not read.
        EXPECT_EQ(prefs->GetInt("b", -2), a) << "a frame was saved in part";
        EXPECT_GE(a, confirmed) << "a committed frame was lost";
        for (int i = 0; i <= a; ++i) {
            ASSERT_EQ(prefs->GetInt("frame" + std::to_string(i), -1), i) << "frame " << i;
        }
        // The child's next frame had started at most in its memory, so none of its keys may be in
        // the file.
        EXPECT_FALSE(prefs->HasKey("frame" + std::to_string(a + 1)));
        EXPECT_EQ(prefs->GetString("filler"),
                  std::string(3000 + 700 * (a % 5), static_cast<char>('a' + a % 26)));
        // The file now holds frame a, and the next child continues from a + 1, so later rounds
        // must keep this frame as well.
        confirmed = a;
    }
}

// --- Where the files live --------------------------------------------------------------------

TEST(PrefsDataDirectory, ResolvesInOrderOfPrecedence) {
    const std::map<std::string, std::string> all = {
        {"SUGARLOOP_DATA_DIR", "/env/dir"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}};
    // The override and SUGARLOOP_DATA_DIR are used as they stand, while the XDG and home locations
    // get a "sugarloop" folder appended. A relative XDG path, an empty variable and an empty
    // override all count as not set, and the next source is tried.
    const struct {
        const char* name;
        std::optional<fs::path> overrideDir;
        std::map<std::string, std::string> env;
        fs::path expected;
    } cases[] = {
        {"override first", fs::path("/save/here"), all, "/save/here"},
        {"then the variable", std::nullopt, all, "/env/dir"},
        {"then XDG",
         std::nullopt,
         {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}},
         "/xdg/sugarloop"},
        {"relative XDG ignored",
         std::nullopt,
         {{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/u"}},
         "/home/u/.local/share/sugarloop"},
        {"empty values ignored",
         fs::path(),
         {{"SUGARLOOP_DATA_DIR", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}},
         "/home/u/.local/share/sugarloop"},
    };
    for (const auto& c : cases) {
        // Stands in for the process environment, so the result does not depend on the machine
        // running the test. An absent variable gives nullopt, which differs from one that is set
        // but empty.
        const engine::EnvLookup env = [&](const char* name) -> std::optional<std::string> {
            auto it = c.env.find(name);
            return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        EXPECT_EQ(engine::ResolveDataDirectory(c.overrideDir, env), c.expected) << c.name;
    }
}

}  // namespace
