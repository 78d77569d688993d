// Running SQL text through a Database in tests: each statement's result as one line of
// text, so a case reads as the script and what it printed.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "hv/sql/database.hpp"

namespace sqltest {

// A database with no rows and the counters at zero.
hv::sql::Database empty_database();

// The result of one SQL text run with `query`: its rows ("1|'a'" per row, rows joined
// by "\n") or "error: <message>".
std::string show(hv::sql::Database& db, std::string_view sql);

// Runs a script that must succeed.
void exec(hv::sql::Database& db, std::string_view sql);

// `show` of the SQL on a fresh database after a setup script that must succeed.
std::string show_after(std::string_view setup, std::string_view sql);

// A script run on a fresh database: the setup (which must succeed), a script whose
// outcome counts, and a probe query read afterwards.
struct ScriptCase {
    const char* name;
    const char* setup;
    const char* sql;
    const char* probe;
};

// "ok" or "E:<message>" for the case's script, "|", then the probe's rows in the peer's
// encoding; on the given database.
std::string script_outcome(hv::sql::Database& db, const ScriptCase& c);

// Every case gives here what Python's sqlite3 gives (`pragma` run there after each
// setup).
void expect_peer_agrees(std::span<const ScriptCase> cases, std::string_view pragma = "");

} // namespace sqltest
