// Planning never changes results: seeded random queries over two or three tables
// (equality, ranges, IN lists and BETWEEN over mixed affinities and collations, joins
// and correlated subqueries) give the same rows with random sets of indexes as with
// none.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <fmt/format.h>

#include "exec_support.hpp"

namespace {

using sqltest::Db;

// Each random query runs on two databases holding the same rows, one with no created indexes and
// one with six random ones, and the sorted results or error texts must be equal. A single
// Generator supplies the query text, the index definitions, the cell values and the bound
// parameter. They all draw from one random stream, so an added or removed draw changes everything
// generated after it. The column table must match the schema that the test creates, because
// queries and indexes take their names from it.
struct Column {
    const char* table;
    const char* name;
};

constexpr Column columns[] = {
    { "t1", "a" }, { "t1", "b" }, { "t1", "c" }, { "t1", "d" }, { "t1", "e" },
    { "t2", "a" }, { "t2", "b" }, { "t2", "c" }, { "t2", "d" },
    { "t3", "x" }, { "t3", "y" }, { "t3", "z" },
};

// The same few values recur as integer, real, text and blob, so that affinity and collation decide
// whether they compare equal. The question marks are filled from the one text parameter that the
// test binds to each query.
constexpr const char* literals[] = { "1", "5", "05", "'5'", "'05'", "2.0", "2.5", "'abc'", "'ABC'", "'Abc '", "NULL",
    "x'35'", "-1", "'1e1'", "10", "CAST(? AS INTEGER)", "CAST('05' AS TEXT)", "?" };

class Generator {
public:
    explicit Generator(std::uint64_t seed) : m_rng(seed) { }

    // Gives 0 to n - 1. The remainder makes n = 0 undefined, so callers pass a positive count.
    int pick(int n) { return static_cast<int>(m_rng() % static_cast<std::uint64_t>(n)); }

    // A column of one of the tables in the FROM list, qualified.
    std::string column(const std::vector<std::string>& tables)
    {
        // Draws again until the column belongs to a listed table, so the list must name at least
        // one table from the column table or the loop never ends. For t3 alone, 3 of the 12
        // entries qualify.
        for (;;) {
            const Column& c = columns[pick(std::size(columns))];
            if (std::find(tables.begin(), tables.end(), c.table) != tables.end())
                return fmt::format("{}.{}", c.table, c.name);
        }
    }

    std::string value(const std::vector<std::string>& tables)
    {
        // Out of ten draws, 0 to 5 give a plain literal, 6 and 7 a bare column, 8 a column inside
        // an expression, and 9 a literal with an explicit collation.
        int k = pick(10);
        if (k < 6)
            return literals[pick(std::size(literals))];
        if (k < 8)
            return column(tables);
        // Adding 0 turns the column into an expression, which no longer carries the column's
        // affinity into the comparison.
        if (k == 8)
            return column(tables) + " + 0";
        return fmt::format("{} COLLATE {}", literals[pick(std::size(literals))], pick(2) ? "NOCASE" : "BINARY");
    }

    std::string term(const std::vector<std::string>& tables, bool subquery)
    {
        std::string c = column(tables);
        static constexpr const char* ops[] = { "=", "<", "<=", ">", ">=", "==" };
        // The seventh choice, the EXISTS subquery, can come up only when subquery is true; ON
        // terms pass false.
        switch (pick(subquery ? 7 : 6)) {
        case 0:
        case 1:
            return fmt::format("{} {} {}", c, ops[pick(6)], value(tables));
        case 2:
            return fmt::format("{} {} {}", value(tables), ops[pick(6)], c);
        case 3: {
            std::string list;
            // Zero to three items, so the empty list IN () is covered too.
            int n = pick(4);
            for (int i = 0; i < n; ++i)
                list += (i ? ", " : "") + value(tables);
            return fmt::format("{} IN ({})", c, list);
        }
        case 4:
            return fmt::format("{} BETWEEN {} AND {}", c, value(tables), value(tables));
        case 5:
            // The IS NULL arm lets rows that a LEFT JOIN filled with NULLs pass the WHERE clause.
            return fmt::format("({} = {} OR {} IS NULL)", c, value(tables), c);
        default:
            // The column c normally ties the subquery to the outer row. When c is itself a t3
            // column, the inner t3 hides the outer one and the subquery is no longer correlated.
            return fmt::format("EXISTS (SELECT 1 FROM t3 WHERE t3.{} = {} AND t3.{} {} {})", pick(2) ? "x" : "y", c,
                pick(2) ? "z" : "y", ops[pick(6)], value({ "t3" }));
        }
    }

    std::string query()
    {
        std::vector<std::string> tables = { "t1", "t2" };
        if (pick(3) == 0)
            tables.push_back("t3");
        std::shuffle(tables.begin(), tables.end(), m_rng);
        std::string from = tables[0];
        for (std::size_t i = 1; i < tables.size(); ++i) {
            // Holds the tables joined so far, including this one, so an ON term never names a
            // table further right. At i = 1 it is the first two tables.
            std::vector<std::string> seen(tables.begin(), tables.begin() + static_cast<std::ptrdiff_t>(i + 1));
            switch (pick(3)) {
            case 0:
                from += ", " + tables[i];
                break;
            case 1:
                from += fmt::format(" JOIN {} ON {}", tables[i], term(seen, false));
                break;
            default:
                from += fmt::format(" LEFT JOIN {} ON {}", tables[i], term(seen, false));
                break;
            }
        }
        std::string where;
        int n = 1 + pick(3);
        for (int i = 0; i < n; ++i)
            where += (i ? " AND " : "") + term(tables, true);
        // The rowids of all joined tables identify each result row by its source rows, so no other
        // columns need comparing.
        std::string select;
        for (const std::string& t : tables)
            select += (select.empty() ? "" : ", ") + t + ".rowid";
        if (pick(4) == 0)
            select += fmt::format(", (SELECT count(*) FROM t3 WHERE t3.y {} {})", pick(2) ? "=" : "<", column(tables));
        return fmt::format("SELECT {} FROM {} WHERE {}", select, from, where);
    }

    std::string index()
    {
        const Column& c = columns[pick(std::size(columns))];
        const Column& d = columns[pick(std::size(columns))];
        std::string cols = c.name;
        if (pick(3) == 0)
            cols += pick(2) ? " COLLATE NOCASE" : " COLLATE BINARY";
        // A second column is added only when it is another column of the same table: t1.a with
        // t1.b may give (a, b), while t1.a with t2.b stays a single column.
        if (pick(3) == 0 && std::string_view(d.table) == c.table && std::string_view(d.name) != c.name)
            cols += fmt::format(", {}{}", d.name, pick(2) ? " DESC" : "");
        // The counter is not reset between batches: the first batch makes i0 to i5, the next i6 to
        // i11.
        return fmt::format("CREATE INDEX i{} ON {}({});", m_next++, c.table, cols);
    }

private:
    std::mt19937_64 m_rng;
    int m_next = 0;
};

// An index may change the order of rows that no ORDER BY fixes, so both sides are sorted before
// comparing. Duplicates stay, so a row returned twice instead of once still shows.
std::string sorted(std::string rows)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Empty input gives no lines. For "b\na" the starts are 0 and 2, then 4 passes the size of 3
    // and ends the loop.
    while (start <= rows.size() && !rows.empty()) {
        std::size_t end = rows.find('\n', start);
        if (end == std::string::npos)
            end = rows.size();
        lines.push_back(rows.substr(start, end - start));
        start = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

TEST(PlanRandom, IndexesNeverChangeRows)
{
    Db base("CREATE TABLE t1(a INTEGER, b TEXT, c REAL, d TEXT COLLATE NOCASE, e);"
            "CREATE TABLE t2(a INTEGER PRIMARY KEY, b TEXT COLLATE NOCASE, c NUMERIC, d BLOB);"
            "CREATE TABLE t3(x, y INTEGER, z TEXT COLLATE RTRIM)");
    Generator gen(20261218);
    static constexpr const char* cells[] = { "1", "5", "'05'", "'5'", "2.5", "2.0", "'abc'", "'ABC'", "'Abc '", "NULL",
        "x'35'", "-1", "'1e1'", "10", "'x'", "3" };
    auto cell = [&] { return std::string(cells[gen.pick(std::size(cells))]); };
    for (const char* table : { "t1", "t2", "t3" }) {
        // These widths must equal the column counts in the CREATE TABLE statements above.
        int width = std::string_view(table) == "t1" ? 5 : std::string_view(table) == "t2" ? 4 : 3;
        std::string rows;
        for (int r = 0; r < 10; ++r) {
            rows += r ? ", (" : "(";
            // Column a of t2 is the INTEGER PRIMARY KEY, so it needs distinct integers instead of
            // random cells: r * 3 - 5 gives -5, -2, 1 and so on up to 22.
            for (int c = 0; c < width; ++c)
                rows += (c ? ", " : "") + (std::string_view(table) == "t2" && c == 0 ? std::to_string(r * 3 - 5) : cell());
            rows += ")";
        }
        base.insert(table, rows);
    }

    for (int batch = 0; batch < 40; ++batch) {
        // Starting again from base keeps one batch's indexes out of the next and leaves base as
        // the side without any.
        Db indexed = base;
        std::string indexes;
        for (int i = 0; i < 6; ++i)
            indexes += gen.index();
        indexed.create(indexes);
        for (int q = 0; q < 50; ++q) {
            std::string sql = gen.query();
            std::vector<hv::sql::Value> params = { hv::sql::Value::text(gen.pick(2) ? "05" : "5") };
            auto plain = base.query(sql, params);
            auto fast = indexed.query(sql, params);
            // Errors are compared as text, so a query that fails must fail with the same message
            // on both sides.
            std::string a = plain ? sorted(sqltest::show_rows(plain->rows)) : "error: " + plain.error().message;
            std::string b = fast ? sorted(sqltest::show_rows(fast->rows)) : "error: " + fast.error().message;
            ASSERT_EQ(a, b) << sql << "\nindexes: " << indexes;
        }
    }
}

} // namespace
