/*
 * Keeps a shell run within its limits and resolves its pending control flow. The budgets are only
 * pointed to, so contexts created on the same Budgets drain it together, while caught and
 * leave_function settle the flow where a loop or function ends.
 */
#include "hv/shell/context.hpp"

namespace hv::shell {

Ctx Ctx::create(std::optional<std::string> input, Budgets& budgets)
{
    Ctx ctx;
    // Not owned: the Budgets must outlive the context.
    ctx.budgets = &budgets;
    if (input && !input->empty())
        ctx.input = std::move(input);
    return ctx;
}

bool Ctx::take_command()
{
    if (budgets->commands == 0) {
        flow.value = Flow::Fatal { "command budget exhausted after 10000 commands" };
        return false;
    }
    --budgets->commands;
    return true;
}

bool Ctx::take_iteration()
{
    if (budgets->loops == 0) {
        flow.value = Flow::Fatal { "loops exceeded 10000 total iterations" };
        return false;
    }
    --budgets->loops;
    return true;
}

LoopStep caught(Ctx& ctx)
{
    if (ctx.flow.is_normal())
        return LoopStep::GoOn;
    if (const auto* pending = ctx.flow.get<Flow::Break>()) {
        // For "break 2" in two nested loops, the inner one leaves one level pending and the outer
        // one clears it.
        if (pending->levels >= 2)
            ctx.flow.value = Flow::Break { pending->levels - 1 };
        else
            ctx.flow.value = Flow::Normal {};
        return LoopStep::Leave;
    }
    if (const auto* pending = ctx.flow.get<Flow::Continue>()) {
        if (pending->levels <= 1) {
            ctx.flow.value = Flow::Normal {};
            return LoopStep::GoOn;
        }
        ctx.flow.value = Flow::Continue { pending->levels - 1 };
        return LoopStep::Leave;
    }
    return LoopStep::LeaveAndPass;
}

std::int32_t leave_function(Ctx& ctx, std::int32_t status)
{
    --ctx.function_depth;
    if (const auto* returned = ctx.flow.get<Flow::Return>()) {
        // The status is copied first, because the next assignment replaces the Return that
        // returned points to.
        status = returned->status;
        ctx.flow.value = Flow::Normal {};
    }
    return status;
}

} // namespace hv::shell
