// The error value of the SQL engine. Every fallible operation of the engine returns
// `Result<T>`: the value, or an SqlError holding the message as the user sees it,
// the byte offset of the offending token where the failure lies at one, the SQLite
// result code and, for RAISE() inside a trigger program, the RAISE kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace hv::sql {

// The action of RAISE(): IGNORE, ROLLBACK, ABORT or FAIL.
enum class RaiseKind : std::uint8_t {
    Ignore,
    Rollback,
    Abort,
    Fail,
};

struct SqlError {
    // Result codes the engine uses.
    static constexpr std::int32_t generic = 1;
    static constexpr std::int32_t corrupt = 11;
    static constexpr std::int32_t full = 13;
    static constexpr std::int32_t constraint = 19;
    static constexpr std::int32_t mismatch = 20;
    static constexpr std::int32_t not_a_database = 26;

    std::optional<std::size_t> offset; // first byte of the offending token in the parsed text
    std::string message;               // the whole display text
    std::int32_t code = generic;
    std::optional<RaiseKind> raise;

    SqlError() = default;
    // An error with this message, no offset, the generic code and no RAISE kind.
    explicit SqlError(std::string text) : message(std::move(text)) { }

    // The same error tied to the token that starts at `offset`.
    static SqlError at(std::size_t offset, std::string text)
    {
        SqlError e(std::move(text));
        e.offset = offset;
        return e;
    }

    // What the user is shown: the message alone.
    const std::string& display() const { return message; }

    friend bool operator==(const SqlError&, const SqlError&) = default;
};

template <typename T>
using Result = std::expected<T, SqlError>;

} // namespace hv::sql
