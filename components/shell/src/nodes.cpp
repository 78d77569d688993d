// Running syntax-tree nodes: compound commands, loops and function calls. Plain
// command runs go to the list executor.
#include <algorithm>

#include "hv/command/pattern.hpp"
#include "hv/computer/computer.hpp"
#include "hv/shell/conditions.hpp"
#include "hv/shell/expansion.hpp"
#include "hv/shell/positional.hpp"
#include "hv/shell/shell.hpp"
#include "redirection.hpp"

namespace hv::shell {

using namespace computer;
using namespace command;

namespace {

struct Runner {
    Computer& computer;
    Ctx& ctx;
    std::uint64_t now;
    ShellHost& host;
    std::uint32_t depth;

    std::int32_t nodes(std::span<const Node> list, CommandResult& out, std::int32_t status) const
    {
        return run_nodes(computer, list, ctx, now, host, depth, out, status);
    }

    [[gnu::noinline]] std::int32_t operator()(const CommandNode& node, CommandResult& out, std::int32_t status) const
    {
        return run_list(computer, node.tokens, ctx, now, host, depth, out, status, {});
    }

    [[gnu::noinline]] std::int32_t operator()(const IfNode& node, CommandResult& out, std::int32_t status) const
    {
        // 1. The first branch whose condition holds runs its body.
        for (const auto& branch : node.branches) {
            std::int32_t condition = nodes(branch.condition, out, status);
            if (!ctx.flow.is_normal())
                return condition;
            if (condition == 0)
                return nodes(branch.body, out, 0);
        }
        // 2. Otherwise the else part, starting from status 0.
        return nodes(node.otherwise, out, 0);
    }

    [[gnu::noinline]] std::int32_t operator()(const CaseNode& node, CommandResult& out, std::int32_t status) const
    {
        // 1. The subject as one text.
        auto subject = word(node.subject, computer, status, now, host, depth, *ctx.budgets);
        if (!subject) {
            out.stderr_text += "case: " + subject.error() + "\n";
            return 2;
        }
        // 2-3. The first arm with a matching pattern runs; quoting does not hide wildcards.
        for (const auto& arm : node.arms) {
            for (const auto& token : arm.patterns) {
                auto pattern = word(token, computer, status, now, host, depth, *ctx.budgets);
                if (!pattern || !wildcard(*pattern, *subject))
                    continue;
                return nodes(arm.body, out, 0);
            }
        }
        // 4. No match.
        return 0;
    }

    std::int32_t operator()(const FunctionNode& node, CommandResult&, std::int32_t) const
    {
        ctx.functions[node.name] = node.body;
        return 0;
    }

    std::int32_t operator()(const GroupNode& node, CommandResult& out, std::int32_t status) const
    {
        return nodes(node.body, out, status);
    }

    [[gnu::noinline]] std::int32_t operator()(const SubshellNode& node, CommandResult& out, std::int32_t status) const
    {
        // 1. Save what the subshell must not change; no loop or function outside is visible.
        auto saved_env = computer.env;
        auto saved_cwd = computer.cwd;
        auto saved_functions = ctx.functions;
        auto saved_loop_depth = std::exchange(ctx.loop_depth, 0);
        auto saved_function_depth = std::exchange(ctx.function_depth, 0);

        // 2. Run one level deeper.
        std::int32_t result = run_nodes(computer, node.body, ctx, now, host, depth + 1, out, status);

        // 3. Put everything back.
        computer.env = std::move(saved_env);
        computer.cwd = std::move(saved_cwd);
        ctx.functions = std::move(saved_functions);
        ctx.loop_depth = saved_loop_depth;
        ctx.function_depth = saved_function_depth;

        // 4. `exit` ends only the subshell; a fatal flow ends the run.
        if (const auto* exit = ctx.flow.get<Flow::Exit>())
            result = exit->status;
        if (!ctx.flow.is_normal() && !ctx.flow.get<Flow::Fatal>())
            ctx.flow.value = Flow::Normal {};
        return result;
    }

    [[gnu::noinline]] std::int32_t operator()(const BinaryNode& node, CommandResult& out, std::int32_t status) const
    {
        // 1. The left side into a result of its own.
        CommandResult left;
        std::int32_t left_status = run_node(computer, *node.left, ctx, now, host, depth, left, status);
        out.clear = out.clear || left.clear;
        out.open.insert(out.open.end(), left.open.begin(), left.open.end());
        out.stderr_text += left.stderr_text;

        // 2. A pending transfer stops here.
        if (!ctx.flow.is_normal()) {
            out.stdout_text += left.stdout_text;
            return left_status;
        }

        // 3. "&&" and "||".
        if (node.op != "|") {
            out.stdout_text += left.stdout_text;
            bool runs = node.op == "&&" ? left_status == 0 : left_status != 0;
            return runs ? run_node(computer, *node.right, ctx, now, host, depth, out, left_status) : left_status;
        }

        // 4. A pipe into plain commands.
        if (const auto* command = std::get_if<CommandNode>(&node.right->value))
            return run_list(computer, command->tokens, ctx, now, host, depth, out, left_status, left.stdout_text);

        // 5. A pipe into a compound command: the first reader inside takes the text.
        auto saved = std::exchange(ctx.input, std::move(left.stdout_text));
        std::int32_t result = run_node(computer, *node.right, ctx, now, host, depth, out, left_status);
        ctx.input = std::move(saved);
        return result;
    }

    [[gnu::noinline]] std::int32_t operator()(const RedirectedNode& node, CommandResult& out, std::int32_t status) const
    {
        // 1. The redirections, in order; a failure stops before the node runs.
        Sinks sinks = default_sinks();
        std::optional<std::string> input;
        for (const auto& redirect : node.redirections) {
            auto failure = apply_node_redirection(redirect.op, redirect.target, sinks, input, computer, status, now,
                host, depth, *ctx.budgets);
            if (failure) {
                out.stderr_text += failure->message;
                return failure->code;
            }
        }

        // 2-4. The node runs with its own input; the run's input comes back afterwards.
        std::optional<std::string> node_input = input ? std::move(input) : ctx.input;
        auto saved = std::exchange(ctx.input, std::move(node_input));
        CommandResult fresh;
        fresh.exit_code = run_node(computer, *node.node, ctx, now, host, depth, fresh, status);
        ctx.input = std::move(saved);

        // 5-7. Deliver through the sinks and merge.
        dispatch(computer, fresh, sinks, now);
        out.clear = out.clear || fresh.clear;
        out.open.insert(out.open.end(), fresh.open.begin(), fresh.open.end());
        out.stdout_text += fresh.stdout_text;
        out.stderr_text += fresh.stderr_text;
        return fresh.exit_code;
    }

    [[gnu::noinline]] std::int32_t operator()(const CondNode& node, CommandResult& out, std::int32_t status) const
    {
        // 1. Items: operators as they are, words expanded to one text each.
        std::vector<Item> items;
        for (const auto& token : node.tokens) {
            if (token.is_op()) {
                items.push_back({ Item::Kind::Op, token.op, false });
                continue;
            }
            auto text = word(token, computer, status, now, host, depth, *ctx.budgets);
            if (!text) {
                out.stderr_text += "[[: " + text.error() + "\n";
                return 2;
            }
            bool pattern = std::ranges::any_of(
                token.parts, [](const WordPart& part) { return part.quoting == Quoting::Bare; });
            items.push_back({ Item::Kind::Word, std::move(*text), pattern });
        }

        // 2-4. Evaluate; errors and left-over items are reported.
        std::size_t position = 0;
        auto value = cond_or(computer, items, position);
        if (value && position == items.size())
            return *value ? 0 : 1;
        out.stderr_text += "[[: " + (value ? std::string("trailing operand") : value.error()) + "\n";
        return 2;
    }

    [[gnu::noinline]] std::int32_t operator()(const LoopNode& node, CommandResult& out, std::int32_t) const
    {
        // 1. One loop deeper; its status starts at 0.
        ++ctx.loop_depth;
        std::int32_t status = 0;
        while (true) {
            // 2.1. The loop budget.
            if (!ctx.take_iteration())
                break;
            // 2.2-2.3. The condition decides.
            std::int32_t condition = nodes(node.condition, out, status);
            if (!ctx.flow.is_normal() || (node.until ? condition == 0 : condition != 0))
                break;
            // 2.4-2.5. The body, then the flow it left.
            status = nodes(node.body, out, status);
            if (caught(ctx) != LoopStep::GoOn)
                break;
        }
        // 3. Back out.
        --ctx.loop_depth;
        return status;
    }

    [[gnu::noinline]] std::int32_t operator()(const ForNode& node, CommandResult& out, std::int32_t status) const
    {
        // 1. The items: the words expanded like arguments, or the positional parameters.
        std::vector<std::string> items;
        if (node.items) {
            for (const auto& token : *node.items) {
                auto words = expand_argument(token, computer, status, now, host, depth, *ctx.budgets);
                if (!words) {
                    out.stderr_text += "for: " + words.error() + "\n";
                    return 2;
                }
                items.insert(items.end(), std::make_move_iterator(words->begin()),
                    std::make_move_iterator(words->end()));
            }
        } else {
            items = positional_values(computer);
        }

        // 2-3. One iteration per item under the loop budget; the variable keeps the last.
        ++ctx.loop_depth;
        std::int32_t result = 0;
        for (auto& item : items) {
            if (!ctx.take_iteration())
                break;
            computer.env[node.name] = std::move(item);
            result = nodes(node.body, out, result);
            if (caught(ctx) != LoopStep::GoOn)
                break;
        }

        // 4. Back out.
        --ctx.loop_depth;
        return result;
    }
};

} // namespace

std::int32_t run_nodes(Computer& computer, std::span<const Node> nodes, Ctx& ctx, std::uint64_t now, ShellHost& host,
    std::uint32_t depth, CommandResult& out, std::int32_t status)
{
    for (const auto& node : nodes) {
        if (!ctx.flow.is_normal())
            break;
        status = run_node(computer, node, ctx, now, host, depth, out, status);
    }
    return status;
}

std::int32_t run_node(Computer& computer, const Node& node, Ctx& ctx, std::uint64_t now, ShellHost& host,
    std::uint32_t depth, CommandResult& out, std::int32_t status)
{
    // 0. Nesting limits: of runs, and of nodes running inside each other.
    if (depth > max_nesting_depth) {
        ctx.flow.value = Flow::Fatal { "execution nesting exceeds 32" };
        return 2;
    }
    std::uint32_t& levels = ctx.budgets->running_levels;
    if (levels >= max_running_levels) {
        ctx.flow.value = Flow::Fatal { "compound nesting exceeds " + std::to_string(max_running_levels)
            + " levels across nested runs" };
        return 2;
    }
    ++levels;
    Runner runner { computer, ctx, now, host, depth };
    std::int32_t result = std::visit([&](const auto& kind) { return runner(kind, out, status); }, node.value);
    --levels;
    return result;
}

CommandResult call_function(Computer& computer, std::span<const std::string> words, const NodeList& body, Ctx& ctx,
    std::uint64_t now, ShellHost& host, std::uint32_t depth)
{
    CommandResult result;

    // 1. Nesting.
    if (depth >= max_nesting_depth) {
        result.stderr_text = "shell: execution nesting exceeds 32\n";
        result.exit_code = 2;
        return result;
    }

    // 2-4. The call's positional parameters; "0" stays.
    PositionalSet saved = take_positional(computer, true);
    for (std::size_t i = 1; i < words.size(); ++i)
        computer.env[std::to_string(i)] = words[i];
    computer.env["#"] = std::to_string(words.size() - 1);

    // 5. A local scope.
    ctx.scopes.emplace_back();
    ++ctx.function_depth;

    // 6. The body, one level deeper.
    std::int32_t status = run_nodes(computer, body, ctx, now, host, depth + 1, result, 0);

    // 7. Undo the scope, last entry first.
    auto scope = std::move(ctx.scopes.back());
    ctx.scopes.pop_back();
    for (auto entry = scope.rbegin(); entry != scope.rend(); ++entry) {
        if (entry->second)
            computer.env[entry->first] = *entry->second;
        else
            computer.env.erase(entry->first);
    }

    // 8-9. `return` ends here; other transfers reach the caller.
    status = leave_function(ctx, status);

    // 10. The caller's positional parameters.
    restore_positional(computer, saved);

    // 11. The call's result.
    result.exit_code = status;
    return result;
}

} // namespace hv::shell
