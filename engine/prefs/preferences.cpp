/*
 * Serves typed preferences from a sorted in-memory map and collects changes for a storage backend.
 * Set and DeleteKey update the cache first, then record one pending change per key, and Save
 * passes these to the backend as a batch. A refused batch stays pending, and the next attempt
 * rebuilds the entire store from the cache, so the cache must hold the latest values. Spare
 * strings and map nodes move between the cache, the pending list and two pools to avoid
 * allocations. The file also chooses the data directory and ties one store to each World,
 * committed from its loop hook.
 */
#include "engine/prefs/preferences.hpp"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/observer.hpp"
#include "engine/core/world.hpp"
#include "engine/prefs/sqlite_backend.hpp"
#include "engine/prefs/synced_backend.hpp"

namespace engine {
namespace {

// The store's own cache is all there is: nothing outlives the object and nothing reads the
// backend again after it opens, so it keeps no second copy (and a new key costs nothing here).
class MemoryBackend : public PreferenceBackend {
  public:
    MemoryBackend() = default;
    // Stands in for a file that could not be used: works, but says that nothing lasts.
    explicit MemoryBackend(std::string notSavingReason) : notSaving_(std::move(notSavingReason)) {}
    PrefMap Load() override { return {}; }
    SavingStatus Status() const override {
        // An empty reason means an ordinary in-memory store, which reports the default state,
        // Saving.
        if (notSaving_.empty()) return {};
        return {SavingState::NotSaving, notSaving_, {}};
    }
    // Accepting every batch lets Preferences drop its pending changes and keeps it out of the
    // retry path. With a reason set, Status alone carries the bad news.
    bool Apply(const PrefBatch&) override { return true; }

  private:
    std::string notSaving_;
};

std::optional<std::string> ProcessEnv(const char* name) {
    if (const char* v = std::getenv(name)) return std::string(v);
    if (std::string_view(name) == "HOME") {
        // No $HOME (a service, a bare exec): ask the user database.
        passwd pw{};
        passwd* found = nullptr;
        std::string buf(16384, '\0');
        // getpwuid_r can return 0 and still leave found null when the user has no entry, so both
        // are checked. pw_dir points into buf, hence the copy into a string before returning.
        if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
            found->pw_dir) {
            return std::string(found->pw_dir);
        }
    }
    return std::nullopt;
}

}  // namespace

std::string_view PrefTypeName(PrefType type) {
    switch (type) {
        case PrefType::Int:
            return "int";
        case PrefType::Float:
            return "float";
        case PrefType::String:
            return "string";
    }
    // Reached only by a value outside the enum. The names are string literals, so the returned
    // view stays valid.
    return "?";
}

std::string_view SavingStateName(SavingState state) {
    switch (state) {
        case SavingState::Saving:
            return "Saving";
        case SavingState::NotSaving:
            return "NotSaving";
        case SavingState::SetAsideDamaged:
            return "SetAsideDamaged";
    }
    return "?";
}

bool SameValue(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) return false;
    // Floats are compared by their bits because == would call a stored NaN different from itself,
    // and Set would then queue it again on every call. It would also treat 0.0f (bits 0x00000000)
    // and -0.0f (0x80000000) as equal and lose the change of sign.
    if (const float* fa = std::get_if<float>(&a)) {
        const float fb = std::get<float>(b);
        std::uint32_t ba = 0, bb = 0;
        std::memcpy(&ba, fa, sizeof ba);
        std::memcpy(&bb, &fb, sizeof bb);
        return ba == bb;
    }
    return a == b;
}

std::unique_ptr<Preferences> Preferences::InMemory() {
    return std::make_unique<Preferences>(std::make_unique<MemoryBackend>());
}

std::unique_ptr<Preferences> Preferences::OpenFile(const std::filesystem::path& file,
                                                   std::shared_ptr<StorageSync> sync) {
    std::string whyNot;
    std::unique_ptr<PreferenceBackend> backend = SqliteBackend::Open(file, whyNot);
    if (!backend) {
        Log::Error(
            "Preferences: {}; this session keeps preferences in memory only and leaves the file "
            "as it is",
            whyNot);
        // The reason is moved only after the log line above has used it. The store then reports it
        // through Status.
        return std::make_unique<Preferences>(std::make_unique<MemoryBackend>(std::move(whyNot)));
    }
    if (sync) backend = std::make_unique<SyncedBackend>(std::move(backend), std::move(sync));
    return std::make_unique<Preferences>(std::move(backend));
}

std::unique_ptr<Preferences> Preferences::OpenDefault(
    std::optional<std::filesystem::path> overrideDir, std::shared_ptr<StorageSync> sync) {
    return OpenFile(DefaultDataDirectory(std::move(overrideDir)) / kFileName, std::move(sync));
}

// backend_ is declared before cache_, so it is initialised first and Load can run through it. The
// backend must not be null.
Preferences::Preferences(std::unique_ptr<PreferenceBackend> backend)
    : backend_(std::move(backend)), cache_(backend_->Load()) {
    // Storage that is not taking writes yet gets the whole store once it does.
    resendAll_ = backend_->Status().state == SavingState::NotSaving;
    pending_.changes.reserve(kKeptChanges);
    spareKeys_.reserve(kKeptChanges);
    // Room is reserved now so that PendingFor can assign a key of up to 48 characters into the
    // buffer without allocating.
    for (size_t i = 0; i < kKeptChanges; ++i) spareKeys_.emplace_back().reserve(kKeyRoom);
    // Nodes are made by inserting and taking out a placeholder each.
    PrefMap maker;
    spareEntries_.reserve(kKeptEntries);
    for (size_t i = 0; i < kKeptEntries; ++i) {
        // The placeholder key is 49 or 50 characters long, so its string already owns a buffer
        // that Set can reuse for the real key.
        auto it = maker.emplace(std::string(kKeyRoom, '-') + std::to_string(i), 0).first;
        spareEntries_.push_back(maker.extract(it));
    }
}

// The last attempt ignores the retry countdown. If the backend refuses it, the pending changes are
// lost with the object. An observer that is set may be called here, so it must still be alive.
Preferences::~Preferences() {
    Save(true);
}

// The transparent comparator looks the key up without building a string. The pointer refers to the
// map's own entry and is valid only until that entry is removed.
const PrefValue* Preferences::Find(std::string_view key) const {
    auto it = cache_.find(key);
    return it == cache_.end() ? nullptr : &it->second;
}

// There is no conversion between types: a key holding 3.0f yields def here, not 3.
int Preferences::GetInt(std::string_view key, int def) const {
    const PrefValue* v = Find(key);
    const int* i = v ? std::get_if<int>(v) : nullptr;
    return i ? *i : def;
}

float Preferences::GetFloat(std::string_view key, float def) const {
    const PrefValue* v = Find(key);
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : def;
}

std::string Preferences::GetString(std::string_view key, std::string def) const {
    const PrefValue* v = Find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::move(def);
}

std::optional<int> Preferences::FindInt(std::string_view key) const {
    const PrefValue* v = Find(key);
    const int* i = v ? std::get_if<int>(v) : nullptr;
    return i ? std::optional<int>(*i) : std::nullopt;
}

std::optional<float> Preferences::FindFloat(std::string_view key) const {
    const PrefValue* v = Find(key);
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? std::optional<float>(*f) : std::nullopt;
}

std::optional<PrefValue> Preferences::FindValue(std::string_view key) const {
    const PrefValue* v = Find(key);
    return v ? std::optional<PrefValue>(*v) : std::nullopt;
}

bool Preferences::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

// Comparison is with the cache, not with storage. If 1 is stored, setting 2 and then 1 in the same
// frame still leaves a pending write of 1.
void Preferences::Set(std::string_view key, PrefValue value) {
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        // Writing what is already there is common (settings saved every frame) and costs nothing.
        if (SameValue(it->second, value)) return;
        // Copied rather than moved, because the value is needed again for the pending change
        // below.
        it->second = value;
    } else if (!spareEntries_.empty()) {
        PrefMap::node_type entry = std::move(spareEntries_.back());
        spareEntries_.pop_back();
        // A node's key can be changed only while it is outside a map. The lookup above found no
        // such key, so inserting the node cannot collide.
        entry.key().assign(key);
        entry.mapped() = value;
        cache_.insert(std::move(entry));
    } else {
        cache_.emplace(std::string(key), value);
    }
    PendingFor(key) = std::move(value);
}

// The list stays sorted with one change per key, which the binary search relies on: with "a" and
// "c" pending, "b" goes in at index 1. The returned reference lasts only until the list next
// changes, so assign through it at once.
std::optional<PrefValue>& Preferences::PendingFor(std::string_view key) {
    auto& changes = pending_.changes;
    auto at = std::lower_bound(changes.begin(), changes.end(), key,
                               [](const PrefChange& c, std::string_view k) { return c.key < k; });
    if (at != changes.end() && at->key == key) return at->value;
    PrefChange change;
    if (!spareKeys_.empty()) {
        change.key = std::move(spareKeys_.back());
        spareKeys_.pop_back();
    }
    change.key.assign(key);
    return changes.insert(at, std::move(change))->value;
}

// Moves the key buffers to the spare pool before emptying the list. clearPending_ is left alone:
// DeleteAll sets it afterwards and Save resets it.
void Preferences::ClearPending() {
    for (PrefChange& c : pending_.changes) spareKeys_.push_back(std::move(c.key));
    pending_.changes.clear();
}

void Preferences::SetInt(std::string_view key, int value) {
    Set(key, value);
}
void Preferences::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void Preferences::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

void Preferences::DeleteKey(std::string_view key) {
    auto it = cache_.find(key);
    if (it == cache_.end()) return;
    PrefMap::node_type entry = cache_.extract(it);
    // Pushing only below the reserved capacity keeps the pool from growing; a node beyond that is
    // simply freed.
    if (spareEntries_.size() < spareEntries_.capacity()) spareEntries_.push_back(std::move(entry));
    if (clearPending_) {
        // The pending wipe already removes it from storage.
        auto& changes = pending_.changes;
        auto p = std::find_if(changes.begin(), changes.end(),
                              [&](const PrefChange& c) { return c.key == key; });
        // The wipe runs before the changes in a batch, so dropping the later write is enough to
        // keep the key out of storage. Erasing keeps the rest in order.
        if (p != changes.end()) {
            spareKeys_.push_back(std::move(p->key));
            changes.erase(p);
        }
    } else {
        // An empty optional marks a deletion and replaces any write of this key made since the
        // last commit.
        PendingFor(key).reset();
    }
}

// Earlier changes are dropped because the wipe comes first in the batch. Setting "a", deleting
// all, then setting "b" sends a wipe followed by "b" alone.
void Preferences::DeleteAll() {
    cache_.clear();
    ClearPending();
    clearPending_ = true;
}

std::vector<PrefEntry> Preferences::Entries() const {
    std::vector<PrefEntry> out;
    out.reserve(cache_.size());
    for (const auto& [key, value] : cache_) out.push_back({key, value});
    return out;
}

namespace {

void ReportBatch(Observer& o, const PrefBatch& batch) {
    if (batch.clearAll) o.Report("pref.clear", nullptr, {});
    for (const auto& change : batch.changes) {
        if (!change.value) {
            o.Report("pref.delete", nullptr, {{"key", change.key}});
            continue;
        }
        // The explicit return type lets the three branches return different types. Integers and
        // floats are widened to 64 bits, which loses nothing.
        ObservedValue v = std::visit(
            [](const auto& x) -> ObservedValue {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, int>)
                    return int64_t{x};
                else if constexpr (std::is_same_v<T, float>)
                    return double{x};
                else
                    return std::string(x);
            },
            *change.value);
        o.Report("pref.set", nullptr, {{"key", change.key}, {"value", std::move(v)}});
    }
}

}  // namespace

void Preferences::Commit() {
    Save(false);
}

// A refusal leaves the pending changes in place, so later calls get past the first check even in
// frames that change nothing, and the countdown keeps running.
void Preferences::Save(bool now) {
    if (!HasPendingChanges()) return;
    // The counter moves only while failing and not forced. From 180, the next 179 commits return
    // here and the 180th reaches 0 and tries again.
    if (failing_ && !now && --retryIn_ > 0) return;
    // After a refusal the whole store goes again; otherwise the pending changes are the batch.
    PrefBatch everything;
    if (resendAll_) {
        // The wipe removes keys that were deleted while storage was refusing, since the cache no
        // longer lists them.
        everything.clearAll = true;
        everything.changes.reserve(cache_.size());
        for (const auto& [key, value] : cache_) everything.changes.push_back({key, value});
    } else {
        pending_.clearAll = clearPending_;
    }
    const PrefBatch& batch = resendAll_ ? everything : pending_;
    if (!backend_->Apply(batch)) {
        const bool first = !failing_;
        // Set before the warning, because savingStatus() supplies a fallback reason only while
        // failing_ is true.
        failing_ = true;
        resendAll_ = true;
        retryIn_ = kRetryEveryCommits;
        if (first) {
            Log::Warn(
                "Preferences: saving failed ({}); the game goes on and tries again every {} "
                "frames",
                savingStatus().reason, kRetryEveryCommits);
        }
        return;
    }
    if (failing_) Log::Info("Preferences: saving works again; all progress is saved");
    failing_ = false;
    resendAll_ = false;
    // Must come before ClearPending, since batch may refer to pending_ itself. After a full resend
    // the observer hears a clear and then every entry, not just the latest changes.
    if (observer) ReportBatch(*observer, batch);
    ClearPending();
    clearPending_ = false;
}

SavingStatus Preferences::savingStatus() const {
    SavingStatus status = backend_->Status();
    // A refused batch overrides a backend that still reports a working state. The path of a
    // damaged copy is kept, and so is a reason the backend gave.
    if (failing_ && status.state != SavingState::NotSaving) {
        status.state = SavingState::NotSaving;
        if (status.reason.empty()) status.reason = "the storage refused the changes";
    }
    return status;
}

std::filesystem::path ResolveDataDirectory(const std::optional<std::filesystem::path>& overrideDir,
                                           const EnvLookup& env) {
    if (overrideDir && !overrideDir->empty()) return *overrideDir;
    // Used exactly as given, with no "sugarloop" folder added. An empty variable counts as unset
    // here and below.
    if (auto dir = env("SUGARLOOP_DATA_DIR"); dir && !dir->empty()) return *dir;
    // Relative XDG paths are invalid and must be ignored.
    if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/') {
        return std::filesystem::path(*xdg) / "sugarloop";
    }
    if (auto home = env("HOME"); home && !home->empty()) {
        return std::filesystem::path(*home) / ".local" / "share" / "sugarloop";
    }
    // The last resort is relative, so it depends on the working directory.
    return std::filesystem::path("sugarloop-data");
}

std::filesystem::path DefaultDataDirectory(std::optional<std::filesystem::path> overrideDir) {
    return ResolveDataDirectory(overrideDir, ProcessEnv);
}

// ---------------------------------------------------------------- the world's store

namespace {

// Holds the world's store and writes it at the end of every frame (the loop's Commit hook).
struct WorldPreferences {
    explicit WorldPreferences(World& world) : store(Preferences::InMemory()) {
        // The hook keeps a pointer to this object, so the object must stay at its address while
        // the hook can run. It reads store on each call, so a replaced store is picked up without
        // registering again.
        world.loop().Add(LoopHook::Commit, this, [](void* self, float) {
            static_cast<WorldPreferences*>(self)->store->Commit();
        });
    }
    std::unique_ptr<Preferences> store;  // commits what is pending when it goes
};

}  // namespace

Preferences& World::prefs() {
    return *Subsystem<WorldPreferences>().store;
}

// The new store must not be null. Values in the old one are not carried over, and references
// obtained earlier from prefs() dangle after the swap.
void World::AttachPreferences(std::unique_ptr<Preferences> prefs) {
    auto& held = Subsystem<WorldPreferences>();
    held.store->Commit();
    // Destroys the old store, whose destructor makes one more attempt if the commit above left
    // changes pending.
    held.store = std::move(prefs);
    held.store->observer = observer();
}

void World::SetObserver(Observer* observer) {
    // Remembered as well as passed on, so that AttachPreferences can give it to a store attached
    // later.
    observer_ = observer;
    prefs().observer = observer;
}

}  // namespace engine
