// Trigger texts read back, row images and OLD/NEW replacement.
#include "hv/sql/trigger.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/sql/exec.hpp"
#include "hv/sql/parser.hpp"
#include "dml_internal.hpp"

namespace hv::sql::trigger {

// Gets a trigger back from its stored text. fire() and instead() call it for the records they
// examine, so text that does not parse, or whose first statement is not a trigger, fails the
// statement that reached it.
Result<CreateTrigger> parse(std::string_view sql)
{
    // The parameter named sql does not get in the way: a name before :: is looked up among
    // namespaces and types. The qualifier is needed, as a bare parse would find this function.
    std::vector<Stmt> statements = HV_TRY(sql::parse(sql));
    if (statements.empty() || !statements.front().as<CreateTrigger>())
        return std::unexpected(SqlError("malformed database schema: a trigger is not a trigger"));
    // Copied out, because the parsed statements are destroyed on return.
    return *statements.front().as<CreateTrigger>();
}

// Answers without parsing, so true says nothing about whether a trigger's timing or event would
// match.
bool any(const State& state, std::string_view name)
{
    return !state.triggers_on(name).empty();
}

Image Image::of_table(const Table& table, const Row& row, std::int64_t rowid)
{
    Image image;
    if (!table.without_rowid)
        image.rowid = rowid;
    for (const Column& column : table.columns)
        image.columns.push_back(ImageColumn { column.name, column.affinity, column.collation });
    // A row may be shorter than the table's column list. values then stays shorter than columns,
    // and bound() reads the missing ones as NULL.
    std::size_t width = std::min(row.size(), table.columns.size());
    image.values.assign(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(width));
    return image;
}

// Sets no rowid, so OLD.rowid and NEW.rowid resolve here only if the view has a column of that
// name.
Image view_image(std::span<const eval::ColMeta> columns, const Row& row)
{
    Image image;
    for (const eval::ColMeta& column : columns)
        image.columns.push_back(ImageColumn { column.name, column.affinity, column.collation });
    image.values = row;
    return image;
}

namespace {

// The constant an OLD or NEW reference stands for, or none when it names nothing the
// image holds.
std::optional<Expr::Bound> bound(const Image& image, const std::string& name)
{
    // Columns are searched before the rowid names, so a real column called "oid" hides the rowid
    // under that name.
    for (std::size_t i = 0; i < image.columns.size(); ++i) {
        const ImageColumn& column = image.columns[i];
        if (ascii::equal_ignoring_case(column.name, name)) {
            Value value = i < image.values.size() ? image.values[i] : Value::null();
            // The constant keeps the column's collation and affinity, which a bare literal would
            // lose; comparisons in the program depend on both.
            return Expr::Bound { std::move(value), column.collation, column.affinity };
        }
    }
    if (image.rowid
        && (ascii::equal_ignoring_case(name, "rowid") || ascii::equal_ignoring_case(name, "oid")
            || ascii::equal_ignoring_case(name, "_rowid_")))
        return Expr::Bound { Value::integer(*image.rowid), Collation::Binary, Affinity::Integer };
    return std::nullopt;
}

void columns_mut(std::vector<ResultCol>& columns, const Image* old_row, const Image* new_row)
{
    for (ResultCol& column : columns) {
        if (auto* e = std::get_if<ResultCol::Expr>(&column.value))
            expr_mut(e->expr, old_row, new_row);
    }
}

void with_mut(std::optional<With>& with, const Image* old_row, const Image* new_row)
{
    if (!with)
        return;
    for (Cte& cte : with->ctes)
        select_mut(*cte.select, old_row, new_row);
}

// The names are the columns assigned to, not references, so only the values are rewritten.
void assignments_mut(std::vector<Assignment>& assignments, const Image* old_row, const Image* new_row)
{
    for (auto& [names, value] : assignments)
        expr_mut(value, old_row, new_row);
}

void optional_mut(std::optional<Expr>& expr, const Image* old_row, const Image* new_row)
{
    if (expr)
        expr_mut(*expr, old_row, new_row);
}

// Insert and Delete match by kind alone. An Update trigger with an OF list also needs one of its
// columns among event.columns: UPDATE OF a matches an update of b and A, but not one of b alone.
bool event_matches(const CreateTrigger& trigger, const Event& event)
{
    switch (event.kind) {
    case Event::Kind::Insert: return std::holds_alternative<TriggerEvent::Insert>(trigger.event.value);
    case Event::Kind::Delete: return std::holds_alternative<TriggerEvent::Delete>(trigger.event.value);
    case Event::Kind::Update: break;
    }
    auto* update = std::get_if<TriggerEvent::Update>(&trigger.event.value);
    if (!update)
        return false;
    if (update->columns.empty())
        return true;
    for (const std::string& of : update->columns) {
        for (const std::string& assigned : event.columns) {
            if (ascii::equal_ignoring_case(of, assigned))
                return true;
        }
    }
    return false;
}

// Whether a WHEN value lets the trigger fire: a non-zero number.
bool fires(const Value& when)
{
    // Also decides the WHERE test in view_rows(). 0 and 0.0 give false, 0.5 gives true, and a
    // value that is neither integer nor real after conversion gives false.
    Value number = when.to_number();
    if (auto i = number.if_integer())
        return *i != 0;
    if (auto r = number.if_real())
        return *r != 0.0;
    return false;
}

// Runs one statement of a program, its OLD and NEW references already replaced.
Result<void> run_body_statement(State& state, const dml::ExecScope& scope, const Stmt& statement)
{
    // Starts out as the error, so a statement kind that none of the branches below takes reports
    // this message.
    Result<Output> out = std::unexpected(SqlError("a trigger program may only hold INSERT, UPDATE, DELETE and SELECT"));
    if (auto* select = statement.as<Select>()) {
        // The rows are dropped; the query is run for its effects, and an error raised in it still
        // goes up.
        HV_TRY(exec::select(scope.ctx(state), *select, nullptr));
        return {};
    }
    if (auto* insert = statement.as<Insert>())
        out = dml::insert(state, scope, *insert);
    else if (auto* update = statement.as<Update>())
        out = dml::update(state, scope, *update);
    else if (auto* remove = statement.as<Delete>())
        out = dml::delete_from(state, scope, *remove);
    if (!out)
        return std::unexpected(std::move(out.error()));
    // The changes made by a program go into the Env's running total. They are not handed back to
    // the caller, since fire() returns a bool.
    scope.env->total_changes += out->changes;
    return {};
}

// Runs a trigger's program with its name on the Env's stack.
Result<void> run_program(State& state, eval::Env& env, const CreateTrigger& trigger, const Image* old_row,
    const Image* new_row)
{
    // A fresh scope over the same Env: the program takes nothing else from the firing statement's
    // scope, yet shares its trigger stack and counters.
    dml::ExecScope inner { {}, &env, nullptr };
    for (const Stmt& written : trigger.body) {
        // body_mut() edits in place and the parsed body is const, so each statement is copied
        // before its references become constants.
        Stmt statement = written;
        body_mut(statement, old_row, new_row);
        HV_TRY(run_body_statement(state, inner, statement));
    }
    return {};
}

} // namespace

// Runs the matching triggers for one row, old_row or new_row being null where the event has no
// such image. True lets the caller go on with the row; false means RAISE(IGNORE) was met, and the
// triggers after that one are not run. Running triggers and cascade levels share one bound of
// 1000: with 990 triggers running and 10 levels, the next would make 1001 and is refused.
Result<bool> fire(State& state, const dml::ExecScope& scope, std::string_view name, TriggerTiming timing,
    const Event& event, const Image* old_row, const Image* new_row)
{
    // 1. The triggers, newest first, as copies: programs may drop or add triggers.
    std::vector<Trigger> triggers;
    for (const Trigger* t : state.triggers_on(name))
        triggers.push_back(*t);
    eval::Env& env = *scope.env;

    for (const Trigger& record : triggers) {
        // 1. Never while its own program runs.
        bool running = std::ranges::any_of(
            env.triggers, [&](const std::string& n) { return ascii::equal_ignoring_case(n, record.name); });
        // The whole stack is searched, not just its top: if A's program fires B and B's would fire
        // A again, A is skipped there too.
        if (running)
            continue;

        // 2-3. Its text, timing and event.
        CreateTrigger trigger = HV_TRY(parse(record.sql));
        if (trigger.timing != timing || !event_matches(trigger, event))
            continue;

        // 4. Nesting bound, counting the foreign-key cascades on the path as well.
        if (env.triggers.size() > 999 || std::ssize(env.triggers) + 1 + env.cascade_levels > 1000)
            return std::unexpected(SqlError("too many levels of trigger recursion"));

        // 5. WHEN.
        if (trigger.when) {
            Expr when = *trigger.when;
            // Once OLD and NEW are constants the condition needs no row around it, which is why
            // eval gets a null scope.
            expr_mut(when, old_row, new_row);
            if (!fires(HV_TRY(eval::eval(scope.ctx(state), nullptr, when))))
                continue;
        }

        // 6-8. The program, with the stack and last_insert_rowid restored after it.
        env.triggers.push_back(record.name);
        std::int64_t last_insert_rowid = env.last_insert_rowid;
        // Held in a variable and not passed through HV_TRY, whose early return would leave the
        // name on the stack and last_insert_rowid changed. The error is looked at after both are
        // restored.
        Result<void> ran = run_program(state, env, trigger, old_row, new_row);
        env.triggers.pop_back();
        env.last_insert_rowid = last_insert_rowid;

        // 9. RAISE(IGNORE) keeps the row; other errors go up, a missing table named
        // as the main database's.
        if (!ran) {
            SqlError error = std::move(ran.error());
            // Ends the trigger run for this row without an error. Nothing is undone here, so what
            // the program did before the RAISE is still in place.
            if (error.raise == RaiseKind::Ignore)
                return false;
            constexpr std::string_view missing = "no such table: ";
            // "no such table: log" becomes "no such table: main.log". The second test keeps an
            // error that climbs through several nested triggers from gaining the prefix twice.
            if (error.message.starts_with(missing) && !error.message.substr(missing.size()).starts_with("main."))
                error.message.insert(missing.size(), "main.");
            return std::unexpected(std::move(error));
        }
    }
    return true;
}

// Tells whether an INSTEAD OF trigger exists for the event, so that a view with none can be
// refused before any row is read. It does not look at WHEN conditions.
Result<bool> instead(const State& state, std::string_view view, Event::Kind event)
{
    for (const Trigger* record : state.triggers_on(view)) {
        CreateTrigger trigger = HV_TRY(parse(record->sql));
        if (trigger.timing != TriggerTiming::InsteadOf)
            continue;
        // The assigned columns are not known here, and an empty list would fail against UPDATE OF
        // a. The second test therefore accepts an Update trigger whatever its OF list says.
        if (event_matches(trigger, Event { event, {} }) || (event == Event::Kind::Update
                && std::holds_alternative<TriggerEvent::Update>(trigger.event.value)))
            return true;
    }
    return false;
}

// Evaluates the view like a table in a FROM clause and keeps the rows that pass the condition;
// without one, every row is returned.
Result<eval::Relation> view_rows(const State& state, const dml::ExecScope& scope, const std::string& view,
    const std::optional<std::string>& alias, const std::optional<Expr>& where)
{
    eval::Ctx ctx = scope.ctx(state);
    FromItem from { FromItem::Table { view, alias } };
    eval::Relation rel = HV_TRY(exec::from_relation(ctx, from, nullptr, nullptr));
    if (!where)
        return rel;
    std::vector<Row> selected;
    for (Row& row : rel.rows) {
        eval::Scope row_scope { rel.cols, row };
        // The condition is evaluated before the row is moved, since row_scope is built on that
        // row. NULL drops the row, as 0 does.
        if (fires(HV_TRY(eval::eval(ctx, &row_scope, *where))))
            selected.push_back(std::move(row));
    }
    // Only the rows are replaced. cols stays complete even when no row is left, and insert_view()
    // relies on that.
    rel.rows = std::move(selected);
    return rel;
}

// Inserts into a view by building a NEW image per source row and firing the INSTEAD OF triggers on
// it; nothing is stored for the view itself.
Result<Output> insert_view(State& state, const dml::ExecScope& scope, const Insert& statement, const std::string& view)
{
    // 1-3. A trigger to run, no RETURNING, and the view's columns.
    if (!HV_TRY(instead(state, view, Event::Kind::Insert)))
        return std::unexpected(SqlError("cannot modify " + statement.table + " because it is a view"));
    if (!statement.returning.empty())
        return std::unexpected(SqlError("cannot use RETURNING with a view"));
    // A constant false condition: the view is evaluated for its column descriptions, and its rows
    // are thrown away.
    std::optional<Expr> none { Expr { Expr::Literal { Value::integer(0) } } };
    std::vector<eval::ColMeta> cols = HV_TRY(view_rows(state, scope, view, std::nullopt, none)).cols;

    // 4. The target columns.
    std::vector<std::size_t> targets;
    if (statement.columns.empty()) {
        for (std::size_t i = 0; i < cols.size(); ++i)
            targets.push_back(i);
    }
    // Does nothing when the statement names no columns; the loop above has then already targeted
    // the view's columns from left to right.
    for (const std::string& name : statement.columns) {
        auto column = std::ranges::find_if(cols, [&](const eval::ColMeta& c) { return ascii::equal_ignoring_case(c.name, name); });
        if (column == cols.end())
            return std::unexpected(SqlError("table " + statement.table + " has no column named " + name));
        targets.push_back(static_cast<std::size_t>(column - cols.begin()));
    }

    // 5. The source rows, all before any trigger fires.
    eval::Ctx ctx = scope.ctx(state);
    auto [sources, default_values] = HV_TRY(dml::source_rows(ctx, *scope.env, statement.source));

    // 6. Each row through the triggers.
    Event event { Event::Kind::Insert, {} };
    for (const Row& source : sources) {
        if (!default_values && source.size() != targets.size()) {
            return std::unexpected(SqlError(
                std::to_string(source.size()) + " values for " + std::to_string(targets.size()) + " columns"));
        }
        // Spans the whole view, so columns the statement leaves out keep a default-made Value.
        // With view columns a, b, c and INSERT INTO v (c, a) VALUES (1, 2), targets is {2, 0}:
        // row[2] becomes 1 and row[0] becomes 2.
        Row row(cols.size());
        for (std::size_t i = 0; i < source.size(); ++i)
            row[targets[i]] = source[i];
        Image new_row = view_image(cols, row);
        // The bool is dropped on purpose of flow: after RAISE(IGNORE) the loop goes on with the
        // next source row, while an error ends the statement.
        HV_TRY(fire(state, scope, view, TriggerTiming::InsteadOf, event, nullptr, &new_row));
    }
    // No changes are reported for the view; those of the trigger programs were added to the Env's
    // total as they ran.
    return Output {};
}

// Replaces OLD.x and NEW.x in place by constants. A reference stays as it is when it has no table
// qualifier, when the image it needs is null, as NEW is for a delete, or when bound() finds no
// such name.
void expr_mut(Expr& root, const Image* old_row, const Image* new_row)
{
    // An explicit stack keeps the walk's own depth constant over long operand chains;
    // only nested queries recurse, as deep as the parser allows them.
    std::vector<Expr*> pending { &root };
    while (!pending.empty()) {
        Expr* e = pending.back();
        pending.pop_back();
        if (auto* column = e->as<Expr::Column>()) {
            if (!column->table)
                continue;
            const Image* image = nullptr;
            if (ascii::equal_ignoring_case(*column->table, "old"))
                image = old_row;
            else if (ascii::equal_ignoring_case(*column->table, "new"))
                image = new_row;
            if (!image)
                continue;
            // column points into e->node, so it must not be read after this assignment. Other
            // pending pointers stay valid, because a Column has no children waiting on the stack.
            if (auto value = bound(*image, column->name))
                e->node = std::move(*value);
            continue;
        }
        auto add = [&](Expr& child) { pending.push_back(&child); };
        // Kinds not listed here are passed over silently. A new Expr kind with operands needs a
        // branch, or OLD and NEW inside it would stay unreplaced.
        std::visit(
            [&](auto& n) {
                using T = std::decay_t<decltype(n)>;
                if constexpr (std::is_same_v<T, Expr::Unary> || std::is_same_v<T, Expr::InTable>
                    || std::is_same_v<T, Expr::Cast> || std::is_same_v<T, Expr::Collate>) {
                    add(*n.expr);
                } else if constexpr (std::is_same_v<T, Expr::Binary> || std::is_same_v<T, Expr::Is>) {
                    add(*n.left);
                    add(*n.right);
                } else if constexpr (std::is_same_v<T, Expr::Like>) {
                    add(*n.expr);
                    add(*n.pattern);
                    if (n.escape)
                        add(**n.escape);
                } else if constexpr (std::is_same_v<T, Expr::Between>) {
                    add(*n.expr);
                    add(*n.low);
                    add(*n.high);
                } else if constexpr (std::is_same_v<T, Expr::InList>) {
                    add(*n.expr);
                    for (Expr& item : n.list)
                        add(item);
                } else if constexpr (std::is_same_v<T, Expr::InSelect>) {
                    add(*n.expr);
                    // A nested query is walked at once through select_mut(), not pushed, as the
                    // stack holds expressions only.
                    select_mut(*n.select, old_row, new_row);
                } else if constexpr (std::is_same_v<T, Expr::Exists> || std::is_same_v<T, Expr::Subquery>) {
                    select_mut(*n.select, old_row, new_row);
                } else if constexpr (std::is_same_v<T, Expr::Case>) {
                    if (n.operand)
                        add(**n.operand);
                    for (auto& [condition, result] : n.whens) {
                        add(condition);
                        add(result);
                    }
                    if (n.else_expr)
                        add(**n.else_expr);
                } else if constexpr (std::is_same_v<T, Expr::Function>) {
                    for (Expr& arg : n.args)
                        add(arg);
                    if (n.filter)
                        add(**n.filter);
                } else if constexpr (std::is_same_v<T, Expr::Row>) {
                    for (Expr& item : n.items)
                        add(item);
                }
            },
            e->node);
    }
}

void select_mut(Select& select, const Image* old_row, const Image* new_row)
{
    with_mut(select.with, old_row, new_row);
    core_mut(select.core, old_row, new_row);
    for (auto& [op, core] : select.compounds)
        core_mut(core, old_row, new_row);
    for (OrderTerm& term : select.order_by)
        expr_mut(term.expr, old_row, new_row);
    optional_mut(select.limit, old_row, new_row);
    optional_mut(select.offset, old_row, new_row);
}

void core_mut(SelectCore& core, const Image* old_row, const Image* new_row)
{
    if (auto* values = std::get_if<SelectCore::Values>(&core.value)) {
        for (auto& row : values->rows) {
            for (Expr& e : row)
                expr_mut(e, old_row, new_row);
        }
        return;
    }
    // VALUES has returned above. std::get throws on a wrong alternative, so a further kind of core
    // would need its own branch before this line.
    auto& select = std::get<SelectCore::Select>(core.value);
    columns_mut(select.columns, old_row, new_row);
    if (select.from)
        from_mut(*select.from, old_row, new_row);
    optional_mut(select.where, old_row, new_row);
    for (Expr& e : select.group_by)
        expr_mut(e, old_row, new_row);
    optional_mut(select.having, old_row, new_row);
}

void from_mut(FromItem& from, const Image* old_row, const Image* new_row)
{
    // Joins chain to the left: walk the chain without recursing along it.
    FromItem* item = &from;
    // In a JOIN b JOIN c the outer join has c on its right and a JOIN b on its left. The loop
    // follows the left side, and recursion is spent on the right items, which are short unless
    // joins are nested there.
    while (item) {
        FromItem* next = nullptr;
        if (auto* subquery = std::get_if<FromItem::Subquery>(&item->value)) {
            select_mut(*subquery->select, old_row, new_row);
        } else if (auto* join = std::get_if<FromItem::Join>(&item->value)) {
            if (auto* on = std::get_if<JoinConstraint::On>(&join->constraint.value))
                expr_mut(on->expr, old_row, new_row);
            from_mut(*join->right, old_row, new_row);
            next = &*join->left;
        }
        item = next;
    }
}

// Rewrites a statement of a trigger program before it runs. Kinds other than these four are left
// untouched, and run_body_statement() then refuses them.
void body_mut(Stmt& statement, const Image* old_row, const Image* new_row)
{
    if (auto* select = std::get_if<Box<Select>>(&statement.node)) {
        select_mut(**select, old_row, new_row);
    } else if (auto* insert_box = std::get_if<Box<Insert>>(&statement.node)) {
        Insert& insert = **insert_box;
        with_mut(insert.with, old_row, new_row);
        // A source that is neither VALUES nor a query has no expression to rewrite.
        if (auto* values = std::get_if<InsertSource::Values>(&insert.source.value)) {
            for (auto& row : values->rows) {
                for (Expr& e : row)
                    expr_mut(e, old_row, new_row);
            }
        } else if (auto* source = std::get_if<InsertSource::Select>(&insert.source.value)) {
            select_mut(*source->select, old_row, new_row);
        }
        if (insert.upsert) {
            // An upsert action other than Update has no assignments or WHERE to visit.
            if (auto* update = std::get_if<UpsertAction::Update>(&insert.upsert->action.value)) {
                assignments_mut(update->assignments, old_row, new_row);
                optional_mut(update->where, old_row, new_row);
            }
        }
        columns_mut(insert.returning, old_row, new_row);
    } else if (auto* update_box = std::get_if<Box<Update>>(&statement.node)) {
        Update& update = **update_box;
        with_mut(update.with, old_row, new_row);
        assignments_mut(update.assignments, old_row, new_row);
        if (update.from)
            from_mut(*update.from, old_row, new_row);
        optional_mut(update.where, old_row, new_row);
        columns_mut(update.returning, old_row, new_row);
    } else if (auto* delete_box = std::get_if<Box<Delete>>(&statement.node)) {
        Delete& remove = **delete_box;
        with_mut(remove.with, old_row, new_row);
        optional_mut(remove.where, old_row, new_row);
        columns_mut(remove.returning, old_row, new_row);
    }
}

} // namespace hv::sql::trigger
