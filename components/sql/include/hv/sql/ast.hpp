// The SQL syntax tree: one `Stmt` per statement, `Expr` trees for expressions,
// `Select` for queries and one record per schema or data-change statement. The
// parser builds them; the executor, the schema code, the database interface and the
// database client read, copy, compare and walk them. Records are plain data and own
// their parts: copying a record copies its whole subtree. Names are kept as written
// (quotes removed, case kept, a main. or temp. prefix dropped).
//
// The parser never builds a tree deeper than `max_depth` levels, so copying,
// comparing, walking and destroying a parsed tree stay within a bounded recursion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "hv/json/forward.hpp"
#include "hv/base/box.hpp"
#include "hv/sql/error.hpp"
#include "hv/sql/ordering.hpp"
#include "hv/sql/value.hpp"

namespace hv::sql {

using ::hv::Box;

struct Expr;
struct Select;
struct FromItem;
struct Stmt;

enum class UnaryOp : std::uint8_t {
    Neg,
    Pos,
    Not,
    BitNot,
};

enum class BinaryOp : std::uint8_t {
    Or,
    And,
    Eq,
    NotEq,
    Lt,
    Le,
    Gt,
    Ge,
    Add,
    Sub,
    Mul,
    Div,
    Rem,
    Concat,
    BitAnd,
    BitOr,
    ShiftLeft,
    ShiftRight,
};

// ---- expressions ------------------------------------------------------------------

struct Expr {
    // NULL, TRUE and FALSE (1 and 0), numbers (a written minus folded in), strings, blobs.
    struct Literal {
        Value value;
        friend bool operator==(const Literal&, const Literal&) = default;
    };
    // name, table.name or schema.table.name (the schema dropped).
    struct Column {
        std::optional<std::string> table;
        std::string name;
        friend bool operator==(const Column&, const Column&) = default;
    };
    // Always "?" and the parameter's 1-based number, whatever form it was written in.
    struct Param {
        std::string text;
        friend bool operator==(const Param&, const Param&) = default;
    };
    struct Unary {
        UnaryOp op;
        Box<Expr> expr;
        friend bool operator==(const Unary&, const Unary&) = default;
    };
    struct Binary {
        BinaryOp op;
        Box<Expr> left;
        Box<Expr> right;
        friend bool operator==(const Binary&, const Binary&) = default;
    };
    // left IS [NOT] right; ISNULL, NOTNULL and NOT NULL have a NULL literal as right.
    struct Is {
        Box<Expr> left;
        Box<Expr> right;
        bool negated = false;
        friend bool operator==(const Is&, const Is&) = default;
    };
    struct Like {
        Box<Expr> expr;
        Box<Expr> pattern;
        std::optional<Box<Expr>> escape;
        bool glob = false;
        bool negated = false;
        friend bool operator==(const Like&, const Like&) = default;
    };
    struct Between {
        Box<Expr> expr;
        Box<Expr> low;
        Box<Expr> high;
        bool negated = false;
        friend bool operator==(const Between&, const Between&) = default;
    };
    struct InList {
        Box<Expr> expr;
        std::vector<Expr> list;
        bool negated = false;
        friend bool operator==(const InList&, const InList&) = default;
    };
    struct InSelect {
        Box<Expr> expr;
        Box<Select> select;
        bool negated = false;
        friend bool operator==(const InSelect&, const InSelect&) = default;
    };
    struct InTable {
        Box<Expr> expr;
        std::string table;
        bool negated = false;
        friend bool operator==(const InTable&, const InTable&) = default;
    };
    struct Exists {
        Box<Select> select;
        friend bool operator==(const Exists&, const Exists&) = default;
    };
    struct Subquery {
        Box<Select> select;
        friend bool operator==(const Subquery&, const Subquery&) = default;
    };
    struct Case {
        std::optional<Box<Expr>> operand;
        std::vector<std::pair<Expr, Expr>> whens; // (condition or compared value, result), never empty
        std::optional<Box<Expr>> else_expr;
        friend bool operator==(const Case&, const Case&) = default;
    };
    struct Cast {
        Box<Expr> expr;
        std::string type_name;
        friend bool operator==(const Cast&, const Cast&) = default;
    };
    struct Collate {
        Box<Expr> expr;
        std::string collation; // as written; any name is accepted here
        friend bool operator==(const Collate&, const Collate&) = default;
    };
    // A call; the name in ASCII lower case. CURRENT_DATE and its kin are calls
    // without arguments. `over` marks a window call (the window itself is not kept).
    struct Function {
        std::string name;
        std::vector<Expr> args;
        bool distinct = false;
        bool star = false;
        std::optional<Box<Expr>> filter;
        bool over = false;
        friend bool operator==(const Function&, const Function&) = default;
    };
    // Two or more expressions in parentheses.
    struct Row {
        std::vector<Expr> items;
        friend bool operator==(const Row&, const Row&) = default;
    };
    struct Raise {
        RaiseKind kind;
        std::optional<std::string> message;
        friend bool operator==(const Raise&, const Raise&) = default;
    };
    // A value of the row that fired a trigger, standing where the body named its
    // column, with that column's collation and affinity. Never built by the parser.
    struct Bound {
        Value value;
        Collation collation;
        std::optional<Affinity> affinity;
        friend bool operator==(const Bound& a, const Bound& b)
        {
            return a.value == b.value && a.affinity == b.affinity && a.collation == b.collation;
        }
    };

    using Node = std::variant<Literal, Column, Param, Unary, Binary, Is, Like, Between, InList, InSelect,
        InTable, Exists, Subquery, Case, Cast, Collate, Function, Row, Raise, Bound>;
    Node node;

    template <typename T>
    Expr(T alternative) : node(std::move(alternative)) { }

    template <typename T>
    const T* as() const { return std::get_if<T>(&node); }
    template <typename T>
    T* as() { return std::get_if<T>(&node); }

    // Calls `visit` on this node and then on every child expression, depth first,
    // parents before children. Nested queries (IN (SELECT ...), EXISTS, scalar
    // subqueries) are not entered.
    void walk(const std::function<void(const Expr&)>& visit) const;

    friend bool operator==(const Expr&, const Expr&) = default;
};

// ---- queries ------------------------------------------------------------------------

struct ResultCol {
    struct Star {
        friend bool operator==(const Star&, const Star&) = default;
    };
    struct TableStar {
        std::string table;
        friend bool operator==(const TableStar&, const TableStar&) = default;
    };
    // An expression column; `text` is its source exactly as written.
    struct Expr {
        sql::Expr expr;
        std::optional<std::string> alias;
        std::string text;
        friend bool operator==(const Expr&, const Expr&) = default;
    };
    std::variant<Star, TableStar, Expr> value;

    friend bool operator==(const ResultCol&, const ResultCol&) = default;
};

enum class JoinKind : std::uint8_t {
    Inner,
    Left,
    Right,
    Full,
    Cross,
};

struct JoinConstraint {
    struct None {
        friend bool operator==(const None&, const None&) = default;
    };
    struct On {
        Expr expr;
        friend bool operator==(const On&, const On&) = default;
    };
    struct Using {
        std::vector<std::string> columns;
        friend bool operator==(const Using&, const Using&) = default;
    };
    struct Natural {
        friend bool operator==(const Natural&, const Natural&) = default;
    };
    std::variant<None, On, Using, Natural> value;

    friend bool operator==(const JoinConstraint&, const JoinConstraint&) = default;
};

struct FromItem {
    struct Table {
        std::string name;
        std::optional<std::string> alias;
        friend bool operator==(const Table&, const Table&) = default;
    };
    struct Subquery {
        Box<Select> select;
        std::optional<std::string> alias;
        friend bool operator==(const Subquery&, const Subquery&) = default;
    };
    // A FROM list of several items is a left-deep chain of joins.
    struct Join {
        Box<FromItem> left;
        Box<FromItem> right;
        JoinKind kind;
        JoinConstraint constraint;
        friend bool operator==(const Join&, const Join&) = default;
    };
    std::variant<Table, Subquery, Join> value;

    friend bool operator==(const FromItem&, const FromItem&) = default;
};

struct OrderTerm {
    Expr expr;
    bool desc = false;
    std::optional<bool> nulls_first; // absent without NULLS FIRST or NULLS LAST
    friend bool operator==(const OrderTerm&, const OrderTerm&) = default;
};

enum class CompoundOp : std::uint8_t {
    Union,
    UnionAll,
    Intersect,
    Except,
};

struct SelectCore {
    // Value-initialised (SelectCore::Select {}) it is an empty, non-distinct core.
    struct Select {
        bool distinct;
        std::vector<ResultCol> columns; // never empty
        std::optional<FromItem> from;
        std::optional<Expr> where;
        std::vector<Expr> group_by;
        std::optional<Expr> having;
        friend bool operator==(const Select&, const Select&) = default;
    };
    // VALUES rows, all as long as the first.
    struct Values {
        std::vector<std::vector<Expr>> rows;
        friend bool operator==(const Values&, const Values&) = default;
    };
    std::variant<Select, Values> value;

    // An empty SELECT core, filled in place by the parser.
    SelectCore();
    template <typename T>
    SelectCore(T alternative) : value(std::move(alternative)) { }

    friend bool operator==(const SelectCore&, const SelectCore&) = default;
};

struct Cte {
    std::string name;
    std::vector<std::string> columns;
    Box<Select> select;
    friend bool operator==(const Cte&, const Cte&) = default;
};

struct With {
    bool recursive = false;
    std::vector<Cte> ctes; // never empty
    friend bool operator==(const With&, const With&) = default;
};

struct Select {
    std::optional<With> with;
    SelectCore core;
    std::vector<std::pair<CompoundOp, SelectCore>> compounds;
    std::vector<OrderTerm> order_by; // applies to the whole compound
    std::optional<Expr> limit;
    std::optional<Expr> offset;
    friend bool operator==(const Select&, const Select&) = default;
};

// Whether ORDER BY `terms` can reuse the order of `exprs` (for instance a GROUP BY
// list): paired in order as far as the shorter list reaches, each term has no NULLS
// clause, is no COLLATE of a known collation, and equals its expression.
bool order_matches(const std::vector<OrderTerm>& terms, const std::vector<Expr>& exprs);

// ---- data changes -------------------------------------------------------------------

enum class ConflictAction : std::uint8_t {
    Abort,
    Fail,
    Ignore,
    Replace,
    Rollback,
};

using Assignment = std::pair<std::vector<std::string>, Expr>;

struct InsertSource {
    struct Values {
        std::vector<std::vector<Expr>> rows;
        friend bool operator==(const Values&, const Values&) = default;
    };
    struct Select {
        Box<sql::Select> select;
        friend bool operator==(const Select&, const Select&) = default;
    };
    struct DefaultValues {
        friend bool operator==(const DefaultValues&, const DefaultValues&) = default;
    };
    std::variant<Values, Select, DefaultValues> value;
    friend bool operator==(const InsertSource&, const InsertSource&) = default;
};

struct UpsertAction {
    struct Nothing {
        friend bool operator==(const Nothing&, const Nothing&) = default;
    };
    struct Update {
        std::vector<Assignment> assignments;
        std::optional<Expr> where;
        friend bool operator==(const Update&, const Update&) = default;
    };
    std::variant<Nothing, Update> value;
    friend bool operator==(const UpsertAction&, const UpsertAction&) = default;
};

struct Upsert {
    std::vector<std::string> target;
    UpsertAction action;
    friend bool operator==(const Upsert&, const Upsert&) = default;
};

struct Insert {
    std::optional<With> with;
    ConflictAction conflict = ConflictAction::Abort;
    std::string table;
    std::vector<std::string> columns;
    InsertSource source;
    std::optional<Upsert> upsert;
    std::vector<ResultCol> returning;
    friend bool operator==(const Insert&, const Insert&) = default;
};

struct Update {
    std::optional<With> with;
    ConflictAction conflict = ConflictAction::Abort;
    std::string table;
    std::optional<std::string> alias;
    std::vector<Assignment> assignments; // never empty
    std::optional<FromItem> from;
    std::optional<Expr> where;
    std::vector<ResultCol> returning;
    friend bool operator==(const Update&, const Update&) = default;
};

struct Delete {
    std::optional<With> with;
    std::string table;
    std::optional<std::string> alias;
    std::optional<Expr> where;
    std::vector<ResultCol> returning;
    friend bool operator==(const Delete&, const Delete&) = default;
};

// ---- schema statements --------------------------------------------------------------

// A foreign-key action. Its JSON form is its name ("NoAction", "Restrict", "SetNull",
// "SetDefault", "Cascade"); reading also takes a one-member object naming it, whose
// value is null or an empty object.
enum class FkAction : std::uint8_t {
    NoAction,
    Restrict,
    SetNull,
    SetDefault,
    Cascade,
};
HV_JSON_DECLARE_ENUM(FkAction);

struct ForeignKeySpec {
    std::string table;
    std::vector<std::string> columns; // empty when REFERENCES names no columns
    FkAction on_delete = FkAction::NoAction;
    FkAction on_update = FkAction::NoAction;
    friend bool operator==(const ForeignKeySpec&, const ForeignKeySpec&) = default;
};

struct ColumnDef {
    std::string name;
    std::string decl_type; // words joined by blanks, then the size part: "DECIMAL(10, 2)"
    std::optional<std::string> default_value; // the DEFAULT's source text
    std::vector<std::string> checks;          // each CHECK's source text
    std::optional<std::string> collation;
    std::optional<ForeignKeySpec> references;
    std::optional<std::string> generated;     // the generated expression's source text
    std::optional<bool> primary_key;          // absent without PRIMARY KEY; true for DESC
    bool autoincrement = false;
    bool not_null = false;
    bool unique = false;
    friend bool operator==(const ColumnDef&, const ColumnDef&) = default;
};

struct IndexedColumn {
    std::string name;
    std::optional<std::string> collation;
    bool desc = false;
    friend bool operator==(const IndexedColumn&, const IndexedColumn&) = default;
};

struct TableConstraint {
    struct PrimaryKey {
        std::vector<IndexedColumn> columns;
        bool autoincrement = false;
        friend bool operator==(const PrimaryKey&, const PrimaryKey&) = default;
    };
    struct Unique {
        std::vector<IndexedColumn> columns;
        friend bool operator==(const Unique&, const Unique&) = default;
    };
    struct Check {
        std::string text;
        friend bool operator==(const Check&, const Check&) = default;
    };
    struct ForeignKey {
        std::vector<std::string> columns;
        ForeignKeySpec references;
        friend bool operator==(const ForeignKey&, const ForeignKey&) = default;
    };
    std::variant<PrimaryKey, Unique, Check, ForeignKey> value;
    friend bool operator==(const TableConstraint&, const TableConstraint&) = default;
};

// Statement texts (`sql`) are rebuilt: the head in upper case ("CREATE TABLE"), one
// blank, and the source from the object's own name (a main. or temp. prefix left out)
// through the statement's last token; TEMP and IF NOT EXISTS never appear in them.
struct CreateTable {
    std::string name;
    std::vector<ColumnDef> columns;
    std::vector<TableConstraint> constraints;
    std::string sql; // empty for CREATE TABLE ... AS SELECT
    std::optional<Box<Select>> as_select;
    bool if_not_exists = false;
    bool temp = false;
    bool without_rowid = false;
    bool strict = false;
    friend bool operator==(const CreateTable&, const CreateTable&) = default;
};

struct CreateIndex {
    std::string name;
    std::string table;
    std::vector<IndexedColumn> columns;
    std::optional<Expr> where;
    std::string sql;
    bool unique = false;
    bool if_not_exists = false;
    friend bool operator==(const CreateIndex&, const CreateIndex&) = default;
};

struct CreateView {
    std::string name;
    std::vector<std::string> columns;
    Box<Select> select;
    std::string sql;
    bool if_not_exists = false;
    friend bool operator==(const CreateView&, const CreateView&) = default;
};

enum class TriggerTiming : std::uint8_t {
    Before,
    After,
    InsteadOf,
};

struct TriggerEvent {
    struct Insert {
        friend bool operator==(const Insert&, const Insert&) = default;
    };
    struct Delete {
        friend bool operator==(const Delete&, const Delete&) = default;
    };
    struct Update {
        std::vector<std::string> columns; // of UPDATE OF; empty without OF
        friend bool operator==(const Update&, const Update&) = default;
    };
    std::variant<Insert, Delete, Update> value;
    friend bool operator==(const TriggerEvent&, const TriggerEvent&) = default;
};

struct CreateTrigger {
    std::string name;
    std::string table;
    TriggerTiming timing = TriggerTiming::Before;
    TriggerEvent event;
    std::optional<Expr> when;
    std::vector<Stmt> body; // SELECT, INSERT, UPDATE or DELETE, never empty
    std::string sql;
    std::size_t name_pos = 0; // offset of the name (of its schema prefix) in the parsed text
    bool temp = false;
    bool if_not_exists = false;
    friend bool operator==(const CreateTrigger&, const CreateTrigger&);
};

struct AlterTable {
    struct RenameTable {
        std::string table;
        std::string to;
        friend bool operator==(const RenameTable&, const RenameTable&) = default;
    };
    struct RenameColumn {
        std::string table;
        std::string from;
        std::string to;
        bool to_quoted = false; // the new name was written quoted or as a string
        friend bool operator==(const RenameColumn&, const RenameColumn&) = default;
    };
    struct AddColumn {
        std::string table;
        ColumnDef column;
        std::string text; // the column definition exactly as written
        friend bool operator==(const AddColumn&, const AddColumn&) = default;
    };
    struct DropColumn {
        std::string table;
        std::string column;
        friend bool operator==(const DropColumn&, const DropColumn&) = default;
    };
    std::variant<RenameTable, RenameColumn, AddColumn, DropColumn> value;

    const std::string& table() const;
    friend bool operator==(const AlterTable&, const AlterTable&) = default;
};

enum class DropKind : std::uint8_t {
    Table,
    Index,
    View,
    Trigger,
};

struct PragmaArg {
    // PRAGMA name = value: an integer, a real or a text.
    struct Set {
        Value value;
        friend bool operator==(const Set&, const Set&) = default;
    };
    // PRAGMA name(value): the value's text form.
    struct Call {
        std::string text;
        friend bool operator==(const Call&, const Call&) = default;
    };
    std::variant<Set, Call> value;
    friend bool operator==(const PragmaArg&, const PragmaArg&) = default;
};

// ---- statements ---------------------------------------------------------------------

struct Stmt {
    struct Drop {
        DropKind kind;
        bool if_exists = false;
        std::string name;
        friend bool operator==(const Drop&, const Drop&) = default;
    };
    struct Begin {
        friend bool operator==(const Begin&, const Begin&) = default;
    };
    struct Commit {
        friend bool operator==(const Commit&, const Commit&) = default;
    };
    struct Rollback {
        std::optional<std::string> savepoint; // of ROLLBACK TO
        friend bool operator==(const Rollback&, const Rollback&) = default;
    };
    struct Savepoint {
        std::string name;
        friend bool operator==(const Savepoint&, const Savepoint&) = default;
    };
    struct Release {
        std::string name;
        friend bool operator==(const Release&, const Release&) = default;
    };
    struct Pragma {
        std::string name; // ASCII lower case
        std::optional<PragmaArg> arg;
        friend bool operator==(const Pragma&, const Pragma&) = default;
    };
    struct Explain {
        Box<Stmt> stmt;
        bool query_plan = false;
        friend bool operator==(const Explain&, const Explain&) = default;
    };
    struct Vacuum {
        friend bool operator==(const Vacuum&, const Vacuum&) = default;
    };
    struct Analyze {
        friend bool operator==(const Analyze&, const Analyze&) = default;
    };
    struct Reindex {
        friend bool operator==(const Reindex&, const Reindex&) = default;
    };

    // The kinds, in the order of `Node`.
    enum class Kind : std::uint8_t {
        Select,
        Insert,
        Update,
        Delete,
        CreateTable,
        CreateIndex,
        CreateView,
        CreateTrigger,
        Drop,
        AlterTable,
        Begin,
        Commit,
        Rollback,
        Savepoint,
        Release,
        Pragma,
        Explain,
        Vacuum,
        Analyze,
        Reindex,
    };

    using Node = std::variant<Box<sql::Select>, Box<sql::Insert>, Box<sql::Update>, Box<sql::Delete>,
        Box<sql::CreateTable>, Box<sql::CreateIndex>, Box<sql::CreateView>, Box<sql::CreateTrigger>, Drop,
        Box<sql::AlterTable>, Begin, Commit, Rollback, Savepoint, Release, Pragma, Explain, Vacuum, Analyze,
        Reindex>;
    Node node;

    template <typename T>
    Stmt(T alternative) : node(std::move(alternative)) { }

    Kind kind() const { return static_cast<Kind>(node.index()); }
    // The record of a boxed kind (Select, Insert, ..., AlterTable), or null.
    template <typename T>
    const T* as() const
    {
        if constexpr (std::is_same_v<T, Drop> || std::is_same_v<T, Begin> || std::is_same_v<T, Commit>
            || std::is_same_v<T, Rollback> || std::is_same_v<T, Savepoint> || std::is_same_v<T, Release>
            || std::is_same_v<T, Pragma> || std::is_same_v<T, Explain> || std::is_same_v<T, Vacuum>
            || std::is_same_v<T, Analyze> || std::is_same_v<T, Reindex>) {
            return std::get_if<T>(&node);
        } else {
            auto* box = std::get_if<Box<T>>(&node);
            return box ? box->get() : nullptr;
        }
    }

    friend bool operator==(const Stmt&, const Stmt&) = default;
};

} // namespace hv::sql
