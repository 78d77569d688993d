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

} // namespace sqltest
