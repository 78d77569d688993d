// The sqlite3 command shell: the command line, the shell record one invocation works
// on, the dot commands, the output modes and the running of arguments and scripts with
// their error lines.
#include "hv/sql/cli.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"
#include "hv/sql/csv.hpp"
#include "hv/sql/dml.hpp"
#include "hv/sql/eval.hpp"
#include "hv/sql/file.hpp"
#include "hv/sql/lexer.hpp"

namespace hv::sql::cli {

namespace {

// Turns one invocation's arguments and input text into collected output text, error text and an
// exit status. A run first reads the options into a Shell, then opens the database, runs the init
// script, the -cmd commands and lastly either the SQL arguments or the input. Text is split into
// dot commands and SQL statements; results pass through render and print into the output buffer or
// a redirect, failures through report and error into the error buffer. The database is worked on
// in memory and goes back to its file when another one is opened or the run ends. The exit flag
// and error count are shared by these steps and decide when running stops and which status is
// returned.
constexpr std::string_view version_line = "3.45.1 halvane hv-sql\n";

constexpr std::string_view usage_text =
    "Usage: sqlite3 [OPTIONS] FILENAME [SQL]\n"
    "FILENAME is the name of an SQLite database. A new database is created\n"
    "if the file does not previously exist. Defaults to :memory:.\n"
    "OPTIONS include:\n"
    "   -bail -batch -box -cmd COMMAND -column -csv -echo -header -html -init FILENAME\n"
    "   -json -line -list -markdown -newline SEP -noheader -nullvalue TEXT -quote\n"
    "   -readonly -separator SEP -table -tabs -version\n";

// The array size is part of the type, so it must be changed along with the rows: with too large a
// number the array would end in empty rows, and .help would print them as blank lines.
constexpr std::array<std::pair<std::string_view, std::string_view>, 24> help_rows = { {
    { ".bail on|off", "Stop after hitting an error.  Default OFF" },
    { ".changes on|off", "Show number of rows changed by SQL" },
    { ".databases", "List names and files of attached databases" },
    { ".dump ?TABLE?", "Render database content as SQL" },
    { ".echo on|off", "Turn command echo on or off" },
    { ".exit ?CODE?", "Exit this program with return-code CODE" },
    { ".headers on|off", "Turn display of headers on or off" },
    { ".help", "Show this message" },
    { ".import FILE TABLE", "Import data from FILE into TABLE" },
    { ".indexes ?TABLE?", "Show names of indexes" },
    { ".mode MODE ?TABLE?", "Set output mode" },
    { ".nullvalue STRING", "Use STRING in place of NULL values" },
    { ".once FILE", "Output for the next SQL command only to FILE" },
    { ".open ?--new? FILE", "Close existing database and reopen FILE" },
    { ".output ?FILE?", "Send output to FILE or stdout if FILE is omitted" },
    { ".print STRING...", "Print literal STRING" },
    { ".quit", "Exit this program" },
    { ".read FILE", "Read input from FILE" },
    { ".save FILE", "Write the database to FILE" },
    { ".schema ?PATTERN?", "Show the CREATE statements matching PATTERN" },
    { ".separator COL ?ROW?", "Change the column and row separators" },
    { ".show", "Show the current values for various settings" },
    { ".tables ?TABLE?", "List names of tables matching LIKE pattern TABLE" },
    { ".width NUM1 NUM2 ...", "Set minimum column widths for columnar output" },
} };

// The position in this array is the numeric value of the Mode: mode_name indexes with the
// enumerator and parse_mode casts the index back. A new mode must therefore be put at the same
// place here and in the enum.
constexpr std::array<std::string_view, 13> mode_names = { "list", "csv", "tabs", "column", "table", "box",
    "markdown", "json", "line", "insert", "quote", "html", "ascii" };

// Nested .read levels one invocation allows, and .read commands in all: a script that
// reads itself stops instead of exhausting the stack or doubling its work each level.
constexpr std::uint32_t max_read_depth = 32;
constexpr std::uint64_t max_reads = 10000;

// What one invocation may print, standard output and redirects each: the largest file
// this world holds. Padded layouts are measured before they are built, so a wide
// .width or a long column name cannot make the shell build more than this.
constexpr std::uint64_t max_output = std::uint64_t { 1 } << 28;
// The figure in the text is max_output written out, 2 to the power 28 = 268435456, so the two have
// to change together.
constexpr std::string_view output_too_large = "Error: output too large (this world holds at most 268435456 bytes)";

// Widths are measured in characters and not bytes, so that a column holding multi-byte UTF-8 text
// still lines up.
std::size_t char_count(std::string_view text) { return utf8::count(text); }

Bytes to_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The width is in characters: "é" takes two bytes but counts as one, so padding it to 3 adds two
// blanks. Text already at or past the width comes back whole, not cut.
std::string pad_right(std::string_view text, std::size_t width)
{
    std::string out(text);
    std::size_t n = char_count(text);
    if (n < width)
        out.append(width - n, ' ');
    return out;
}

// Output waiting for a file. Printed text gathers in buffer and reaches target in a single write
// from flush_redirect, so the file doesn't change while commands are still printing.
struct Redirect {
    std::string target;
    // Set for .once: sql() flushes the redirect after the first statement that succeeds. Without
    // it the redirect stays until the next .output or .once, or the end of the run.
    bool once = false;
    std::string buffer;
};

// The state of one invocation, passed through arguments, scripts and nested .read files alike, so
// a setting changed in a nested file stays in force after it. Host is held by reference and must
// outlive the shell.
class Shell {
public:
    Shell(Host& host, std::int64_t now_us) : m_host(host), m_now_us(now_us)
    {
        db.now_us = now_us;
        saved = db;
    }

    Database db;
    // The database as last loaded or written. flush_db compares db with it and skips the write
    // when the state is equal.
    Database saved;
    // Set when the file could not be opened or decoded. While it is set, sql() answers with this
    // error instead of running anything, and flush_db leaves the file alone.
    std::optional<SqlError> open_error;
    // Empty for an in-memory database, which flush_db takes as having nothing to write to.
    std::string path;
    Mode mode = Mode::List;
    std::string insert_table = "table";
    std::string col_sep = "|";
    std::string row_sep = "\n";
    std::string null_value;
    // Minimum widths from .width by column position. A 0, or a position past the end, sets no
    // minimum.
    std::vector<std::uint64_t> widths;
    bool headers = false;
    // Records that the user chose headers on or off, so that switching to column mode doesn't
    // override the choice.
    bool headers_set = false;
    bool bail = false;
    bool echo = false;
    bool show_changes = false;
    std::string out;
    std::string err;
    std::optional<Redirect> redirect;
    // Set by .exit and .quit. Nothing is torn down at that moment: the loops in script() and run()
    // see it before their next step and stop, and run() returns it as the status.
    std::optional<std::int32_t> exit;
    // Goes up with each call of error() and is not reset during the run. It gives argument() its
    // success result, makes bail stop scripts and sets the final status.
    std::uint64_t errors = 0;

    // Text that would push the current target past the limit is dropped whole, not cut, and
    // counted as an error. Standard output and a redirect's buffer are measured separately.
    void print(std::string_view text)
    {
        std::string& target = redirect ? redirect->buffer : out;
        if (target.size() + text.size() > max_output) {
            error(output_too_large);
            return;
        }
        target += text;
    }

    // Ends the message with a newline unless it brings its own, so callers may pass either form.
    // Errors go to err even while a redirect is active.
    void error(std::string_view message)
    {
        ++errors;
        err += message;
        if (message.empty() || message.back() != '\n')
            err += '\n';
    }

    void open(std::string_view file, bool fresh);
    void flush_db();
    void flush_redirect();
    void set_mode(Mode m);
    void render(const Output& output);
    bool argument(std::string_view text);
    void script(std::string_view text);
    void sql(std::string_view text, bool from_script, std::uint64_t first_line);
    void report(const SqlError& error, std::string_view statement, bool has_line, std::uint64_t line, bool runtime);
    void dot(std::string_view line);

private:
    std::optional<bool> on_off(std::span<const std::string> args, std::string_view usage);
    void list_tables(std::string_view pattern, bool indexes);
    void show_schema(std::optional<std::string_view> pattern);
    void show_settings();
    void dump(std::optional<std::string_view> pattern);
    void import(std::span<const std::string> words);
    void read_file(std::string_view file);
    void save(std::string_view file);
    std::string cell(const Value& value) const;
    std::optional<std::string> columnar(const Output& output) const;
    std::string plan_tree(const Output& output) const;

    Host& m_host;
    std::int64_t m_now_us;
    std::uint32_t m_read_depth = 0;
    // Counts the .read commands of the whole run and is not lowered when a file ends, unlike
    // m_read_depth, which goes back down.
    std::uint64_t m_reads = 0;
};

// ---- opening and writing back ----------------------------------------------------------

void Shell::open(std::string_view file, bool fresh)
{
    // Has to come before path and db are replaced, since it writes the old database to the old
    // path.
    flush_db();
    path = std::string(file);
    open_error.reset();
    db = Database{};
    db.now_us = m_now_us;
    // A fresh database skips reading and starts empty. Without the flag, a file that doesn't exist
    // or holds no bytes also gives an empty database, without an error; a failed read or
    // undecodable bytes set open_error.
    if (!fresh) {
        auto bytes = m_host.read(file);
        if (!bytes) {
            SqlError e("unable to open database file: " + bytes.error());
            // Code 14 is SQLite's "cannot open" result. Because it differs from 1, report() adds "
            // (14)" to the message.
            e.code = 14;
            open_error = std::move(e);
        } else if (bytes->has_value() && !(*bytes)->empty()) {
            auto state = file::read(**bytes);
            if (state)
                db.state = std::move(*state);
            else
                open_error = std::move(state.error());
        }
    }
    // The freshly loaded state becomes the point of comparison, so opening a file and only
    // querying it causes no write.
    saved = db;
}

void Shell::flush_db()
{
    // After a failed open, db is empty while the file may hold data. Writing it out would replace
    // that data, hence the early return.
    if (path.empty() || open_error)
        return;
    // An open transaction is dropped before the comparison, so uncommitted changes are not written
    // to the file.
    db.rollback_all();
    if (db.state == saved.state)
        return;
    auto image = file::write(db.state);
    if (!image) {
        error("Error: unable to write " + path + ": " + image.error().message);
    } else if (auto written = m_host.write(path, *image); !written) {
        error("Error: unable to write " + path + ": " + written.error());
    }
    // Also done after a failed write, so the same failure isn't reported once more by a later
    // flush unless the state changes again.
    saved = db;
}

// Called when a redirect is replaced, when a .once statement is done and at the end of the run.
// Without a redirect it does nothing.
void Shell::flush_redirect()
{
    if (!redirect)
        return;
    // The redirect is moved out and cleared before the write, so print() is back on standard
    // output whether or not the write succeeds.
    Redirect ended = std::move(*redirect);
    redirect.reset();
    if (auto written = m_host.write(ended.target, to_bytes(ended.buffer)); !written)
        error("Error: cannot write \"" + ended.target + "\": " + written.error());
}

// ---- output modes ------------------------------------------------------------------------

void Shell::set_mode(Mode m)
{
    mode = m;
    switch (m) {
    case Mode::List:
        // The separators of the tabs, ascii and csv modes are put back to the bar. Another one,
        // such as ";" set by the user, is kept when list mode is chosen.
        if (col_sep == "\t" || col_sep == "\x1F" || col_sep == ",")
            col_sep = "|";
        row_sep = "\n";
        break;
    case Mode::Csv:
        col_sep = ",";
        row_sep = "\r\n";
        break;
    case Mode::Tabs:
        col_sep = "\t";
        row_sep = "\n";
        break;
    case Mode::Column:
        if (!headers_set)
            headers = true;
        break;
    case Mode::Ascii:
        col_sep = "\x1F";
        row_sep = "\x1E";
        break;
    default:
        break;
    }
}

std::string Shell::cell(const Value& value) const
{
    if (value.is_null())
        return null_value;
    std::string text = value.to_text();
    // Text ends at its first NUL byte, as a C string would: a value of 'a', NUL, 'b' is shown as
    // "a".
    if (auto nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    return text;
}

// Builds the column, table, box and markdown layouts in two passes: the first turns the values
// into text and finds the widths, the second pads and frames. Returns nothing when the estimated
// size is over max_output, which render() reports as an error.
std::optional<std::string> Shell::columnar(const Output& output) const
{
    const std::size_t n = output.columns.size();
    // Column mode obeys .headers; the three framed layouts show the names whatever that setting
    // is.
    const bool header = mode != Mode::Column || headers;
    std::vector<std::vector<std::string>> cells;
    cells.reserve(output.rows.size());
    std::vector<std::size_t> width(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (header)
            width[i] = char_count(output.columns[i]);
        // A .width value can widen a column but not narrow it below its name or, further down, its
        // longest cell. Capping it at max_output keeps the sum below from overflowing.
        if (i < widths.size() && widths[i] != 0 && widths[i] > width[i])
            width[i] = static_cast<std::size_t>(std::min(widths[i], max_output));
    }
    for (const Row& row : output.rows) {
        auto& line = cells.emplace_back();
        for (std::size_t i = 0; i < n; ++i) {
            // A row shorter than the column list is filled up with empty cells, so later code can
            // index a line by column.
            line.push_back(i < row.size() ? cell(row[i]) : std::string());
            width[i] = std::max(width[i], char_count(line.back()));
        }
    }
    // Every line holds each column's width in blanks and text (cells of several bytes a
    // character are already in memory) and at most 8 bytes of frame per column.
    std::uint64_t line_bytes = 8;
    // The sum is held at max_output + 1, which is enough to fail the test below and can't wrap
    // round however many columns there are.
    for (std::size_t w : width)
        line_bytes = std::min(max_output + 1, line_bytes + w + 8);
    // The 4 stands for the header line and up to three rules. Dividing avoids a product that could
    // overflow. Two columns of width 10 give 8 + 18 + 18 = 44 bytes a line; 268435456 / 44 is
    // 6100805, so up to 6100801 rows pass.
    if (line_bytes > max_output || (output.rows.size() + 4) > max_output / line_bytes)
        return std::nullopt;
    // An odd blank goes to the right: "id" in a width of 5 gets (5 - 2) / 2 = 1 blank before it
    // and two after.
    auto centred = [&](std::size_t i) {
        const std::string& name = output.columns[i];
        std::size_t len = char_count(name);
        std::size_t before = width[i] > len ? (width[i] - len) / 2 : 0;
        return std::string(before, ' ') + pad_right(name, width[i] - before);
    };
    // Fills width + 2 places per column, because framed lines have a blank on both sides of the
    // text. The fill is passed as a string since the box characters take several bytes.
    auto rule = [&](std::string_view left, std::string_view fill, std::string_view middle, std::string_view right) {
        std::string line(left);
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0)
                line += middle;
            for (std::size_t k = 0; k < width[i] + 2; ++k)
                line += fill;
        }
        line += right;
        line += '\n';
        return line;
    };
    // Joins one padded text per column between the given edges. The callback gets the column
    // index, so the same code lays out names, dashes and cells.
    auto framed = [&](auto&& text_of, std::string_view left, std::string_view middle, std::string_view right) {
        std::string line(left);
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0)
                line += middle;
            line += text_of(i);
        }
        line += right;
        line += '\n';
        return line;
    };
    std::string text;
    if (mode == Mode::Column) {
        if (header) {
            // Column mode has no edges and two blanks between columns. The last column is padded
            // too, so lines can end in blanks.
            text += framed([&](std::size_t i) { return pad_right(output.columns[i], width[i]); }, "", "  ", "");
            text += framed([&](std::size_t i) { return std::string(width[i], '-'); }, "", "  ", "");
        }
        for (const auto& line : cells)
            text += framed([&](std::size_t i) { return pad_right(line[i], width[i]); }, "", "  ", "");
        return text;
    }
    const bool box = mode == Mode::Box;
    std::string_view bar = box ? "\u2502" : "|";
    std::string left = std::string(bar) + " ", middle = " " + std::string(bar) + " ", right = " " + std::string(bar);
    if (mode == Mode::Table)
        text += rule("+", "-", "+", "+");
    else if (box)
        text += rule("\u250C", "\u2500", "\u252C", "\u2510");
    text += framed(centred, left, middle, right);
    // The rule under the header differs by mode; markdown has this one alone, while table and box
    // also draw a top and a bottom rule.
    if (mode == Mode::Markdown)
        text += rule("|", "-", "|", "|");
    else if (box)
        text += rule("\u251C", "\u2500", "\u253C", "\u2524");
    else
        text += rule("+", "-", "+", "+");
    for (const auto& line : cells)
        text += framed([&](std::size_t i) { return pad_right(line[i], width[i]); }, left, middle, right);
    if (mode == Mode::Table)
        text += rule("+", "-", "+", "+");
    else if (box)
        text += rule("\u2514", "\u2500", "\u2534", "\u2518");
    return text;
}

// A plan row's id or parent: the numeric reading, reals truncated and saturated.
std::int64_t plan_number(const Value& value) { return value.to_i64().value_or(0); }

// Prints the plan depth first, with children in the order of their rows. Rows (2,0,A), (5,2,B),
// (7,0,C), given as id, parent and detail, come out as "|--A", "|  `--B" and "`--C". A row whose
// parent is neither 0 nor the id of a printed row is left out.
std::string Shell::plan_tree(const Output& output) const
{
    struct Node {
        std::int64_t id, parent;
        std::string detail;
    };
    std::vector<Node> nodes;
    for (const Row& row : output.rows) {
        // A plan row has four columns: id, parent, one that is not used here, and the detail text.
        // Shorter rows are skipped because row[3] is read below.
        if (row.size() < 4)
            continue;
        nodes.push_back({ plan_number(row[0]), plan_number(row[1]), row[3].to_text() });
    }
    std::string text = "QUERY PLAN\n";
    // Walked with an explicit stack; each node is printed at most once, so a plan whose
    // ids form a cycle still ends.
    std::vector<bool> printed(nodes.size(), false);
    // One level of the tree being printed: the parent whose children are listed, the text put
    // before them, and the index where the search for the next child resumes.
    struct Frame {
        std::int64_t parent;
        std::string prefix;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    // Top-level steps have parent 0, so the walk starts there.
    stack.push_back({ 0, "", 0 });
    while (!stack.empty()) {
        Frame& frame = stack.back();
        std::size_t i = frame.next;
        while (i < nodes.size() && (printed[i] || nodes[i].parent != frame.parent))
            ++i;
        if (i == nodes.size()) {
            stack.pop_back();
            continue;
        }
        frame.next = i + 1;
        std::size_t later = frame.next;
        // Looks ahead for another unprinted child of the same parent. If there is none, this node
        // is the last one and gets the closing branch mark.
        while (later < nodes.size() && (printed[later] || nodes[later].parent != frame.parent))
            ++later;
        bool last = later == nodes.size();
        printed[i] = true;
        text += frame.prefix + (last ? "`--" : "|--") + nodes[i].detail + "\n";
        // A last child leaves blanks beneath it, others a bar that leads on to the next sibling.
        // The prefix is built before the push because push_back may move the stack's memory and
        // leave frame dangling.
        std::string prefix = frame.prefix + (last ? "   " : "|  ");
        stack.push_back({ nodes[i].id, std::move(prefix), 0 });
    }
    return text;
}

// Integers and reals go out as bare numbers, blobs as a string of hex digits. Text is passed on
// uncut, unlike in cell(), and json_string escapes NUL bytes.
std::string json_value(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::Null:
        return "null";
    case Value::Kind::Integer:
        return value.to_text();
    case Value::Kind::Real: {
        double d = *value.if_real();
        // Infinities as numbers every JSON reader takes.
        if (d == std::numeric_limits<double>::infinity())
            return "1e999";
        if (d == -std::numeric_limits<double>::infinity())
            return "-1e999";
        return format_real(d);
    }
    case Value::Kind::Text:
        return json_string(value.to_text());
    case Value::Kind::Blob:
        return "\"" + hex(*value.if_blob()) + "\"";
    }
    return "null";
}

// Builds the text of one result in the current mode and hands it to print() in one piece, so a
// result that doesn't fit the limit is refused as a whole.
void Shell::render(const Output& output)
{
    // A statement without result columns, such as an INSERT, prints nothing here. A query with
    // columns but no rows goes on and can still print its headers.
    if (output.columns.empty())
        return;
    // A query plan is drawn as a tree whatever the output mode is.
    if (output.query_plan) {
        print(plan_tree(output));
        return;
    }
    const auto& columns = output.columns;
    std::string text;
    // Calls the callback once per column and puts the separator between the results. Ending the
    // line is left to the caller, since the modes end theirs differently.
    auto joined = [&](auto&& each, std::string_view sep) {
        std::string line;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                line += sep;
            line += each(i);
        }
        return line;
    };
    // Reads a value missing from a short row as NULL. The placeholder is static so that the
    // returned reference stays valid after the lambda ends.
    auto value_at = [](const Row& row, std::size_t i) -> const Value& {
        static const Value absent;
        return i < row.size() ? row[i] : absent;
    };
    switch (mode) {
    case Mode::List:
    case Mode::Tabs:
    case Mode::Ascii:
        if (headers)
            text += joined([&](std::size_t i) { return columns[i]; }, col_sep) + row_sep;
        for (const Row& row : output.rows)
            text += joined([&](std::size_t i) { return cell(value_at(row, i)); }, col_sep) + row_sep;
        break;
    case Mode::Csv:
        if (headers)
            text += joined([&](std::size_t i) { return csv_field(columns[i], col_sep); }, col_sep) + row_sep;
        for (const Row& row : output.rows)
            text += joined(
                        [&](std::size_t i) {
                            const Value& v = value_at(row, i);
                            // NULL is written as the bare .nullvalue text, while csv_field puts an
                            // empty string in quotes, so the two can be told apart.
                            return v.is_null() ? null_value : csv_field(v.to_text(), col_sep);
                        },
                        col_sep)
                + row_sep;
        break;
    case Mode::Column:
    case Mode::Table:
    case Mode::Box:
    case Mode::Markdown:
        if (auto laid_out = columnar(output)) {
            text = std::move(*laid_out);
            break;
        }
        error(output_too_large);
        return;
    case Mode::Line: {
        // Names are right-aligned to the longest one, and to at least 5 characters: a column "id"
        // holding 7 prints as "   id = 7".
        std::size_t w = 5;
        for (const auto& name : columns)
            w = std::max(w, char_count(name));
        // Names are padded to the longest: refuse before padding past the bound.
        if (static_cast<std::uint64_t>(w + 4) * columns.size() > max_output / std::max<std::size_t>(1, output.rows.size())) {
            error(output_too_large);
            return;
        }
        bool first = true;
        for (const Row& row : output.rows) {
            // A blank line separates records, with none before the first or after the last.
            if (!first)
                text += '\n';
            first = false;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                std::size_t len = char_count(columns[i]);
                if (len < w)
                    text.append(w - len, ' ');
                text += columns[i] + " = " + cell(value_at(row, i)) + "\n";
            }
        }
        break;
    }
    case Mode::Json:
        // An empty result is still a valid JSON document. Otherwise the rows share one array with
        // a line break after each comma, as in [{"a":1}, newline, {"a":2}].
        if (output.rows.empty()) {
            text = "[]\n";
            break;
        }
        text = "[";
        for (std::size_t r = 0; r < output.rows.size(); ++r) {
            if (r > 0)
                text += ",\n";
            text += "{"
                + joined([&](std::size_t i) { return json_string(columns[i]) + ":" + json_value(value_at(output.rows[r], i)); }, ",")
                + "}";
        }
        text += "]\n";
        break;
    case Mode::Insert: {
        std::string column_list;
        // The column list is added only with headers on. Without it the statements rely on the
        // target table having the same column order.
        if (headers)
            column_list = "(" + joined([&](std::size_t i) { return quote_ident(columns[i]); }, ",") + ")";
        for (const Row& row : output.rows)
            text += "INSERT INTO " + quote_ident(insert_table) + column_list + " VALUES("
                + joined([&](std::size_t i) { return value_at(row, i).quoted(); }, ",") + ");\n";
        break;
    }
    case Mode::Quote:
        if (headers)
            text += joined([&](std::size_t i) { return Value::text(columns[i]).quoted(); }, ",") + "\n";
        for (const Row& row : output.rows)
            text += joined([&](std::size_t i) { return value_at(row, i).quoted(); }, ",") + "\n";
        break;
    case Mode::Html:
        if (headers) {
            text += "<TR>";
            for (const auto& name : columns)
                text += "<TH>" + html(name) + "</TH>\n";
            text += "</TR>\n";
        }
        for (const Row& row : output.rows) {
            text += "<TR>";
            for (std::size_t i = 0; i < columns.size(); ++i)
                text += "<TD>" + html(cell(value_at(row, i))) + "</TD>\n";
            text += "</TR>\n";
        }
        break;
    }
    print(text);
}

// ---- running input -----------------------------------------------------------------------

bool runtime_error(const SqlError& e)
{
    const std::string& m = e.message;
    if (!e.offset)
        return true;
    if (m.find("constraint failed") != std::string::npos || m.find("sub-select returns") != std::string::npos)
        return true;
    for (std::string_view lead : { "integer overflow", "cannot commit", "cannot rollback", "cannot start a transaction",
             "datatype mismatch", "too many levels", "error in trigger" })
        if (m.starts_with(lead))
            return true;
    return false;
}

void Shell::report(const SqlError& e, std::string_view statement, bool has_line, std::uint64_t line, bool runtime)
{
    // Code 1, SQLite's general error, is left unmarked; other codes follow in brackets.
    std::string suffix = e.code == 1 ? "" : fmt::format(" ({})", e.code);
    std::string message;
    if (has_line)
        message = fmt::format("{} error near line {}: {}{}", runtime ? "Runtime" : "Parse", line, e.message, suffix);
    else
        message = fmt::format("Error: {}, {}{}", runtime ? "stepping" : "in prepare", e.message, suffix);
    if (e.offset) {
        std::string_view trimmed = ascii::trim_start(statement);
        std::size_t lead = statement.size() - trimmed.size();
        // The offset counts bytes from the start of the untrimmed statement, so the leading blanks
        // are taken off. It is kept within the trimmed text, because the substr calls below would
        // throw on a start past the end.
        std::size_t position = *e.offset < lead ? 0 : std::min(*e.offset - lead, trimmed.size());
        std::size_t begin = 0;
        if (position > 0) {
            // The search starts one byte before the position, so a newline exactly at the position
            // ends the shown line instead of starting it.
            std::size_t newline = trimmed.rfind('\n', position - 1);
            begin = newline == std::string_view::npos ? 0 : newline + 1;
        }
        std::size_t end = trimmed.find('\n', position);
        if (end == std::string_view::npos)
            end = trimmed.size();
        std::string_view error_line = ascii::trim_end(trimmed.substr(begin, end - begin));
        // Counted in characters, so the pointer lines up under the place even after multi-byte
        // text.
        std::size_t column = char_count(trimmed.substr(begin, position - begin));
        // Far to the right the words go before the pointer. "error here ---^" has its ^ after 14
        // characters, so column 30 needs 30 - 14 = 16 blanks for the ^ to stand under it.
        std::string caret = column < 25 ? std::string(column, ' ') + "^--- error here"
                                        : std::string(column - 14, ' ') + "error here ---^";
        message += "\n  ";
        message += error_line;
        message += "\n  ";
        message += caret;
    }
    error(message);
}

// Runs the statements of a text one by one. After a failure a script goes on with the next
// statement unless bail is set, while for an argument the rest of the text is dropped. first_line
// is the script line on which the text begins and is used only in error messages.
void Shell::sql(std::string_view text, bool from_script, std::uint64_t first_line)
{
    // One report for the whole text, not one per statement; none of it is run.
    if (open_error) {
        report(*open_error, text, from_script, first_line, false);
        return;
    }
    for (const Piece& piece : split_statements(text)) {
        if (is_blank(piece.text))
            continue;
        std::uint64_t line = first_line + static_cast<std::uint64_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(piece.start), '\n'));
        std::string_view body = piece.text;
        std::string_view lead = body.substr(0, body.size() - ascii::trim_start(body).size());
        line += static_cast<std::uint64_t>(std::ranges::count(lead, '\n'));
        auto result = db.execute_one(piece.text);
        if (result) {
            render(*result);
            // The counters are shown for statements without result columns; queries don't print
            // them.
            if (show_changes && result->columns.empty())
                print(fmt::format("changes: {}   total_changes: {}\n", db.changes, db.total_changes));
            // A .once redirect ends with the first statement that succeeds, even if it printed
            // nothing. After a failure it stays in place for the next one.
            if (redirect && redirect->once)
                flush_redirect();
            continue;
        }
        report(result.error(), piece.text, from_script, line, runtime_error(result.error()));
        if (!from_script || bail)
            return;
    }
}

// Runs one command-line text, which is either a single dot command or SQL. The result is false if
// the error count rose, because dot() and sql() return nothing themselves; run() uses it to skip
// later SQL arguments.
bool Shell::argument(std::string_view text)
{
    if (echo) {
        print(text);
        print("\n");
    }
    std::uint64_t before = errors;
    if (ascii::trim_start(text).starts_with('.'))
        dot(utf8::trim_white_space(text));
    else
        sql(text, false, 0);
    return errors == before;
}

void Shell::script(std::string_view text)
{
    std::string buffer;
    std::uint64_t buffer_line = 1;
    std::uint64_t number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // The newline stays with the line, so that statements keep their line breaks and sql() can
        // count them.
        end = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(at, end - at);
        at = end;
        ++number;
        // Checked before each line, which is how .exit or an error under bail ends this script
        // and, since both fields are shared, the scripts that read it. Errors from earlier in the
        // run count too.
        if (exit || (bail && errors > 0))
            return;
        bool buffer_blank = ascii::trim(buffer).empty();
        // A leading dot marks a command only between statements. Inside an unfinished statement
        // such a line is SQL text, for example a number like .5 on a line of its own.
        if (buffer_blank && ascii::trim_start(line).starts_with('.')) {
            if (echo) {
                print(ascii::trim_end(line));
                print("\n");
            }
            dot(utf8::trim_white_space(line));
            continue;
        }
        if (buffer_blank) {
            buffer.clear();
            buffer_line = number;
        }
        buffer += line;
        if (is_complete(buffer)) {
            std::string statement = std::move(buffer);
            // A moved-from string has no defined content, so it is cleared before the next line is
            // added.
            buffer.clear();
            if (echo) {
                print(ascii::trim_end(statement));
                print("\n");
            }
            sql(statement, true, buffer_line);
        }
    }
    // A last statement without its semicolon is still run, unless the script has asked to exit.
    if (!ascii::trim(buffer).empty() && !exit)
        sql(buffer, true, buffer_line);
}

// ---- dot commands ------------------------------------------------------------------------

std::vector<std::string> split_words(std::string_view line)
{
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word being empty so that "" counts as an argument, as in .nullvalue "".
    bool begun = false;
    std::optional<char> quote;
    std::size_t at = 0;
    while (at < line.size()) {
        // Whole characters are decoded so that white space outside ASCII also separates words and
        // multi-byte characters are copied intact.
        utf8::Decoded d = utf8::decode(line, at);
        std::string_view bytes = line.substr(at, d.length);
        at += d.length;
        if (quote) {
            if (d.code_point == static_cast<char32_t>(*quote))
                quote.reset();
            else
                word += bytes;
            continue;
        }
        if (utf8::is_white_space(d.code_point)) {
            if (begun)
                words.push_back(std::move(word));
            word.clear();
            begun = false;
            continue;
        }
        begun = true;
        if (d.code_point == '\'' || d.code_point == '"')
            quote = static_cast<char>(d.code_point);
        else
            word += bytes;
    }
    if (begun)
        words.push_back(std::move(word));
    return words;
}

// Makes separators visible for .show: a newline appears as backslash and n inside quotes instead
// of breaking the line.
std::string shown(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out + "\"";
}

// Tables whose name is stored in quotes are shown with IF NOT EXISTS; other statements come back
// unchanged. The prefix "CREATE TABLE " is 13 characters long, so index 13 is the first character
// of the name, and the size test keeps that access in range.
std::string schema_text(std::string_view sql)
{
    if (sql.size() > 13 && sql.starts_with("CREATE TABLE ") && (sql[13] == '\'' || sql[13] == '"'))
        return "CREATE TABLE IF NOT EXISTS " + std::string(sql.substr(13));
    return std::string(sql);
}

// Reads a non-negative number with at most one leading plus: "+12" gives 12, while "-3", "12x" and
// a number too large for 64 bits give 0. For .width 0 means no minimum, for --skip no rows.
std::uint64_t parse_width(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty() || text.starts_with('-') || text.starts_with('+'))
        return 0;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: from_chars stops at the first character that isn't a digit and
    // reports success for what came before it.
    if (ec != std::errc{} || end != text.data() + text.size())
        return 0;
    return value;
}

// The word is compared without regard to ASCII case. A missing or unknown word prints the usage
// and returns nothing, which leaves the caller's setting as it was.
std::optional<bool> Shell::on_off(std::span<const std::string> args, std::string_view usage)
{
    if (!args.empty()) {
        std::string word = ascii::to_lower(args[0]);
        if (word == "1" || word == "on" || word == "yes" || word == "true")
            return true;
        if (word == "0" || word == "off" || word == "no" || word == "false")
            return false;
    }
    error("Usage: " + std::string(usage));
    return std::nullopt;
}

// Prints sorted names in columns that read downwards. For indexes the pattern is compared with the
// table they belong to and not their own name; tables and views are matched by name, with those
// beginning sqlite_ left out.
void Shell::list_tables(std::string_view pattern, bool indexes)
{
    std::vector<std::string> names;
    for (const SchemaEntry& entry : db.schema()) {
        if (indexes) {
            if (entry.kind == "index" && eval::like(pattern, entry.tbl_name, std::nullopt))
                names.push_back(entry.name);
        } else if ((entry.kind == "table" || entry.kind == "view") && !entry.name.starts_with("sqlite_")
            && eval::like(pattern, entry.name, std::nullopt)) {
            names.push_back(entry.name);
        }
    }
    if (names.empty())
        return;
    std::ranges::sort(names);
    std::size_t w = 0;
    for (const auto& name : names)
        w = std::max(w, char_count(name));
    std::string text;
    if (w > 65535) {
        // Names this long are listed one a line, unpadded.
        for (const auto& name : names)
            text += name + "\n";
        print(text);
        return;
    }
    // Each name takes its width and two blanks of an 80-character line. With 7 names of at most 18
    // characters there are 80 / 20 = 4 columns and (7 + 3) / 4 = 2 lines. The max keeps one column
    // for names over 78 characters, where the division gives 0.
    std::size_t columns = std::max<std::size_t>(1, 80 / (w + 2));
    std::size_t lines = (names.size() + columns - 1) / columns;
    for (std::size_t i = 0; i < lines; ++i) {
        // Stepping by the number of lines fills the columns top to bottom: with 7 names on 2
        // lines, the first line shows names 0, 2, 4 and 6, the second 1, 3 and 5.
        for (std::size_t k = i, c = 0; k < names.size(); k += lines, ++c) {
            if (c > 0)
                text += "  ";
            text += pad_right(names[k], w);
        }
        text += '\n';
    }
    print(text);
}

// The pattern may match the entry's own name or its table's, so naming a table also shows its
// indexes and triggers. Entries without SQL text, such as the automatic indexes behind UNIQUE
// constraints, have nothing to show.
void Shell::show_schema(std::optional<std::string_view> pattern)
{
    std::string text;
    for (const SchemaEntry& entry : db.schema()) {
        if (!entry.sql)
            continue;
        if (pattern && !eval::like(*pattern, entry.tbl_name, std::nullopt) && !eval::like(*pattern, entry.name, std::nullopt))
            continue;
        text += schema_text(*entry.sql) + ";\n";
    }
    print(text);
}

void Shell::show_settings()
{
    std::string width_text;
    for (std::uint64_t w : widths)
        width_text += fmt::format("{} ", w);
    // The eqp, explain and stats rows are constants and don't reflect shell state; the others are
    // read from the fields.
    std::pair<std::string_view, std::string> rows[] = {
        { "echo", echo ? "on" : "off" },
        { "eqp", "off" },
        { "explain", "auto" },
        { "headers", headers ? "on" : "off" },
        { "mode", std::string(mode_name(mode)) },
        { "nullvalue", shown(null_value) },
        { "output", redirect ? redirect->target : "stdout" },
        { "colseparator", shown(col_sep) },
        { "rowseparator", shown(row_sep) },
        { "stats", "off" },
        { "width", width_text },
        { "filename", path.empty() ? ":memory:" : path },
    };
    std::string text;
    for (const auto& [label, value] : rows)
        text += fmt::format("{:>12}: {}\n", label, value);
    print(text);
}

// Runs a file as a script in this same shell. Refused, unreadable and missing files are reported
// as errors and don't add to the counters.
void Shell::read_file(std::string_view file)
{
    if (m_read_depth >= max_read_depth || m_reads >= max_reads) {
        error("Error: too many .read commands in this world");
        return;
    }
    auto bytes = m_host.read(file);
    if (!bytes) {
        error("Error: cannot open \"" + std::string(file) + "\": " + bytes.error());
        return;
    }
    if (!bytes->has_value()) {
        error("Error: cannot open \"" + std::string(file) + "\"");
        return;
    }
    ++m_reads;
    ++m_read_depth;
    const Bytes& data = **bytes;
    // The depth is raised for as long as the script runs, so .read commands inside it see the
    // deeper level. Bytes that are not valid UTF-8 are replaced, since the script code works on
    // text.
    script(utf8::lossy(std::string_view(reinterpret_cast<const char*>(data.data()), data.size())));
    --m_read_depth;
}

// Writes a copy to another file; path and saved stay as they are, so the shell goes on with its
// own database.
void Shell::save(std::string_view file)
{
    // Inside a transaction the state kept by the outermost savepoint is taken, so the copy has no
    // uncommitted changes. With no savepoint open, the current state is the committed one.
    const State& committed = db.savepoints.empty() ? db.state : db.savepoints.front().second;
    auto image = file::write(committed);
    if (!image) {
        error("Error: cannot write \"" + std::string(file) + "\": " + image.error().message);
        return;
    }
    if (auto written = m_host.write(file, *image); !written)
        error("Error: cannot write \"" + std::string(file) + "\": " + written.error());
}

// Writes a script that rebuilds the database: tables with their rows first, then sqlite_sequence,
// then indexes, triggers and views. Creating the latter after the rows means that triggers don't
// fire while the script is replayed.
void Shell::dump(std::optional<std::string_view> pattern)
{
    auto matches = [&](std::string_view name) { return !pattern || eval::like(*pattern, name, std::nullopt); };
    // Every query runs on a copy, so the shell's database and its counters stay as
    // they were.
    auto rows_of = [&](const std::string& query) -> std::optional<std::vector<Row>> {
        Database copy = db;
        auto result = copy.execute_one(query);
        if (!result)
            return std::nullopt;
        return std::move(result->rows);
    };
    auto values = [](const Row& row) {
        std::string text;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += ',';
            text += row[i].quoted();
        }
        return text;
    };
    // Foreign keys are switched off because rows are written in table order, so a row can come
    // before the one it refers to.
    std::string text = "PRAGMA foreign_keys=OFF;\nBEGIN TRANSACTION;\n";
    std::vector<SchemaEntry> entries = db.schema();
    const SchemaEntry* sequence = nullptr;
    for (const SchemaEntry& entry : entries) {
        if (entry.kind != "table" || !matches(entry.name))
            continue;
        // Held back until the other tables are done. SQLite creates sqlite_sequence itself and
        // changes it as rows go into AUTOINCREMENT tables, so it has no CREATE here and its
        // content is emptied and refilled at the end. The pointer refers into entries, which must
        // not change before it is used.
        if (ascii::to_lower(entry.name) == "sqlite_sequence") {
            sequence = &entry;
            continue;
        }
        if (entry.sql)
            text += schema_text(*entry.sql) + ";\n";
        std::string table = quote_ident(entry.name);
        if (auto rows = rows_of("SELECT * FROM " + table))
            for (const Row& row : *rows)
                text += "INSERT INTO " + table + " VALUES(" + values(row) + ");\n";
    }
    if (sequence) {
        text += "DELETE FROM sqlite_sequence;\n";
        if (auto rows = rows_of("SELECT * FROM " + sequence->name))
            for (const Row& row : *rows)
                text += "INSERT INTO sqlite_sequence VALUES(" + values(row) + ");\n";
    }
    // Matched by the owning table, so a dump of one table brings along its indexes and triggers.
    for (const SchemaEntry& entry : entries)
        if (entry.kind != "table" && entry.sql && matches(entry.tbl_name))
            text += *entry.sql + ";\n";
    text += "COMMIT;\n";
    print(text);
}

// Loads a file into a table, creating the table from the first row if it doesn't exist. Values are
// bound as parameters and not pasted into the SQL, so quotes in the data need no escaping. Rows go
// in under one savepoint, and a row that fails is reported while the others are kept.
void Shell::import(std::span<const std::string> words)
{
    constexpr std::string_view usage = "Usage: .import FILE TABLE";
    if (words.empty()) {
        error(usage);
        return;
    }
    bool csv_flag = mode == Mode::Csv;
    std::uint64_t skip = 0;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--csv") {
            csv_flag = true;
        } else if (word == "--ascii") {
            csv_flag = false;
        } else if (word == "--skip") {
            // The option takes the next word as its value; with no word left it skips nothing.
            skip = i + 1 < words.size() ? parse_width(words[++i]) : 0;
        } else if (word == "--schema") {
            // The value after --schema is stepped over, so that it isn't taken for the file or
            // table name.
            ++i;
        } else if (word == "-v") {
        } else if (word.starts_with('-')) {
            error("Error: unknown option: " + word);
            return;
        } else {
            positional.push_back(word);
        }
    }
    if (positional.size() != 2) {
        error(usage);
        return;
    }
    const std::string& file = positional[0];
    const std::string& table = positional[1];
    auto bytes = m_host.read(file);
    if (!bytes || !bytes->has_value()) {
        error("Error: cannot open \"" + file + "\"");
        return;
    }
    const Bytes& data = **bytes;
    std::string text = utf8::lossy(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    char32_t separator = '|';
    if (csv_flag)
        separator = ',';
    else if (mode == Mode::Ascii)
        separator = 0x1F;
    else if (!col_sep.empty())
        separator = utf8::decode(col_sep, 0).code_point;
    csv::Rows rows = csv::parse(text, separator);
    // Limited to the number of rows: a larger skip leaves none instead of moving the iterator past
    // the end.
    rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(skip, rows.size())));
    std::size_t columns = 0;
    std::uint64_t first_line = 0;
    std::size_t first_row = 0;
    if (auto info = db.table_info(table)) {
        columns = info->size();
        // Numbers in messages count parsed rows from 1, skipped ones included. With a skip of 1,
        // the first data row of an existing table is 2.
        first_line = skip + 1;
    } else {
        // Without a row there are no column names to create the table from.
        if (rows.empty())
            return;
        std::string definitions;
        for (std::size_t i = 0; i < rows[0].size(); ++i) {
            if (i > 0)
                definitions += ", ";
            // The fields of the first row become the column names, and the columns are declared
            // TEXT.
            definitions += csv::quoted(rows[0][i]) + " TEXT";
        }
        auto created = db.execute_one("CREATE TABLE " + csv::quoted(table) + "(\n" + definitions + ")");
        if (!created) {
            error("Error: " + created.error().message);
            return;
        }
        columns = rows[0].size();
        // One more than for an existing table, as the header row was used up: with a skip of 1,
        // the header is row 2 and the first data row is 3.
        first_line = skip + 2;
        first_row = 1;
    }
    std::string insert = "INSERT INTO " + quote_ident(table) + " VALUES(";
    for (std::size_t i = 0; i < columns; ++i)
        insert += i > 0 ? ",?" : "?";
    insert += ")";
    (void)db.execute_one("SAVEPOINT import");
    for (std::size_t r = first_row; r < rows.size(); ++r) {
        std::uint64_t line = first_line + (r - first_row);
        std::vector<Value> values;
        values.reserve(columns);
        for (std::string& field : rows[r])
            values.push_back(Value::text(std::move(field)));
        if (values.size() != columns) {
            // Written straight to err without error(), so a row of the wrong length is mentioned
            // but doesn't count as a failure, stop a script under bail or change the exit status.
            err += fmt::format("{}:{}: expected {} columns but found {} - {}\n", file, line, columns, values.size(),
                values.size() < columns ? "filling the rest with NULL" : "extras ignored");
            // The insert has one placeholder per column, so the values must come to the same
            // number: missing ones become NULL and extra ones are dropped.
            values.resize(columns);
        }
        if (auto inserted = db.execute_one(insert, values); !inserted)
            error(fmt::format("{}:{}: INSERT failed: {}", file, line, inserted.error().message));
    }
    (void)db.execute_one("RELEASE import");
}

// Accepts a signed 32-bit number, with a leading plus allowed. Text left over after the digits or
// a value out of range gives nothing, which .exit turns into 0.
std::optional<std::int32_t> parse_exit_code(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Runs one dot command. The line must begin with the dot, so callers trim it first; a lone dot
// does nothing. Names are matched exactly and in lower case.
void Shell::dot(std::string_view line)
{
    std::vector<std::string> words = split_words(line.substr(1));
    if (words.empty())
        return;
    const std::string& name = words[0];
    std::span<const std::string> args = std::span(words).subspan(1);
    // Changes the flag only when the argument is understood; otherwise on_off has already printed
    // the usage.
    auto set_flag = [&](bool& flag, std::string_view usage) {
        if (auto v = on_off(args, usage))
            flag = *v;
    };
    if (name == "bail") {
        set_flag(bail, ".bail on|off");
    } else if (name == "changes") {
        set_flag(show_changes, ".changes on|off");
    } else if (name == "databases") {
        print("main: " + path + " r/w\n");
    } else if (name == "dump") {
        dump(args.empty() ? std::nullopt : std::optional<std::string_view>(args[0]));
    } else if (name == "import") {
        import(args);
    } else if (name == "echo") {
        set_flag(echo, ".echo on|off");
    } else if (name == "exit") {
        exit = args.empty() ? 0 : parse_exit_code(args[0]).value_or(0);
    } else if (name == "quit" || name == "q") {
        // Unlike .exit, which returns the number given or 0, .quit turns the errors so far into a
        // status of 1.
        exit = errors > 0 ? 1 : 0;
    } else if (name == "headers" || name == "header") {
        if (auto v = on_off(args, ".headers on|off")) {
            headers = *v;
            headers_set = true;
        }
    } else if (name == "help") {
        std::string text;
        for (const auto& [form, description] : help_rows)
            text += fmt::format("{:<25}{}\n", form, description);
        print(text);
    } else if (name == "tables") {
        list_tables(args.empty() ? "%" : std::string_view(args[0]), false);
    } else if (name == "indexes" || name == "indices") {
        list_tables(args.empty() ? "%" : std::string_view(args[0]), true);
    } else if (name == "mode") {
        if (args.empty()) {
            print("current output mode: " + std::string(mode_name(mode)) + "\n");
        } else if (auto m = parse_mode(args[0])) {
            set_mode(*m);
            // .mode insert without a table name goes back to "table" instead of keeping the name
            // from an earlier .mode insert.
            if (*m == Mode::Insert)
                insert_table = args.size() > 1 ? args[1] : "table";
        } else {
            error("Error: mode should be one of: ascii box column csv html insert json line list markdown quote table tabs");
        }
    } else if (name == "nullvalue") {
        if (args.empty())
            error("Usage: .nullvalue STRING");
        else
            null_value = unescape(args[0]);
    } else if (name == "open") {
        bool fresh = std::ranges::find(words, "--new") != words.end();
        // The first argument that isn't a double-dash option is the file.
        auto file = std::ranges::find_if(args, [](const std::string& a) { return !a.starts_with("--"); });
        if (file != args.end()) {
            open(*file, fresh);
        } else {
            // Without a file the shell changes to an empty in-memory database. The old one is
            // written back first, while path still names its file.
            flush_db();
            path.clear();
            db = Database{};
            db.now_us = m_now_us;
            saved = db;
            open_error.reset();
        }
    } else if (name == "output" || name == "once") {
        // The earlier redirect is written out before it is replaced. Without arguments that is all
        // that happens, and output is back on standard output.
        flush_redirect();
        if (!args.empty())
            redirect = Redirect{ args[0], name == "once", {} };
    } else if (name == "print") {
        std::string text;
        for (std::size_t i = 0; i < args.size(); ++i)
            text += (i > 0 ? " " : "") + args[i];
        print(text + "\n");
    } else if (name == "read") {
        if (args.empty())
            error("Usage: .read FILE");
        else
            read_file(args[0]);
    } else if (name == "save" || name == "backup") {
        // Searches from the end, so in .save main copy.db the last word is taken as the file.
        auto file = std::ranges::find_if(args.rbegin(), args.rend(), [](const std::string& a) { return !a.starts_with("--"); });
        if (file == args.rend())
            error("Usage: .save FILE");
        else
            save(*file);
    } else if (name == "schema" || name == "fullschema") {
        show_schema(args.empty() ? std::nullopt : std::optional<std::string_view>(args[0]));
    } else if (name == "separator") {
        if (args.empty()) {
            error("Usage: .separator COL ?ROW?");
        } else {
            col_sep = unescape(args[0]);
            if (args.size() > 1)
                row_sep = unescape(args[1]);
        }
    } else if (name == "show") {
        show_settings();
    } else if (name == "width") {
        widths.clear();
        for (const auto& a : args)
            widths.push_back(parse_width(a));
    } else {
        error("Error: unknown command or invalid arguments:  \"" + name + "\". Enter \".help\" for help");
    }
}

} // namespace

std::string_view mode_name(Mode mode) { return mode_names[static_cast<std::size_t>(mode)]; }

// Exact and case-sensitive. It serves both the .mode command and the command-line options such as
// -csv.
std::optional<Mode> parse_mode(std::string_view name)
{
    for (std::size_t i = 0; i < mode_names.size(); ++i)
        if (mode_names[i] == name)
            return static_cast<Mode>(i);
    return std::nullopt;
}

std::string unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char next = text[i + 1];
        switch (next) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default:
            out += '\\';
            out += next;
        }
        ++i;
    }
    return out;
}

// Returns the text as a JSON string with its quotes. Bytes from 0x20 up are copied as they are, so
// UTF-8 text passes through unescaped.
std::string json_string(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            // The cast matters where char is signed: UTF-8 bytes above 0x7F would be negative
            // there and be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
            else
                out += c;
        }
    }
    return out + "\"";
}

std::string html(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string quote_ident(std::string_view name) { return dml::quote_ident(name); }

// Leaves a field bare only if it is non-empty, made of visible ASCII, free of quotes and commas
// and doesn't contain the separator. So "a b" is quoted for its blank, and a comma leads to
// quoting even when the separator is something else.
std::string csv_field(std::string_view text, std::string_view separator)
{
    bool plain = !text.empty() && (separator.empty() || text.find(separator) == std::string_view::npos);
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x21 || b > 0x7E || c == '"' || c == '\'' || c == ',')
            plain = false;
    }
    return plain ? std::string(text) : csv::quoted(text);
}

// Options are read completely before the database is opened or anything is run, so a wrong option
// or -help and -version end the call with no file touched. The caller gets the collected texts and
// does the actual printing.
Outcome run(std::span<const std::string> args, std::string_view input, Host& host, std::int64_t now_us)
{
    Shell shell(host, now_us);
    std::optional<std::string> file;
    std::vector<std::string> sql_args;
    std::vector<std::string> commands;
    std::optional<std::string> init;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& typed = args[i];
        // After the first SQL argument the rest is SQL too, even if it starts with a dash. A lone
        // "-" or an empty argument also counts as a plain word and not as an option.
        if (!sql_args.empty() || typed.size() < 2 || typed[0] != '-') {
            if (!file)
                file = typed;
            else
                sql_args.push_back(typed);
            continue;
        }
        // Options may be typed with one or two dashes: --csv is handled as -csv, while messages
        // show what was typed.
        std::string option = typed.starts_with("--") ? typed.substr(1) : typed;
        // Moves the loop index on, so the value isn't read again as an option. It returns null at
        // the end of the arguments and must be called once per option.
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        auto missing = [&] { return Outcome{ "", "sqlite3: Error: missing argument to " + typed + "\n", 1 }; };
        if (option == "-bail") {
            shell.bail = true;
        } else if (option == "-batch" || option == "-readonly" || option == "-nofollow" || option == "-safe") {
        } else if (option == "-cmd") {
            auto v = value();
            if (!v)
                return missing();
            // Kept for later, because -cmd commands run after the file is open and after the init
            // script, wherever they stand among the options.
            commands.push_back(*v);
        } else if (option == "-echo") {
            shell.echo = true;
        } else if (option == "-header" || option == "-noheader") {
            shell.headers = option == "-header";
            shell.headers_set = true;
        } else if (option == "-help") {
            return Outcome{ "", std::string(usage_text), 0 };
        } else if (option == "-version") {
            return Outcome{ std::string(version_line), "", 0 };
        } else if (option == "-init") {
            auto v = value();
            if (!v)
                return missing();
            init = *v;
        } else if (option == "-newline" || option == "-nullvalue" || option == "-separator") {
            auto v = value();
            if (!v)
                return missing();
            (option == "-newline" ? shell.row_sep : option == "-nullvalue" ? shell.null_value : shell.col_sep) = unescape(*v);
        } else if (auto m = parse_mode(std::string_view(option).substr(1))) {
            // Applied in the order typed, and the mode sets separators: -csv -separator ";" ends
            // with ";", while -separator ";" -csv ends with a comma.
            shell.set_mode(*m);
        } else {
            return Outcome{ "", "sqlite3: Error: unknown option: " + typed + "\nUse -help for a list of options.\n", 2 };
        }
    }
    // Without a file name, or with :memory:, path stays empty and nothing is written back at the
    // end.
    if (file && !file->empty() && *file != ":memory:")
        shell.open(*file, false);
    if (init) {
        auto bytes = host.read(*init);
        if (!bytes || !bytes->has_value()) {
            shell.error("cannot open \"" + *init + "\"");
        } else {
            const Bytes& data = **bytes;
            shell.script(utf8::lossy(std::string_view(reinterpret_cast<const char*>(data.data()), data.size())));
        }
    }
    for (const auto& command : commands) {
        if (shell.exit)
            break;
        shell.argument(command);
    }
    if (!sql_args.empty()) {
        for (const auto& text : sql_args) {
            if (shell.exit)
                break;
            // The first SQL argument that fails ends the list, with or without -bail. The -cmd
            // loop above has no such check and goes on after an error.
            if (!shell.argument(text))
                break;
        }
    } else {
        // The input is read only when no SQL was given as an argument. If an earlier step set the
        // exit flag, script() returns at its first line.
        shell.script(input);
    }
    // Both flushes can report errors, so they come before the status is worked out: a failed write
    // then gives 1.
    shell.flush_db();
    shell.flush_redirect();
    // A code set by .exit or .quit wins, even if errors were counted.
    std::int32_t status = shell.exit ? *shell.exit : shell.errors > 0 ? 1 : 0;
    return Outcome{ std::move(shell.out), std::move(shell.err), status };
}

} // namespace hv::sql::cli
