// Finding the name tokens of a schema text that stand for a table or a column: probe
// names put in the candidates' places, the text parsed again, and the probes' places
// in the tree resolved against the tables each statement and query reads.
#include "name_references.hpp"

#include <algorithm>
#include <set>

#include "hv/base/ascii.hpp"
#include "hv/sql/ast.hpp"
#include "hv/sql/lexer.hpp"
#include "hv/sql/parser.hpp"

namespace hv::sql::dml {

namespace {

// Parses after a probe broke one, at most: each puts back every probe standing between
// the same two neighbours as the one that broke it (the ACTION of every NO ACTION ON,
// say), so a name that keywords share costs one parse per kind of keyword use.
constexpr std::size_t max_reparses = 64;

// Finds the tokens that stand for a table or column by experiment: name_references swaps name
// tokens equal to the target's name for numbered probes, parses the result and hands the first
// statement to a Resolver, which records the numbers of the probes that mean the target. When the
// parser rejects the text, the probe blamed for the error and those in the same surroundings are
// put back and the parse is repeated. The Resolver keeps a stack of FROM frames and a list of WITH
// names, which must be filled before the expressions that see them are walked and cut back
// afterwards. Probe numbers index the original candidates, so the resulting spans fit the unprobed
// text and can go straight to replace_spans.
bool same(std::string_view a, std::string_view b) { return ascii::equal_ignoring_case(a, b); }

bool is_name_token(const Token& token) { return token.word() != nullptr; }

// Walks one parsed schema statement and collects the probes standing for the target.
class Resolver {
public:
    // Keeps references to the State and the target, so both must outlive the Resolver. The count
    // is the number of candidates, including those whose probes were put back, because probe
    // numbers are candidate indices.
    Resolver(const State& state, const NameTarget& target, std::string base, std::size_t count)
        : m_state(state)
        , m_target(target)
        , m_key(name_key(target.table))
        , m_old(target.column ? *target.column : target.table)
        , m_base(std::move(base))
        , m_count(count)
    {
    }

    // Candidate indices of the probes found to mean the target. The set orders them and drops
    // repeats, and since candidates are numbered from left to right, the spans built from it come
    // out in text order.
    std::set<std::size_t> hits;
    bool ambiguous = false;

    // Also called for the statements of a trigger body, so the frames, WITH names and trigger
    // table in force at that moment stay visible to the nested statement. A statement of any other
    // kind yields no hits.
    void statement(const Stmt& s)
    {
        if (auto* query = s.as<Select>())
            select(*query);
        else if (auto* insert = s.as<Insert>())
            this->insert(*insert);
        else if (auto* update = s.as<Update>())
            this->update(*update);
        else if (auto* remove = s.as<Delete>())
            this->remove(*remove);
        else if (auto* table = s.as<CreateTable>())
            create_table(*table);
        else if (auto* index = s.as<CreateIndex>())
            create_index(*index);
        else if (auto* view = s.as<CreateView>())
            select(*view->select);
        else if (auto* trigger = s.as<CreateTrigger>())
            create_trigger(*trigger);
    }

private:
    // One FROM item as the names of a query see it.
    struct Item {
        std::string visible;              // its alias, else its table's name
        const Table* table = nullptr;     // a table of the State
        std::vector<std::string> columns; // the known columns of any other item
        bool aliased = false;
    };
    using Frame = std::vector<Item>;

    // The WITH names bound while it lives.
    class Bound {
    public:
        // The size is taken before with() adds names, so the destructor cuts the list back to
        // exactly what was bound outside.
        Bound(Resolver& r, const std::optional<With>& with) : m_r(r), m_size(r.m_ctes.size()) { r.with(with); }
        ~Bound() { m_r.m_ctes.resize(m_size); }
        Bound(const Bound&) = delete;
        Bound& operator=(const Bound&) = delete;

    private:
        Resolver& m_r;
        std::size_t m_size;
    };

    // A frame in scope while it lives.
    class InScope {
    public:
        // Stores a pointer to the frame, not a copy: the frame must be declared before this object
        // so that it is destroyed after it.
        InScope(Resolver& r, const Frame& frame) : m_r(r) { r.m_frames.push_back(&frame); }
        ~InScope() { m_r.m_frames.pop_back(); }
        InScope(const InScope&) = delete;
        InScope& operator=(const InScope&) = delete;

    private:
        Resolver& m_r;
    };

    const State& m_state;
    const NameTarget& m_target;
    // The target table in name_key form; table names are passed through name_key before they are
    // compared with it.
    std::string m_key;
    // The name the candidates spell: the column's for a column target, else the table's.
    std::string m_old;
    std::string m_base;
    std::size_t m_count;
    std::vector<const Frame*> m_frames; // innermost last
    std::vector<std::string> m_ctes;    // WITH names in scope, lower case
    // Set by create_trigger before it walks the WHEN clause and the body; column_ref needs it to
    // know whose columns OLD and NEW carry.
    std::optional<std::string> m_trigger_table;

    // Turns a probe name back into its candidate index, or gives nothing for an ordinary name.
    // With base "hv_probe_" and 20 candidates, "hv_probe_12" gives 12; with 3 candidates it gives
    // nothing, as does the bare base without digits.
    std::optional<std::size_t> probe(std::string_view name) const
    {
        if (name.size() <= m_base.size() || !same(name.substr(0, m_base.size()), m_base))
            return std::nullopt;
        std::size_t index = 0;
        for (char c : name.substr(m_base.size())) {
            // Stopping once the index has passed the count keeps a long run of digits from
            // overflowing the multiplication below.
            if (c < '0' || c > '9' || index > m_count)
                return std::nullopt;
            index = index * 10 + static_cast<std::size_t>(c - '0');
        }
        return index < m_count ? std::optional(index) : std::nullopt;
    }

    // The name as the text held it before probing.
    std::string plain(std::string_view name) const { return probe(name) ? m_old : std::string(name); }

    bool is_cte(const std::string& key) const { return std::ranges::find(m_ctes, key) != m_ctes.end(); }

    // Whether a table name (FROM item, target, REFERENCES, ON) names the target's table.
    bool is_target_name(std::string_view name) const
    {
        // The probe is mapped back first, since the State and the target know only the old name. A
        // WITH name in scope hides a table of the same name, so it does not count as the target.
        std::string key = name_key(plain(name));
        return key == m_key && !is_cte(key);
    }

    // A name that is not a probe is ignored even when it stands for the target: either it is
    // spelled differently or its token was put back as a keyword.
    void note(std::string_view name, bool stands)
    {
        if (!stands)
            return;
        if (auto index = probe(name))
            hits.insert(*index);
    }

    // Together with column_name this separates the two kinds of search: a table target collects
    // only table positions, a column target only column positions, so callers may report both
    // without checking the target.
    void table_ref(std::string_view name)
    {
        if (!m_target.column)
            note(name, is_target_name(name));
    }

    void column_name(std::string_view name, bool of_target_table)
    {
        if (m_target.column)
            note(name, of_target_table);
    }

    Item table_item(std::string_view name, const std::optional<std::string>& alias) const
    {
        Item item;
        item.visible = alias ? plain(*alias) : plain(name);
        item.aliased = alias.has_value();
        std::string key = name_key(plain(name));
        // A WITH name hides tables and views. The item is returned with no table and no columns,
        // so it can't be the target or hold an unqualified column, but its visible name still
        // catches qualified references to it.
        if (is_cte(key))
            return item;
        // The item borrows the table from the State, which makes it eligible as the target; a view
        // only lends its column names and so can hold a column without being the target.
        if (auto table = m_state.tables.find(key); table != m_state.tables.end())
            item.table = &*table->second;
        else if (auto view = m_state.views.find(key); view != m_state.views.end())
            item.columns = view->second.columns;
        return item;
    }

    bool is_target(const Item& item) const { return item.table && name_key(item.table->name) == m_key; }

    bool has_column(const Item& item, std::string_view column) const
    {
        if (item.table) {
            return std::ranges::any_of(item.table->columns, [&](const Column& c) { return same(c.name, column); });
        }
        return std::ranges::any_of(item.columns, [&](const std::string& c) { return same(c, column); });
    }

    // Searches from the innermost frame outwards, so an inner item hides an outer one with the
    // same visible name. The result points into a frame and is valid only while that frame is.
    const Item* qualifier(std::string_view name) const
    {
        std::string q = plain(name);
        for (auto frame = m_frames.rbegin(); frame != m_frames.rend(); ++frame) {
            for (const Item& item : **frame) {
                if (same(item.visible, q))
                    return &item;
            }
        }
        return nullptr;
    }

    void column_ref(const Expr::Column& c)
    {
        // A table: the qualifier of table.column, when it names the table itself.
        if (!m_target.column) {
            if (!c.table || !probe(*c.table))
                return;
            const Item* item = qualifier(*c.table);
            // An aliased item is not a hit even if the alias equals the table's name: in "SELECT
            // t.a FROM t AS t" the qualifier means the alias and must survive a rename of the
            // table. With no matching item, the qualifier is judged as a plain table name.
            note(*c.table, item ? is_target(*item) && !item->aliased : is_target_name(*c.table));
            return;
        }

        // A column: qualified by its table (or its alias, or OLD and NEW of a trigger on
        // the table), or unqualified and found first in the target table.
        if (!probe(c.name))
            return;
        if (c.table) {
            const Item* item = qualifier(*c.table);
            std::string q = plain(*c.table);
            // A FROM item that is itself visible as "old" or "new" wins, because the trigger rows
            // are considered only when no item matched.
            if (!item && m_trigger_table && (same(q, "old") || same(q, "new"))) {
                note(c.name, *m_trigger_table == m_key);
                return;
            }
            note(c.name, item ? is_target(*item) : is_target_name(q));
            return;
        }
        // The innermost frame that holds the column decides, and outer frames are not consulted.
        // For t.a in "SELECT 1 FROM t WHERE EXISTS (SELECT 1 FROM s WHERE a = 1)", the frame of s
        // is skipped if s has no a, and t is found next; if s has one, the search ends there
        // without a hit.
        for (auto frame = m_frames.rbegin(); frame != m_frames.rend(); ++frame) {
            auto holders = std::ranges::count_if(**frame, [&](const Item& item) { return has_column(item, m_old); });
            if (holders == 0)
                continue;
            auto first = std::ranges::find_if(**frame, [&](const Item& item) { return has_column(item, m_old); });
            bool target = std::ranges::any_of(**frame, [&](const Item& item) { return is_target(item) && has_column(item, m_old); });
            // Once set, the flag stays set for the whole text. With "FROM s, t" where both hold a
            // and t is the target, holders is 2 and the flag is raised, while the first holder is
            // s, so the probe is not noted.
            ambiguous = ambiguous || (holders > 1 && target);
            note(c.name, is_target(*first));
            return;
        }
    }

    void expr(const Expr& e)
    {
        // Nested queries go through select while the current frames remain on the stack, which is
        // what lets a correlated subquery reach the columns of the queries around it.
        e.walk([&](const Expr& node) {
            if (auto* column = node.as<Expr::Column>())
                column_ref(*column);
            else if (auto* in = node.as<Expr::InSelect>())
                select(*in->select);
            else if (auto* exists = node.as<Expr::Exists>())
                select(*exists->select);
            else if (auto* sub = node.as<Expr::Subquery>())
                select(*sub->select);
            else if (auto* in_table = node.as<Expr::InTable>())
                table_ref(in_table->table);
        });
    }

    // For expressions that the tree keeps as text, such as CHECK and DEFAULT. They are parsed here
    // so that probes inside them are seen; absent text, or text that does not parse as an
    // expression, adds no hits.
    void expr_text(const std::optional<std::string>& text)
    {
        if (!text)
            return;
        if (auto parsed = parse_expr(*text))
            expr(*parsed);
    }

    void result_columns(const std::vector<ResultCol>& columns)
    {
        for (const ResultCol& column : columns) {
            if (auto* e = std::get_if<ResultCol::Expr>(&column.value)) {
                expr(e->expr);
            } else if (auto* star = std::get_if<ResultCol::TableStar>(&column.value)) {
                // The qualifier of "t.*" follows the same rule as that of "t.a": it is a hit only
                // if it names the table itself and not an alias.
                if (!m_target.column && probe(star->table)) {
                    const Item* item = qualifier(star->table);
                    note(star->table, item ? is_target(*item) && !item->aliased : is_target_name(star->table));
                }
            }
        }
    }

    static std::vector<std::string> result_names(const Select& select)
    {
        std::vector<std::string> names;
        if (auto* core = std::get_if<SelectCore::Select>(&select.core.value)) {
            for (const ResultCol& column : core->columns) {
                if (auto* e = std::get_if<ResultCol::Expr>(&column.value)) {
                    if (e->alias)
                        names.push_back(*e->alias);
                    else if (auto* ref = e->expr.as<Expr::Column>())
                        names.push_back(ref->name);
                }
            }
        }
        return names;
    }

    // Fills the frame from left to right and only collects the ON expressions, since they may name
    // items not yet added. The frame is not on the stack yet, so a subquery in FROM does not see
    // its siblings. The collected pointers refer to the parsed tree.
    void from(const FromItem& item, Frame& frame, std::vector<const Expr*>& ons)
    {
        if (auto* table = std::get_if<FromItem::Table>(&item.value)) {
            table_ref(table->name);
            frame.push_back(table_item(table->name, table->alias));
        } else if (auto* sub = std::get_if<FromItem::Subquery>(&item.value)) {
            select(*sub->select);
            Item entry;
            entry.visible = sub->alias ? plain(*sub->alias) : "";
            entry.aliased = true;
            entry.columns = result_names(*sub->select);
            frame.push_back(std::move(entry));
        } else if (auto* join = std::get_if<FromItem::Join>(&item.value)) {
            from(*join->left, frame, ons);
            from(*join->right, frame, ons);
            if (auto* on = std::get_if<JoinConstraint::On>(&join->constraint.value)) {
                ons.push_back(&on->expr);
            } else if (auto* on = std::get_if<JoinConstraint::Using>(&join->constraint.value)) {
                // A USING column has no qualifier and belongs to both sides, which are in the
                // frame by now, so it counts if the target table is among the items.
                bool target = std::ranges::any_of(frame, [&](const Item& i) { return is_target(i); });
                for (const std::string& name : on->columns)
                    column_name(name, target);
            }
        }
    }

    // The FROM clause of a core into `frame`, pushed; the caller pops it.
    void core(const SelectCore& core, Frame& frame)
    {
        if (auto* values = std::get_if<SelectCore::Values>(&core.value)) {
            // VALUES has no FROM items, but the empty frame is pushed all the same because select
            // pops one frame for each core.
            m_frames.push_back(&frame);
            for (const auto& row : values->rows) {
                for (const Expr& e : row)
                    expr(e);
            }
            return;
        }
        const auto& s = std::get<SelectCore::Select>(core.value);
        std::vector<const Expr*> ons;
        if (s.from)
            from(*s.from, frame, ons);
        m_frames.push_back(&frame);
        // The ON expressions wait until the frame is complete and pushed; walked earlier, their
        // columns would be looked up in the outer queries only.
        for (const Expr* on : ons)
            expr(*on);
        result_columns(s.columns);
        if (s.where)
            expr(*s.where);
        for (const Expr& e : s.group_by)
            expr(e);
        if (s.having)
            expr(*s.having);
    }

    void with(const std::optional<With>& with)
    {
        if (!with)
            return;
        // All names are bound before any body is walked, so a body that mentions itself or a later
        // WITH name is not mistaken for a query on a real table of that name.
        for (const Cte& cte : with->ctes)
            m_ctes.push_back(ascii::to_lower(plain(cte.name)));
        for (const Cte& cte : with->ctes)
            select(*cte.select);
    }

    void select(const Select& s)
    {
        std::size_t ctes = m_ctes.size();
        with(s.with);
        Frame first;
        core(s.core, first);
        for (const auto& [op, compound] : s.compounds) {
            Frame frame;
            core(compound, frame);
            // Popped at once, while the first core's frame stays on the stack: the ORDER BY of a
            // compound query is resolved against the first core.
            m_frames.pop_back();
        }
        // A bare ORDER BY name that a result column is called names that column.
        std::vector<std::string> aliases;
        if (auto* first_core = std::get_if<SelectCore::Select>(&s.core.value)) {
            for (const ResultCol& column : first_core->columns) {
                if (auto* e = std::get_if<ResultCol::Expr>(&column.value); e && e->alias)
                    aliases.push_back(plain(*e->alias));
            }
        }
        for (const OrderTerm& term : s.order_by) {
            auto* bare = term.expr.as<Expr::Column>();
            // Both sides are mapped back before comparing because the alias and the ORDER BY term
            // carry different probe numbers. When x is sought in "SELECT a AS x FROM t ORDER BY
            // x", they are probes 0 and 1, both read as x, and the term is skipped.
            if (bare && !bare->table
                && std::ranges::any_of(aliases, [&](const std::string& a) { return same(a, plain(bare->name)); }))
                continue;
            expr(term.expr);
        }
        // LIMIT and OFFSET are walked after this pop, so the columns of the query's own FROM items
        // are not in scope for them; the WITH names still are.
        m_frames.pop_back();
        if (s.limit)
            expr(*s.limit);
        if (s.offset)
            expr(*s.offset);
        m_ctes.resize(ctes);
    }

    void assignments(const std::vector<Assignment>& list, bool target)
    {
        for (const auto& [names, value] : list) {
            for (const std::string& name : names)
                column_name(name, target);
            expr(value);
        }
    }

    void insert(const Insert& s)
    {
        Bound bound(*this, s.with);
        table_ref(s.table);
        bool target = is_target_name(s.table);
        for (const std::string& name : s.columns)
            column_name(name, target);
        // The inserted rows or the source query are walked before the table's frame is pushed, so
        // an unqualified name there does not resolve to the table being inserted into.
        if (auto* values = std::get_if<InsertSource::Values>(&s.source.value)) {
            for (const auto& row : values->rows) {
                for (const Expr& e : row)
                    expr(e);
            }
        } else if (auto* source = std::get_if<InsertSource::Select>(&s.source.value)) {
            select(*source->select);
        }
        Frame frame { table_item(s.table, std::nullopt) };
        // A copy of the target's item under the name "excluded". It keeps the table, so excluded.a
        // counts as the target's column, and it is marked as aliased so that the word itself is
        // not taken for the table's name.
        Item excluded = frame.front();
        excluded.visible = "excluded";
        excluded.aliased = true;
        frame.push_back(std::move(excluded));
        InScope scope(*this, frame);
        if (s.upsert) {
            for (const std::string& name : s.upsert->target)
                column_name(name, target);
            if (auto* update = std::get_if<UpsertAction::Update>(&s.upsert->action.value)) {
                assignments(update->assignments, target);
                if (update->where)
                    expr(*update->where);
            }
        }
        result_columns(s.returning);
    }

    // The target of an UPDATE or DELETE with its FROM items, then `body` in their scope.
    template <typename S, typename F>
    void changed_table(const S& s, const std::optional<FromItem>& from_clause, F&& body)
    {
        Bound bound(*this, s.with);
        table_ref(s.table);
        Frame frame { table_item(s.table, s.alias) };
        std::vector<const Expr*> ons;
        if (from_clause)
            from(*from_clause, frame, ons);
        InScope scope(*this, frame);
        for (const Expr* on : ons)
            expr(*on);
        body();
        if (s.where)
            expr(*s.where);
        result_columns(s.returning);
    }

    void update(const Update& s)
    {
        // The check sits inside the lambda so that it runs while the statement's WITH names are
        // bound.
        changed_table(s, s.from, [&] { assignments(s.assignments, is_target_name(s.table)); });
    }

    void remove(const Delete& s)
    {
        changed_table(s, std::nullopt, [] { });
    }

    // Serves column-level and table-level foreign keys alike. The listed columns belong to the
    // referenced table, not to the one being created, hence a separate check of the name.
    void references(const ForeignKeySpec& spec)
    {
        table_ref(spec.table);
        bool target = is_target_name(spec.table);
        for (const std::string& name : spec.columns)
            column_name(name, target);
    }

    void create_table(const CreateTable& s)
    {
        // The columns of CREATE TABLE AS come from its query, so only the query is walked.
        if (s.as_select) {
            select(**s.as_select);
            return;
        }
        // The table's own columns are in scope of its CHECK and generated expressions.
        bool own = is_target_name(s.name);
        // The columns come from the State, not from the parsed definition, whose matching names
        // are probes at this point. The frame is pushed by hand, so the pop at the end must be
        // reached.
        Frame frame { table_item(s.name, std::nullopt) };
        m_frames.push_back(&frame);
        for (const ColumnDef& column : s.columns) {
            column_name(column.name, own);
            for (const std::string& check : column.checks)
                expr_text(check);
            expr_text(column.generated);
            expr_text(column.default_value);
            if (column.references)
                references(*column.references);
        }
        for (const TableConstraint& constraint : s.constraints) {
            if (auto* pk = std::get_if<TableConstraint::PrimaryKey>(&constraint.value)) {
                for (const IndexedColumn& c : pk->columns)
                    column_name(c.name, own);
            } else if (auto* unique = std::get_if<TableConstraint::Unique>(&constraint.value)) {
                for (const IndexedColumn& c : unique->columns)
                    column_name(c.name, own);
            } else if (auto* check = std::get_if<TableConstraint::Check>(&constraint.value)) {
                expr_text(check->text);
            } else if (auto* fk = std::get_if<TableConstraint::ForeignKey>(&constraint.value)) {
                for (const std::string& name : fk->columns)
                    column_name(name, own);
                references(fk->references);
            }
        }
        m_frames.pop_back();
    }

    void create_index(const CreateIndex& s)
    {
        table_ref(s.table);
        bool target = is_target_name(s.table);
        for (const IndexedColumn& c : s.columns)
            column_name(c.name, target);
    }

    void create_trigger(const CreateTrigger& s)
    {
        table_ref(s.table);
        // Must precede the WHEN clause and the body, whose OLD and NEW references depend on it. No
        // frame is pushed for the trigger's table: its row is reachable only through those two
        // qualifiers.
        m_trigger_table = name_key(plain(s.table));
        bool target = is_target_name(s.table);
        if (auto* update = std::get_if<TriggerEvent::Update>(&s.event.value)) {
            for (const std::string& name : update->columns)
                column_name(name, target);
        }
        if (s.when)
            expr(*s.when);
        for (const Stmt& statement : s.body)
            this->statement(statement);
    }
};

// A probe name that no token of the text starts with.
std::string probe_base(std::string_view sql)
{
    // Compared in lower case because probes are recognised without regard to case. A text holding
    // "HV_PROBE_1" moves the base on to "hv_probe_x_". The loop ends because the base grows with
    // each pass and a string longer than the text can't occur in it.
    std::string base = "hv_probe_";
    std::string lower = ascii::to_lower(sql);
    while (lower.find(base) != std::string::npos)
        base += "x_";
    return base;
}

} // namespace

Result<std::vector<Span>> name_references(const State& state, std::string_view sql, const NameTarget& target,
    bool* ambiguous)
{
    // 1. The candidates: name tokens equal to the name.
    auto tokens = tokenize(sql);
    if (!tokens)
        return std::vector<Span> {};
    const std::string& name = target.column ? *target.column : target.table;
    std::vector<Span> candidates;
    std::vector<std::string> contexts; // the neighbouring tokens' texts
    auto token_text = [&](std::size_t i) {
        const Token& t = (*tokens)[i];
        return ascii::to_lower(sql.substr(t.start, t.end - t.start));
    };
    for (std::size_t i = 0; i < tokens->size(); ++i) {
        const Token& token = (*tokens)[i];
        if (is_name_token(token) && same(token.word()->text, name)) {
            candidates.emplace_back(token.start, token.end);
            contexts.push_back((i > 0 ? token_text(i - 1) : std::string()) + " " + token_text(i) + " "
                + (i + 1 < tokens->size() ? token_text(i + 1) : std::string()));
        }
    }
    // Nothing is parsed in this case, so a text that would not parse still gives an empty result.
    // `ambiguous` is written only after a successful parse; the caller must initialise it.
    if (candidates.empty())
        return candidates;

    // 2. Probes in the candidates' places; a probe the parser refuses stood where a
    // keyword belongs, and its token is put back.
    std::string base = probe_base(sql);
    // Flags only go from true to false. The blamed candidate matches its own context, so a failed
    // parse puts back at least one probe and the loop makes progress.
    std::vector<bool> probed(candidates.size(), true);
    for (std::size_t attempt = 0;; ++attempt) {
        std::string text;
        std::vector<Span> placed(candidates.size());
        std::size_t at = 0;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            // Skipped without moving `at`, so the original token is copied along with the text up
            // to the next probe or the end.
            if (!probed[i])
                continue;
            text.append(sql.substr(at, candidates[i].first - at));
            std::string probe = base + std::to_string(i);
            // Positions in the probed text, for comparison with the parser's error offset. In
            // "SELECT a FROM t" the candidate a is at 7 to 8; its probe "hv_probe_0" is 10 bytes
            // long and is placed at 7 to 17.
            placed[i] = { text.size(), text.size() + probe.size() };
            text += probe;
            at = candidates[i].second;
        }
        text.append(sql.substr(at));

        auto parsed = parse(text);
        if (parsed) {
            Resolver resolver(state, target, base, candidates.size());
            if (!parsed->empty())
                resolver.statement(parsed->front());
            std::vector<Span> spans;
            for (std::size_t i : resolver.hits)
                spans.push_back(candidates[i]);
            if (ambiguous)
                *ambiguous = resolver.ambiguous;
            return spans;
        }

        // The probe at the error, else the last one before it, goes back.
        std::size_t offset = parsed.error().offset.value_or(text.size());
        std::optional<std::size_t> culprit;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (probed[i] && placed[i].first <= offset)
                culprit = i;
        }
        // Either no probe is left or the error lies before the first one, so putting tokens back
        // can't help and the parser's message is passed on.
        if (!culprit)
            return std::unexpected(SqlError(parsed.error().message));
        if (attempt >= max_reparses)
            return std::unexpected(SqlError("too many uses of the name " + name));
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (contexts[i] == contexts[*culprit])
                probed[i] = false;
        }
    }
}

// Positions refer to the original text, so the length of the replacement does not shift later
// spans. Replacing {0, 1} and {4, 5} of "a + a" by "xy" gives "xy + xy". Spans out of order or
// overlapping would make start - at wrap around; an empty list returns the text as it is.
std::string replace_spans(std::string_view text, const std::vector<Span>& spans, std::string_view replacement)
{
    std::string out;
    std::size_t at = 0;
    for (const auto& [start, end] : spans) {
        out.append(text.substr(at, start - at));
        out.append(replacement);
        at = end;
    }
    out.append(text.substr(at));
    return out;
}

} // namespace hv::sql::dml
