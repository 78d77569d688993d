// Statement execution: each statement runs on the interpreter and leaves any
// transfer of control (next, exit, return, break, ...) pending in `flow`, where the
// enclosing loops, calls and the rule driver pick it up.
#include "hv/commands/awk/interp.hpp"

#include <cmath>

#include "hv/awk/format.hpp"
#include "hv/base/try.hpp"

namespace hv::commands::awk {

namespace {

bool pending(const Flow& flow) { return flow.kind != Flow::Kind::Normal; }

// Cuts toward zero, so 3.9 gives 3, and clamps what an int32 cannot hold, as casting such a double
// is undefined behaviour. NaN gives 0.
std::int32_t exit_code(double number)
{
    if (std::isnan(number))
        return 0;
    if (number <= -2147483648.0)
        return INT32_MIN;
    if (number >= 2147483647.0)
        return INT32_MAX;
    return static_cast<std::int32_t>(number);
}

} // namespace

// Called after each run of a loop body; true means the loop must stop. Break and continue are
// cleared here because they concern this loop alone. Next, exit and return also stop it but stay
// in `flow` for whatever encloses the loop.
bool Interp::loop_flow()
{
    switch (flow.kind) {
    case Flow::Kind::Break:
        flow = Flow {};
        return true;
    case Flow::Kind::Continue:
        flow = Flow {};
        return false;
    case Flow::Kind::Normal:
        return false;
    default:
        return true;
    }
}

// Stops at the first statement that leaves a transfer pending, so the rest of the body is skipped
// while `flow` still says why.
std::expected<void, Fail> Interp::exec_all(const std::vector<Stmt>& body)
{
    for (const Stmt& statement : body) {
        HV_TRY(exec(statement));
        if (pending(flow))
            break;
    }
    return {};
}

// Every statement costs a step, even an empty one, so a loop with nothing in its body still runs
// into the budget.
std::expected<void, Fail> Interp::exec(const Stmt& stmt)
{
    HV_TRY(step());
    ActiveLevel level(*nesting);

    return std::visit(
        [&](const auto& node) -> std::expected<void, Fail> {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, Stmt::Expr>) {
                return eval_discarded(node.expr);
            } else if constexpr (std::is_same_v<T, Stmt::Print>) {
                return print(node);
            } else if constexpr (std::is_same_v<T, Stmt::Printf>) {
                return print_formatted(node);
            } else if constexpr (std::is_same_v<T, Stmt::Block>) {
                return exec_all(node.body);
            } else if constexpr (std::is_same_v<T, Stmt::If>) {
                if (hv::awk::truth(HV_TRY(eval(node.condition))))
                    return exec(*node.then);
                if (node.otherwise)
                    return exec(**node.otherwise);
            } else if constexpr (std::is_same_v<T, Stmt::While>) {
                while (hv::awk::truth(HV_TRY(eval(node.condition)))) {
                    HV_TRY(exec(*node.body));
                    if (loop_flow())
                        break;
                }
            } else if constexpr (std::is_same_v<T, Stmt::Do>) {
                for (;;) {
                    HV_TRY(exec(*node.body));
                    // Checked before the condition: a break leaves without evaluating it, while a
                    // continue goes on to it.
                    if (loop_flow())
                        break;
                    if (!hv::awk::truth(HV_TRY(eval(node.condition))))
                        break;
                }
            } else if constexpr (std::is_same_v<T, Stmt::For>) {
                if (node.init)
                    HV_TRY(exec(**node.init));
                for (;;) {
                    // A missing condition counts as true, so such a loop ends only through a
                    // transfer or a failure.
                    if (node.condition && !hv::awk::truth(HV_TRY(eval(*node.condition))))
                        break;
                    HV_TRY(exec(*node.body));
                    // After a continue this is false, so the update below still runs; a break
                    // skips it.
                    if (loop_flow())
                        break;
                    if (node.update)
                        HV_TRY(exec(**node.update));
                }
            } else if constexpr (std::is_same_v<T, Stmt::ForIn>) {
                return for_in(node);
            } else if constexpr (std::is_same_v<T, Stmt::Delete>) {
                return delete_elements(node);
            } else if constexpr (std::is_same_v<T, Stmt::Next>) {
                flow = Flow { Flow::Kind::Next, {} };
            } else if constexpr (std::is_same_v<T, Stmt::NextFile>) {
                flow = Flow { Flow::Kind::NextFile, {} };
            } else if constexpr (std::is_same_v<T, Stmt::Exit>) {
                // Without a value the status set earlier stands: `exit 3` followed by a bare
                // `exit` keeps 3.
                if (node.value)
                    exit_status = exit_code(HV_TRY(eval(*node.value)).num());
                flow = Flow { Flow::Kind::Exit, {} };
            } else if constexpr (std::is_same_v<T, Stmt::Return>) {
                Value value = node.value ? HV_TRY(eval(*node.value)) : Value();
                flow = Flow { Flow::Kind::Return, std::move(value) };
            } else if constexpr (std::is_same_v<T, Stmt::Break>) {
                flow = Flow { Flow::Kind::Break, {} };
            } else if constexpr (std::is_same_v<T, Stmt::Continue>) {
                flow = Flow { Flow::Kind::Continue, {} };
            } else {
                static_assert(std::is_same_v<T, Stmt::Empty>);
            }
            return {};
        },
        stmt.node);
}

// An item that assigns OFS, ORS or OFMT changes later prints but not this one, whose settings are
// already copied. CONVFMT, in contrast, is read afresh for each item that needs it.
std::expected<void, Fail> Interp::print(const Stmt::Print& print)
{
    // 1. The separators and the output format, before any item.
    std::string separator = text_var("OFS");
    std::string terminator = text_var("ORS");
    std::string output_format = text_var("OFMT");
    if (output_format.empty())
        output_format = hv::awk::default_convfmt;

    // 2-4. The items' texts joined, or the record.
    std::string line;
    if (print.items.empty()) {
        // No eval is involved in printing the bare record, so its bytes are charged here by hand.
        HV_TRY(charge_bytes(record.size()));
        line = record;
    } else {
        for (std::size_t i = 0; i < print.items.size(); ++i) {
            Value value = HV_TRY(eval(print.items[i]));
            if (i > 0)
                line += separator;
            // OFMT applies only to numbers with a fractional part and to NaN. A value of 0.5
            // differs from its truncation 0 and is formatted with it; 3 equals its truncation and
            // takes the ordinary text conversion.
            if (value.kind == Value::Kind::Num && (std::isnan(value.number) || value.number != std::trunc(value.number)))
                line += hv::awk::num_to_str(output_format, value.number);
            else
                line += value.text(convfmt());
            HV_TRY(check_size(line.size()));
        }
    }
    line += terminator;
    // The terminator can push a line that just fitted over the limit, hence a second check.
    HV_TRY(check_size(line.size()));

    // 5. Out, with the redirection.
    return emit(print.redirect, line);
}

// The first item is the format and the rest are its values, kept as Values rather than turned into
// text beforehand. Neither separator nor terminator is added. With no items it returns before
// touching the redirection.
std::expected<void, Fail> Interp::print_formatted(const Stmt::Printf& printf)
{
    if (printf.items.empty())
        return {};
    std::string format = convfmt();
    std::string text = HV_TRY(eval(printf.items.front())).text(format);
    std::vector<Value> values;
    for (std::size_t i = 1; i < printf.items.size(); ++i)
        values.push_back(HV_TRY(eval(printf.items[i])));
    std::string out = HV_TRY(hv::awk::format_spec(text, values));
    HV_TRY(check_size(out.size()));
    return emit(printf.redirect, out);
}

std::expected<void, Fail> Interp::for_in(const Stmt::ForIn& loop)
{
    // 1-2. The keys, copied out in the array's order.
    auto elements = HV_TRY(array(loop.array));
    // Working from a copy lets the body add or delete elements without upsetting the iteration. A
    // key deleted meanwhile is still visited, and one added is not.
    std::vector<std::string> keys;
    keys.reserve(elements->size());
    for (const auto& [key, value] : *elements)
        keys.push_back(key);

    // 3. Each key, as input text, into the variable; then the body.
    for (auto& key : keys) {
        // Must come before the key is moved into the variable, after which its size is no longer
        // meaningful.
        HV_TRY(charge_bytes(key.size()));
        HV_TRY(set_var(loop.variable, hv::awk::input_value(std::move(key))));
        HV_TRY(exec(*loop.body));
        if (loop_flow())
            break;
    }
    return {};
}

std::expected<void, Fail> Interp::delete_elements(const Stmt::Delete& statement)
{
    // Empties the array in place instead of replacing it, so each name that shares it, such as the
    // caller's variable behind a parameter, sees it empty.
    if (statement.subscripts.empty()) {
        HV_TRY(array(statement.array))->clear();
        return {};
    }
    std::string key = HV_TRY(subscript(statement.subscripts));
    HV_TRY(array(statement.array))->erase(key);
    return {};
}

} // namespace hv::commands::awk
