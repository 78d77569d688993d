// CREATE TABLE, INDEX, VIEW and TRIGGER, column definitions, REFERENCES clauses and
// indexed-column lists. Each record keeps a rebuilt statement text: the head in upper
// case, one blank, and the source from the object's name through the last token. A
// main. or temp. prefix written before the name is left out of the text, as it is in
// the texts of database files other readers open (they refuse a prefixed name there),
// so the schema, its listings and the file all hold one and the same text.
#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/sql/parser.hpp"

namespace hv::sql {

// Reads the words shared by the CREATE statements, then hands over to the parser for the kind
// found, with the next token being the object's name.
Result<Stmt> Parser::create()
{
    // 1-3. CREATE [TEMP | TEMPORARY] [UNIQUE].
    HV_TRY(expect_kw("CREATE"));
    bool temp = eat_kw("TEMP") || eat_kw("TEMPORARY");
    bool unique = eat_kw("UNIQUE");

    // 4. The kind of object.
    enum class Kind { Table, Index, View, Trigger } kind;
    if (is_kw("TABLE")) {
        // TABLE is only looked at before this test, so the error points at TABLE itself. INDEX is
        // tried before the general UNIQUE check below because it is the one kind that accepts the
        // word.
        if (unique)
            return std::unexpected(error_here());
        next();
        kind = Kind::Table;
    } else if (eat_kw("INDEX")) {
        kind = Kind::Index;
    } else if (unique) {
        return std::unexpected(error_here());
    } else if (eat_kw("VIEW")) {
        kind = Kind::View;
    } else if (eat_kw("TRIGGER")) {
        kind = Kind::Trigger;
    } else if (is_kw("VIRTUAL")) {
        return std::unexpected(SqlError("virtual tables are not supported by this engine"));
    } else {
        return std::unexpected(error_here());
    }

    // 5. IF NOT EXISTS.
    bool if_not_exists = false;
    if (eat_kw("IF")) {
        HV_TRY(expect_kw("NOT"));
        HV_TRY(expect_kw("EXISTS"));
        if_not_exists = true;
    }

    // 6. The name (its schema prefix, when one is written).
    std::size_t name_start = peek().start;
    // name_start still points at a schema prefix if there is one. The table, index and view
    // parsers replace it once the name is read; the trigger parser also records it.
    switch (kind) {
    case Kind::Table: return create_table(temp, if_not_exists, name_start);
    case Kind::Index: return create_index(unique, if_not_exists, name_start);
    case Kind::View: return create_view(if_not_exists, name_start);
    case Kind::Trigger: return create_trigger(temp, if_not_exists, name_start);
    }
    return std::unexpected(error_here());
}

// Handles both the AS SELECT form and the column list. The text is taken after the table options
// have been read, so WITHOUT ROWID and STRICT are part of it.
Result<Stmt> Parser::create_table(bool temp, bool if_not_exists, std::size_t name_start)
{
    CreateTable table;
    table.name = HV_TRY(qualified_name());
    // Moves the start from the prefix to the name: 'CREATE TABLE main.t(a)' is kept as 'CREATE
    // TABLE t(a)'. It must directly follow qualified_name(), since it asks for the token consumed
    // last.
    name_start = consumed_start();
    table.temp = temp;
    table.if_not_exists = if_not_exists;

    // 1. CREATE TABLE ... AS SELECT keeps no text of its own.
    if (eat_kw("AS")) {
        table.as_select.emplace(HV_TRY(select()));
        return Stmt { Box<CreateTable>(std::move(table)) };
    }

    // 2. Columns, then table constraints.
    HV_TRY(expect_op("("));
    do {
        // The keywords are only looked at, because table_constraint() consumes them itself to tell
        // the constraints apart.
        if (is_kw("CONSTRAINT") || is_kw("PRIMARY") || is_kw("UNIQUE") || is_kw("CHECK") || is_kw("FOREIGN")) {
            table.constraints.push_back(HV_TRY(table_constraint()));
        } else {
            // Once a table constraint has been read, no further column may follow.
            if (!table.constraints.empty())
                return std::unexpected(error_here());
            // The column's own text is dropped, as the table keeps that of the whole statement.
            table.columns.push_back(HV_TRY(column_def()).first);
        }
    } while (eat_op(","));
    HV_TRY(expect_op(")"));

    // 3. Table options.
    for (;;) {
        if (eat_kw("WITHOUT")) {
            // The token is taken before it is checked so that the error can carry its position.
            Token t = next();
            if (!t.is_keyword("ROWID"))
                return std::unexpected(SqlError::at(t.start, "unknown table option"));
            table.without_rowid = true;
        } else if (eat_kw("STRICT")) {
            table.strict = true;
        } else {
            break;
        }
        if (!eat_op(","))
            break;
    }

    // 4. The statement text.
    table.sql = "CREATE TABLE " + text_from(name_start);
    return Stmt { Box<CreateTable>(std::move(table)) };
}

// Expects to stand on CONSTRAINT or on the constraint's first keyword. A constraint name and
// conflict clauses are checked for syntax but not kept in the result. Whatever isn't PRIMARY,
// UNIQUE or CHECK must be FOREIGN KEY, or the expect below fails.
Result<TableConstraint> Parser::table_constraint()
{
    if (eat_kw("CONSTRAINT"))
        HV_TRY(name());
    if (eat_kw("PRIMARY")) {
        HV_TRY(expect_kw("KEY"));
        HV_TRY(expect_op("("));
        // indexed_list() starts after the opening parenthesis and consumes the closing one, so
        // none is expected here. Passing true admits AUTOINCREMENT inside the parentheses.
        auto [columns, autoincrement] = HV_TRY(indexed_list(true));
        HV_TRY(on_conflict());
        return TableConstraint { TableConstraint::PrimaryKey { std::move(columns), autoincrement } };
    }
    if (eat_kw("UNIQUE")) {
        HV_TRY(expect_op("("));
        auto columns = HV_TRY(indexed_list(false)).first;
        HV_TRY(on_conflict());
        return TableConstraint { TableConstraint::Unique { std::move(columns) } };
    }
    if (eat_kw("CHECK")) {
        HV_TRY(expect_op("("));
        std::size_t start = peek().start;
        // The expression is parsed only to check it and find its end; what is kept is its source.
        // The text has to be taken before the closing parenthesis is consumed: CHECK (a > 0)
        // yields 'a > 0'.
        HV_TRY(expr());
        std::string text = text_from(start);
        HV_TRY(expect_op(")"));
        return TableConstraint { TableConstraint::Check { std::move(text) } };
    }
    HV_TRY(expect_kw("FOREIGN"));
    HV_TRY(expect_kw("KEY"));
    HV_TRY(expect_op("("));
    std::vector<std::string> columns = HV_TRY(name_list());
    HV_TRY(expect_kw("REFERENCES"));
    // The same clause parser serves column constraints; both callers consume REFERENCES first.
    ForeignKeySpec references = HV_TRY(foreign_key_clause());
    return TableConstraint { TableConstraint::ForeignKey { std::move(columns), std::move(references) } };
}

// Rebuilds the head from the unique flag and takes the rest from the index name on, so IF NOT
// EXISTS doesn't appear in the kept text, while a WHERE condition does.
Result<Stmt> Parser::create_index(bool unique, bool if_not_exists, std::size_t name_start)
{
    CreateIndex index;
    index.name = HV_TRY(qualified_name());
    name_start = consumed_start();
    HV_TRY(expect_kw("ON"));
    // Only a plain name is accepted here; a prefix belongs before the index name, not before the
    // table.
    index.table = HV_TRY(name());
    HV_TRY(expect_op("("));
    // With false, AUTOINCREMENT stays unread and fails as a missing closing parenthesis.
    index.columns = HV_TRY(indexed_list(false)).first;
    if (eat_kw("WHERE"))
        index.where.emplace(HV_TRY(expr()));
    index.sql = (unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + text_from(name_start);
    index.unique = unique;
    index.if_not_exists = if_not_exists;
    return Stmt { Box<CreateIndex>(std::move(index)) };
}

// The column list is optional and stays empty when none is written. The text is taken once the
// query has been parsed, so it runs through the query's last token.
Result<Stmt> Parser::create_view(bool if_not_exists, std::size_t name_start)
{
    std::string view_name = HV_TRY(qualified_name());
    name_start = consumed_start();
    std::vector<std::string> columns;
    if (eat_op("("))
        columns = HV_TRY(name_list());
    HV_TRY(expect_kw("AS"));
    Select query = HV_TRY(select());
    std::string sql = "CREATE VIEW " + text_from(name_start);
    return Stmt { Box<CreateView>(CreateView { std::move(view_name), std::move(columns), std::move(query),
        std::move(sql), if_not_exists }) };
}

// Parses the trigger's head and then its body with the general statement parser, afterwards
// refusing the kinds of statement a trigger can't hold.
Result<Stmt> Parser::create_trigger(bool temp, bool if_not_exists, std::size_t name_start)
{
    CreateTrigger trigger;
    trigger.name = HV_TRY(qualified_name());
    // Two positions are kept apart: name_pos includes a schema prefix, while text_start below
    // leaves it out of the stored text.
    trigger.name_pos = name_start;
    std::size_t text_start = consumed_start();
    trigger.temp = temp;
    trigger.if_not_exists = if_not_exists;

    // 1. Timing.
    if (eat_kw("BEFORE")) {
        trigger.timing = TriggerTiming::Before;
    } else if (eat_kw("AFTER")) {
        trigger.timing = TriggerTiming::After;
    } else if (eat_kw("INSTEAD")) {
        HV_TRY(expect_kw("OF"));
        trigger.timing = TriggerTiming::InsteadOf;
    }

    // 2. Event.
    if (eat_kw("INSERT")) {
        trigger.event = TriggerEvent { TriggerEvent::Insert {} };
    } else if (eat_kw("DELETE")) {
        trigger.event = TriggerEvent { TriggerEvent::Delete {} };
    } else if (eat_kw("UPDATE")) {
        // Without OF the column list stays empty, which is how an UPDATE event that names no
        // columns is represented.
        TriggerEvent::Update event;
        if (eat_kw("OF")) {
            do
                event.columns.push_back(HV_TRY(name()));
            while (eat_op(","));
        }
        trigger.event = TriggerEvent { std::move(event) };
    } else {
        return std::unexpected(error_here());
    }

    // 3-5. ON table, FOR EACH ROW, WHEN.
    HV_TRY(expect_kw("ON"));
    trigger.table = HV_TRY(qualified_name());
    if (eat_kw("FOR")) {
        // FOR EACH ROW may be left out and sets nothing, so both spellings give the same trigger.
        HV_TRY(expect_kw("EACH"));
        HV_TRY(expect_kw("ROW"));
    }
    if (eat_kw("WHEN"))
        trigger.when.emplace(HV_TRY(expr()));

    // 6-7. The body: data statements, each ended by ";", up to END.
    if (!is_kw("BEGIN"))
        return std::unexpected(error_here());
    // Kept in a local so that it lives until the function returns, covering the nested statement()
    // calls.
    auto level = HV_TRY(enter());
    next();
    for (;;) {
        if (eat_kw("END")) {
            // At least one statement is required between BEGIN and END.
            if (trigger.body.empty())
                return std::unexpected(error_here());
            break;
        }
        // Saved before parsing because the errors below must point at the statement's first word,
        // which the parser has passed by then.
        std::size_t start = peek().start;
        Stmt stmt = HV_TRY(statement());
        // Points into stmt, so it must be used before stmt is moved into the body. It is set
        // whenever the switch is left normally, since the default branch returns.
        const std::optional<With>* with = nullptr;
        switch (stmt.kind()) {
        case Stmt::Kind::Select: with = &stmt.as<Select>()->with; break;
        case Stmt::Kind::Insert: with = &stmt.as<Insert>()->with; break;
        case Stmt::Kind::Update: with = &stmt.as<Update>()->with; break;
        case Stmt::Kind::Delete: with = &stmt.as<Delete>()->with; break;
        default: {
            std::string_view rest = m_src.substr(start);
            // Cuts the first word out of the source for the message: 'DROP TABLE t' is reported as
            // near "DROP". This is reached only if the statement parsed; a malformed one has
            // already returned its own error.
            std::size_t word_end = 0;
            while (word_end < rest.size() && !ascii::is_space(rest[word_end]))
                ++word_end;
            return std::unexpected(
                SqlError::at(start, "near \"" + std::string(rest.substr(0, word_end)) + "\": syntax error"));
        }
        }
        // This looks only at the WITH clause belonging to the statement itself.
        if (with->has_value())
            return std::unexpected(SqlError::at(start, "near \"WITH\": cannot use WITH clause in a trigger program"));
        trigger.body.push_back(std::move(stmt));
        // The semicolon is required after the last statement too, right before END.
        if (!eat_semi())
            return std::unexpected(error_here());
    }

    // 8. The statement text.
    trigger.sql = "CREATE TRIGGER " + text_from(text_start);
    return Stmt { Box<CreateTrigger>(std::move(trigger)) };
}

// Gives the parsed definition along with its source text, from the column name through the last
// constraint. The loop ends at the first token that starts no constraint and leaves it for the
// caller, usually a comma or a closing parenthesis.
Result<std::pair<ColumnDef, std::string>> Parser::column_def()
{
    // 1-2. Name and declared type.
    std::size_t column_start = peek().start;
    ColumnDef column;
    column.name = HV_TRY(name());
    column.decl_type = HV_TRY(type_name());

    // 3. Constraints in any order; later ones replace earlier ones, CHECKs add up.
    for (;;) {
        if (eat_kw("CONSTRAINT"))
            HV_TRY(name());
        if (eat_kw("PRIMARY")) {
            HV_TRY(expect_kw("KEY"));
            bool desc = eat_kw("DESC");
            if (!desc)
                eat_kw("ASC");
            HV_TRY(on_conflict());
            column.primary_key = desc;
            // Read after the conflict clause, so the accepted order is direction, conflict clause,
            // AUTOINCREMENT.
            column.autoincrement = eat_kw("AUTOINCREMENT");
        } else if (eat_kw("NOT")) {
            HV_TRY(expect_kw("NULL"));
            HV_TRY(on_conflict());
            // A bare NULL, taken by the next branch, records nothing and so doesn't undo an
            // earlier NOT NULL.
            column.not_null = true;
        } else if (eat_kw("NULL")) {
        } else if (eat_kw("UNIQUE")) {
            HV_TRY(on_conflict());
            column.unique = true;
        } else if (eat_kw("CHECK")) {
            HV_TRY(expect_op("("));
            std::size_t start = peek().start;
            HV_TRY(expr());
            // The text is taken before the closing parenthesis is consumed, and appended, so
            // several CHECKs on one column are all kept.
            column.checks.push_back(text_from(start));
            HV_TRY(expect_op(")"));
        } else if (eat_kw("DEFAULT")) {
            std::size_t value_start = peek().start;
            if (eat_op("(")) {
                // Starts after the parenthesis, so DEFAULT (1 + 2) is kept as '1 + 2', without the
                // parentheses.
                std::size_t start = peek().start;
                HV_TRY(expr());
                column.default_value = text_from(start);
                HV_TRY(expect_op(")"));
            } else {
                // At most one sign is accepted. It isn't stored separately, but value_start lies
                // before it, so DEFAULT -5 is kept as '-5'.
                if (!eat_op("-"))
                    eat_op("+");
                Token t = next();
                // Only the type of token is checked, so a bare word passes as well as a string,
                // blob or number; punctuation is refused.
                bool literal = std::holds_alternative<Tok::Word>(t.tok.value)
                    || std::holds_alternative<Tok::Str>(t.tok.value) || std::holds_alternative<Tok::Blob>(t.tok.value)
                    || std::holds_alternative<Tok::Integer>(t.tok.value)
                    || std::holds_alternative<Tok::Real>(t.tok.value);
                if (!literal)
                    return std::unexpected(SqlError::at(t.start, "near DEFAULT: syntax error"));
                column.default_value = text_from(value_start);
            }
        } else if (eat_kw("COLLATE")) {
            column.collation = HV_TRY(name());
        } else if (eat_kw("REFERENCES")) {
            column.references = HV_TRY(foreign_key_clause());
        } else if (is_kw("GENERATED") || is_kw("AS")) {
            // GENERATED ALWAYS is optional and AS alone is enough, but GENERATED can't stand
            // without ALWAYS.
            if (eat_kw("GENERATED"))
                HV_TRY(expect_kw("ALWAYS"));
            HV_TRY(expect_kw("AS"));
            HV_TRY(expect_op("("));
            std::size_t start = peek().start;
            HV_TRY(expr());
            column.generated = text_from(start);
            HV_TRY(expect_op(")"));
            // Either storage word is consumed without setting a field; it remains visible only in
            // the source text.
            if (!eat_kw("STORED"))
                eat_kw("VIRTUAL");
        } else {
            break;
        }
    }

    // 4. The definition's text.
    std::string text = text_from(column_start);
    // The text is built before the pair, and it owns its characters, so moving the column doesn't
    // affect it.
    return std::pair { std::move(column), std::move(text) };
}

// Starts after REFERENCES. Without a column list, columns stays empty. The clauses that follow may
// come in any order, and a repeated ON DELETE or ON UPDATE replaces the earlier action.
Result<ForeignKeySpec> Parser::foreign_key_clause()
{
    ForeignKeySpec spec;
    spec.table = HV_TRY(name());
    if (eat_op("("))
        spec.columns = HV_TRY(name_list());
    for (;;) {
        if (eat_kw("ON")) {
            // Remembers which event was named, so that the actions are parsed once and the result
            // goes to the matching field at the end.
            bool on_delete = false;
            if (eat_kw("DELETE"))
                on_delete = true;
            else
                HV_TRY(expect_kw("UPDATE"));
            FkAction action;
            if (eat_kw("CASCADE")) {
                action = FkAction::Cascade;
            } else if (eat_kw("RESTRICT")) {
                action = FkAction::Restrict;
            } else if (eat_kw("SET")) {
                if (eat_kw("NULL"))
                    action = FkAction::SetNull;
                else if (eat_kw("DEFAULT"))
                    action = FkAction::SetDefault;
                else
                    return std::unexpected(error_here());
            } else {
                // NO ACTION is the last choice, so any other word fails here as a missing NO.
                HV_TRY(expect_kw("NO"));
                HV_TRY(expect_kw("ACTION"));
                action = FkAction::NoAction;
            }
            (on_delete ? spec.on_delete : spec.on_update) = action;
        } else if (eat_kw("MATCH")) {
            // The match name is required by the syntax but isn't kept in the result.
            HV_TRY(name());
        } else if (is_kw("DEFERRABLE") || (is_kw("NOT") && is_kw_at("DEFERRABLE"))) {
            // NOT is taken only if DEFERRABLE follows. In 'a INTEGER REFERENCES t NOT NULL' the
            // NOT must stay unread, because column_def() needs it for its own constraint. The
            // deferral words are consumed without being recorded in spec.
            eat_kw("NOT");
            next();
            if (eat_kw("INITIALLY")) {
                if (!eat_kw("DEFERRED"))
                    eat_kw("IMMEDIATE");
            }
        } else {
            break;
        }
    }
    return spec;
}

// Expects the opening parenthesis to be consumed already and takes the closing one itself. The
// flag returned beside the columns tells whether AUTOINCREMENT was written.
Result<std::pair<std::vector<IndexedColumn>, bool>> Parser::indexed_list(bool allow_autoincrement)
{
    std::vector<IndexedColumn> columns;
    do {
        IndexedColumn column;
        column.name = HV_TRY(name());
        // These tokens after a name show an expression such as lower(a), a + 1 or a || b. Catching
        // them here gives a clear message instead of a plain syntax error at the closing
        // parenthesis.
        if (is_op("(") || is_op("+") || is_op("||"))
            return std::unexpected(SqlError("indexes on expressions are not supported"));
        if (eat_kw("COLLATE"))
            column.collation = HV_TRY(name());
        if (eat_kw("DESC"))
            column.desc = true;
        else
            eat_kw("ASC");
        columns.push_back(std::move(column));
    } while (eat_op(","));
    // The word is tried only when allowed, and only after the last column; otherwise it stays
    // unread and the next expect rejects it.
    bool autoincrement = allow_autoincrement && eat_kw("AUTOINCREMENT");
    HV_TRY(expect_op(")"));
    return std::pair { std::move(columns), autoincrement };
}

} // namespace hv::sql
