// The formula syntax tree. The parser (parser.hpp) builds it from the text after a
// cell's "=", keeping every parenthesis typed as a Paren node, so printing it back
// reproduces the user's grouping. Copying an Expr copies the whole tree; equality is
// structural (numbers as doubles, so 0 equals -0 and a NaN equals nothing; texts and
// names byte for byte). Trees from the parser are at most parser::max_depth levels
// deep, which bounds the recursion of every pass over them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hv/json/forward.hpp"
#include "hv/sheet/address.hpp"
#include "hv/sheet/value.hpp"

namespace hv::sheet {

// An owned node that copies deeply and compares by value.
template <typename T>
class Box {
public:
    Box() : m_node(std::make_unique<T>()) { }
    Box(T node) : m_node(std::make_unique<T>(std::move(node))) { }
    Box(const Box& other) : m_node(std::make_unique<T>(*other.m_node)) { }
    Box(Box&&) noexcept = default;
    Box& operator=(const Box& other)
    {
        if (this != &other)
            m_node = std::make_unique<T>(*other.m_node);
        return *this;
    }
    Box& operator=(Box&&) noexcept = default;

    const T& operator*() const { return *m_node; }
    T& operator*() { return *m_node; }
    const T* operator->() const { return m_node.get(); }
    T* operator->() { return m_node.get(); }

    friend bool operator==(const Box& a, const Box& b) { return *a.m_node == *b.m_node; }

private:
    std::unique_ptr<T> m_node;
};

// Whole-column and whole-row ranges keep their corners in ascending order, with the
// implied rows (or columns) marked absolute so that rewriting never moves them.
enum class RangeKind : std::uint8_t { Cells, Columns, Rows };

// Binary operators, from lowest precedence to highest: comparisons (1), "&" (2),
// "+" and "-" (3), "*" and "/" (4), "^" (5); all left-associative.
enum class BinOp : std::uint8_t { Add, Sub, Mul, Div, Pow, Concat, Eq, Ne, Lt, Le, Gt, Ge };

// The operator's text, "+" to ">=".
std::string_view binop_text(BinOp op);
int binop_precedence(BinOp op);

struct Expr {
    struct Number {
        double value;
        friend bool operator==(const Number&, const Number&) = default;
    };
    struct Text {
        std::string value;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct Bool {
        bool value = false;
        friend bool operator==(const Bool&, const Bool&) = default;
    };
    struct Error {
        ErrorKind kind = ErrorKind::Null;
        friend bool operator==(const Error&, const Error&) = default;
    };
    // A sheet is the name as written, without its apostrophes and with doubled
    // apostrophes made single; a reference never spans sheets.
    struct Ref {
        std::optional<std::string> sheet;
        CellRef cell;
        friend bool operator==(const Ref&, const Ref&) = default;
    };
    struct RangeRef {
        std::optional<std::string> sheet;
        CellRef start;
        CellRef end;
        RangeKind kind = RangeKind::Cells;
        friend bool operator==(const RangeRef&, const RangeRef&) = default;
    };
    // A defined name, case preserved.
    struct Name {
        std::string name;
        friend bool operator==(const Name&, const Name&) = default;
    };
    struct Neg {
        Box<Expr> child;
        friend bool operator==(const Neg&, const Neg&) = default;
    };
    struct Plus {
        Box<Expr> child;
        friend bool operator==(const Plus&, const Plus&) = default;
    };
    struct Percent {
        Box<Expr> child;
        friend bool operator==(const Percent&, const Percent&) = default;
    };
    struct Binary {
        BinOp op = BinOp::Add;
        Box<Expr> left;
        Box<Expr> right;
        friend bool operator==(const Binary&, const Binary&) = default;
    };
    // A function call; the name is ASCII upper-cased.
    struct Call {
        std::string name;
        std::vector<Expr> args;
        friend bool operator==(const Call&, const Call&) = default;
    };
    // An array constant: rows of equal length holding only Number, Text, Bool and Error.
    struct Array {
        std::vector<std::vector<Expr>> rows;
        friend bool operator==(const Array&, const Array&) = default;
    };
    // An empty argument, as in IF(A1,,2).
    struct Missing {
        friend bool operator==(const Missing&, const Missing&) = default;
    };
    struct Paren {
        Box<Expr> child;
        friend bool operator==(const Paren&, const Paren&) = default;
    };

    using Node = std::variant<Number, Text, Bool, Error, Ref, RangeRef, Name, Neg, Plus, Percent, Binary, Call, Array, Missing, Paren>;
    Node node;

    // The number 0.
    Expr() : node(Number { 0 }) { }
    template <typename N>
        requires(!std::is_same_v<std::remove_cvref_t<N>, Expr>)
    Expr(N&& n) : node(std::forward<N>(n)) { }

    template <typename N>
    const N* as() const { return std::get_if<N>(&node); }
    template <typename N>
    N* as() { return std::get_if<N>(&node); }

    friend bool operator==(const Expr&, const Expr&) = default;
};

// A parsed formula. Its JSON form is its printed text as a string (no leading "="),
// read back through the parser: a text that does not parse is refused with the
// parser's message.
struct Formula {
    Expr expr;
};
HV_JSON_DECLARE(Formula);

} // namespace hv::sheet
