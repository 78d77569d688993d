// The parsed form of an awk program: rules with their patterns and actions, user
// functions, statements and expressions. Every node owns its children (Box for one,
// a vector for a sequence), nothing points back or sideways, so copying a node
// copies the whole subtree. The parser bounds the height of every tree it builds
// (see parser.hpp), so copying, comparing and destroying recursively stay shallow.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hv/base/box.hpp"

namespace hv::commands::awk {

struct Expr;
struct Stmt;

// Where a getline reads.
struct GetSource {
    struct Main {
        friend bool operator==(const Main&, const Main&) = default;
    };
    // "getline < file": the file name.
    struct File {
        Box<Expr> name;
        friend bool operator==(const File&, const File&) = default;
    };
    // "cmd | getline": the command line.
    struct Command {
        Box<Expr> command;
        friend bool operator==(const Command&, const Command&) = default;
    };
    std::variant<Main, File, Command> value;
    friend bool operator==(const GetSource&, const GetSource&) = default;
};

struct Expr {
    struct Num {
        double number = 0;
        friend bool operator==(const Num&, const Num&) = default;
    };
    // A string literal, escapes resolved.
    struct Str {
        std::string text;
        friend bool operator==(const Str&, const Str&) = default;
    };
    // A /regex/ literal as written between the slashes.
    struct Regex {
        std::string source;
        friend bool operator==(const Regex&, const Regex&) = default;
    };
    struct Var {
        std::string name;
        friend bool operator==(const Var&, const Var&) = default;
    };
    // $index
    struct Field {
        Box<Expr> index;
        friend bool operator==(const Field&, const Field&) = default;
    };
    // name[a, b, ...] (at least one subscript)
    struct Index {
        std::string array;
        std::vector<Expr> subscripts;
        friend bool operator==(const Index&, const Index&) = default;
    };
    // ( e ) or ( a, b, ... )
    struct Group {
        std::vector<Expr> items;
        friend bool operator==(const Group&, const Group&) = default;
    };
    struct Assign {
        Box<Expr> target;
        Box<Expr> value;
        friend bool operator==(const Assign&, const Assign&) = default;
    };
    // "+=", "-=", "*=", "/=", "%=" or "^="
    struct AssignOp {
        std::string op;
        Box<Expr> target;
        Box<Expr> value;
        friend bool operator==(const AssignOp&, const AssignOp&) = default;
    };
    struct Cond {
        Box<Expr> condition;
        Box<Expr> then;
        Box<Expr> otherwise;
        friend bool operator==(const Cond&, const Cond&) = default;
    };
    struct Or {
        Box<Expr> left;
        Box<Expr> right;
        friend bool operator==(const Or&, const Or&) = default;
    };
    struct And {
        Box<Expr> left;
        Box<Expr> right;
        friend bool operator==(const And&, const And&) = default;
    };
    // (a, b) in array, or a in array
    struct In {
        std::vector<Expr> subscripts;
        std::string array;
        friend bool operator==(const In&, const In&) = default;
    };
    // a ~ b, or a !~ b when negated
    struct Match {
        bool negated = false;
        Box<Expr> left;
        Box<Expr> right;
        friend bool operator==(const Match&, const Match&) = default;
    };
    // "<", "<=", "==", "!=", ">" or ">="
    struct Compare {
        std::string op;
        Box<Expr> left;
        Box<Expr> right;
        friend bool operator==(const Compare&, const Compare&) = default;
    };
    struct Concat {
        Box<Expr> left;
        Box<Expr> right;
        friend bool operator==(const Concat&, const Concat&) = default;
    };
    // + - * / % ^
    struct Binary {
        char op = '+';
        Box<Expr> left;
        Box<Expr> right;
        friend bool operator==(const Binary&, const Binary&) = default;
    };
    struct Neg {
        Box<Expr> operand;
        friend bool operator==(const Neg&, const Neg&) = default;
    };
    struct Plus {
        Box<Expr> operand;
        friend bool operator==(const Plus&, const Plus&) = default;
    };
    struct Not {
        Box<Expr> operand;
        friend bool operator==(const Not&, const Not&) = default;
    };
    // ++x (prefix, increment), --x (prefix), x++ (increment), x--
    struct IncDec {
        bool prefix = false;
        bool increment = false;
        Box<Expr> target;
        friend bool operator==(const IncDec&, const IncDec&) = default;
    };
    // A user function's call.
    struct Call {
        std::string name;
        std::vector<Expr> args;
        friend bool operator==(const Call&, const Call&) = default;
    };
    // A built-in function's call.
    struct Builtin {
        std::string name;
        std::vector<Expr> args;
        friend bool operator==(const Builtin&, const Builtin&) = default;
    };
    struct Getline {
        GetSource source;
        std::optional<Box<Expr>> target;
        friend bool operator==(const Getline&, const Getline&) = default;
    };

    using Node = std::variant<Num, Str, Regex, Var, Field, Index, Group, Assign, AssignOp, Cond, Or, And, In, Match,
        Compare, Concat, Binary, Neg, Plus, Not, IncDec, Call, Builtin, Getline>;
    Node node;
    // Nodes on the longest path down from this one, itself included (1 for a leaf).
    std::uint32_t height = 1;

    friend bool operator==(const Expr& a, const Expr& b) { return a.node == b.node; }

    // Whether the expression can be assigned to: a variable, a field or an element.
    bool assignable() const
    {
        return std::holds_alternative<Var>(node) || std::holds_alternative<Field>(node)
            || std::holds_alternative<Index>(node);
    }
};

// Where print and printf write when redirected.
enum class OutputKind : std::uint8_t {
    Truncate, // > target
    Append,   // >> target
    Pipe,     // | target
};

struct Redirect {
    OutputKind kind = OutputKind::Truncate;
    awk::Expr target;
    friend bool operator==(const Redirect&, const Redirect&) = default;
};

struct Stmt {
    // An expression evaluated for its effect.
    struct Expr {
        awk::Expr expr;
        friend bool operator==(const Expr&, const Expr&) = default;
    };
    struct Print {
        std::vector<awk::Expr> items;
        std::optional<Redirect> redirect;
        friend bool operator==(const Print&, const Print&) = default;
    };
    // The format first, then its arguments.
    struct Printf {
        std::vector<awk::Expr> items;
        std::optional<Redirect> redirect;
        friend bool operator==(const Printf&, const Printf&) = default;
    };
    struct Block {
        std::vector<Stmt> body;
        friend bool operator==(const Block&, const Block&) = default;
    };
    struct If {
        awk::Expr condition;
        Box<Stmt> then;
        std::optional<Box<Stmt>> otherwise;
        friend bool operator==(const If&, const If&) = default;
    };
    struct While {
        awk::Expr condition;
        Box<Stmt> body;
        friend bool operator==(const While&, const While&) = default;
    };
    struct Do {
        Box<Stmt> body;
        awk::Expr condition;
        friend bool operator==(const Do&, const Do&) = default;
    };
    struct For {
        std::optional<Box<Stmt>> init;
        std::optional<awk::Expr> condition;
        std::optional<Box<Stmt>> update;
        Box<Stmt> body;
        friend bool operator==(const For&, const For&) = default;
    };
    struct ForIn {
        std::string variable;
        std::string array;
        Box<Stmt> body;
        friend bool operator==(const ForIn&, const ForIn&) = default;
    };
    // delete array[subscripts]; no subscripts: the whole array.
    struct Delete {
        std::string array;
        std::vector<awk::Expr> subscripts;
        friend bool operator==(const Delete&, const Delete&) = default;
    };
    struct Next {
        friend bool operator==(const Next&, const Next&) = default;
    };
    struct NextFile {
        friend bool operator==(const NextFile&, const NextFile&) = default;
    };
    struct Exit {
        std::optional<awk::Expr> value;
        friend bool operator==(const Exit&, const Exit&) = default;
    };
    struct Return {
        std::optional<awk::Expr> value;
        friend bool operator==(const Return&, const Return&) = default;
    };
    struct Break {
        friend bool operator==(const Break&, const Break&) = default;
    };
    struct Continue {
        friend bool operator==(const Continue&, const Continue&) = default;
    };
    // The empty body of "while (c) ;".
    struct Empty {
        friend bool operator==(const Empty&, const Empty&) = default;
    };

    using Node = std::variant<Expr, Print, Printf, Block, If, While, Do, For, ForIn, Delete, Next, NextFile, Exit,
        Return, Break, Continue, Empty>;
    Node node;

    friend bool operator==(const Stmt&, const Stmt&) = default;
};

// When a rule runs.
struct Pattern {
    struct Begin {
        friend bool operator==(const Begin&, const Begin&) = default;
    };
    struct End {
        friend bool operator==(const End&, const End&) = default;
    };
    // No pattern: every record.
    struct Always {
        friend bool operator==(const Always&, const Always&) = default;
    };
    // expr [{ ... }]: the records for which the expression is true.
    struct Expr {
        awk::Expr condition;
        friend bool operator==(const Expr&, const Expr&) = default;
    };
    struct Range {
        awk::Expr start;
        awk::Expr end;
        friend bool operator==(const Range&, const Range&) = default;
    };
    std::variant<Begin, End, Always, Expr, Range> value;
    friend bool operator==(const Pattern&, const Pattern&) = default;
};

struct Rule {
    Pattern pattern;
    // Absent when the rule was written without braces; "{}" is an empty action.
    std::optional<std::vector<Stmt>> action;
    friend bool operator==(const Rule&, const Rule&) = default;
};

struct Func {
    std::vector<std::string> params;
    std::vector<Stmt> body;
    // One per parameter: whether the program uses it as an array.
    std::vector<bool> array_params;
    friend bool operator==(const Func&, const Func&) = default;
};

struct Program {
    std::vector<Rule> rules;
    std::map<std::string, Func> functions;
    friend bool operator==(const Program&, const Program&) = default;
};

} // namespace hv::commands::awk
