#pragma once
// Preferences in an SQLite file: one table of (key, value), the value's storage class giving its
// type. WAL journal with synchronous=FULL, so a committed batch survives a kill or a power cut
// and a half-written one is never seen.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/prefs/preference_backend.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteBackend final : public PreferenceBackend {
  public:
    // Opens or creates the file (and its directory) and reads it whole. A file that is not a
    // preference database, or is damaged, is renamed to "<file>.damaged-<UTC time>" with a log
    // line and a fresh one takes its place. Null when no file can be used.
    static std::unique_ptr<SqliteBackend> Open(const std::filesystem::path& file);
    ~SqliteBackend() override;

    PrefMap Load() override;
    bool Apply(const PrefBatch& batch) override;

  private:
    struct DbCloser {
        void operator()(sqlite3* db) const;
    };
    struct StmtFinalizer {
        void operator()(sqlite3_stmt* s) const;
    };
    using Db = std::unique_ptr<sqlite3, DbCloser>;
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

    enum class Status { Ok, Unavailable, Damaged };
    struct Attempt {
        Status status = Status::Damaged;
        std::string reason;
        std::unique_ptr<SqliteBackend> backend;
    };

    SqliteBackend() = default;
    static Attempt TryOpen(const std::filesystem::path& file);
    bool Exec(const char* sql);
    bool Step(sqlite3_stmt* stmt);
    void Fail(const char* what);

    Db db_;
    Stmt upsert_, erase_, clear_;
    PrefMap loaded_;
    bool failing_ = false;
};

}  // namespace engine
