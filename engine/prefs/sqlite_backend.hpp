#pragma once
// Preferences in an SQLite file: one table of (key, value), the value's storage class giving its
// type. WAL journal with synchronous=FULL, so a committed batch survives a kill or a power cut
// and a half-written one is never seen.
//
// Only what SQLite finds damaged (or a database that is not a preference store) is ever moved
// aside. Anything the machine does to us (a full disk, a size limit, a read-only file, missing
// permissions, a failing disk) leaves the file as it is: a refused batch drops the connection,
// and the next batch opens and checks the file again before writing.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/prefs/preference_backend.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteBackend final : public PreferenceBackend {
  public:
    // Opens or creates the file (and its directory) and reads it whole. A file it creates is
    // the owner's alone (0600), and so is every folder it creates (0700). A damaged file, or a
    // database that is not a preference store, is renamed to "<file>.damaged-<UTC time>" with a
    // log line and a fresh one takes its place. A file that can be read but not written is used
    // all the same (Status() says why nothing is saved). Null, with `whyNot` set, when the file
    // cannot be read: it is left untouched.
    static std::unique_ptr<SqliteBackend> Open(const std::filesystem::path& file,
                                               std::string& whyNot);
    ~SqliteBackend() override;

    PrefMap Load() override;
    // A refused batch disconnects; the next call reconnects first. When the file turns out
    // damaged on reconnecting, it is set aside only for a batch that rewrites everything
    // (clearAll); otherwise the call fails and the file stays.
    bool Apply(const PrefBatch& batch) override;
    SavingStatus Status() const override;

  private:
    struct DbCloser {
        void operator()(sqlite3* db) const;
    };
    struct StmtFinalizer {
        void operator()(sqlite3_stmt* s) const;
    };
    using Db = std::unique_ptr<sqlite3, DbCloser>;
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

    struct Connection {
        Db db;
        Stmt begin, commit, upsert, erase, clear;
        Connection() = default;
        Connection(Connection&&) = default;
        Connection& operator=(Connection&&) noexcept;
        ~Connection();  // statements first: the connection closes only once they are gone
    };
    enum class Verdict {
        Ok,
        NotWritable,  // read (into `rows`) but cannot be written now
        Unreadable,   // cannot be read now; says nothing against the contents
        Damaged,      // SQLite says corrupt or not a database, or it is not ours
    };

    explicit SqliteBackend(std::filesystem::path file) : file_(std::move(file)) {}
    // How a connection opens the file. Every way but Shared reads and stops there.
    enum class Access {
        Shared,     // read and write, the journal's index shared with other processes
        Alone,      // read without sharing (a full disk may not let SQLite build the index)
        ReadOnly,   // a file or folder we may not write (SQLite's mode=ro)
        Immutable,  // nothing beside the file can be opened or created (immutable=1)
    };
    // Opens and checks the file; with `rows`, reads every entry too.
    static Verdict Connect(const std::filesystem::path& file, Connection& into, PrefMap* rows,
                           std::string& reason, Access access = Access::Shared);
    // Reads a file that cannot be written where it lies; true when `rows` holds its entries.
    static bool ReadWithoutWriting(const std::filesystem::path& file, PrefMap& rows);
    bool Reconnect(bool mayStartOver);
    bool Write(const PrefBatch& batch);

    std::filesystem::path file_;
    Connection conn_;  // no db while disconnected
    PrefMap loaded_;
    std::string problem_;    // why nothing is being saved; empty while saving works
    bool readOnly_ = false;  // read where it could not be written; not yet written since
    std::filesystem::path damagedCopy_;
    std::string damage_;  // what was wrong with the copy
};

}  // namespace engine
