#include "database_support.hpp"

#include <gtest/gtest.h>

#include "exec_support.hpp"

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
    ASSERT_TRUE(done.has_value()) << sql << ": " << done.error().message;
}

std::string show_after(std::string_view setup, std::string_view sql)
{
    Database db;
    exec(db, setup);
    return show(db, sql);
}

} // namespace sqltest
