// The JavaScript syntax tree: expressions, patterns, statements, functions and classes
// as the parser builds them and the compiler reads them. A tree is built once and never
// changed; names and literal texts are shared engine strings, functions and classes
// shared handles.
//
// Single children are boxed, several children are vectors held by value, so an `Expr`
// has one fixed size. Trees may be deep along the chains the parser builds in loops
// (a + b + c ..., a.b.c ..., f()()...): destroying an `Expr` walks its boxed children
// with an explicit stack, so no chain length reaches the native stack. Every other kind
// of nesting is bounded by the parser (`parser::MAX_NESTING` levels).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "hv/jsvm/token.hpp"

namespace hv::jsvm::ast {

template<typename T>
using Box = std::unique_ptr<T>;

// Where boxed nodes live: small blocks carved from shared chunks, each chunk freed once
// all of its nodes have died (see node_heap.cpp). Blocks larger than `max_node_size`
// come from the general heap.
namespace node_heap {
inline constexpr std::size_t max_node_size = 512;
void* allocate(std::size_t size);
void release(void* node, std::size_t size) noexcept;
} // namespace node_heap

// Gives a boxed node type the node heap's storage.
#define HV_JS_NODE_STORAGE                                                                                     \
    static void* operator new(std::size_t size) { return ::hv::jsvm::ast::node_heap::allocate(size); }         \
    static void operator delete(void* node, std::size_t size) noexcept                                         \
    {                                                                                                          \
        ::hv::jsvm::ast::node_heap::release(node, size);                                                      \
    }

struct Expr;
struct Pattern;
struct Stmt;
struct Func;
struct Class;
struct Prop;
struct ArrElem;
struct PatElem;
struct PatProp;
struct ClassMember;
using FuncRef = std::shared_ptr<const Func>;
using ClassRef = std::shared_ptr<const Class>;

enum class BinOp : std::uint8_t {
    Add, Sub, Mul, Div, Mod, Exp, Shl, Shr, UShr, BitAnd, BitOr, BitXor,
    Eq, Ne, StrictEq, StrictNe, Lt, Gt, Le, Ge, In, InstanceOf,
};
enum class LogicalOp : std::uint8_t { And, Or, Nullish };
enum class UnaryOp : std::uint8_t { Neg, Plus, Not, BitNot, Typeof, Void, Delete };
enum class MethodKind : std::uint8_t { Method, Get, Set };
enum class FuncKind : std::uint8_t { Normal, Arrow, Method, Getter, Setter, ClassConstructor, DerivedConstructor };
enum class DeclKind : std::uint8_t { Var, Let, Const };

// The operator texts ("+", "instanceof", "??", "typeof").
std::string_view op_text(BinOp op);
std::string_view op_text(LogicalOp op);
std::string_view op_text(UnaryOp op);

// An assignment operator: "=", a compound arithmetic one (the `BinOp` in `op`) or a
// logical one (the `LogicalOp` in `op`).
struct AssignOp {
    enum class Kind : std::uint8_t { Plain, Compound, LogicalCompound };
    Kind kind = Kind::Plain;
    std::uint8_t op = 0;

    static AssignOp plain() { return {}; }
    static AssignOp compound(BinOp op) { return { Kind::Compound, static_cast<std::uint8_t>(op) }; }
    static AssignOp logical(LogicalOp op) { return { Kind::LogicalCompound, static_cast<std::uint8_t>(op) }; }
    BinOp bin_op() const { return static_cast<BinOp>(op); }
    LogicalOp logical_op() const { return static_cast<LogicalOp>(op); }
    // "=", "+=", "??=".
    std::string text() const;

    friend bool operator==(const AssignOp&, const AssignOp&) = default;
};

// The property of a member access: .name, [expression] or .#name.
struct MemberProp {
    struct Named {
        Pos pos;
        JsStr name;
    };
    struct Computed {
        Box<Expr> expr;
    };
    struct Private {
        Pos pos;
        JsStr name;
    };
    std::variant<Named, Computed, Private> v;
};

// A property key of an object literal, pattern or class; numeric keys are held as their
// number text ("16" for 0x10).
struct PropKey {
    struct Named {
        JsStr name;
    };
    struct Computed {
        Box<Expr> expr;
    };
    struct Private {
        JsStr name;
    };
    std::variant<Named, Computed, Private> v;
};

// The pieces of template literals, boxed so that they do not widen every expression.
struct TemplatePieces {
    HV_JS_NODE_STORAGE
    std::vector<JsStr> quasis;
    std::vector<Expr> exprs;
};
struct TaggedPieces {
    HV_JS_NODE_STORAGE
    std::vector<std::optional<JsStr>> cooked;
    std::vector<JsStr> raw;
    std::vector<Expr> exprs;
};

struct ExprKind {
    struct Num {
        double value;
    };
    struct BigInt {
        JsStr digits;
    };
    struct Str {
        JsStr value;
    };
    struct Bool {
        bool value;
    };
    struct Null { };
    struct Template {
        Box<TemplatePieces> pieces;
    };
    struct TaggedTemplate {
        Box<TaggedPieces> pieces;
        Box<Expr> tag;
    };
    struct Regex {
        JsStr pattern;
        JsStr flags;
    };
    struct Ident {
        JsStr name;
    };
    struct This { };
    struct Array {
        std::vector<ArrElem> elems;
        // Some element holds a shorthand initialiser ({a = 1}) that only a pattern may hold.
        bool has_cover = false;
    };
    struct Object {
        std::vector<Prop> props;
        bool has_cover = false;
    };
    struct Function {
        FuncRef func;
    };
    struct Class {
        ClassRef cls;
    };
    struct Unary {
        UnaryOp op;
        Box<Expr> arg;
    };
    struct Update {
        Box<Expr> arg;
        bool increment;
        bool prefix;
    };
    struct Binary {
        Box<Expr> left;
        Box<Expr> right;
        BinOp op;
    };
    struct Logical {
        Box<Expr> left;
        Box<Expr> right;
        LogicalOp op;
    };
    struct Assign {
        Box<Pattern> target;
        Box<Expr> value;
        AssignOp op;
    };
    struct Conditional {
        Box<Expr> test;
        Box<Expr> cons;
        Box<Expr> alt;
    };
    struct Call {
        std::vector<ArrElem> args;
        Box<Expr> callee;
        bool optional;
    };
    struct New {
        std::vector<ArrElem> args;
        Box<Expr> callee;
    };
    struct Member {
        MemberProp prop;
        Box<Expr> object;
        bool optional;
    };
    struct OptChain {
        Box<Expr> chain;
    };
    struct Seq {
        std::vector<Expr> items;
    };
    struct Yield {
        Box<Expr> arg; // null without an argument
        bool delegate;
    };
    struct Await {
        Box<Expr> arg;
    };
    struct SuperMember {
        MemberProp prop;
    };
    struct SuperCall {
        std::vector<ArrElem> args;
    };
    struct NewTarget { };
    struct ImportMeta { };
    struct ImportCall {
        Box<Expr> specifier;
    };
    struct PrivateIn {
        JsStr name;
        Box<Expr> right;
    };
    struct CoverInit {
        JsStr name;
        Box<Expr> default_value;
    };

    using Variant = std::variant<Num, BigInt, Str, Bool, Null, Template, TaggedTemplate, Regex, Ident, This,
                                 Array, Object, Function, Class, Unary, Update, Binary, Logical, Assign,
                                 Conditional, Call, New, Member, OptChain, Seq, Yield, Await, SuperMember,
                                 SuperCall, NewTarget, ImportMeta, ImportCall, PrivateIn, CoverInit>;
};

struct Expr {
    ExprKind::Variant kind;
    Pos pos;

    HV_JS_NODE_STORAGE

    template<typename Kind>
        requires std::is_constructible_v<ExprKind::Variant, Kind&&>
    Expr(Kind&& kind_, Pos pos_) noexcept : kind(std::forward<Kind>(kind_)), pos(pos_) { }
    // Builds the kind in place from its fields (moved, never copied).
    template<typename Kind, typename... Fields>
    Expr(std::in_place_type_t<Kind> kind_, Pos pos_, Fields&&... fields) noexcept
        : kind(kind_, std::forward<Fields>(fields)...)
        , pos(pos_)
    {
    }
    Expr(Expr&&) noexcept = default;
    Expr& operator=(Expr&&) noexcept = default;
    // Iterative over boxed children (see the file comment).
    ~Expr();

    template<typename T>
    T* as() { return std::get_if<T>(&kind); }
    template<typename T>
    const T* as() const { return std::get_if<T>(&kind); }
    template<typename T>
    bool is() const { return std::holds_alternative<T>(kind); }
};

// One object-literal entry.
struct Prop {
    // key: value, and name = default (whose value is an ExprKind::CoverInit).
    struct KeyValue {
        PropKey key;
        Expr value;
    };
    struct Shorthand {
        JsStr name;
        Pos pos;
    };
    struct Method {
        PropKey key;
        FuncRef func;
        MethodKind kind;
    };
    struct Spread {
        Expr expr;
    };
    std::variant<KeyValue, Shorthand, Method, Spread> v;
};

// One array-literal element or call argument.
struct ArrElem {
    struct Item {
        Expr expr;
    };
    struct Spread {
        Expr expr;
    };
    struct Hole { };
    std::variant<Item, Spread, Hole> v;
};

// A binding or assignment target.
struct Pattern {
    struct Ident {
        JsStr name;
        Pos pos;
    };
    // A member expression (a.b, a[b], a.#p, super.x) as an assignment target.
    struct Expr {
        ast::Expr expr;
    };
    struct Object {
        std::vector<PatProp> props;
        Box<Pattern> rest;
    };
    struct Array {
        // An empty slot is a hole.
        std::vector<std::optional<PatElem>> elems;
        Box<Pattern> rest;
    };
    std::variant<Ident, Expr, Object, Array> v;

    HV_JS_NODE_STORAGE
};

// A pattern element; also one formal parameter.
struct PatElem {
    Pattern target;
    std::optional<Expr> default_value;
};

struct PatProp {
    PropKey key;
    Pattern target;
    std::optional<Expr> default_value;
};

struct Declarator {
    Pattern target;
    std::optional<Expr> init;
    Pos pos;
};

struct Case {
    std::optional<Expr> test; // absent for default
    std::vector<Stmt> body;
    Pos pos;
};

// The first part of a three-part for.
struct ForInit {
    struct Decl {
        DeclKind kind;
        std::vector<Declarator> decls;
    };
    struct Expr {
        ast::Expr expr;
    };
    std::variant<Decl, Expr> v;

    HV_JS_NODE_STORAGE
};

// The left side of for-in and for-of.
struct ForHead {
    struct Decl {
        DeclKind kind;
        Pattern target;
    };
    struct Target {
        Pattern target;
    };
    std::variant<Decl, Target> v;

    HV_JS_NODE_STORAGE
};

struct ImportName {
    struct Default {
        JsStr local;
    };
    struct Namespace {
        JsStr local;
    };
    struct Named {
        JsStr imported;
        JsStr local;
    };
    std::variant<Default, Namespace, Named> v;
};

struct ExportKind {
    struct Decl {
        Box<Stmt> stmt;
    };
    struct DefaultDecl {
        Box<Stmt> stmt;
    };
    struct Named {
        std::vector<std::pair<JsStr, JsStr>> specs; // (local, exported)
        std::optional<JsStr> source;
    };
    struct All {
        std::optional<JsStr> alias;
        JsStr source;
    };
    struct Default {
        Expr expr;
    };
    std::variant<Decl, DefaultDecl, Named, All, Default> v;
};

struct StmtKind {
    struct ExprStmt {
        Expr expr;
    };
    struct VarDecl {
        std::vector<Declarator> decls;
        DeclKind kind;
    };
    struct FuncDecl {
        FuncRef func;
    };
    struct ClassDecl {
        ClassRef cls;
    };
    struct Return {
        std::optional<Expr> arg;
    };
    struct If {
        Expr test;
        Box<Stmt> cons;
        Box<Stmt> alt;
    };
    // The parts of the larger statements are boxed, which keeps every statement small.
    struct For {
        Box<ForInit> init;
        Box<Expr> test;
        Box<Expr> update;
        Box<Stmt> body;
    };
    struct ForIn {
        Box<ForHead> left;
        Expr right;
        Box<Stmt> body;
        bool is_await;
    };
    struct ForOf {
        Box<ForHead> left;
        Expr right;
        Box<Stmt> body;
        bool is_await;
    };
    struct While {
        Expr test;
        Box<Stmt> body;
    };
    struct With {
        Expr object;
        Box<Stmt> body;
    };
    struct DoWhile {
        Box<Stmt> body;
        Expr test;
    };
    struct Break {
        std::optional<JsStr> label;
    };
    struct Continue {
        std::optional<JsStr> label;
    };
    struct Throw {
        Expr arg;
    };
    struct Try {
        std::vector<Stmt> block;
        Box<Pattern> param;
        std::optional<std::vector<Stmt>> handler;
        std::optional<std::vector<Stmt>> finalizer;
    };
    struct Switch {
        Expr disc;
        std::vector<Case> cases;
    };
    struct Block {
        std::vector<Stmt> body;
    };
    struct Labeled {
        JsStr label;
        Box<Stmt> body;
    };
    struct Import {
        std::vector<ImportName> names;
        JsStr source;
    };
    struct Export {
        ExportKind kind;
    };
    struct Empty { };
    struct Debugger { };

    using Variant = std::variant<ExprStmt, VarDecl, FuncDecl, ClassDecl, Return, If, For, ForIn, ForOf, While,
                                 With, DoWhile, Break, Continue, Throw, Try, Switch, Block, Labeled, Import,
                                 Export, Empty, Debugger>;
};

struct Stmt {
    StmtKind::Variant kind;
    Pos pos;

    HV_JS_NODE_STORAGE

    template<typename Kind>
        requires std::is_constructible_v<StmtKind::Variant, Kind&&>
    Stmt(Kind&& kind_, Pos pos_) noexcept : kind(std::forward<Kind>(kind_)), pos(pos_) { }
    // Builds the kind in place from its fields, so an expression field is moved once.
    template<typename Kind, typename... Fields>
    Stmt(std::in_place_type_t<Kind> kind_, Pos pos_, Fields&&... fields)
        : kind(kind_, std::forward<Fields>(fields)...)
        , pos(pos_)
    {
    }

    template<typename T>
    T* as() { return std::get_if<T>(&kind); }
    template<typename T>
    const T* as() const { return std::get_if<T>(&kind); }
    template<typename T>
    bool is() const { return std::holds_alternative<T>(kind); }
};

struct FuncBody {
    struct Block {
        std::vector<Stmt> stmts;
    };
    // A concise arrow body.
    struct Expr {
        Box<ast::Expr> expr;
    };
    std::variant<Block, Expr> v;
};

// A function of any kind. `start` and `end` are the code-point indices of its source text.
struct Func {
    std::vector<PatElem> params;
    FuncBody body;
    std::optional<Pattern> rest;
    std::optional<JsStr> name;
    Pos pos;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool is_async = false;
    bool is_generator = false;
    bool strict = false;
    FuncKind kind = FuncKind::Normal;
};

struct ClassMember {
    struct Method {
        PropKey key;
        FuncRef func;
        bool is_static;
        MethodKind kind;
    };
    struct Field {
        PropKey key;
        std::optional<Expr> value;
        Pos pos;
        bool is_static;
    };
    struct StaticBlock {
        std::vector<Stmt> body;
    };
    std::variant<Method, Field, StaticBlock> v;
};

struct Class {
    std::optional<JsStr> name;
    Box<Expr> heritage;
    std::vector<ClassMember> members;
    FuncRef constructor;
    Pos pos;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// Appends the name and position of every name a pattern binds, in source order (array
// slots, then the rest; object properties, then the rest). Member targets bind nothing.
void pattern_names(const Pattern& pattern, std::vector<std::pair<JsStr, Pos>>& out);

// Readable dumps of trees, one node per line with its position ("@line:col"), for
// tests and debugging. The walk keeps its own stack: a chain of any length costs
// output (indentation grows with depth), never native stack.
std::string dump(const Expr& expr);
// A text as the dumps show it: in double quotes, with ", \, line breaks, tabs and other
// control characters escaped (\n, \u0008).
std::string quote(std::string_view text);
std::string dump(const Pattern& pattern);
std::string dump(const Stmt& stmt);

} // namespace hv::jsvm::ast
