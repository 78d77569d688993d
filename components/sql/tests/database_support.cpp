/*
 * Runs SQL through a Database and turns results or errors into text that tests can compare. The
 * peer comparison sends all cases to one Python run, then replays each on its own fresh Database
 * and matches the answers by position.
 */
#include "database_support.hpp"

#include <gtest/gtest.h>

#include "exec_support.hpp"
#include "peer.hpp"

namespace sqltest {

using namespace hv::sql;

Database empty_database() { return Database {}; }

std::string show(Database& db, std::string_view sql)
{
    auto output = db.query(sql);
    if (!output)
        return "error: " + output.error().message;
    return show_rows(output->rows);
}

void exec(Database& db, std::string_view sql)
{
    auto done = db.execute(sql);
    // The assertion leaves just this function, so a caller carries on after a failed script.
    ASSERT_TRUE(done.has_value()) << sql << ": " << done.error().message;
}

std::string show_after(std::string_view setup, std::string_view sql)
{
    Database db;
    exec(db, setup);
    return show(db, sql);
}

std::string script_outcome(Database& db, const ScriptCase& c)
{
    exec(db, c.setup);
    auto done = db.execute(c.sql);
    std::string out = done ? "ok" : "E:" + done.error().message;
    // The probe runs even after a failed script, so the text also shows what the failure left
    // behind.
    auto rows = db.query(c.probe);
    return out + "|" + (rows ? peer::encode_rows(rows->rows) : "E:" + rows.error().message);
}

void expect_peer_agrees(std::span<const ScriptCase> cases, std::string_view pragma)
{
    std::string input;
    for (const ScriptCase& c : cases)
        input += std::string(c.setup) + "\n" + c.sql + "\n" + c.probe + "\n";
    std::vector<std::string> theirs = peer::lines(peer::python(peer::script_cases(pragma), input));
    // Stops before the loop, which indexes both lists by the same position.
    ASSERT_EQ(theirs.size(), cases.size()) << "Python's sqlite3 did not answer every case";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Database db;
        EXPECT_EQ(script_outcome(db, cases[i]), theirs[i]) << cases[i].name;
    }
}

} // namespace sqltest
