/*
 * Turns JavaScript source into a bytecode unit, or a one-line error, and checks that the resulting
 * units are well formed. Compilation parses first and then sets up the compiler according to the
 * chosen setting. The check walks the tree of units and treats each in two passes: operand indices
 * first, then a simulation of operand-stack heights along the paths through the code. The second
 * pass combines a table of fixed stack effects with special handling for instructions that branch.
 */
#include "compile_support.hpp"

#include <fmt/format.h>

#include "hv/jsvm/parser.hpp"

namespace hv::jsvm::testing {

// Parse and compile failures end in the same form: a null code and an error text. On success the
// error is empty, so callers test code to tell the two apart.
Compiled compile(std::string_view source, Setting setting)
{
    // Only Module selects the module grammar; CommonJs, Eval and Page sources are parsed as
    // scripts.
    auto program = parser::parse(source, setting == Setting::Module ? parser::Goal::Module : parser::Goal::Script);
    if (!program) {
        const auto& e = program.error();
        return { nullptr, fmt::format("error {} at {}:{} len {}", e.msg, e.line, e.col, e.len) };
    }
    std::string file = setting == Setting::Module ? "file:///main.mjs" : setting == Setting::Eval ? "[eval]" : "main.js";
    Compiler compiler(file, source);
    std::vector<std::string> params;
    if (setting == Setting::CommonJs)
        params = { "exports", "require", "module", "__filename", "__dirname" };
    // A percent sign cannot occur in a JavaScript identifier, so these parameters never clash with
    // names in the module's source.
    if (setting == Setting::Module)
        params = { "%ns", "%import", "%meta" };
    // Page turns on both flags, so a page script records its completion value as eval code does.
    // Script turns on neither.
    compiler.record_completion = setting == Setting::Eval || setting == Setting::Page;
    compiler.global_vars = setting == Setting::Page;
    auto code = compiler.compile_program(*program, params, setting == Setting::Module);
    if (!code) {
        const auto& e = code.error();
        return { nullptr, fmt::format("error {} at {}:{} len {}", e.msg, e.line, e.col, e.len) };
    }
    return { *code, {} };
}

std::string listing(std::string_view source, Setting setting)
{
    auto compiled = compile(source, setting);
    // The newline makes an error end like a listing does, so either can be compared with a whole
    // expected text.
    return compiled.code ? disassemble(*compiled.code) : compiled.error + "\n";
}

namespace {

// Values an instruction pops and pushes when it falls through; nullopt for the few whose
// effect depends on class compilation.
struct Effect {
    int pops;
    int pushes;
};

// Jumps and instructions that end a path also yield nullopt; check_unit deals with those before it
// asks here.
std::optional<Effect> stack_effect(const Op& op)
{
    // Only the cases that take a variable number of values use n as a count. For other
    // instructions the same operand may be a slot or an index.
    auto n = static_cast<int>(op.a);
    switch (op.code) {
    case OpCode::Undef: case OpCode::Null: case OpCode::True: case OpCode::False: case OpCode::Num:
    case OpCode::Const: case OpCode::Load: case OpCode::LoadFree: case OpCode::LoadGlobal:
    case OpCode::TypeofGlobal: case OpCode::NewObject: case OpCode::Closure: case OpCode::NewPrivateName:
    case OpCode::RegExp: case OpCode::RestParam: case OpCode::Arg: case OpCode::TemplateObj:
    case OpCode::TakeCompletion: case OpCode::ImportMeta: case OpCode::IterStep: case OpCode::IterRest:
    case OpCode::AsyncIterNext:
        return Effect { 0, 1 };
    case OpCode::Pop: case OpCode::Store: case OpCode::Init: case OpCode::StoreFree: case OpCode::InitFree:
    case OpCode::StoreGlobal: case OpCode::SetCompletion: case OpCode::ConstAssign:
        return Effect { 1, 0 };
    case OpCode::Dup: return Effect { 1, 2 };
    case OpCode::Dup2: return Effect { 2, 4 };
    case OpCode::Swap: return Effect { 2, 2 };
    case OpCode::Rot3: return Effect { 3, 3 };
    case OpCode::Rot4: return Effect { 4, 4 };
    case OpCode::DeclLet: case OpCode::CopyCell: case OpCode::ExitTry: case OpCode::Debugger: case OpCode::Nop:
    case OpCode::EndFinally:
        return Effect { 0, 0 };
    case OpCode::GetProp: case OpCode::DeleteProp: case OpCode::WithHas: case OpCode::ToObject:
    case OpCode::Neg: case OpCode::Plus: case OpCode::Not: case OpCode::BitNot: case OpCode::Typeof:
    case OpCode::ToNumeric: case OpCode::Inc: case OpCode::Dec: case OpCode::ToStr: case OpCode::ToPropertyKey:
    case OpCode::ForInPrep: case OpCode::ArrayHole: case OpCode::RequireCoercible: case OpCode::BindThis:
    case OpCode::Yield: case OpCode::Await: case OpCode::DynImport:
        return Effect { 1, 1 };
    case OpCode::GetPropKeep: case OpCode::GetIter: case OpCode::GetAsyncIter: return Effect { 1, 2 };
    case OpCode::SetProp: case OpCode::GetElem: case OpCode::DeleteElem: case OpCode::SuperGet:
    case OpCode::GetPrivate: case OpCode::HasPrivate: case OpCode::ArrayPush: case OpCode::ArraySpread:
    case OpCode::DefineField: case OpCode::DefineMethod: case OpCode::CopyData: case OpCode::SetProtoLit:
    case OpCode::ExportGetter: case OpCode::CallSpread: case OpCode::NewSpread: case OpCode::IterClose:
        // IterClose shares this group's two pops but leaves no result.
        return op.code == OpCode::IterClose ? Effect { 2, 0 } : Effect { 2, 1 };
    case OpCode::GetElemKeep: case OpCode::SuperGetKeep: case OpCode::GetPrivateKeep: case OpCode::SetFnNameElem:
        return Effect { 2, 2 };
    case OpCode::SetElem: case OpCode::SuperGetElem: case OpCode::SuperSet: case OpCode::SetPrivate:
    case OpCode::DefinePrivate: case OpCode::DefineElem: case OpCode::DefineMethodElem:
    case OpCode::CallMethodSpread: case OpCode::SuperCallSpread: case OpCode::YieldStar:
        return Effect { 3, 1 };
    case OpCode::SuperGetElemKeep: return Effect { 3, 2 };
    case OpCode::SuperSetElem: return Effect { 4, 1 };
    // Pops the n arguments and the callee. With two arguments that is three pops and one push, so
    // height 4 becomes 2.
    case OpCode::Call: case OpCode::New: return Effect { n + 1, 1 };
    case OpCode::CallMethod: case OpCode::SuperCall: return Effect { n + 2, 1 };
    // A count of zero is fine: nothing is popped and the height rises by one.
    case OpCode::Concat: case OpCode::NewArray: return Effect { n, 1 };
    case OpCode::CopyDataExcluding: return Effect { n + 2, 1 };
    // Class definitions work on the constructor and prototype below.
    case OpCode::Class: return Effect { op.b ? 1 : 0, 2 };
    case OpCode::ClassMethod: case OpCode::SetFieldInit: return Effect { 1, 0 };
    case OpCode::ClassMethodElem: case OpCode::RunFields: return Effect { 2, 0 };
    case OpCode::Add: case OpCode::Sub: case OpCode::Mul: case OpCode::Div: case OpCode::Mod: case OpCode::Exp:
    case OpCode::Shl: case OpCode::Shr: case OpCode::UShr: case OpCode::BitAnd: case OpCode::BitOr:
    case OpCode::BitXor: case OpCode::Eq: case OpCode::Ne: case OpCode::StrictEq: case OpCode::StrictNe:
    case OpCode::Lt: case OpCode::Gt: case OpCode::Le: case OpCode::Ge: case OpCode::In: case OpCode::InstanceOf:
        return Effect { 2, 1 };
    default:
        return std::nullopt;
    }
}

// True for instructions after which execution does not simply go on to the next one, so no height
// may be passed to i + 1.
bool ends_flow(OpCode code)
{
    switch (code) {
    case OpCode::Jump: case OpCode::Return: case OpCode::ReturnUnwind: case OpCode::Throw: case OpCode::Rethrow:
    case OpCode::ThrowError: case OpCode::IterCloseCompletion:
        return true;
    default:
        return false;
    }
}

void check_unit(const Code& code, const std::string& where, std::vector<std::string>& problems)
{
    auto problem = [&](std::string text) { problems.push_back(where + ": " + std::move(text)); };
    auto size = code.ops.size();
    if (code.positions.size() != size)
        problem("positions and instructions differ in number");
    // Both vectors are indexed by local slot, so each needs exactly one entry per local.
    if (code.local_names.size() != code.local_count || code.cell_slots.size() != code.local_count)
        problem("local names, cell flags and local_count disagree");
    for (std::size_t i = 0; i < size; ++i) {
        const Op& op = code.ops[i];
        auto shape = op_shape(op.code);
        std::uint32_t words[] = { op.a, op.b, op.c };
        Operand roles[] = { shape.first, shape.second, shape.third };
        for (int k = 0; k < 3; ++k) {
            auto w = words[k];
            bool bad = false;
            switch (roles[k]) {
            // A target equal to size is rejected too, because a jump has to land on an existing
            // instruction.
            case Operand::Target: bad = w >= size; break;
            case Operand::Child: bad = w >= code.children.size(); break;
            case Operand::Slot: bad = w >= code.local_count; break;
            case Operand::Capture: bad = w >= code.captures.size(); break;
            case Operand::Template: bad = w >= code.templates.size(); break;
            case Operand::Const: case Operand::Name: bad = w >= code.consts.size(); break;
            // Values from NO_TEXT_MIN upwards are markers such as NO_TEXT, not constant indices,
            // so they are exempt from the range check.
            case Operand::Text: bad = w < NO_TEXT_MIN && w >= code.consts.size(); break;
            default: break;
            }
            if (bad)
                problem(fmt::format("instruction {} {}: operand {} out of range", i, op_name(op.code), k));
        }
    }
    // Heights mean little once an index is wrong. The problem list is shared by the whole tree, so
    // a problem found in an earlier unit also skips this pass for the later ones.
    if (!problems.empty())
        return;

    // Operand-stack heights along every path: fall-through, jumps, handler entries (the
    // thrown value, or the completion value and kind of a finally entry) and the return
    // addresses of finally code.
    std::vector<int> height(size, -1);
    std::vector<std::size_t> work;
    // The first arrival fixes an instruction's height and queues it; later arrivals are only
    // compared. Each instruction is therefore queued at most once, and loops in the bytecode
    // cannot keep the walk going.
    auto reach = [&](std::size_t at, int h, std::size_t from) {
        // Also covers an empty unit, where the initial reach(0, 0, 0) must not touch height[0].
        if (at >= size)
            return;
        if (h < 0) {
            problem(fmt::format("stack underflow reaching {} from {}", at, from));
            return;
        }
        if (height[at] < 0) {
            height[at] = h;
            work.push_back(at);
        } else if (height[at] != h) {
            problem(fmt::format("instruction {} reached with heights {} and {} (from {})", at, height[at], h, from));
        }
    };
    reach(0, 0, 0);
    while (!work.empty() && problems.size() < 5) {
        auto i = work.back();
        work.pop_back();
        const Op& op = code.ops[i];
        int h = height[i];
        switch (op.code) {
        case OpCode::Jump: reach(op.a, h, i); continue;
        case OpCode::JumpIfFalse: case OpCode::JumpIfTrue:
            reach(op.a, h - 1, i);
            reach(i + 1, h - 1, i);
            continue;
        // The tested value stays on the stack when the jump is taken and is popped otherwise. For
        // a || b at height 1, the jump arrives with 1, while falling through gives 0 and
        // evaluating b brings it back to 1, so both paths meet at the same height.
        case OpCode::JumpIfFalseKeep: case OpCode::JumpIfTrueKeep: case OpCode::JumpIfNotNullishKeep:
        case OpCode::JumpIfNotUndefKeep:
            reach(op.a, h, i);
            reach(i + 1, h - 1, i);
            continue;
        case OpCode::OptCheck:
            // Taking the jump drops op.b values: from height 3 with op.b at 1, the target sees 2
            // and the next instruction still sees 3.
            reach(op.a, h - static_cast<int>(op.b), i);
            reach(i + 1, h, i);
            continue;
        case OpCode::EnterTry:
            // The handler starts from the height at which the try was entered, plus what is pushed
            // for it. Entered at height 1, it begins at 2, or at 3 when op.b is set.
            reach(op.a, h + (op.b ? 2 : 1), i);
            reach(i + 1, h, i);
            continue;
        case OpCode::PushPc:
            // The target is where the code resumes once the pushed address has been used up, so it
            // sees the old height; the next instruction still has the address on top.
            reach(op.a, h, i);
            reach(i + 1, h + 1, i);
            continue;
        case OpCode::IterNext: case OpCode::ForInNext:
            // The jump adds nothing, while falling through leaves one new value on top.
            reach(op.a, h, i);
            reach(i + 1, h + 1, i);
            continue;
        case OpCode::IterResult:
            // One value is consumed on both paths, but only falling through puts another in its
            // place.
            reach(op.a, h - 1, i);
            reach(i + 1, h, i);
            continue;
        default:
            break;
        }
        // Has to come before the stack_effect lookup, which has no entry for instructions like
        // Return and would get them reported as unknown.
        if (ends_flow(op.code))
            continue;
        auto effect = stack_effect(op);
        // A new opcode ends up here until it is added to stack_effect, to ends_flow or to the
        // switch above. The path is not followed any further.
        if (!effect) {
            problem(fmt::format("instruction {} {} has no known stack effect", i, op_name(op.code)));
            continue;
        }
        reach(i + 1, h - effect->pops + effect->pushes, i);
    }
}

} // namespace

// Visits the tree with an explicit stack instead of recursion. Each unit's location is a path of
// child indices: "unit/0/1" is the second child of the first child.
std::vector<std::string> check_code(const Code& code)
{
    std::vector<std::string> problems;
    struct Item {
        // Borrowed from the caller's tree, which owns the units and stays alive throughout the
        // walk.
        const Code* code;
        std::string where;
    };
    std::vector<Item> stack { { &code, "unit" } };
    while (!stack.empty()) {
        // Moved out before the pop because the loop below pushes to the same vector, which may
        // reallocate and invalidate references into it.
        auto item = std::move(stack.back());
        stack.pop_back();
        check_unit(*item.code, item.where, problems);
        for (std::size_t i = 0; i < item.code->children.size(); ++i)
            stack.push_back({ item.code->children[i].get(), item.where + "/" + std::to_string(i) });
    }
    return problems;
}

} // namespace hv::jsvm::testing
