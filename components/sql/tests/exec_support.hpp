// Running queries in tests: a database made from CREATE statements and rows given as
// VALUES lists (stored as the columns' affinities store them), queries run through the
// SELECT driver, results and plan lines in one compact text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hv/sql/eval.hpp"
#include "hv/sql/exec.hpp"
#include "hv/sql/schema.hpp"

namespace sqltest {

struct Db {
    hv::sql::State state;

    Db() = default;
    explicit Db(std::string_view schema);
    // Runs CREATE statements.
    void create(std::string_view sql);
    // Adds the rows of "(1, 'a'), (2, NULL)" to the table: rowids from an INTEGER
    // PRIMARY KEY value, else one past the largest.
    void insert(std::string_view table, std::string_view values);

    // A SELECT run with these parameters; plan lines go to `plan` when given.
    hv::sql::Result<hv::sql::eval::Relation> query(std::string_view sql, std::vector<hv::sql::Value> params = {},
        hv::sql::eval::PlanNotes* plan = nullptr) const;
    // The rows as text ("1|'a'" per row, lines joined by "\n"), or "error: <message>".
    std::string rows(std::string_view sql) const;
    // The plan lines ("parent:text" joined by "\n").
    std::string plan(std::string_view sql) const;
};

// Rows as text: values in their SQL literal form joined by "|", rows by "\n".
std::string show_rows(const std::vector<hv::sql::Row>& rows);

} // namespace sqltest
