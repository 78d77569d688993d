// Syntax-tree operations: operator texts, the iterative destruction of expressions and
// the names a pattern binds.
#include "hv/jsvm/ast.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace hv::jsvm::ast {

namespace {

constexpr std::string_view bin_op_texts[] = {
    "+", "-", "*", "/", "%", "**", "<<", ">>", ">>>", "&", "|", "^",
    "==", "!=", "===", "!==", "<", ">", "<=", ">=", "in", "instanceof",
};
constexpr std::string_view logical_op_texts[] = { "&&", "||", "??" };
constexpr std::string_view unary_op_texts[] = { "-", "+", "!", "~", "typeof", "void", "delete" };

// The boxed expressions detached from their parents and waiting to be destroyed, owned
// here: the first few inline, the rest in a vector, so destroying a small expression
// allocates nothing.
class DetachedExprs {
public:
    DetachedExprs() = default;
    DetachedExprs(const DetachedExprs&) = delete;
    DetachedExprs& operator=(const DetachedExprs&) = delete;
    ~DetachedExprs()
    {
        while (!empty())
            delete pop();
    }

    bool empty() const { return m_inline_count == 0 && m_spill.empty(); }
    void push(Expr* node)
    {
        if (m_inline_count < std::size(m_inline))
            m_inline[m_inline_count++] = node;
        else
            m_spill.push_back(node);
    }
    Expr* pop()
    {
        if (!m_spill.empty()) {
            Expr* node = m_spill.back();
            m_spill.pop_back();
            return node;
        }
        return m_inline[--m_inline_count];
    }

private:
    Expr* m_inline[8];
    std::size_t m_inline_count = 0;
    std::vector<Expr*> m_spill;
};

// The children one node gives up: at most three (a conditional's parts).
struct Children {
    Expr* nodes[3];
    unsigned count = 0;
};

// The kinds that hold boxed sub-expressions, the ones take_children detaches.
template<typename Kind>
constexpr bool holds_boxes = std::is_same_v<Kind, ExprKind::TaggedTemplate> || std::is_same_v<Kind, ExprKind::Unary>
    || std::is_same_v<Kind, ExprKind::Update> || std::is_same_v<Kind, ExprKind::Await>
    || std::is_same_v<Kind, ExprKind::Yield> || std::is_same_v<Kind, ExprKind::Binary>
    || std::is_same_v<Kind, ExprKind::Logical> || std::is_same_v<Kind, ExprKind::Assign>
    || std::is_same_v<Kind, ExprKind::Conditional> || std::is_same_v<Kind, ExprKind::Call>
    || std::is_same_v<Kind, ExprKind::New> || std::is_same_v<Kind, ExprKind::Member>
    || std::is_same_v<Kind, ExprKind::SuperMember> || std::is_same_v<Kind, ExprKind::OptChain>
    || std::is_same_v<Kind, ExprKind::ImportCall> || std::is_same_v<Kind, ExprKind::PrivateIn>
    || std::is_same_v<Kind, ExprKind::CoverInit>;

// One bit per alternative of ExprKind::Variant, set for the kinds that hold boxes.
constexpr std::uint64_t boxed_kinds = []<std::size_t... I>(std::index_sequence<I...>) {
    return ((holds_boxes<std::variant_alternative_t<I, ExprKind::Variant>> ? std::uint64_t { 1 } << I : 0) | ...);
}(std::make_index_sequence<std::variant_size_v<ExprKind::Variant>>());
static_assert(std::variant_size_v<ExprKind::Variant> <= 64);

bool holds_boxed_kind(const Expr& expr)
{
    return !expr.kind.valueless_by_exception() && (boxed_kinds >> expr.kind.index() & 1) != 0;
}

// Detaches a child that may have children of its own; a leaf stays in place and dies
// with its parent, one level down.
void push(Children& out, Box<Expr>& child)
{
    if (child && holds_boxed_kind(*child))
        out.nodes[out.count++] = child.release();
}

void push(Children& out, MemberProp& prop)
{
    if (auto* computed = std::get_if<MemberProp::Computed>(&prop.v))
        push(out, computed->expr);
}

// Detaches the boxed sub-expressions of an expression that have children of their own.
void take_children(Expr& expr, Children& out)
{
    std::visit(
        [&](auto& kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, ExprKind::TaggedTemplate>) {
                push(out, kind.tag);
            } else if constexpr (std::is_same_v<Kind, ExprKind::Unary> || std::is_same_v<Kind, ExprKind::Update>
                                 || std::is_same_v<Kind, ExprKind::Await>) {
                push(out, kind.arg);
            } else if constexpr (std::is_same_v<Kind, ExprKind::Yield>) {
                push(out, kind.arg);
            } else if constexpr (std::is_same_v<Kind, ExprKind::Binary> || std::is_same_v<Kind, ExprKind::Logical>) {
                push(out, kind.left);
                push(out, kind.right);
            } else if constexpr (std::is_same_v<Kind, ExprKind::Assign>) {
                push(out, kind.value);
            } else if constexpr (std::is_same_v<Kind, ExprKind::Conditional>) {
                push(out, kind.test);
                push(out, kind.cons);
                push(out, kind.alt);
            } else if constexpr (std::is_same_v<Kind, ExprKind::Call> || std::is_same_v<Kind, ExprKind::New>) {
                push(out, kind.callee);
            } else if constexpr (std::is_same_v<Kind, ExprKind::Member>) {
                push(out, kind.object);
                push(out, kind.prop);
            } else if constexpr (std::is_same_v<Kind, ExprKind::SuperMember>) {
                push(out, kind.prop);
            } else if constexpr (std::is_same_v<Kind, ExprKind::OptChain>) {
                push(out, kind.chain);
            } else if constexpr (std::is_same_v<Kind, ExprKind::ImportCall>) {
                push(out, kind.specifier);
            } else if constexpr (std::is_same_v<Kind, ExprKind::PrivateIn>) {
                push(out, kind.right);
            } else if constexpr (std::is_same_v<Kind, ExprKind::CoverInit>) {
                push(out, kind.default_value);
            }
        },
        expr.kind);
}

// The stack of the outermost expression being destroyed on this thread. Expressions
// that die inside its loop (the nodes it deletes, and expressions held in their
// vectors, functions and classes) hand their boxed children to it instead of walking
// them themselves, so every node is visited once.
thread_local DetachedExprs* active_stack = nullptr; // per thread: only where nodes are freed, never what a tree holds

// Destroys detached children: handed to the loop running on this thread, or walked
// here with a stack of their own. Children are detached onto the stack before each
// node dies, so no chain of boxed expressions reaches the native stack, however long.
[[gnu::noinline]] void destroy_children(const Children& children)
{
    if (DetachedExprs* stack = active_stack) {
        for (unsigned k = 0; k < children.count; ++k)
            stack->push(children.nodes[k]);
        return;
    }
    DetachedExprs stack;
    for (unsigned k = 0; k < children.count; ++k)
        stack.push(children.nodes[k]);
    active_stack = &stack;
    while (!stack.empty())
        delete stack.pop();
    active_stack = nullptr;
}

// Nodes whose children are leaves or were moved away (the temporaries of a parse) end
// here, with a small frame.
[[gnu::noinline]] void release_children(Expr& expr)
{
    Children children;
    take_children(expr, children);
    if (children.count != 0)
        destroy_children(children);
}

void names_of(const Pattern& pattern, std::vector<std::pair<JsStr, Pos>>& out)
{
    if (auto* ident = std::get_if<Pattern::Ident>(&pattern.v)) {
        out.emplace_back(ident->name, ident->pos);
    } else if (auto* array = std::get_if<Pattern::Array>(&pattern.v)) {
        for (const auto& elem : array->elems) {
            if (elem)
                names_of(elem->target, out);
        }
        if (array->rest)
            names_of(*array->rest, out);
    } else if (auto* object = std::get_if<Pattern::Object>(&pattern.v)) {
        for (const PatProp& prop : object->props)
            names_of(prop.target, out);
        if (object->rest)
            names_of(*object->rest, out);
    }
}

} // namespace

std::string_view op_text(BinOp op) { return bin_op_texts[static_cast<std::size_t>(op)]; }
std::string_view op_text(LogicalOp op) { return logical_op_texts[static_cast<std::size_t>(op)]; }
std::string_view op_text(UnaryOp op) { return unary_op_texts[static_cast<std::size_t>(op)]; }

std::string AssignOp::text() const
{
    switch (kind) {
    case Kind::Plain: return "=";
    case Kind::Compound: return std::string(op_text(bin_op())) + "=";
    case Kind::LogicalCompound: return std::string(op_text(logical_op())) + "=";
    }
    return "=";
}

Expr::~Expr()
{
    // Literals, names and the other kinds without boxed children need no stack; the
    // walk has a frame of its own, so they do not pay for it.
    if (holds_boxed_kind(*this))
        release_children(*this);
}

void pattern_names(const Pattern& pattern, std::vector<std::pair<JsStr, Pos>>& out) { names_of(pattern, out); }

} // namespace hv::jsvm::ast
