/*
 * Runs Python scripts as a child process and puts values into the text form that both sides share.
 * A test typically builds a program with script_cases, passes it to python, splits the output with
 * lines and compares it with encode_rows. Both encoders must therefore agree byte for byte.
 */
#include "peer.hpp"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace peer {

std::string python(std::string_view script, std::string_view input)
{
    char input_path[] = "/tmp/hv_sql_peer_in_XXXXXX";
    char script_path[] = "/tmp/hv_sql_peer_py_XXXXXX";
    // mkstemp writes the chosen name over the X's, so the paths must be writable arrays.
    int input_fd = mkstemp(input_path);
    int script_fd = mkstemp(script_path);
    if (input_fd < 0 || script_fd < 0)
        throw std::runtime_error("cannot create the peer's files");
    close(input_fd);
    close(script_fd);
    // Each stream is a temporary that is flushed and closed at the end of its statement, so both
    // files are complete before Python starts.
    std::ofstream(input_path, std::ios::binary) << input;
    std::ofstream(script_path, std::ios::binary) << script;

    std::string command = std::string("python3 ") + script_path + " < " + input_path;
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    if (pipe) {
        char buffer[65536];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        pclose(pipe);
    }
    std::remove(input_path);
    std::remove(script_path);
    return output;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string hex_of(std::string_view bytes)
{
    std::string out;
    // Unsigned bytes matter: a negative char would widen to an int and print as ffffffc3, cut
    // short by the three-byte buffer.
    for (unsigned char c : bytes) {
        char buffer[3];
        std::snprintf(buffer, sizeof buffer, "%02x", c);
        out += buffer;
    }
    return out;
}

std::string encode_rows(const std::vector<hv::sql::Row>& rows)
{
    std::string text;
    for (const hv::sql::Row& row : rows) {
        text += ";";
        for (std::size_t i = 0; i < row.size(); ++i)
            text += (i ? "," : "") + encode(row[i]);
    }
    return text;
}

std::string encode(const hv::sql::Value& v)
{
    using Kind = hv::sql::Value::Kind;
    switch (v.kind()) {
    case Kind::Null: return "N";
    case Kind::Integer: return "I:" + std::to_string(*v.if_integer());
    case Kind::Real: {
        // The bits go out highest byte first, to match the '>d' packing in Python: 1.0 is
        // 3ff0000000000000. This also keeps -0.0 apart from 0.0.
        std::uint64_t bits = std::bit_cast<std::uint64_t>(*v.if_real());
        std::string raw;
        for (int i = 7; i >= 0; --i)
            raw.push_back(static_cast<char>(bits >> (8 * i)));
        return "R:" + hex_of(raw);
    }
    case Kind::Text: return "T:" + hex_of(*v.if_text());
    case Kind::Blob: return "B:" + hex_of(std::string(v.if_blob()->begin(), v.if_blob()->end()));
    }
    return "";
}

std::vector<std::string> lines(const std::string& output)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < output.size()) {
        auto end = output.find('\n', start);
        // A last line without a line feed still counts, and empty lines in between are kept.
        if (end == std::string::npos)
            end = output.size();
        out.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string script_cases(std::string_view pragma)
{
    std::string pragma_line = pragma.empty() ? "" : "    db.execute('" + std::string(pragma) + "')\n";
    // Setup, script and probe must each fit on one line. Two cases ending in a line feed split
    // into seven items, and the range then starts at 0 and 3.
    return std::string(python_encode) + R"py(
out = []
lines = sys.stdin.read().split('\n')
for i in range(0, len(lines) - 2, 3):
    setup, sql, probe = lines[i], lines[i + 1], lines[i + 2]
    db = sqlite3.connect(':memory:', isolation_level=None)
    db.executescript(setup)
)py" + pragma_line + R"py(    result = 'ok'
    if sql:
        try:
            db.executescript(sql)
        except sqlite3.Error as e:
            result = 'E:' + str(e)
    rows = db.execute(probe).fetchall()
    out.append(result + '|' + ''.join(';' + ','.join(enc(v) for v in row) for row in rows))
    db.close()
sys.stdout.write('\n'.join(out) + '\n')
)py";
}

} // namespace peer
