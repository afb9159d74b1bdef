#include "scale_sqlite.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

namespace zevxmlul::bench::scale {

namespace {

// Writers wait for one another inside SQLite's busy handler, as the
// library's writers wait for the file's lock. sqlite3_busy_timeout sleeps a
// millisecond and more between tries, which leaves the database idle for
// most of the wait (about a third of the calls per second at 16 writers):
// this handler tries again soon, the best SQLite gets, for about a minute.
int RetrySoon(void*, int tries) {
    constexpr int kQuickTries = 20;
    constexpr int kMaxTries = kQuickTries + 300000;
    std::this_thread::sleep_for(std::chrono::microseconds(tries < kQuickTries ? 20 : 200));
    return tries < kMaxTries ? 1 : 0;
}

class Connection {
public:
    explicit Connection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            const std::string why = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close(m_db);
            throw std::runtime_error("cannot open " + path + ": " + why);
        }
        sqlite3_busy_handler(m_db, &RetrySoon, nullptr);
        // synchronous is a setting of the connection, not of the file.
        Execute("PRAGMA synchronous=FULL");
    }
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Execute(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string why = message ? message : sqlite3_errmsg(m_db);
            sqlite3_free(message);
            throw std::runtime_error(std::string(sql) + ": " + why);
        }
    }
    sqlite3* Handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

class Inserter : public Worker {
public:
    Inserter(const std::string& path, int index) : m_connection(path), m_index(index) {
        if (sqlite3_prepare_v2(m_connection.Handle(),
                               "INSERT INTO entries(writer, value) VALUES (?, ?)", -1, &m_insert,
                               nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_connection.Handle()));
    }
    ~Inserter() override { sqlite3_finalize(m_insert); }
    Inserter(const Inserter&) = delete;
    Inserter& operator=(const Inserter&) = delete;

    // One autocommit insert: a transaction of its own, synced before it
    // returns.
    void Call() override {
        sqlite3_bind_int(m_insert, 1, m_index);
        sqlite3_bind_text(m_insert, 2,
                          (++m_calls % 2) ? "Copies jobs to folder A" : "Copies jobs to folder B",
                          -1, SQLITE_STATIC);
        const int stepped = sqlite3_step(m_insert);
        sqlite3_reset(m_insert);
        if (stepped != SQLITE_DONE)
            throw std::runtime_error(std::string("SQLite insert: ") +
                                     sqlite3_errmsg(m_connection.Handle()));
    }

private:
    Connection m_connection;
    int m_index;
    long m_calls = 0;
    sqlite3_stmt* m_insert = nullptr;
};

}  // namespace

void CreateSqliteDatabase(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    Connection connection(path);
    connection.Execute("PRAGMA journal_mode=WAL");
    connection.Execute(
        "CREATE TABLE entries(id INTEGER PRIMARY KEY, writer INTEGER, value TEXT NOT NULL)");
}

MakeWorker SqliteInserters(const std::string& path) {
    return [path](int index) -> std::unique_ptr<Worker> {
        return std::make_unique<Inserter>(path, index);
    };
}

}  // namespace zevxmlul::bench::scale
