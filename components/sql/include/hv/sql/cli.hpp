// The sqlite3 command shell: one call of `run` is one whole invocation. It reads the
// options, opens the database file through a Host, runs SQL and dot commands from the
// arguments or from standard input, renders results in one of thirteen output modes,
// writes the database back when it changed and returns the two output texts and the
// exit status. Nothing of a shell outlives its call but files.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include "hv/base/bytes.hpp"
#include "hv/sql/database.hpp"

namespace hv::sql::cli {

// The shell's access to files. Paths go through exactly as the user typed them.
class Host {
public:
    // The file's bytes; nothing when there is no such file; an error text otherwise.
    virtual std::expected<std::optional<Bytes>, std::string> read(std::string_view path) = 0;
    // Creates the file or replaces its whole content.
    virtual std::expected<void, std::string> write(std::string_view path, const Bytes& data) = 0;

protected:
    ~Host() = default;
};

struct Outcome {
    std::string stdout_text;
    std::string stderr_text;
    std::int32_t status = 0;
};

enum class Mode : std::uint8_t {
    List,
    Csv,
    Tabs,
    Column,
    Table,
    Box,
    Markdown,
    Json,
    Line,
    Insert,
    Quote,
    Html,
    Ascii,
};

std::string_view mode_name(Mode mode);
std::optional<Mode> parse_mode(std::string_view name);

// Runs one invocation: `args` are the words after the command name; `now_us` is the
// clock every opened database gets (microseconds since the Unix epoch).
Outcome run(std::span<const std::string> args, std::string_view input, Host& host, std::int64_t now_us);

// Backslash escapes of separators and the null text: \n, \t, \r and \\.
std::string unescape(std::string_view text);
// A JSON string literal of the text.
std::string json_string(std::string_view text);
// The text with & < > " ' written as HTML entities.
std::string html(std::string_view text);
// The name as it may stand in SQL: unchanged when it is a plain unreserved word,
// else double-quoted with inner double quotes doubled.
std::string quote_ident(std::string_view name);
// The CSV field rule: the text as it is, or double-quoted with quotes doubled.
std::string csv_field(std::string_view text, std::string_view separator);

} // namespace hv::sql::cli
