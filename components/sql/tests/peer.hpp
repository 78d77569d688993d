// Python 3 as a black-box peer: runs a script over an input text and gives back what
// it printed. Its float(), bytes.decode and sqlite3 module give the expected values.
#pragma once

#include <string>

#include "hv/sql/value.hpp"
#include <string_view>
#include <vector>

namespace peer {

// The standard output of `python3 -c script` with `input` on its standard input.
std::string python(std::string_view script, std::string_view input);

// Values in one text form on both sides: N, I:<n>, R:<64 bits in hex>, T:<hex>,
// B:<hex>. The Python side is the function enc(v) with its imports.
inline constexpr const char* python_encode = R"py(
import os, sqlite3, struct, sys, tempfile

def enc(v):
    if v is None: return 'N'
    if isinstance(v, int): return 'I:%d' % v
    if isinstance(v, float): return 'R:' + struct.pack('>d', v).hex()
    if isinstance(v, str): return 'T:' + v.encode('utf-8', 'surrogatepass').hex()
    return 'B:' + bytes(v).hex()
)py";
std::string encode(const hv::sql::Value& v);
std::string hex_of(std::string_view bytes);
// Rows as the peer scripts print them: ";" before each row, its values joined by ",".
std::string encode_rows(const std::vector<hv::sql::Row>& rows);

// A program that reads cases of three lines (a setup script, a script that may be
// empty, a probe query) and prints one line per case: "ok" or "E:<message>" for the
// script, "|", then the probe's rows encoded as `encode_rows` does. Each case runs on a
// fresh in-memory database in autocommit mode; `pragma`, when not empty, runs after the
// setup.
std::string script_cases(std::string_view pragma);

// The bytes of a file ("" when it cannot be read).
std::string read_file(const std::string& path);

// The output split at line feeds (no empty last line).
std::vector<std::string> lines(const std::string& output);

} // namespace peer
