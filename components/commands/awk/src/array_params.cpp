// Which parameters of each user function the program uses as arrays, so that calls
// can pass arrays by reference.
#include "hv/commands/awk/parser.hpp"

namespace hv::commands::awk {

namespace {

// One function's walk: marks its parameters named where an array is used.
class ArrayUses {
public:
    // The flags start as a copy of those found so far, so a walk can add to them but not lose any.
    // They are declared before m_func and therefore initialised first, which is why they copy from
    // the parameter func.
    ArrayUses(const Program& program, const Func& func) : m_program(program), m_func(func), flags(func.array_params) { }

    void statements(const std::vector<Stmt>& body)
    {
        for (const Stmt& stmt : body)
            statement(stmt);
    }

    std::vector<bool> flags;
    bool changed = false;

private:
    void mark(const std::string& name)
    {
        // A name that is no parameter, such as a global array, runs off the end of the loop and
        // marks nothing.
        for (std::size_t i = 0; i < m_func.params.size(); ++i) {
            if (m_func.params[i] != name)
                continue;
            // Only a step from false to true counts as a change; otherwise the loop in
            // mark_array_params would not end.
            if (!flags[i]) {
                flags[i] = true;
                changed = true;
            }
            return; // the first parameter of that name
        }
    }

    // Null unless the expression is a plain name; a parenthesised name is a Group and gives null
    // too.
    static const Expr::Var* bare_variable(const Expr& expr) { return std::get_if<Expr::Var>(&expr.node); }

    void statement(const Stmt& stmt)
    {
        std::visit(
            [&](const auto& node) {
                using T = std::decay_t<decltype(node)>;
                if constexpr (std::is_same_v<T, Stmt::Expr>) {
                    expression(node.expr);
                } else if constexpr (std::is_same_v<T, Stmt::Print> || std::is_same_v<T, Stmt::Printf>) {
                    for (const Expr& item : node.items)
                        expression(item);
                } else if constexpr (std::is_same_v<T, Stmt::Block>) {
                    statements(node.body);
                } else if constexpr (std::is_same_v<T, Stmt::If>) {
                    expression(node.condition);
                    statement(*node.then);
                    if (node.otherwise)
                        statement(**node.otherwise);
                } else if constexpr (std::is_same_v<T, Stmt::While> || std::is_same_v<T, Stmt::Do>) {
                    expression(node.condition);
                    statement(*node.body);
                } else if constexpr (std::is_same_v<T, Stmt::For>) {
                    if (node.init)
                        statement(**node.init);
                    if (node.condition)
                        expression(*node.condition);
                    if (node.update)
                        statement(**node.update);
                    statement(*node.body);
                } else if constexpr (std::is_same_v<T, Stmt::ForIn>) {
                    // Only the array is marked; the loop variable receives subscripts and stays a
                    // scalar.
                    mark(node.array);
                    statement(*node.body);
                } else if constexpr (std::is_same_v<T, Stmt::Delete>) {
                    mark(node.array);
                    for (const Expr& subscript : node.subscripts)
                        expression(subscript);
                } else if constexpr (std::is_same_v<T, Stmt::Exit> || std::is_same_v<T, Stmt::Return>) {
                    if (node.value)
                        expression(*node.value);
                }
            },
            stmt.node);
    }

    void expression(const Expr& expr)
    {
        if (auto* index = std::get_if<Expr::Index>(&expr.node)) {
            mark(index->array);
        } else if (auto* in = std::get_if<Expr::In>(&expr.node)) {
            mark(in->array);
        } else if (auto* builtin = std::get_if<Expr::Builtin>(&expr.node)) {
            // split fills its second argument. The count is tested here because this walk does not
            // otherwise check how many arguments a call has.
            if (builtin->name == "split" && builtin->args.size() >= 2)
                if (auto* var = bare_variable(builtin->args[1]))
                    mark(var->name);
        } else if (auto* call = std::get_if<Expr::Call>(&expr.node)) {
            auto callee = m_program.functions.find(call->name);
            if (callee != m_program.functions.end()) {
                const Func& g = callee->second;
                // Array use flows from callee to caller: with g(b) using b[1], a call g(a) inside
                // f(a) marks f's a as well. Arguments beyond the callee's parameters are ignored.
                for (std::size_t i = 0; i < call->args.size() && i < g.params.size(); ++i)
                    if (g.array_params[i])
                        if (auto* var = bare_variable(call->args[i]))
                            mark(var->name);
            }
        }
        // The children are walked even after a mark, so a[b[1]] marks a here and b one level down.
        for_each_child(expr, [&](const Expr& child) { expression(child); });
    }

    const Program& m_program;
    const Func& m_func;
};

} // namespace

// Repeats whole passes until one adds no flag, since a mark in one function can cause another in
// its callers. If f(a) calls g(a) and g(b) uses b[1], the first pass visits f before g is known
// and marks only b, the second marks a, and the third finds nothing. Flags only turn on, so the
// loop ends. Each array_params must already be as long as its params.
void mark_array_params(Program& program)
{
    bool changed = true;
    while (changed) {
        changed = false;
        for (auto& [name, func] : program.functions) {
            if (func.params.empty())
                continue;
            ArrayUses uses(program, func);
            uses.statements(func.body);
            if (uses.changed) {
                // Stored at once, so functions later in this pass see it; a recursive function
                // sees its own new flags in the next pass.
                func.array_params = std::move(uses.flags);
                changed = true;
            }
        }
    }
}

} // namespace hv::commands::awk
