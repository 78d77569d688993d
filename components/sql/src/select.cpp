// Queries: WITH clauses, cores, compounds, ORDER BY, LIMIT and OFFSET, result
// columns and FROM lists with their joins. Queries are built in place on the heap and
// the rules on the nesting paths are split into small functions, so that a subquery
// 1,000 levels deep stays well within the stack.
#include "hv/base/try.hpp"
#include "hv/sql/parser.hpp"

namespace hv::sql {

Result<Select> Parser::select()
{
    // The query is built on the heap and only the finished result is moved out to the caller.
    Box<Select> q = HV_TRY(query());
    return std::move(*q);
}

Result<Select> Parser::select_body()
{
    // Does not accept a leading WITH: core_into expects VALUES or SELECT as the next word.
    Select out;
    HV_TRY(query_body(out));
    return out;
}

Result<SelectCore> Parser::select_core()
{
    SelectCore out;
    HV_TRY(core_into(out));
    return out;
}

[[gnu::noinline]] Result<Box<Select>> Parser::query()
{
    // The height of a query is that of its tallest expression or join; it is collected
    // while the query is read and handed to the caller in m_height.
    std::size_t outer = std::exchange(m_query_height, 0);
    Box<Select> out = Box<Select>::make();
    if (is_kw("WITH"))
        out->with.emplace(HV_TRY(with_clause()));
    HV_TRY(query_body(*out));
    // The caller gets this query's own height, while the running maximum of the enclosing query
    // resumes at the larger of the two. With 4 outside and 7 inside both become 7; with 4 outside
    // and 2 inside m_height is 2 and the outer maximum stays 4.
    m_height = m_query_height;
    m_query_height = std::max(outer, m_query_height);
    return out;
}

Result<With> Parser::with_clause()
{
    HV_TRY(expect_kw("WITH"));
    With with;
    with.recursive = eat_kw("RECURSIVE");
    do {
        std::string cte_name = HV_TRY(name());
        std::vector<std::string> columns;
        if (eat_op("("))
            columns = HV_TRY(name_list());
        HV_TRY(expect_kw("AS"));
        // MATERIALIZED and NOT MATERIALIZED are accepted and not recorded, so they have no
        // influence on the parsed query.
        if (eat_kw("NOT"))
            HV_TRY(expect_kw("MATERIALIZED"));
        else
            eat_kw("MATERIALIZED");
        // Not used by name, but kept alive until the end of the iteration so that it spans the
        // whole nested query.
        auto level = HV_TRY(open_paren());
        Box<Select> q = HV_TRY(query());
        HV_TRY(expect_op(")"));
        with.ctes.push_back(Cte { std::move(cte_name), std::move(columns), std::move(q) });
    } while (eat_op(","));
    return with;
}

[[gnu::noinline]] Result<void> Parser::query_body(Select& out)
{
    // 1-2. Cores joined by compound operators.
    HV_TRY(core_into(out.core));
    HV_TRY(compounds(out));

    // 3-4. ORDER BY, LIMIT and OFFSET of the whole compound.
    return order_and_limit(out);
}

[[gnu::noinline]] Result<void> Parser::compounds(Select& out)
{
    // Operators are kept as a flat list without precedence: a UNION b EXCEPT c yields core a
    // followed by (Union, b) and (Except, c).
    for (;;) {
        CompoundOp op;
        if (eat_kw("UNION"))
            op = eat_kw("ALL") ? CompoundOp::UnionAll : CompoundOp::Union;
        else if (eat_kw("INTERSECT"))
            op = CompoundOp::Intersect;
        else if (eat_kw("EXCEPT"))
            op = CompoundOp::Except;
        else
            return {};
        out.compounds.emplace_back(op, SelectCore {});
        // The core is filled inside the list. Nested queries write to a Select of their own, so
        // this list does not grow while its last element is in use.
        HV_TRY(core_into(out.compounds.back().second));
    }
}

[[gnu::noinline]] Result<void> Parser::order_and_limit(Select& out)
{
    if (eat_kw("ORDER")) {
        HV_TRY(expect_kw("BY"));
        do {
            OrderTerm term { HV_TRY(expr()), false, std::nullopt };
            if (eat_kw("DESC"))
                term.desc = true;
            else
                eat_kw("ASC");
            // Without NULLS the field stays empty, which keeps an unstated order distinct from an
            // explicit choice.
            if (eat_kw("NULLS")) {
                if (eat_kw("FIRST"))
                    term.nulls_first = true;
                else if (eat_kw("LAST"))
                    term.nulls_first = false;
                else
                    return std::unexpected(error_here());
            }
            out.order_by.push_back(std::move(term));
        } while (eat_op(","));
    }

    // LIMIT n [OFFSET m] or LIMIT m, n.
    if (eat_kw("LIMIT")) {
        // The role of the first number is known only after the next token. LIMIT 10, 20 and LIMIT
        // 20 OFFSET 10 both give limit 20 and offset 10.
        Expr first = HV_TRY(expr());
        if (eat_kw("OFFSET")) {
            out.limit.emplace(std::move(first));
            out.offset.emplace(HV_TRY(expr()));
        } else if (eat_op(",")) {
            out.offset.emplace(std::move(first));
            out.limit.emplace(HV_TRY(expr()));
        } else {
            out.limit.emplace(std::move(first));
        }
    }
    return {};
}

[[gnu::noinline]] Result<void> Parser::core_into(SelectCore& out)
{
    if (eat_kw("VALUES")) {
        out.value = SelectCore::Values { HV_TRY(values_rows()) };
        return {};
    }
    HV_TRY(expect_kw("SELECT"));
    // emplace returns the new Select core, which is then filled where it lies.
    return select_columns(out.value.emplace<SelectCore::Select>());
}

[[gnu::noinline]] Result<void> Parser::select_columns(SelectCore::Select& core)
{
    // ALL is the default, so it is consumed without being recorded.
    core.distinct = eat_kw("DISTINCT");
    if (!core.distinct)
        eat_kw("ALL");
    do {
        Result<ResultCol> column = result_col();
        if (!column)
            return std::unexpected(std::move(column.error()));
        core.columns.push_back(std::move(*column));
    } while (eat_op(","));
    return core_clauses(core);
}

[[gnu::noinline]] Result<void> Parser::core_clauses(SelectCore::Select& core)
{
    // The clauses are tried once each in this fixed order. One that comes too early or twice is
    // left unread for the caller. HAVING is accepted without GROUP BY.
    if (eat_kw("FROM"))
        core.from.emplace(HV_TRY(parse_from()));
    if (eat_kw("WHERE"))
        core.where.emplace(HV_TRY(expr()));
    if (eat_kw("GROUP")) {
        HV_TRY(expect_kw("BY"));
        do
            core.group_by.push_back(HV_TRY(expr()));
        while (eat_op(","));
    }
    if (eat_kw("HAVING"))
        core.having.emplace(HV_TRY(expr()));
    if (is_kw("WINDOW"))
        return std::unexpected(SqlError("window functions are not supported"));
    return {};
}

Result<ResultCol> Parser::result_col()
{
    if (eat_op("*"))
        return ResultCol { ResultCol::Star {} };
    // Telling t.* from t.a takes three tokens of lookahead. The size test comes before the
    // indexing, so a query ending in "t." does not read past the tokens.
    if (peek().word() && is_op_at(".") && m_tokens.size() > m_pos + 2 && m_tokens[m_pos + 2].is_op("*")) {
        std::string table = HV_TRY(any_name());
        next();
        next();
        return ResultCol { ResultCol::TableStar { std::move(table) } };
    }
    // Noted before the expression is read, because the column's source text is cut from here.
    std::size_t start = peek().start;
    Result<Expr> e = expr();
    if (!e)
        return std::unexpected(std::move(e.error()));
    return expression_column(start, std::move(*e));
}

// An expression column with its source text and alias.
[[gnu::noinline]] Result<ResultCol> Parser::expression_column(std::size_t start, Expr e)
{
    // Taken before the alias is read, so that for a + 1 AS b the text does not take in the alias.
    std::string text = text_from(start);
    auto column_alias = HV_TRY(alias());
    return ResultCol { ResultCol::Expr { std::move(e), std::move(column_alias), std::move(text) } };
}

Result<std::optional<std::string>> Parser::alias()
{
    // After AS any_name decides what is allowed; a bare alias must first pass at_name, so that a
    // word opening the next clause can be left alone.
    if (eat_kw("AS"))
        return HV_TRY(any_name());
    if (at_name())
        return HV_TRY(name());
    return std::nullopt;
}

Result<FromItem> Parser::parse_from()
{
    // Heights of join chains count toward the query's height like expressions do.
    Result<FromItem> left = table_or_subquery();
    if (!left)
        return left;
    std::size_t height = m_height;
    // Joins group to the left: a JOIN b JOIN c becomes a join of (a JOIN b) with c. Each round
    // wraps everything read so far as the left side.
    for (;;) {
        std::size_t offset = peek().start;
        JoinKind kind;
        bool natural = false;
        if (eat_op(",")) {
            kind = JoinKind::Cross;
        } else if (is_kw("CROSS")) {
            next();
            HV_TRY(expect_kw("JOIN"));
            kind = JoinKind::Cross;
        } else {
            natural = eat_kw("NATURAL");
            if (eat_kw("LEFT")) {
                kind = JoinKind::Left;
                eat_kw("OUTER");
            } else if (eat_kw("RIGHT")) {
                kind = JoinKind::Right;
                eat_kw("OUTER");
            } else if (eat_kw("FULL")) {
                kind = JoinKind::Full;
                eat_kw("OUTER");
            } else if (eat_kw("INNER") || is_kw("JOIN")) {
                // A plain JOIN is only looked at here, and the expect_kw below consumes it.
                kind = JoinKind::Inner;
            } else if (natural) {
                return std::unexpected(error_here());
            } else {
                break;
            }
            HV_TRY(expect_kw("JOIN"));
        }
        FromItem right = HV_TRY(table_or_subquery());
        // Saved at once, because reading an ON expression overwrites m_height.
        std::size_t right_height = m_height;
        JoinConstraint constraint { JoinConstraint::None {} };
        std::size_t constraint_height = 0;
        if (natural) {
            constraint = JoinConstraint { JoinConstraint::Natural {} };
        } else {
            constraint = HV_TRY(join_constraint());
            // Only ON reads an expression; after USING or no constraint m_height still belongs to
            // the right side.
            if (std::holds_alternative<JoinConstraint::On>(constraint.value))
                constraint_height = m_height;
        }
        // A join stands one above its tallest part. With tables at 0 and an ON expression of
        // height 2 the join is 3, and joining one more plain table makes it 4. Long chains thus
        // grow by at least one per join, and set_height can refuse them at the join's offset.
        HV_TRY(set_height(std::max({ height, right_height, constraint_height }) + 1, offset));
        height = m_height;
        *left = FromItem { FromItem::Join { std::move(*left), std::move(right), kind, std::move(constraint) } };
    }
    m_height = height;
    m_query_height = std::max(m_query_height, height);
    return left;
}

Result<FromItem> Parser::table_or_subquery()
{
    // 1. A parenthesised query, or a parenthesised FROM list standing for itself.
    if (is_op("(")) {
        // Only the word right after the parenthesis counts. In ((SELECT 1)) that is another
        // parenthesis, so from_group takes the outer pair and comes back here for the inner one.
        if (is_kw_at("SELECT") || is_kw_at("VALUES") || is_kw_at("WITH"))
            return from_subquery();
        return from_group();
    }
    return from_table();
}

[[gnu::noinline]] Result<FromItem> Parser::from_subquery()
{
    auto level = HV_TRY(open_paren());
    Box<Select> q = HV_TRY(query());
    // The subquery counts as one level above its query.
    std::size_t height = m_height + 1;
    HV_TRY(expect_op(")"));
    auto item_alias = HV_TRY(alias());
    m_height = height;
    return FromItem { FromItem::Subquery { std::move(q), std::move(item_alias) } };
}

[[gnu::noinline]] Result<FromItem> Parser::from_group()
{
    auto level = HV_TRY(open_paren());
    Result<FromItem> inner = parse_from();
    if (!inner)
        return inner;
    // No level is added, since the parentheses leave no node behind. An alias after the group is
    // not read here.
    std::size_t height = m_height;
    HV_TRY(expect_op(")"));
    m_height = height;
    return inner;
}

[[gnu::noinline]] Result<FromItem> Parser::from_table()
{
    // 2-6. A table with its alias and an accepted, discarded index clause.
    std::string table = HV_TRY(qualified_name());
    if (is_op("("))
        return std::unexpected(SqlError("no such table-valued function: " + table));
    auto table_alias = HV_TRY(alias());
    if (eat_kw("INDEXED")) {
        HV_TRY(expect_kw("BY"));
        // The index name is checked for syntax and dropped.
        HV_TRY(name());
    } else if (is_kw("NOT") && is_kw_at("INDEXED")) {
        next();
        next();
    }
    // Needed because m_height may still hold the height of an earlier expression, which parse_from
    // would take for this table's.
    m_height = 0;
    return FromItem { FromItem::Table { std::move(table), std::move(table_alias) } };
}

Result<JoinConstraint> Parser::join_constraint()
{
    if (eat_kw("ON"))
        return JoinConstraint { JoinConstraint::On { HV_TRY(expr()) } };
    if (eat_kw("USING")) {
        HV_TRY(expect_op("("));
        // name_list also consumes the closing parenthesis, as it does for the column list in
        // with_clause.
        return JoinConstraint { JoinConstraint::Using { HV_TRY(name_list()) } };
    }
    return JoinConstraint { JoinConstraint::None {} };
}

Result<std::vector<std::vector<Expr>>> Parser::values_rows()
{
    std::vector<std::vector<Expr>> rows;
    do {
        HV_TRY(expect_op("("));
        std::vector<Expr> row;
        do
            row.push_back(HV_TRY(expr()));
        while (eat_op(","));
        HV_TRY(expect_op(")"));
        // Each row is measured against the first, so VALUES (1, 2), (3) is refused at its second
        // row. A row cannot be empty, since an expression is read before any comma is looked for.
        if (!rows.empty() && row.size() != rows.front().size())
            return std::unexpected(SqlError("all VALUES must have the same number of terms"));
        rows.push_back(std::move(row));
    } while (eat_op(","));
    return rows;
}

} // namespace hv::sql
