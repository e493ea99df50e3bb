#pragma once
// prefs/: the preference store and its backends (an SQLite file written durably; memory for
// tests). The game reads and writes typed keys and never sees which backend holds them.
//
// The persistent key-value store for settings and progress.
//
// Reads come from a cache loaded when the store opens; writes go to the cache at once and reach
// the backend in one all-or-nothing batch at Commit(), which the loop calls at the end of every
// frame. A process killed at any moment therefore loses at most the current frame's changes.
//
// A full disk, a size limit, a read-only file or a failing disk never stop the game: the cache
// keeps the latest values, savingStatus() says that progress is not being saved, and every
// kRetryEveryCommits commits the whole store is offered again in one batch, so that everything
// lands together once the storage takes it.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/preference_backend.hpp"

namespace engine {

class StorageSync;

class Observer;

struct PrefEntry {
    std::string key;
    PrefValue value;
    PrefType type() const { return TypeOf(value); }
};

class Preferences {
  public:
    static constexpr std::string_view kFileName = "prefs.sqlite3";

    // Nothing outlives the object.
    static std::unique_ptr<Preferences> InMemory();
    // An SQLite file, created with its directory when missing. Only a file SQLite finds damaged
    // (or that is not a preference store) is moved aside, with a log line saying where, and the
    // store starts empty. A file that cannot be read (no permission, a failing disk, a newer
    // format) is left as it is and this session keeps its preferences in memory; one that can be
    // read but not written is used, and saving is retried. Never throws. With `sync`, the file
    // lives on storage that lasts only once synced (the browser's): every commit syncs it.
    static std::unique_ptr<Preferences> OpenFile(const std::filesystem::path& file,
                                                 std::shared_ptr<StorageSync> sync = nullptr);
    // OpenFile(DefaultDataDirectory(overrideDir) / kFileName, sync).
    static std::unique_ptr<Preferences> OpenDefault(
        std::optional<std::filesystem::path> overrideDir = {},
        std::shared_ptr<StorageSync> sync = nullptr);

    // About three seconds of frames.
    static constexpr int kRetryEveryCommits = 180;

    explicit Preferences(std::unique_ptr<PreferenceBackend> backend);
    ~Preferences();  // commits what is pending
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // An absent key, or one that holds another type, yields the default; nothing is created.
    int GetInt(std::string_view key, int def = 0) const;
    float GetFloat(std::string_view key, float def = 0.0f) const;
    std::string GetString(std::string_view key, std::string def = {}) const;
    // The stored value when the key holds that type, else nothing.
    std::optional<int> FindInt(std::string_view key) const;
    std::optional<float> FindFloat(std::string_view key) const;
    // The stored value whatever its type.
    std::optional<PrefValue> FindValue(std::string_view key) const;

    // Setting a key that holds another type replaces it: the key takes the new type.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    bool HasKey(std::string_view key) const;

    // Every entry, sorted by key.
    std::vector<PrefEntry> Entries() const;

    // The end-of-frame durability point: writes this frame's changes in one batch. Free when
    // nothing changed. If the backend refuses, the changes stay pending; the next attempt comes
    // kRetryEveryCommits calls later and carries the whole store (the destructor tries at once).
    void Commit();
    // Hears each change as it is committed (the world sets it).
    Observer* observer = nullptr;
    bool HasPendingChanges() const { return clearPending_ || !pending_.changes.empty(); }

    // Whether progress is being saved, for a notice on screen.
    SavingStatus savingStatus() const;

  private:
    void Set(std::string_view key, PrefValue value);
    const PrefValue* Find(std::string_view key) const;
    void Save(bool now);
    // The pending change of `key`, made if there is none (its key buffer a kept one).
    std::optional<PrefValue>& PendingFor(std::string_view key);
    void ClearPending();

    std::unique_ptr<PreferenceBackend> backend_;
    PrefMap cache_;
    // Latest change per key since the last commit, in key order; empty optional = deleted. It is
    // the batch handed to the backend; the keys of committed changes are kept for the next ones,
    // so a frame that saves allocates nothing once the keys have been seen.
    static constexpr size_t kKeptChanges = 64;
    PrefBatch pending_;
    std::vector<std::string> spareKeys_;
    // Entries of the cache made ahead (and those of deleted keys), their key buffers with room
    // for a long key: the first write of a key allocates nothing.
    static constexpr size_t kKeptEntries = 64, kKeyRoom = 48;
    std::vector<PrefMap::node_type> spareEntries_;
    bool clearPending_ = false;
    bool failing_ = false;    // the last attempt was refused
    bool resendAll_ = false;  // the next batch rewrites the whole store
    int retryIn_ = 0;         // commits until the next attempt while failing
};

// Where the game keeps its files, in order of precedence: overrideDir (e.g. `--save DIR`),
// $SUGARLOOP_DATA_DIR, $XDG_DATA_HOME/sugarloop (absolute paths only),
// $HOME/.local/share/sugarloop. The directory is not created here.
std::filesystem::path DefaultDataDirectory(std::optional<std::filesystem::path> overrideDir = {});

// The same resolution with a given environment lookup (returns no value for an unset variable).
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
std::filesystem::path ResolveDataDirectory(const std::optional<std::filesystem::path>& overrideDir,
                                           const EnvLookup& env);

}  // namespace engine
