// Expression evaluation and variables: the value of each kind of expression, the
// cells names denote (a call's locals, then the globals), arrays shared by
// reference, keys built from subscripts, stores into assignable expressions, and
// user-function calls. Every evaluation is one step of the run's budget.
#include "hv/commands/awk/interp.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/command/invocation.hpp"
#include "hv/commands/awk/regex.hpp"

namespace hv::commands::awk {

using hv::awk::Relation;

namespace {

// Any operator not tested for here comes out as Greater, so ">" needs no line of its own; a new
// comparison operator does.
Relation relation_of(const std::string& op)
{
    if (op == "<")
        return Relation::Less;
    if (op == "<=")
        return Relation::LessEqual;
    if (op == "==")
        return Relation::Equal;
    if (op == "!=")
        return Relation::NotEqual;
    if (op == ">=")
        return Relation::GreaterEqual;
    return Relation::Greater;
}

Value truth_value(bool truth) { return Value::of_num(truth ? 1 : 0); }

// A value's text, its own text moved out rather than copied.
std::string take_text(Value value, std::string_view format)
{
    // Both of these kinds already hold their text in `string`, so the format plays no part; only
    // the other kinds are converted through it.
    if (value.kind == Value::Kind::Str || value.kind == Value::Kind::StrNum)
        return std::move(value.string);
    return value.text(format);
}

} // namespace

// Turns a computed number into a field number by cutting toward zero: 2.9 gives 2 and -0.5 gives
// 0. NaN becomes 0 and values out of range are clamped first, because casting a double that does
// not fit an int64 is undefined behaviour.
std::int64_t field_index(double number)
{
    if (std::isnan(number))
        return 0;
    // As a double this literal rounds up to 2^63, one more than the largest int64, so `>=` catches
    // the first value the cast could not hold.
    if (number >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (number <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(number);
}

// Charges against two limits: this interpreter's own count, then the allowance kept in the
// invocation, if there is one. The count is raised before the test, so once the limit is passed
// every later charge fails too.
std::expected<void, Fail> Interp::charge_steps(std::uint64_t count)
{
    steps += count;
    if (steps > steps_allowed)
        return std::unexpected(Fail::usage(fmt::format("awk: program exceeded {} evaluation steps", step_limit)));
    if (invocation != nullptr) {
        std::uint64_t& allowance = invocation->budgets.script_steps;
        // Comparing before subtracting keeps the unsigned allowance from wrapping. With 3 steps
        // left and a charge of 5, the allowance drops to 0 and the charge fails; the test for zero
        // then makes later charges fail as well, even one of no steps.
        if (allowance < count || allowance == 0) {
            allowance = 0;
            return std::unexpected(Fail::usage(fmt::format(
                "awk: this command line has used all of its {} script steps", command::script_step_budget_limit)));
        }
        allowance -= count;
    }
    return {};
}

// Turns bytes of text into steps, carrying the remainder over so that many small strings add up.
// If a step bought 100 bytes, charges of 60 and then 70 would make a credit of 130: one step is
// charged and 30 bytes stay for the next call.
std::expected<void, Fail> Interp::charge_bytes(std::size_t bytes)
{
    byte_credit += bytes;
    if (byte_credit < text_bytes_per_step)
        return {};
    std::uint64_t count = byte_credit / text_bytes_per_step;
    byte_credit %= text_bytes_per_step;
    return charge_steps(count);
}

// Tests the nesting depth before charging a step. It does not raise the depth itself: eval,
// eval_discarded and exec each call it first and then hold an ActiveLevel on the same counter
// while they work.
std::expected<void, Fail> Interp::step()
{
    if (*nesting >= nesting_limit)
        return std::unexpected(Fail::usage(
            fmt::format("awk: evaluation nested too deeply (at most {} levels at once)", nesting_limit)));
    return charge_steps(1);
}

// The way into evaluate_node, which does no step or depth accounting of its own; recursion must
// therefore come back through here to stay bounded. The result's bytes are charged afterwards,
// when their number is known, so a failure at that point does not undo assignments the expression
// has made.
std::expected<Value, Fail> Interp::eval(const Expr& expr)
{
    HV_TRY(step());
    ActiveLevel level(*nesting);
    Value value = HV_TRY(evaluate_node(expr));
    HV_TRY(charge_bytes(value.string.size()));
    return value;
}

std::expected<Value, Fail> Interp::evaluate_node(const Expr& expr)
{
    return std::visit(
        [&](const auto& node) -> std::expected<Value, Fail> {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, Expr::Num>) {
                return Value::of_num(node.number);
            } else if constexpr (std::is_same_v<T, Expr::Str>) {
                return Value::of_str(node.text);
            } else if constexpr (std::is_same_v<T, Expr::Regex>) {
                // A regex standing alone is a test of the whole record, so the record's size is
                // charged as the cost of the match.
                command::Regex regex = HV_TRY(compile(regex_source(node.source)));
                HV_TRY(charge_bytes(record.size()));
                return truth_value(regex.matches(record));
            } else if constexpr (std::is_same_v<T, Expr::Var>) {
                return get_var(node.name);
            } else if constexpr (std::is_same_v<T, Expr::Field>) {
                double index = HV_TRY(eval(*node.index)).num();
                return field(field_index(index));
            } else if constexpr (std::is_same_v<T, Expr::Index>) {
                // The key is built before the array is fetched, since evaluating a subscript can
                // run assignments and calls. Reading through `[]` creates a missing element, as
                // awk expects of any mention of one; the `in` test further down uses contains and
                // adds nothing.
                std::string key = HV_TRY(subscript(node.subscripts));
                auto elements = HV_TRY(array(node.array));
                return (*elements)[key];
            } else if constexpr (std::is_same_v<T, Expr::Group>) {
                // Plain parentheses hold one item. A list such as (a, b) has no single value, so
                // it is refused when evaluated as one.
                if (node.items.size() != 1)
                    return std::unexpected(Fail::usage("awk: an expression list is not a value here"));
                return eval(node.items.front());
            } else if constexpr (std::is_same_v<T, Expr::Assign>) {
                // The right side is evaluated before any subscript or field number in the target.
                // The value is copied into the store because it is also the result of the whole
                // expression.
                Value value = HV_TRY(eval(*node.value));
                HV_TRY(assign(*node.target, value));
                return value;
            } else if constexpr (std::is_same_v<T, Expr::AssignOp>) {
                // The right side runs first, so the left operand sees its side effects: with x at
                // 5, `x += x++` reads 5 on the right, then 6 on the left, and stores 11.
                double right = HV_TRY(eval(*node.value)).num();
                double left = HV_TRY(eval(*node.target)).num();
                double result = HV_TRY(hv::awk::arith(static_cast<unsigned char>(node.op.front()), left, right));
                HV_TRY(assign(*node.target, Value::of_num(result)));
                return Value::of_num(result);
            } else if constexpr (std::is_same_v<T, Expr::Cond>) {
                bool truth = hv::awk::truth(HV_TRY(eval(*node.condition)));
                return eval(truth ? *node.then : *node.otherwise);
            } else if constexpr (std::is_same_v<T, Expr::Or>) {
                // The right side is evaluated only if the left is false, so its side effects may
                // not happen. The result is 1 or 0, not the deciding operand; And below mirrors
                // this.
                if (hv::awk::truth(HV_TRY(eval(*node.left))))
                    return truth_value(true);
                return truth_value(hv::awk::truth(HV_TRY(eval(*node.right))));
            } else if constexpr (std::is_same_v<T, Expr::And>) {
                if (!hv::awk::truth(HV_TRY(eval(*node.left))))
                    return truth_value(false);
                return truth_value(hv::awk::truth(HV_TRY(eval(*node.right))));
            } else if constexpr (std::is_same_v<T, Expr::In>) {
                std::string key = HV_TRY(subscript(node.subscripts));
                auto elements = HV_TRY(array(node.array));
                return truth_value(elements->contains(key));
            } else if constexpr (std::is_same_v<T, Expr::Match>) {
                std::string format = convfmt();
                std::string left = HV_TRY(eval(*node.left)).text(format);
                command::Regex regex = HV_TRY(regex_of(*node.right));
                // Comparing with `negated` flips the answer for the negated operator: a match
                // gives true != true, hence 0.
                return truth_value(regex.matches(left) != node.negated);
            } else if constexpr (std::is_same_v<T, Expr::Compare>) {
                Value left = HV_TRY(eval(*node.left));
                Value right = HV_TRY(eval(*node.right));
                // CONVFMT is looked up only when one side is of kind Str. Other pairs are compared
                // with an empty format, so compare must not depend on it for them.
                bool as_text = left.kind == Value::Kind::Str || right.kind == Value::Kind::Str;
                return truth_value(
                    hv::awk::compare(relation_of(node.op), left, right, as_text ? convfmt() : std::string()));
            } else if constexpr (std::is_same_v<T, Expr::Concat>) {
                std::string format = convfmt();
                // The left text is fixed before the right side runs. With x at 1, `x (x = 2)`
                // joins "1" and "2" into "12".
                std::string left = take_text(HV_TRY(eval(*node.left)), format);
                std::string right = take_text(HV_TRY(eval(*node.right)), format);
                // The size is tested before the append, so a string over the limit is not built.
                HV_TRY(check_size(left.size() + right.size()));
                left += right;
                return Value::of_str(std::move(left));
            } else if constexpr (std::is_same_v<T, Expr::Binary>) {
                double left = HV_TRY(eval(*node.left)).num();
                double right = HV_TRY(eval(*node.right)).num();
                return Value::of_num(HV_TRY(hv::awk::arith(static_cast<unsigned char>(node.op), left, right)));
            } else if constexpr (std::is_same_v<T, Expr::Neg>) {
                return Value::of_num(-HV_TRY(eval(*node.operand)).num());
            } else if constexpr (std::is_same_v<T, Expr::Plus>) {
                // Unary plus is not a no-op: going through num() makes the result a number even
                // when the operand is text.
                return Value::of_num(HV_TRY(eval(*node.operand)).num());
            } else if constexpr (std::is_same_v<T, Expr::Not>) {
                return truth_value(!hv::awk::truth(HV_TRY(eval(*node.operand))));
            } else if constexpr (std::is_same_v<T, Expr::IncDec>) {
                // The old value is read as a number, so the result is numeric in both forms. From
                // 5, `x++` stores 6 and gives 5, while `++x` stores 6 and gives 6.
                double old = HV_TRY(eval(*node.target)).num();
                double updated = node.increment ? old + 1 : old - 1;
                HV_TRY(assign(*node.target, Value::of_num(updated)));
                return Value::of_num(node.prefix ? updated : old);
            } else if constexpr (std::is_same_v<T, Expr::Call>) {
                return call(node);
            } else if constexpr (std::is_same_v<T, Expr::Builtin>) {
                return builtin(node.name, node.args);
            } else {
                // Makes a newly added kind of expression fail to compile here until it gets a
                // branch of its own.
                static_assert(std::is_same_v<T, Expr::Getline>);
                return getline(node);
            }
        },
        expr.node);
}

// The shortcut skips eval for the assignment node, so it repeats eval's step and nesting level by
// hand. The stored text is charged once, by the eval of the right side, where the ordinary path
// would charge it again as the assignment's result.
std::expected<void, Fail> Interp::eval_discarded(const Expr& expr)
{
    // An assignment whose value nobody reads stores its value without a copy.
    if (const auto* assignment = std::get_if<Expr::Assign>(&expr.node)) {
        HV_TRY(step());
        ActiveLevel level(*nesting);
        Value value = HV_TRY(eval(*assignment->value));
        return assign(*assignment->target, std::move(value));
    }
    HV_TRY(eval(expr));
    return {};
}

// Looks only in the innermost frame and then in the globals, so a function never sees its caller's
// locals. An unknown name gives null and creates nothing.
Cell* Interp::lookup(const std::string& name)
{
    if (!frames.empty()) {
        if (auto local = frames.back().find(name); local != frames.back().end())
            return &local->second;
    }
    auto global = globals.find(name);
    return global == globals.end() ? nullptr : &global->second;
}

namespace {

// NF has no cell to read or write: get_var derives it from the number of fields and set_var passes
// it to set_nf. Both must test for the name before any lookup.
bool is_nf(const std::string& name) { return name.size() == 2 && name[0] == 'N' && name[1] == 'F'; }

// The order of the names must match the enumerators of Builtin, whose value is the index here and
// into builtin_cells.
const std::string& builtin_name(Interp::Builtin variable)
{
    static const std::string names[] = { "FS", "RS", "NR", "FNR" };
    return names[static_cast<std::size_t>(variable)];
}

} // namespace

// Outside a call the cell is reached directly, with no search by name. Inside one, a parameter may
// bear the same name and hide the global, so the lookup has to go by name.
std::string Interp::builtin_text(Builtin variable)
{
    if (!frames.empty())
        return text_var(builtin_name(variable));
    const Cell& cell = *builtin_cells[static_cast<std::size_t>(variable)];
    const Value* value = std::get_if<Value>(&cell.value);
    if (value == nullptr)
        return {};
    return value->kind == Value::Kind::Num ? value->text(convfmt()) : value->string;
}

void Interp::count_builtin(Builtin variable)
{
    // The result of set_var can be dropped because it fails only for NF, which is not among these
    // names.
    if (!frames.empty()) {
        (void)set_var(builtin_name(variable), Value::of_num(get_var(builtin_name(variable)).num() + 1));
        return;
    }
    Cell& cell = *builtin_cells[static_cast<std::size_t>(variable)];
    const Value* value = std::get_if<Value>(&cell.value);
    cell.value = Value::of_num((value != nullptr ? value->num() : 0) + 1);
}

// A name that is unknown or holds an array reads as an unset value; reading does not create a
// variable.
Value Interp::get_var(const std::string& name)
{
    if (is_nf(name))
        return Value::of_num(static_cast<double>(fields.size()));
    Cell* cell = lookup(name);
    if (cell == nullptr)
        return Value();
    if (const Value* value = std::get_if<Value>(&cell->value))
        return *value;
    return Value();
}

// Writes to the innermost frame if the name is a parameter there, and otherwise to the globals,
// creating the entry if needed. Failure can come only from set_nf.
std::expected<void, Fail> Interp::set_var(const std::string& name, Value value)
{
    if (is_nf(name))
        return set_nf(value.num());
    if (!frames.empty()) {
        if (auto local = frames.back().find(name); local != frames.back().end()) {
            local->second.value = std::move(value);
            return {};
        }
    }
    globals[name].value = std::move(value);
    return {};
}

std::string Interp::text_var(const std::string& name)
{
    Value value = get_var(name);
    if (value.kind == Value::Kind::Num)
        return value.text(convfmt());
    return std::move(value.string);
}

// Finds the array a name denotes, making one if the name is unknown. A new one goes into the
// globals, because a call's frame already has a cell for each parameter. The caller gets shared
// ownership, so the array stays alive even if its cell is replaced or its frame is popped.
std::expected<std::shared_ptr<Array>, Fail> Interp::array(const std::string& name)
{
    Cell* cell = lookup(name);
    if (cell == nullptr) {
        auto made = std::make_shared<Array>();
        globals[name].value = made;
        return made;
    }
    if (auto* shared = std::get_if<std::shared_ptr<Array>>(&cell->value))
        return *shared;
    // A cell that was never set can still become an array. This is how a parameter left out of a
    // call serves as a local array: it is made in the frame's own cell and goes away with it.
    if (std::get<Value>(cell->value).kind != Value::Kind::Uninit)
        return std::unexpected(Fail::usage(fmt::format("awk: `{}` is a scalar, not an array", name)));
    auto made = std::make_shared<Array>();
    cell->value = made;
    return made;
}

// A single subscript is used as it is; several are joined with SUBSEP, so a[1,2] has the key "1",
// SUBSEP, "2". CONVFMT and SUBSEP are read first, so a subscript that assigns to them does not
// affect the key being built.
std::expected<std::string, Fail> Interp::subscript(const std::vector<Expr>& subscripts)
{
    std::string format = convfmt();
    if (subscripts.empty())
        return std::string();
    if (subscripts.size() == 1)
        return HV_TRY(eval(subscripts.front())).text(format);
    std::string separator = text_var("SUBSEP");
    std::string key;
    for (std::size_t i = 0; i < subscripts.size(); ++i) {
        if (i > 0)
            key += separator;
        key += HV_TRY(eval(subscripts[i])).text(format);
        HV_TRY(check_size(key.size()));
    }
    return key;
}

// Stores into a variable, a field or an array element; any other target is an error at run time.
// The value arrives already computed, and the target's own index or subscripts are evaluated only
// here.
std::expected<void, Fail> Interp::assign(const Expr& target, Value value)
{
    if (const auto* variable = std::get_if<Expr::Var>(&target.node))
        return set_var(variable->name, std::move(value));
    if (const auto* field = std::get_if<Expr::Field>(&target.node)) {
        std::int64_t index = field_index(HV_TRY(eval(*field->index)).num());
        std::string text = value.text(convfmt());
        return set_field(index, std::move(text));
    }
    if (const auto* element = std::get_if<Expr::Index>(&target.node)) {
        std::string key = HV_TRY(subscript(element->subscripts));
        auto elements = HV_TRY(array(element->array));
        (*elements)[std::move(key)] = std::move(value);
        return {};
    }
    return std::unexpected(Fail::usage("awk: assignment to something that is not a variable"));
}

// A literal is taken as the pattern itself. Passing it to eval would match it against the record
// and leave 1 or 0 as the pattern. Any other expression is evaluated and its text compiled.
std::expected<command::Regex, Fail> Interp::regex_of(const Expr& expr)
{
    if (const auto* literal = std::get_if<Expr::Regex>(&expr.node))
        return compile(regex_source(literal->source));
    Value value = HV_TRY(eval(expr));
    return compile(regex_source(value.text(convfmt())));
}

std::expected<Value, Fail> Interp::call(const Expr::Call& call)
{
    // 1-2. The function, and no more arguments than it has parameters.
    auto found = program.functions.find(call.name);
    if (found == program.functions.end())
        return std::unexpected(Fail::usage(fmt::format("awk: calling undefined function {}", call.name)));
    const Func& function = found->second;
    // Too few arguments are accepted, since awk functions declare extra parameters to get local
    // variables.
    if (call.args.size() > function.params.size())
        return std::unexpected(Fail::usage(fmt::format(
            "awk: function {} called with {} args, accepts {}", call.name, call.args.size(), function.params.size())));

    // 3. One call deeper.
    if (call_depth + 1 > call_limit)
        return std::unexpected(Fail::usage(fmt::format("awk: function call nesting exceeds {}", call_limit)));
    ++call_depth;
    // Lowers the depth on every way out, including an argument that fails. The depth is raised
    // before the arguments are evaluated, so in f(g()) the call of g counts as one level deeper
    // than f.
    struct Depth {
        std::uint64_t& depth;
        ~Depth() { --depth; }
    } depth { call_depth };

    // 4. The parameters, the arguments evaluated in the caller's scope: arrays by
    // reference, scalars by value, missing ones unset.
    std::map<std::string, Cell> frame;
    for (std::size_t i = 0; i < function.params.size(); ++i) {
        const std::string& param = function.params[i];
        if (i >= call.args.size()) {
            frame[param] = Cell { Value() };
            continue;
        }
        const Expr& argument = call.args[i];
        if (const auto* variable = std::get_if<Expr::Var>(&argument.node)) {
            Cell* cell = lookup(variable->name);
            bool holds_array = cell != nullptr && std::holds_alternative<std::shared_ptr<Array>>(cell->value);
            // A parameter marked as an array makes array() create one for an unset variable before
            // the call, so that elements the function stores reach the caller. A parameter beyond
            // the end of the marks counts as unmarked.
            bool wanted = i < function.array_params.size() && function.array_params[i];
            if (variable->name != "NF" && (holds_array || wanted)) {
                frame[param] = Cell { HV_TRY(array(variable->name)) };
                continue;
            }
        }
        frame[param] = Cell { HV_TRY(eval(argument)) };
    }

    // 5-6. The body runs with the frame innermost; a transfer pending in the caller
    // waits until the call is over.
    Flow pending = std::exchange(flow, Flow {});
    // The frame is pushed only once complete, because the arguments had to be looked up in the
    // caller's frame. It is popped before the error check, so a failed body leaves the stack as it
    // was.
    frames.push_back(std::move(frame));
    auto ran = exec_all(function.body);
    frames.pop_back();
    if (!ran) {
        flow = std::move(pending);
        return std::unexpected(std::move(ran).error());
    }

    // 7. A return gives its value; any other transfer goes on to the caller.
    if (flow.kind == Flow::Kind::Return) {
        // The result must be moved out before `flow` is overwritten with the caller's pending
        // transfer, or it would be lost.
        Value result = std::move(flow.value);
        flow = std::move(pending);
        return result;
    }
    // An exit or next raised in the body stays in `flow` in place of the caller's pending state,
    // and the call yields an unset value.
    if (flow.kind == Flow::Kind::Normal)
        flow = std::move(pending);
    return Value();
}

} // namespace hv::commands::awk
