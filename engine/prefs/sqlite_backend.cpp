#include "engine/prefs/sqlite_backend.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>

#include "engine/core/log.hpp"

namespace engine {
namespace {

constexpr int kSchemaVersion = 1;

// A busy or read-only file, a full disk or no memory say nothing against the file's contents, so
// it is left alone; anything else while opening or reading means we cannot trust it.
bool IsTransient(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_INTERRUPT:
        case SQLITE_READONLY:
        case SQLITE_FULL:
        case SQLITE_PERM:
            return true;
        default:
            return false;
    }
}

std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool Exists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// Renames the file and its journal out of the way; the shared-memory index is only a cache of the
// journal and is dropped. Returns the new name of the file.
std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file) {
    const std::string base = file.string() + ".damaged-" + UtcStamp();
    std::string target = base;
    for (int n = 2; Exists(target) || Exists(target + "-wal"); ++n) {
        target = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    std::filesystem::rename(file, target, ec);
    if (ec) {
        Log::Error("Preferences: cannot move {} aside: {}", file.string(), ec.message());
        return std::nullopt;
    }
    for (const char* side : {"-wal", "-journal"}) {
        const std::filesystem::path from = file.string() + side;
        if (Exists(from)) std::filesystem::rename(from, target + side, ec);
    }
    std::filesystem::remove(file.string() + "-shm", ec);
    return std::filesystem::path(target);
}

}  // namespace

void SqliteBackend::DbCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}
void SqliteBackend::StmtFinalizer::operator()(sqlite3_stmt* s) const {
    sqlite3_finalize(s);
}

SqliteBackend::~SqliteBackend() {
    // Statements first: the connection closes only once they are gone.
    upsert_.reset();
    erase_.reset();
    clear_.reset();
    db_.reset();
}

SqliteBackend::Attempt SqliteBackend::TryOpen(const std::filesystem::path& file) {
    Attempt out;
    auto result = [&](int rc, std::string reason) {
        out.status = IsTransient(rc) ? Status::Unavailable : Status::Damaged;
        out.reason = std::move(reason);
        return std::move(out);
    };

    auto self = std::unique_ptr<SqliteBackend>(new SqliteBackend());
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    self->db_.reset(raw);
    if (rc != SQLITE_OK) {
        return result(rc, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    }
    sqlite3* db = raw;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    auto error = [&](int code) { return result(code, sqlite3_errmsg(db)); };

    auto prepare = [&](const char* sql, Stmt& into) {
        sqlite3_stmt* s = nullptr;
        int r = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        into.reset(s);
        return r;
    };
    // Runs a one-row query and hands back its first column as an integer.
    auto queryInt = [&](const char* sql, std::int64_t& value) {
        Stmt s;
        int r = prepare(sql, s);
        if (r != SQLITE_OK) return r;
        r = sqlite3_step(s.get());
        if (r != SQLITE_ROW) return r == SQLITE_DONE ? SQLITE_CORRUPT : r;
        value = sqlite3_column_int64(s.get(), 0);
        return SQLITE_OK;
    };

    // Nothing is written before the file is known to be ours, so a damaged one is set aside as it
    // was found. The first read meets the header: garbage shows up as "not a database".
    {
        Stmt check;
        if ((rc = prepare("PRAGMA quick_check", check)) != SQLITE_OK) return error(rc);
        rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) return error(rc);
        const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (!verdict || std::string_view(verdict) != "ok") {
            // The report can run to a line per page; its start is enough for the log.
            std::string shown = verdict ? verdict : "integrity check failed";
            std::replace(shown.begin(), shown.end(), '\n', ' ');
            if (shown.size() > 120) shown = shown.substr(0, 120) + "...";
            return result(SQLITE_CORRUPT, shown);
        }
    }
    std::int64_t version = 0, objects = 0;
    if ((rc = queryInt("PRAGMA user_version", version)) != SQLITE_OK) return error(rc);
    if ((rc = queryInt("SELECT count(*) FROM sqlite_schema", objects)) != SQLITE_OK)
        return error(rc);
    if (version != kSchemaVersion && !(version == 0 && objects == 0)) {
        return result(SQLITE_FORMAT, "not a preference file (format " + std::to_string(version) +
                                         ", " + std::to_string(objects) + " schema objects)");
    }
    Stmt select;
    auto prepareAll = [&] {
        int r = prepare("SELECT key, value FROM prefs", select);
        if (r == SQLITE_OK) {
            r = prepare("INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", self->upsert_);
        }
        if (r == SQLITE_OK) r = prepare("DELETE FROM prefs WHERE key = ?1", self->erase_);
        if (r == SQLITE_OK) r = prepare("DELETE FROM prefs", self->clear_);
        return r;
    };
    // An existing file must have our table and columns.
    if (version == kSchemaVersion && (rc = prepareAll()) != SQLITE_OK) return error(rc);

    if ((rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return error(rc);
    if ((rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return error(rc);
    if (version == 0) {
        rc = sqlite3_exec(db,
                          "BEGIN IMMEDIATE;"
                          "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                          "PRAGMA user_version=1;"
                          "COMMIT;",
                          nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return error(rc);
        }
        if ((rc = prepareAll()) != SQLITE_OK) return error(rc);
    }

    int skipped = 0;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = select.get();
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        switch (sqlite3_column_type(s, 1)) {
            case SQLITE_INTEGER: {
                const std::int64_t v = sqlite3_column_int64(s, 1);
                if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                    ++skipped;
                } else {
                    self->loaded_.insert_or_assign(std::move(key), static_cast<int>(v));
                }
                break;
            }
            case SQLITE_FLOAT:
                self->loaded_.insert_or_assign(std::move(key),
                                               static_cast<float>(sqlite3_column_double(s, 1)));
                break;
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
                self->loaded_.insert_or_assign(
                    std::move(key),
                    std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 1))));
                break;
            }
            case SQLITE_NULL:
                // SQLite keeps a NaN as NULL; nothing else writes NULL here.
                self->loaded_.insert_or_assign(std::move(key),
                                               std::numeric_limits<float>::quiet_NaN());
                break;
            default:
                ++skipped;
                break;
        }
    }
    if (rc != SQLITE_DONE) return error(rc);
    if (skipped > 0) {
        Log::Warn("Preferences: {} ignores {} entry(s) of no known type", file.string(), skipped);
    }
    out.status = Status::Ok;
    out.backend = std::move(self);
    return out;
}

std::unique_ptr<SqliteBackend> SqliteBackend::Open(const std::filesystem::path& file) {
    const std::string name = file.string();
    if (file.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!std::filesystem::is_directory(file.parent_path())) {
            Log::Error("Preferences: cannot create the directory {}: {}",
                       file.parent_path().string(), ec.message());
            return nullptr;
        }
    }
    Attempt first = TryOpen(file);
    if (first.status == Status::Ok) return std::move(first.backend);
    if (first.status == Status::Unavailable || !Exists(file)) {
        Log::Error("Preferences: cannot open {}: {}", name, first.reason);
        return nullptr;
    }
    const std::optional<std::filesystem::path> aside = SetAside(file);
    if (!aside) return nullptr;
    Log::Warn("Preferences: {} is damaged ({}); moved it to {} and starting with empty preferences",
              name, first.reason, aside->string());
    Attempt second = TryOpen(file);
    if (second.status == Status::Ok) return std::move(second.backend);
    Log::Error("Preferences: cannot create a fresh {}: {}", name, second.reason);
    return nullptr;
}

PrefMap SqliteBackend::Load() {
    return std::move(loaded_);
}

void SqliteBackend::Fail(const char* what) {
    if (!failing_) {
        Log::Warn("Preferences: {} failed: {}", what, sqlite3_errmsg(db_.get()));
    }
    failing_ = true;
}

bool SqliteBackend::Exec(const char* sql) {
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    Fail(sql);
    return false;
}

bool SqliteBackend::Step(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE) return true;
    Fail("writing a preference");
    return false;
}

bool SqliteBackend::Apply(const PrefBatch& batch) {
    if (!Exec("BEGIN IMMEDIATE")) return false;
    bool ok = !batch.clearAll || Step(clear_.get());
    for (const PrefChange& change : batch.changes) {
        if (!ok) break;
        const auto keyLen = static_cast<int>(change.key.size());
        if (!change.value) {
            sqlite3_bind_text(erase_.get(), 1, change.key.data(), keyLen, SQLITE_STATIC);
            ok = Step(erase_.get());
            continue;
        }
        sqlite3_stmt* s = upsert_.get();
        sqlite3_bind_text(s, 1, change.key.data(), keyLen, SQLITE_STATIC);
        if (const int* i = std::get_if<int>(&*change.value)) {
            sqlite3_bind_int(s, 2, *i);
        } else if (const float* f = std::get_if<float>(&*change.value)) {
            if (std::isnan(*f)) {
                sqlite3_bind_null(s, 2);
            } else {
                sqlite3_bind_double(s, 2, static_cast<double>(*f));
            }
        } else {
            const std::string& text = std::get<std::string>(*change.value);
            sqlite3_bind_text(s, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        ok = Step(s);
    }
    if (ok && Exec("COMMIT")) {
        failing_ = false;
        return true;
    }
    // Also ends a transaction that COMMIT could not finish.
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

}  // namespace engine
