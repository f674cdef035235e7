/*
 * Runs the connection's statement layer on the SQLite C API. Each public call builds a Statement
 * that prepares the SQL, binds the parameters as text in order from index 1, and finalises it when
 * the call returns. update, textValue and query differ only in how they step it. Failures end in
 * failWithMessage, which throws MeetingError::database with the connection's latest SQLite
 * message. A Row only wraps the statement pointer, so it is valid only during the step that
 * produced it.
 */
#include "MeetingCore/SQLiteConnection.hpp"

#include "MeetingCore/MeetingError.hpp"

#include <sqlite3.h>

namespace varnelo {

// A prepared statement with its parameters bound, finalised on every path.
class SQLiteConnection::Statement {
public:
    Statement(const SQLiteConnection& connection, std::string_view sql, const Parameters& parameters)
        : connection_(connection) {
        // The length is passed explicitly, so the SQL text need not end in a zero byte and any
        // string_view slice works.
        const int prepared =
            sqlite3_prepare_v2(connection.db_, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
        if (prepared != SQLITE_OK || statement_ == nullptr) fail();
        int index = 1;
        for (const std::string_view parameter : parameters) {
            // SQLITE_TRANSIENT: SQLite copies the text, so the caller's buffer may go away.
            if (sqlite3_bind_text64(statement_, index++, parameter.data(), parameter.size(), SQLITE_TRANSIENT,
                                    SQLITE_UTF8) != SQLITE_OK) {
                fail();
            }
        }
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True for a row, false at the end; any other outcome fails.
    bool step() {
        const int stepped = sqlite3_step(statement_);
        if (stepped == SQLITE_ROW) return true;
        if (stepped == SQLITE_DONE) return false;
        fail();
    }

    sqlite3_stmt* get() const { return statement_; }

    [[noreturn]] void fail() const { connection_.failWithMessage(); }

private:
    const SQLiteConnection& connection_;
    sqlite3_stmt* statement_ = nullptr;
};

std::string SQLiteConnection::Row::text(int column) const {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    if (text == nullptr) return {};
    // The byte count is read after the text call, as SQLite requires, so it measures the UTF-8
    // text just produced; embedded zero bytes are kept.
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

int SQLiteConnection::Row::integer(int column) const {
    return sqlite3_column_int(statement_, column);
}

SQLiteConnection::SQLiteConnection(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout) {
    const int opened =
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // Without a handle SQLite has no message to report, so a fixed one is thrown.
    if (db_ == nullptr) throw MeetingError::database("SQLite konnte nicht geöffnet werden.");
    // SQLite gives back a handle even when opening fails, and it must be closed; the destructor
    // does not run when a constructor throws, hence the catch and rethrow.
    try {
        if (opened != SQLITE_OK) failWithMessage();
        if (sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout.count())) != SQLITE_OK) failWithMessage();
    } catch (...) {
        sqlite3_close_v2(db_);
        throw;
    }
}

SQLiteConnection::~SQLiteConnection() {
    sqlite3_close_v2(db_);
}

void SQLiteConnection::failWithMessage() const {
    throw MeetingError::database(sqlite3_errmsg(db_));
}

void SQLiteConnection::execute(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) failWithMessage();
}

void SQLiteConnection::update(std::string_view sql, const Parameters& parameters) {
    Statement statement(*this, sql, parameters);
    if (statement.step()) statement.fail();
}

std::optional<std::string> SQLiteConnection::textValue(std::string_view sql, const Parameters& parameters) {
    Statement statement(*this, sql, parameters);
    // Only the first row is stepped; any further rows are dropped when the statement is finalised.
    if (!statement.step() || sqlite3_column_type(statement.get(), 0) == SQLITE_NULL) return std::nullopt;
    return Row(statement.get()).text(0);
}

void SQLiteConnection::query(std::string_view sql, const Parameters& parameters,
                             const std::function<void(const Row&)>& onRow) {
    Statement statement(*this, sql, parameters);
    while (statement.step()) onRow(Row(statement.get()));
}

std::int64_t SQLiteConnection::changes() const {
    return sqlite3_changes64(db_);
}

void SQLiteConnection::rollbackQuietly() noexcept {
    // The outcome is ignored, so this can run inside a catch block without replacing the error
    // about to be rethrown.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace varnelo
