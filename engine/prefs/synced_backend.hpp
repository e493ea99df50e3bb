#pragma once
// Storage whose files last only once they are synced: the browser's, a file system in memory
// mirrored to the browser's persistent storage. The store's backend works on the files as
// anywhere; after every batch it commits, the files are synced, and a failing sync shows as
// NotSaving with its reason (the game goes on; the next commit syncs everything again).
#include <memory>
#include <string>

#include "engine/prefs/preference_backend.hpp"

namespace engine {

class StorageSync {
  public:
    virtual ~StorageSync() = default;
    // Starts copying everything written so far to lasting storage.
    virtual void Sync() = 0;
    // Why the last sync (or opening the storage) failed; empty while syncing works.
    virtual std::string Problem() const = 0;
};

class SyncedBackend final : public PreferenceBackend {
  public:
    SyncedBackend(std::unique_ptr<PreferenceBackend> files, std::shared_ptr<StorageSync> sync)
        : files_(std::move(files)), sync_(std::move(sync)) {}

    PrefMap Load() override { return files_->Load(); }
    bool Apply(const PrefBatch& batch) override {
        if (!files_->Apply(batch)) return false;
        sync_->Sync();
        return true;
    }
    SavingStatus Status() const override {
        SavingStatus s = files_->Status();
        if (s.state == SavingState::NotSaving) return s;
        if (std::string problem = sync_->Problem(); !problem.empty()) {
            s.state = SavingState::NotSaving;
            s.reason = std::move(problem);
        }
        return s;
    }

  private:
    std::unique_ptr<PreferenceBackend> files_;
    std::shared_ptr<StorageSync> sync_;
};

}  // namespace engine
