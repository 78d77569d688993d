// Running SQL text through a Database in tests: each statement's result as one line of
// text, so a case reads as the script and what it printed.
#pragma once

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

} // namespace sqltest
