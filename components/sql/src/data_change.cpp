// INSERT, REPLACE, UPDATE, DELETE with their conflict clauses, upserts and RETURNING,
// and PRAGMA.
#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/sql/parser.hpp"

namespace hv::sql {

// Reads the clauses in their fixed order, each optional one decided by its leading keyword.
// REPLACE INTO and INSERT OR REPLACE INTO leave the same conflict action, so later code can't tell
// them apart.
Result<Insert> Parser::insert()
{
    Insert insert;

    // 1-2. INSERT [OR action] or REPLACE, then INTO.
    if (eat_kw("REPLACE")) {
        insert.conflict = ConflictAction::Replace;
    } else {
        HV_TRY(expect_kw("INSERT"));
        insert.conflict = HV_TRY(conflict_clause());
    }
    HV_TRY(expect_kw("INTO"));

    // 3-5. The table, a dropped alias and the column list.
    insert.table = HV_TRY(qualified_name());
    if (eat_kw("AS"))
        HV_TRY(name());
    if (eat_op("("))
        insert.columns = HV_TRY(name_list());

    // 6. The source.
    if (eat_kw("DEFAULT")) {
        HV_TRY(expect_kw("VALUES"));
        insert.source = InsertSource { InsertSource::DefaultValues {} };
    } else if (eat_kw("VALUES")) {
        insert.source = InsertSource { InsertSource::Values { HV_TRY(values_rows()) } };
    } else {
        // No keyword has been consumed at this point, so select() still sees the first token of
        // its query.
        insert.source = InsertSource { InsertSource::Select { HV_TRY(select()) } };
    }

    // 7. At most one upsert clause.
    if (eat_kw("ON")) {
        HV_TRY(expect_kw("CONFLICT"));
        // Starts as DO NOTHING with an empty target; the target stays empty when no parenthesised
        // list follows ON CONFLICT, and the action changes only on DO UPDATE.
        Upsert upsert { {}, UpsertAction { UpsertAction::Nothing {} } };
        if (eat_op("(")) {
            do {
                upsert.target.push_back(HV_TRY(name()));
                // Collation, sort order and the WHERE after the list are read to get past them but
                // not stored: the target (a COLLATE NOCASE DESC, b) leaves just a and b.
                if (eat_kw("COLLATE"))
                    HV_TRY(name());
                eat_kw("ASC");
                eat_kw("DESC");
            } while (eat_op(","));
            HV_TRY(expect_op(")"));
            if (eat_kw("WHERE"))
                HV_TRY(expr());
        }
        HV_TRY(expect_kw("DO"));
        if (!eat_kw("NOTHING")) {
            HV_TRY(expect_kw("UPDATE"));
            HV_TRY(expect_kw("SET"));
            // The assignments are read before the WHERE test is looked for, since that is their
            // order in the text; without a WHERE the test stays nullopt.
            UpsertAction::Update action { HV_TRY(set_list()), std::nullopt };
            if (eat_kw("WHERE"))
                action.where.emplace(HV_TRY(expr()));
            upsert.action = UpsertAction { std::move(action) };
        }
        insert.upsert = std::move(upsert);
    }

    // 8. RETURNING.
    insert.returning = HV_TRY(returning());
    return insert;
}

// Unlike insert(), this keeps the alias. FROM must come before WHERE, because a FROM found after
// the WHERE expression is not looked for here.
Result<Update> Parser::update()
{
    Update update;
    HV_TRY(expect_kw("UPDATE"));
    update.conflict = HV_TRY(conflict_clause());
    update.table = HV_TRY(qualified_name());
    if (eat_kw("AS"))
        update.alias = HV_TRY(name());
    HV_TRY(expect_kw("SET"));
    update.assignments = HV_TRY(set_list());
    if (eat_kw("FROM"))
        update.from.emplace(HV_TRY(parse_from()));
    if (eat_kw("WHERE"))
        update.where.emplace(HV_TRY(expr()));
    update.returning = HV_TRY(returning());
    return update;
}

Result<Delete> Parser::delete_stmt()
{
    Delete del;
    HV_TRY(expect_kw("DELETE"));
    HV_TRY(expect_kw("FROM"));
    del.table = HV_TRY(qualified_name());
    if (eat_kw("AS"))
        del.alias = HV_TRY(name());
    if (eat_kw("WHERE"))
        del.where.emplace(HV_TRY(expr()));
    del.returning = HV_TRY(returning());
    return del;
}

// Without OR the result is Abort, the same as for an explicit OR ABORT. When OR is present, one of
// the five listed words must follow.
Result<ConflictAction> Parser::conflict_clause()
{
    if (!eat_kw("OR"))
        return ConflictAction::Abort;
    Token t = next();
    auto action = keyword_value<ConflictAction>(t, { { "ROLLBACK", ConflictAction::Rollback },
        { "ABORT", ConflictAction::Abort }, { "FAIL", ConflictAction::Fail }, { "IGNORE", ConflictAction::Ignore },
        { "REPLACE", ConflictAction::Replace } });
    // The message names OR, but the offset is that of the token after it, which next() has already
    // consumed.
    if (!action)
        return std::unexpected(SqlError::at(t.start, "near \"OR\": syntax error"));
    return *action;
}

// Gives one Assignment per equals sign: "a = 1, b = 2" yields two with one name each, while "(a,
// b) = x" yields one with two names. The number of names is not compared with the expression here.
Result<std::vector<Assignment>> Parser::set_list()
{
    std::vector<Assignment> assignments;
    do {
        std::vector<std::string> names;
        if (eat_op("("))
            names = HV_TRY(name_list());
        else
            names.push_back(HV_TRY(name()));
        HV_TRY(expect_op("="));
        assignments.emplace_back(std::move(names), HV_TRY(expr()));
    } while (eat_op(","));
    return assignments;
}

// An empty vector means there was no RETURNING clause, since the keyword must be followed by at
// least one column.
Result<std::vector<ResultCol>> Parser::returning()
{
    std::vector<ResultCol> columns;
    if (!eat_kw("RETURNING"))
        return columns;
    do
        columns.push_back(HV_TRY(result_col()));
    while (eat_op(","));
    return columns;
}

// Keeps the two argument forms apart: "x = 5" becomes a Set holding the integer 5, "x(5)" a Call
// holding the text "5", and a bare "x" has no argument. The name is lowercased, so later
// comparisons can use one spelling.
Result<Stmt> Parser::pragma()
{
    HV_TRY(expect_kw("PRAGMA"));
    Stmt::Pragma pragma { ascii::to_lower(HV_TRY(qualified_name())), std::nullopt };
    if (eat_op("=")) {
        pragma.arg = PragmaArg { PragmaArg::Set { HV_TRY(pragma_value()) } };
    } else if (eat_op("(")) {
        Value value = HV_TRY(pragma_value());
        HV_TRY(expect_op(")"));
        pragma.arg = PragmaArg { PragmaArg::Call { value.to_text() } };
    }
    return Stmt { std::move(pragma) };
}

// A bare word is taken as text, so ON and 'on' both arrive as text values with their spelling as
// the token holds it.
Result<Value> Parser::pragma_value()
{
    bool negative = eat_op("-");
    Token t = next();
    if (auto* w = t.word())
        return Value::text(w->text);
    if (auto* s = std::get_if<Tok::Str>(&t.tok.value))
        return Value::text(s->text);
    if (auto* integer = std::get_if<Tok::Integer>(&t.tok.value)) {
        // Digits that parse_int can't read count as 0 instead of failing the statement.
        std::int64_t v = parse_int(integer->text).value_or(0);
        // Negating the smallest integer wraps to itself, as two's complement does.
        return Value::integer(negative ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(v)) : v);
    }
    if (auto* real = std::get_if<Tok::Real>(&t.tok.value)) {
        double v = decimal_to_double(real->text).value_or(0.0);
        return Value::real(negative ? -v : v);
    }
    return std::unexpected(SqlError::at(t.start, "near pragma value: syntax error"));
}

} // namespace hv::sql
