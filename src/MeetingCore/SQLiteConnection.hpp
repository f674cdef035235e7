#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace varnelo {

// One SQLite connection with the small statement layer the job database is written in.
//
// Every statement parameter travels as text (SQL is never built from values): the declared
// column types turn number texts into numbers. Statements are prepared per call and finalised
// before the call returns. Every failure is MeetingError::database carrying SQLite's own
// message of the connection, unchanged. The object holds no lock of its own: its owner
// serialises the calls.
class SQLiteConnection {
public:
    using Parameters = std::vector<std::string_view>;

    // One result row while it is being read.
    class Row {
    public:
        explicit Row(sqlite3_stmt* statement) : statement_(statement) {}
        // The column as text; NULL reads as the empty text.
        std::string text(int column) const;
        // The column as a 32-bit integer (SQLite's conversion; NULL reads as 0).
        int integer(int column) const;

    private:
        sqlite3_stmt* statement_;
    };

    // Opens read-write, creating the file if needed, in serialized threading mode, and sets
    // the busy timeout: a lock held by another connection is waited for that long, then the
    // call fails with SQLite's busy message.
    SQLiteConnection(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout);
    ~SQLiteConnection();
    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    // Runs one or more statements; result rows are ignored.
    void execute(const std::string& sql);
    // One statement that must run to its end without a result row.
    void update(std::string_view sql, const Parameters& parameters);
    // The first column of the first row; no value without a row or for NULL.
    std::optional<std::string> textValue(std::string_view sql, const Parameters& parameters);
    // Every row, in order; stepping must end cleanly.
    void query(std::string_view sql, const Parameters& parameters, const std::function<void(const Row&)>& onRow);
    // Rows changed by the last finished update.
    std::int64_t changes() const;

    // Runs `body` between "BEGIN IMMEDIATE" and "COMMIT", which takes the write lock at the
    // start, so no other process can interleave a read-then-write sequence. When the body or
    // the commit fails, the transaction is rolled back (a failing rollback is ignored) and the
    // first error goes on.
    template <class Body>
    std::invoke_result_t<Body&> immediateTransaction(Body&& body) {
        execute("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
                body();
                execute("COMMIT");
            } else {
                auto result = body();
                execute("COMMIT");
                return result;
            }
        } catch (...) {
            rollbackQuietly();
            throw;
        }
    }

private:
    class Statement;

    [[noreturn]] void failWithMessage() const;
    void rollbackQuietly() noexcept;

    sqlite3* db_ = nullptr;
};

}  // namespace varnelo
