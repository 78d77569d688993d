// Statement dispatch by the first keyword, transaction control, EXPLAIN, VACUUM,
// ANALYZE, REINDEX, DROP and ALTER TABLE.
#include "hv/base/try.hpp"
#include "hv/sql/parser.hpp"

namespace hv::sql {

// Looks at the first token and hands over to the method for that kind of statement. The is_keyword
// tests do not consume the token, so drop() or alter() still finds its own keyword next; the short
// statements are read here with eat_kw instead.
Result<Stmt> Parser::statement()
{
    // Stays the first token down to the ATTACH test: a failed eat_kw consumes nothing, and the
    // branches that do consume tokens return.
    const Token& t = peek();
    auto* w = t.word();
    if (!w || w->quoted)
        return std::unexpected(error_here());

    if (t.is_keyword("SELECT") || t.is_keyword("VALUES") || t.is_keyword("WITH"))
        return with_statement();
    if (t.is_keyword("INSERT") || t.is_keyword("REPLACE"))
        return Stmt { Box<Insert>(HV_TRY(insert())) };
    if (t.is_keyword("UPDATE"))
        return Stmt { Box<Update>(HV_TRY(update())) };
    if (t.is_keyword("DELETE"))
        return Stmt { Box<Delete>(HV_TRY(delete_stmt())) };
    if (t.is_keyword("CREATE"))
        return create();
    if (t.is_keyword("DROP"))
        return drop();
    if (t.is_keyword("ALTER"))
        return alter();
    if (t.is_keyword("PRAGMA"))
        return pragma();
    if (eat_kw("BEGIN")) {
        // The mode is accepted and dropped: BEGIN, BEGIN IMMEDIATE and BEGIN EXCLUSIVE TRANSACTION
        // give the same Stmt::Begin.
        if (!eat_kw("DEFERRED") && !eat_kw("IMMEDIATE"))
            eat_kw("EXCLUSIVE");
        eat_kw("TRANSACTION");
        return Stmt { Stmt::Begin {} };
    }
    if (eat_kw("COMMIT") || eat_kw("END")) {
        eat_kw("TRANSACTION");
        return Stmt { Stmt::Commit {} };
    }
    if (eat_kw("ROLLBACK")) {
        eat_kw("TRANSACTION");
        Stmt::Rollback rollback;
        if (eat_kw("TO")) {
            eat_kw("SAVEPOINT");
            rollback.savepoint = HV_TRY(name());
        }
        return Stmt { std::move(rollback) };
    }
    if (eat_kw("SAVEPOINT"))
        return Stmt { Stmt::Savepoint { HV_TRY(name()) } };
    if (eat_kw("RELEASE")) {
        eat_kw("SAVEPOINT");
        return Stmt { Stmt::Release { HV_TRY(name()) } };
    }
    if (is_kw("EXPLAIN")) {
        // EXPLAIN may precede another EXPLAIN, so this method calls itself. enter() can refuse the
        // nesting, and its result is held until the inner statement has been parsed.
        auto level = HV_TRY(enter());
        next();
        bool query_plan = false;
        if (eat_kw("QUERY")) {
            HV_TRY(expect_kw("PLAN"));
            query_plan = true;
        }
        Stmt explained = HV_TRY(statement());
        return Stmt { Stmt::Explain { std::move(explained), query_plan } };
    }
    if (eat_kw("VACUUM"))
        return Stmt { Stmt::Vacuum {} };
    if (is_kw("ANALYZE") || is_kw("REINDEX")) {
        bool analyze = is_kw("ANALYZE");
        next();
        // The name is optional and is checked for syntax only: ANALYZE t and ANALYZE give the same
        // Stmt.
        if (!at_eof() && !peek().is_semi())
            HV_TRY(qualified_name());
        if (analyze)
            return Stmt { Stmt::Analyze {} };
        return Stmt { Stmt::Reindex {} };
    }
    if (t.is_keyword("ATTACH") || t.is_keyword("DETACH"))
        return std::unexpected(SqlError("ATTACH and DETACH are not supported: this engine opens one database file"));
    return std::unexpected(error_here());
}

// A query, or a data change after a WITH clause, which the record then carries.
Result<Stmt> Parser::with_statement()
{
    // Empty for a plain SELECT or VALUES. statement() sends INSERT, UPDATE and DELETE straight to
    // their own parsers, so coming from there the branches for them below are reached after a WITH
    // clause.
    std::optional<With> with;
    if (is_kw("WITH"))
        with.emplace(HV_TRY(with_clause()));
    if (is_kw("INSERT") || is_kw("REPLACE")) {
        Insert insert_stmt = HV_TRY(insert());
        insert_stmt.with = std::move(with);
        return Stmt { Box<Insert>(std::move(insert_stmt)) };
    }
    if (is_kw("UPDATE")) {
        Update update_stmt = HV_TRY(update());
        update_stmt.with = std::move(with);
        return Stmt { Box<Update>(std::move(update_stmt)) };
    }
    if (is_kw("DELETE")) {
        Delete delete_statement = HV_TRY(delete_stmt());
        delete_statement.with = std::move(with);
        return Stmt { Box<Delete>(std::move(delete_statement)) };
    }
    // The query starts from a height of zero, and the outer value is put back once select_body()
    // has succeeded.
    std::size_t outer = std::exchange(m_query_height, 0);
    Select query = HV_TRY(select_body());
    m_query_height = outer;
    query.with = std::move(with);
    return Stmt { Box<Select>(std::move(query)) };
}

Result<Stmt> Parser::drop()
{
    HV_TRY(expect_kw("DROP"));
    Token t = next();
    auto kind = keyword_value<DropKind>(t, { { "TABLE", DropKind::Table }, { "INDEX", DropKind::Index },
        { "VIEW", DropKind::View }, { "TRIGGER", DropKind::Trigger } });
    if (!kind)
        return std::unexpected(SqlError::at(t.start, "near DROP: syntax error"));
    bool if_exists = false;
    if (eat_kw("IF")) {
        HV_TRY(expect_kw("EXISTS"));
        if_exists = true;
    }
    return Stmt { Stmt::Drop { *kind, if_exists, HV_TRY(qualified_name()) } };
}

// After the table name comes RENAME, ADD or DROP; DROP is tried last, so another word fails in its
// expect_kw. The word COLUMN is optional in the three column forms.
Result<Stmt> Parser::alter()
{
    HV_TRY(expect_kw("ALTER"));
    HV_TRY(expect_kw("TABLE"));
    std::string table = HV_TRY(qualified_name());
    if (eat_kw("RENAME")) {
        // Tested before the column form, so RENAME TO x renames the table while RENAME a TO b
        // renames a column.
        if (eat_kw("TO"))
            return Stmt { Box<AlterTable>(AlterTable { AlterTable::RenameTable { std::move(table), HV_TRY(name()) } }) };
        eat_kw("COLUMN");
        std::string from = HV_TRY(name());
        HV_TRY(expect_kw("TO"));
        const Token& t = peek();
        // Taken before name() consumes the token, because the plain string it returns no longer
        // shows the quoting. A string literal counts as quoted too: TO 'b' and TO "b" set the
        // flag, TO b does not.
        bool to_quoted = std::holds_alternative<Tok::Str>(t.tok.value) || (t.word() && t.word()->quoted);
        std::string to = HV_TRY(name());
        return Stmt { Box<AlterTable>(
            AlterTable { AlterTable::RenameColumn { std::move(table), std::move(from), std::move(to), to_quoted } }) };
    }
    if (eat_kw("ADD")) {
        eat_kw("COLUMN");
        auto [column, text] = HV_TRY(column_def());
        return Stmt { Box<AlterTable>(
            AlterTable { AlterTable::AddColumn { std::move(table), std::move(column), std::move(text) } }) };
    }
    HV_TRY(expect_kw("DROP"));
    eat_kw("COLUMN");
    return Stmt { Box<AlterTable>(AlterTable { AlterTable::DropColumn { std::move(table), HV_TRY(name()) } }) };
}

} // namespace hv::sql
