#include "engine/prefs/sqlite_backend.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>

#include "base/private_dirs.hpp"
#include "engine/core/log.hpp"

namespace engine {
namespace {

constexpr int kSchemaVersion = 1;
// Every SQLite database starts with a header this long.
constexpr std::uintmax_t kHeaderBytes = 100;

// What SQLite says against the contents of a file; every other failure is the machine's.
bool SaysDamaged(int rc) {
    // Extended codes carry the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff is
    // 11, SQLITE_CORRUPT.
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

// SQLite's message with the system's reason when there is one ("disk I/O error: File too
// large").
std::string Problem(sqlite3* db, int rc) {
    std::string out = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // SQLite notes the system's error only for these, and keeps an old one otherwise.
    if (db && ((rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_CANTOPEN)) {
        if (const int err = sqlite3_system_errno(db); err != 0) {
            const std::string sys = std::strerror(err);
            if (out.find(sys) == std::string::npos) out += ": " + sys;
        }
    }
    return out;
}

// Fifteen characters in UTC, year first, so names sort by time. It resolves to a second, and
// SetAside numbers names that clash.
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

// An absolute "file:" URI for SQLite, with the characters a URI gives a meaning escaped.
std::string FileUri(const std::filesystem::path& file) {
    std::error_code ec;
    const std::string path = std::filesystem::absolute(file, ec).string();
    std::string uri = "file://";
    for (const char ch : path) {
        if (ch == '%' || ch == '?' || ch == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(ch));
            uri += hex;
        } else {
            uri += ch;
        }
    }
    return uri;
}

// Whether a journal beside the file holds anything (a directory in its place holds nothing).
bool HoldsChanges(const std::filesystem::path& wal) {
    std::error_code ec;
    return std::filesystem::is_regular_file(wal, ec) && std::filesystem::file_size(wal, ec) > 0;
}

// Why the store cannot be written, as the system tells it (empty when it does not object:
// root, or a fault SQLite alone meets).
std::string WhyNotWritable(const std::filesystem::path& file) {
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
    if (access(dir.c_str(), W_OK) != 0) {
        return "its folder " + dir.string() + " cannot be written (" + std::strerror(errno) + ")";
    }
    if (access(file.c_str(), W_OK) != 0) {
        return "the file cannot be written (" + std::string(std::strerror(errno)) + ")";
    }
    return {};
}

// Renames the file and its journal out of the way; the shared-memory index is only a cache of the
// journal and is dropped. Returns the new name of the file.
std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file) {
    const std::string base = file.string() + ".damaged-" + UtcStamp();
    std::string target = base;
    // Tries base, base-2, base-3 and so on. A leftover "-wal" also rules a name out, since SQLite
    // would take it for the journal of the moved file.
    for (int n = 2; Exists(target) || Exists(target + "-wal"); ++n) {
        target = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    // The main file goes first: if that fails, nothing has been moved and the caller gets no
    // value.
    std::filesystem::rename(file, target, ec);
    if (ec) {
        Log::Error("Preferences: cannot move {} aside: {}", file.string(), ec.message());
        return std::nullopt;
    }
    // SQLite finds a journal by the file's name, so it must be renamed alike for the copy to keep
    // changes that are only in the journal.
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

// Statements are replaced before db, so the old ones are finalized while their own connection is
// still open.
SqliteBackend::Connection& SqliteBackend::Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        begin = std::move(other.begin);
        commit = std::move(other.commit);
        upsert = std::move(other.upsert);
        erase = std::move(other.erase);
        clear = std::move(other.clear);
        db = std::move(other.db);
    }
    return *this;
}

SqliteBackend::Connection::~Connection() {
    begin.reset();
    commit.reset();
    upsert.reset();
    erase.reset();
    clear.reset();
    db.reset();
}

SqliteBackend::~SqliteBackend() = default;

SqliteBackend::Verdict SqliteBackend::Connect(const std::filesystem::path& file, Connection& into,
                                              PrefMap* rows, std::string& reason, Access access) {
    into = Connection();
    Connection c;
    sqlite3* raw = nullptr;
    const bool readOnly = access != Access::Shared;
    int rc = SQLITE_OK;
    if (access == Access::ReadOnly || access == Access::Immutable) {
        const std::string uri =
            FileUri(file) + (access == Access::ReadOnly ? "?mode=ro" : "?mode=ro&immutable=1");
        rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    } else {
        rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    }
    c.db.reset(raw);
    if (rc != SQLITE_OK) {
        reason = Problem(raw, rc);
        return Verdict::Unreadable;
    }
    sqlite3* db = raw;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    // Holding the file alone, SQLite keeps the journal's index in memory rather than in the
    // "-shm" file, which a full disk may not let it rebuild.
    if (access == Access::Alone)
        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);

    // While reading: damage when SQLite says so, the machine's fault otherwise.
    auto readFailure = [&](int code) {
        reason = Problem(db, code);
        return SaysDamaged(code) ? Verdict::Damaged : Verdict::Unreadable;
    };
    auto prepare = [&](const char* sql, Stmt& s) {
        sqlite3_stmt* raw = nullptr;
        const int r = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
        s.reset(raw);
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
        if ((rc = prepare("PRAGMA quick_check", check)) != SQLITE_OK) return readFailure(rc);
        rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) return readFailure(rc);
        const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (!verdict || std::string_view(verdict) != "ok") {
            // The report can run to a line per page; its start is enough for the log.
            std::string shown = verdict ? verdict : "integrity check failed";
            std::replace(shown.begin(), shown.end(), '\n', ' ');
            if (shown.size() > 120) shown = shown.substr(0, 120) + "...";
            reason = shown;
            return Verdict::Damaged;
        }
    }
    std::int64_t version = 0, objects = 0;
    if ((rc = queryInt("PRAGMA user_version", version)) != SQLITE_OK) return readFailure(rc);
    if ((rc = queryInt("SELECT count(*) FROM sqlite_schema", objects)) != SQLITE_OK)
        return readFailure(rc);
    if (version > kSchemaVersion) {
        // A later version of the game wrote it: ours to leave alone.
        reason = "written by a newer version of the game (format " + std::to_string(version) + ")";
        return Verdict::Unreadable;
    }
    if (version != kSchemaVersion && !(version == 0 && objects == 0)) {
        reason = "not a preference file (format " + std::to_string(version) + ", " +
                 std::to_string(objects) + " schema objects)";
        return Verdict::Damaged;
    }
    Stmt select;
    auto prepareAll = [&] {
        int r = prepare("SELECT key, value FROM prefs", select);
        if (r == SQLITE_OK) {
            r = prepare("INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", c.upsert);
        }
        if (r == SQLITE_OK) r = prepare("DELETE FROM prefs WHERE key = ?1", c.erase);
        if (r == SQLITE_OK) r = prepare("DELETE FROM prefs", c.clear);
        if (r == SQLITE_OK) r = prepare("BEGIN IMMEDIATE", c.begin);
        if (r == SQLITE_OK) r = prepare("COMMIT", c.commit);
        return r;
    };
    // An existing file must have our table and columns.
    if (version == kSchemaVersion && (rc = prepareAll()) != SQLITE_OK) {
        if ((rc & 0xff) == SQLITE_ERROR) {
            reason = "not a preference file (" + Problem(db, rc) + ")";
            return Verdict::Damaged;
        }
        return readFailure(rc);
    }

    if (rows && version == kSchemaVersion) {
        int skipped = 0;
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
            sqlite3_stmt* s = select.get();
            const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            std::string key(keyText ? keyText : "",
                            static_cast<size_t>(sqlite3_column_bytes(s, 0)));
            switch (sqlite3_column_type(s, 1)) {
                case SQLITE_INTEGER: {
                    // Beyond 32 bits (another tool wrote it): held at the nearest end.
                    const std::int64_t v = sqlite3_column_int64(s, 1);
                    const int held = static_cast<int>(std::clamp<std::int64_t>(
                        v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
                    if (held != v) {
                        Log::Warn(
                            "Preferences: \"{}\" holds {}, beyond a 32-bit integer; read as {}",
                            key, v, held);
                    }
                    rows->insert_or_assign(std::move(key), held);
                    break;
                }
                case SQLITE_FLOAT:
                    rows->insert_or_assign(std::move(key),
                                           static_cast<float>(sqlite3_column_double(s, 1)));
                    break;
                case SQLITE_TEXT: {
                    // Bytes as stored, valid UTF-8 or not.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
                    rows->insert_or_assign(
                        std::move(key),
                        std::string(text ? text : "",
                                    static_cast<size_t>(sqlite3_column_bytes(s, 1))));
                    break;
                }
                case SQLITE_NULL:
                    // SQLite keeps a NaN as NULL; nothing else writes NULL here.
                    rows->insert_or_assign(std::move(key), std::numeric_limits<float>::quiet_NaN());
                    break;
                default:
                    ++skipped;
                    break;
            }
        }
        if (rc != SQLITE_DONE) {
            rows->clear();
            return readFailure(rc);
        }
        if (skipped > 0) {
            Log::Warn("Preferences: {} ignores {} entry(s) of no known type", file.string(),
                      skipped);
        }
    }
    select.reset();
    if (readOnly) return Verdict::Ok;

    // From here on the contents are known; a failure only means we cannot write now.
    auto writeFailure = [&](int code) {
        reason = Problem(db, code);
        return Verdict::NotWritable;
    };
    if (sqlite3_db_readonly(db, "main") == 1) {
        reason = "the file is read-only";
        return Verdict::NotWritable;
    }
    {
        Stmt mode;
        if ((rc = prepare("PRAGMA journal_mode=WAL", mode)) != SQLITE_OK) return writeFailure(rc);
        rc = sqlite3_step(mode.get());
        if (rc != SQLITE_ROW) return writeFailure(rc);
        const char* now = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
        if (!now || std::string_view(now) != "wal") {
            reason =
                std::string("cannot switch to write-ahead logging (") + (now ? now : "?") + ")";
            return Verdict::NotWritable;
        }
    }
    if ((rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return writeFailure(rc);
    if (version == 0) {
        rc = sqlite3_exec(db,
                          "BEGIN IMMEDIATE;"
                          "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                          "PRAGMA user_version=1;"
                          "COMMIT;",
                          nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            const Verdict v = writeFailure(rc);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return v;
        }
        if ((rc = prepareAll()) != SQLITE_OK) return writeFailure(rc);
        select.reset();
    }
    into = std::move(c);
    return Verdict::Ok;
}

bool SqliteBackend::ReadWithoutWriting(const std::filesystem::path& file, PrefMap& rows) {
    Connection c;
    std::string ignored;
    // A full disk can stop SQLite from sharing the file, not from reading it alone; a file or
    // folder we may not write can still be read as it is.
    for (const Access a : {Access::Alone, Access::ReadOnly}) {
        rows.clear();
        if (Connect(file, c, &rows, ignored, a) == Verdict::Ok) return true;
    }
    const std::filesystem::path wal = file.string() + "-wal";
    if (!HoldsChanges(wal)) {
        // Nothing beside the file holds changes, and SQLite cannot make the index it would
        // share (a read-only folder): the file alone is the whole store.
        rows.clear();
        return Connect(file, c, &rows, ignored, Access::Immutable) == Verdict::Ok;
    }
    // The last changes are in the journal, which SQLite can only read through an index it
    // cannot create here: read a copy of both where it can.
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) return false;
    std::string pattern = (temp / "sugarloop-prefs-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    const std::filesystem::path dir = pattern, copy = dir / "prefs.sqlite3";
    std::filesystem::copy_file(file, copy, ec);
    if (!ec) std::filesystem::copy_file(wal, copy.string() + "-wal", ec);
    // The copies are ours to write: SQLite folds the journal into the file as it opens it.
    for (const std::string& p : {copy.string(), copy.string() + "-wal"}) {
        if (!ec) {
            std::filesystem::permissions(
                p, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                std::filesystem::perm_options::replace, ec);
        }
    }
    bool read = false;
    if (!ec) {
        rows.clear();
        read = Connect(copy, c, &rows, ignored, Access::Alone) == Verdict::Ok;
    }
    c = Connection();
    std::filesystem::remove_all(dir, ec);
    return read;
}

std::unique_ptr<SqliteBackend> SqliteBackend::Open(const std::filesystem::path& file,
                                                   std::string& whyNot) {
    const std::string name = file.string();
    if (file.has_parent_path()) {
        std::error_code ec;
        if (!base::CreatePrivateDirectories(file.parent_path(), ec)) {
            whyNot =
                "cannot create the directory " + file.parent_path().string() + ": " + ec.message();
            return nullptr;
        }
    }
    auto self = std::unique_ptr<SqliteBackend>(new SqliteBackend(file));
    const bool existed = Exists(file);
    if (!existed) {
        // Made here so that it is the player's alone; SQLite gives its journal and index the
        // file's own mode.
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) close(fd);
    }
    std::string reason;
    // SQLite takes a file shorter than its header for an empty database and writes over it.
    std::error_code ec;
    const std::uintmax_t size = existed ? std::filesystem::file_size(file, ec) : 0;
    Verdict v = Verdict::Ok;
    if (existed && !ec && size > 0 && size < kHeaderBytes) {
        reason = "only " + std::to_string(size) + " byte(s), too short for a preference file";
        v = Verdict::Damaged;
    } else {
        if (existed && !ec && size == 0)
            Log::Warn("Preferences: {} is empty; starting with empty preferences", name);
        v = Connect(file, self->conn_, &self->loaded_, reason);
    }
    if (v == Verdict::Damaged) {
        const std::optional<std::filesystem::path> aside = SetAside(file);
        if (!aside) {
            whyNot = name + " is damaged (" + reason + ") and cannot be moved aside";
            return nullptr;
        }
        Log::Warn(
            "Preferences: {} is damaged ({}); moved it to {} and starting with empty preferences",
            name, reason, aside->string());
        self->damagedCopy_ = *aside;
        self->damage_ = reason;
        self->loaded_.clear();
        v = Connect(file, self->conn_, nullptr, reason);
        if (v == Verdict::Unreadable || v == Verdict::Damaged) v = Verdict::NotWritable;
    } else if (v == Verdict::Unreadable && !existed) {
        // Nothing there to lose: keep trying to create it.
        v = Verdict::NotWritable;
    } else if (v == Verdict::Unreadable && ReadWithoutWriting(file, self->loaded_)) {
        // Played from what it holds; nothing is saved until it can be written again.
        // What SQLite says here is about the files it could not create beside it ("No such
        // file or directory" for the index), not about the store.
        v = Verdict::NotWritable;
        reason = WhyNotWritable(file);
        if (reason.empty()) reason = "the store or its folder cannot be written";
        self->readOnly_ = true;
    }
    switch (v) {
        case Verdict::Ok:
            return self;
        case Verdict::NotWritable:
            Log::Warn("Preferences: cannot write {}: {}; progress is not being saved", name,
                      reason);
            self->problem_ = std::move(reason);
            return self;
        case Verdict::Unreadable:
        case Verdict::Damaged:
            break;
    }
    whyNot = "cannot read " + name + ": " + reason;
    return nullptr;
}

PrefMap SqliteBackend::Load() {
    return std::move(loaded_);
}

SavingStatus SqliteBackend::Status() const {
    SavingStatus s;
    s.damagedCopy = damagedCopy_;
    // A current problem outranks an earlier set-aside, whose copy is reported in either case.
    if (!problem_.empty()) {
        s.state = SavingState::NotSaving;
        s.reason = problem_;
    } else if (!damagedCopy_.empty()) {
        s.state = SavingState::SetAsideDamaged;
        s.reason = damage_;
    }
    return s;
}

bool SqliteBackend::Reconnect(bool mayStartOver) {
    std::string reason;
    Verdict v = Connect(file_, conn_, nullptr, reason);
    if (v == Verdict::Damaged) {
        if (!mayStartOver) {
            problem_ = file_.string() + " is damaged (" + reason + ")";
            return false;
        }
        const std::optional<std::filesystem::path> aside = SetAside(file_);
        if (!aside) {
            problem_ = file_.string() + " is damaged (" + reason + ") and cannot be moved aside";
            return false;
        }
        Log::Warn("Preferences: {} is damaged ({}); moved it to {} and saving everything afresh",
                  file_.string(), reason, aside->string());
        damagedCopy_ = *aside;
        damage_ = reason;
        v = Connect(file_, conn_, nullptr, reason);
    }
    if (v == Verdict::Ok) return true;
    std::string why = WhyNotWritable(file_);
    if (!why.empty())
        problem_ = std::move(why);
    else if (!readOnly_ || problem_.empty())
        problem_ = std::move(reason);
    return false;
}

bool SqliteBackend::Apply(const PrefBatch& batch) {
    if (!conn_.db && !Reconnect(batch.clearAll)) return false;
    if (Write(batch)) {
        problem_.clear();
        readOnly_ = false;
        return true;
    }
    // Whatever went wrong, the next batch starts from a fresh look at the file.
    conn_ = Connection();
    return false;
}

bool SqliteBackend::Write(const PrefBatch& batch) {
    sqlite3* db = conn_.db.get();
    // The message is taken at once: SQLite asks the system for its error again later.
    auto step = [&](sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE) problem_ = Problem(db, rc);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc;
    };
    auto failed = [&] {
        // Also ends a transaction that COMMIT could not finish.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    // BEGIN IMMEDIATE takes the write lock up front, so a busy file is refused before anything
    // changes.
    if (step(conn_.begin.get()) != SQLITE_DONE) return failed();
    if (batch.clearAll && step(conn_.clear.get()) != SQLITE_DONE) return failed();
    for (const PrefChange& change : batch.changes) {
        const auto keyLen = static_cast<int>(change.key.size());
        if (!change.value) {
            // SQLITE_STATIC means the text is not copied: it must stay alive until step has run
            // and cleared the bindings, which batch guarantees.
            sqlite3_bind_text(conn_.erase.get(), 1, change.key.data(), keyLen, SQLITE_STATIC);
            if (step(conn_.erase.get()) != SQLITE_DONE) return failed();
            continue;
        }
        sqlite3_stmt* s = conn_.upsert.get();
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
        if (step(s) != SQLITE_DONE) return failed();
    }
    return step(conn_.commit.get()) == SQLITE_DONE || failed();
}

}  // namespace engine
