// The instruction table, emission with labels and positions, finishing a unit and its
// listing.
#include "hv/jsvm/bytecode.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hv/base/assert.hpp"
#include "hv/jsvm/compiler.hpp"

namespace hv::jsvm {
namespace {

// The byte length of this text is what finish charges as own_cost, so the tests that check a cost
// depend on the exact spelling of their sources.
SourceText text(std::string_view s) { return SourceText(std::string(s)); }

// Pins opcode numbers, names and operand roles for a sample of rows. Inserting an instruction in
// the middle of the enum shifts the numbers after it, and the first sampled row past the insertion
// fails.
TEST(Bytecode, TableNumbersAndShapes)
{
    struct Case {
        OpCode code;
        int number;
        std::string_view name;
        OpShape shape;
    };
    const Case cases[] = {
        { OpCode::Undef, 0, "Undef", { Operand::None, Operand::None, Operand::None } },
        { OpCode::Num, 4, "Num", { Operand::F64, Operand::None, Operand::None } },
        { OpCode::ConstAssign, 20, "ConstAssign", {} },
        { OpCode::HasPrivate, 42, "HasPrivate", {} },
        { OpCode::Call, 43, "Call", { Operand::U32, Operand::Text, Operand::None } },
        { OpCode::Add, 53, "Add", {} },
        { OpCode::BitXor, 64, "BitXor", {} },
        { OpCode::Ge, 72, "Ge", {} },
        { OpCode::In, 73, "In", {} },
        { OpCode::Typeof, 81, "Typeof", {} },
        { OpCode::Concat, 87, "Concat", { Operand::U32, Operand::None, Operand::None } },
        { OpCode::OptCheck, 95, "OptCheck", { Operand::Target, Operand::U32, Operand::None } },
        { OpCode::EndFinally, 100, "EndFinally", { Operand::Slot, Operand::Slot, Operand::None } },
        { OpCode::IterResult, 113, "IterResult", { Operand::Target, Operand::None, Operand::None } },
        { OpCode::DefineMethod, 121, "DefineMethod", { Operand::Name, Operand::Kind, Operand::Flag } },
        { OpCode::Class, 134, "Class", { Operand::Child, Operand::Flag, Operand::None } },
        { OpCode::TemplateObj, 140, "TemplateObj", { Operand::Template, Operand::None, Operand::None } },
        { OpCode::Debugger, 146, "Debugger", {} },
        { OpCode::DynImport, 149, "DynImport", {} },
    };
    for (const auto& c : cases) {
        // Names the row in a failure message; the loop would otherwise report only the differing
        // values.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(c.code), c.number);
        EXPECT_EQ(op_name(c.code), c.name);
        EXPECT_EQ(op_shape(c.code).first, c.shape.first);
        EXPECT_EQ(op_shape(c.code).second, c.shape.second);
        EXPECT_EQ(op_shape(c.code).third, c.shape.third);
    }

    // Exactly the thirteen jump-carrying instructions carry a target.
    int jumps = 0;
    // Casting every index below OP_COUNT to an OpCode relies on the numbering having no gaps. Each
    // true result adds one to the count, so a new jump instruction has to raise the expected total
    // too.
    for (std::size_t i = 0; i < OP_COUNT; ++i)
        jumps += is_jump(static_cast<OpCode>(i));
    EXPECT_EQ(jumps, 13);
}

// Numeric operands compare as doubles, not as bit patterns: NaN differs from itself and 0.0 equals
// -0.0. The other instructions compare by code and by all three operands.
TEST(Bytecode, OpEquality)
{
    double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(Op::num(nan).eq(Op::num(nan)));
    EXPECT_TRUE(Op::num(0.0).eq(Op::num(-0.0)));
    EXPECT_TRUE(Op::num(2.5).eq(Op::num(2.5)));
    // Since eq cannot tell the two zeros apart, the sign bit is read directly to show that storing
    // the number keeps it.
    EXPECT_TRUE(std::signbit(Op::num(-0.0).number()));
    EXPECT_TRUE(Op::make(OpCode::Call, 2, 7).eq(Op::make(OpCode::Call, 2, 7)));
    EXPECT_FALSE(Op::make(OpCode::Call, 2, 7).eq(Op::make(OpCode::Call, 2, 8)));
    EXPECT_FALSE(Op::make(OpCode::Load, 1).eq(Op::make(OpCode::Store, 1)));
    // These two differ only in the third operand, so a comparison that stopped after the second
    // would wrongly pass them as equal.
    EXPECT_FALSE(Op::make(OpCode::ClassMethod, 1, 0, 1).eq(Op::make(OpCode::ClassMethod, 1, 0, 0)));
}

// Emits eight instructions, with top bound at index 0 and end at index 5. Until finish runs, a
// jump's first operand holds a label, and finish replaces it with the index the label was bound
// to.
TEST(Bytecode, LabelsPositionsAndFinish)
{
    Compiler compiler("main.js");
    compiler.push_state(FState(FnKind::Normal, false));
    auto top = compiler.new_label();
    auto end = compiler.new_label();
    compiler.bind(top);
    compiler.emit_at(Op::make(OpCode::True), 3, 5);
    // A forward jump: end has no index yet, so this instruction (index 1) can only be resolved in
    // finish.
    compiler.emit_jump(Op::make(OpCode::JumpIfFalse, end));
    // Applies to the next emitted instruction only. The first Nop (index 2) gets 9:1, and the
    // second (index 3) falls back to 3:5 from emit_at.
    compiler.set_pending_pos(Pos { 9, 1 });
    compiler.emit(Op::make(OpCode::Nop));
    compiler.emit(Op::make(OpCode::Nop));
    compiler.emit_jump(Op::make(OpCode::Jump, top));
    compiler.bind(end);
    // Because end was bound just before, this instruction sits at index 5 and targets itself. Its
    // second operand, 1, must survive label resolution unchanged.
    compiler.emit_jump(Op::make(OpCode::EnterTry, end, 1));
    compiler.emit(Op::make(OpCode::Undef));
    compiler.emit(Op::make(OpCode::Return));
    auto code = compiler.finish("f", true, 0, 0, text("function f() {}"));

    // Forward and backward jumps hold instruction indices; other operands untouched.
    EXPECT_EQ(code->ops[1].a, 5U);
    EXPECT_EQ(code->ops[4].a, 0U);
    EXPECT_EQ(code->ops[5].a, 5U);
    EXPECT_EQ(code->ops[5].b, 1U);
    // The pending position serves one instruction; then the current one returns.
    EXPECT_EQ(code->positions[2], (Pos { 9, 1 }));
    EXPECT_EQ(code->positions[3], (Pos { 3, 5 }));
    EXPECT_EQ(code->positions.size(), code->ops.size());
    EXPECT_EQ(*code->file, "main.js");
    EXPECT_EQ(code->name, "f");
    // "function f() {}" is 15 bytes long and the unit has no children to subtract.
    EXPECT_EQ(code->own_cost, 15U);
}

// With no labels to resolve, finish must leave the operands alone. It does not check them against
// the tables either: DefineMethod names constant 7 although this unit has no constants.
TEST(Bytecode, UnitWithoutJumpsKeepsOperands)
{
    Compiler compiler("x.js");
    compiler.push_state(FState(FnKind::Arrow, true));
    compiler.emit(Op::make(OpCode::Arg, 3));
    compiler.emit(Op::make(OpCode::DefineMethod, 7, 2, 1));
    auto code = compiler.finish("", true, 0, 0, text(""));
    EXPECT_TRUE(code->ops[0].eq(Op::make(OpCode::Arg, 3)));
    EXPECT_TRUE(code->ops[1].eq(Op::make(OpCode::DefineMethod, 7, 2, 1)));
    EXPECT_TRUE(code->strict);
    EXPECT_EQ(code->kind, FnKind::Arrow);
}

TEST(Bytecode, DefectsPanic)
{
    {
        Compiler compiler("x.js");
        compiler.push_state(FState(FnKind::Normal, false));
        // The label is created but never bound, so finish has no index to put in its place.
        compiler.emit_jump(Op::make(OpCode::Jump, compiler.new_label()));
        EXPECT_THROW(compiler.finish("", true, 0, 0, text("")), Panic);
    }
    {
        Compiler compiler("x.js");
        compiler.push_state(FState(FnKind::Normal, false));
        auto label = compiler.new_label();
        compiler.bind(label);
        // The label is bound, but the first operand of Load is a local slot and not a target. The
        // panic has to come from finish, as emit_jump runs outside the EXPECT_THROW.
        compiler.emit_jump(Op::make(OpCode::Load, label));
        EXPECT_THROW(compiler.finish("", true, 0, 0, text("")), Panic);
    }
}

TEST(Bytecode, OwnCostAndListing)
{
    // A 10-byte program defining a 4-byte function costs 6; a class whose children's
    // sources exceed the unit's own text costs 0.
    Compiler compiler("p.js");
    compiler.push_state(FState(FnKind::Normal, false));
    compiler.state().is_program = true;
    // States nest: from here emission goes to the arrow function, until finish closes it and makes
    // the program state current again.
    compiler.push_state(FState(FnKind::Arrow, false));
    compiler.state().local_names.push_back(JsStr("a"));
    // Runs parallel to local_names. The true flag is what the listing shows as the star in "0:a*".
    compiler.state().cell_slots.push_back(true);
    compiler.emit_at(Op::make(OpCode::Load, 0), 1, 5);
    compiler.emit(Op::make(OpCode::Return));
    auto child = compiler.finish("g", true, 1, 1, text("a=>a"));
    // finish returns the unit without attaching it to the enclosing state, so the parent's list is
    // filled by hand. Closure 0 below refers to this entry.
    compiler.state().children.push_back(child);
    compiler.emit_at(Op::make(OpCode::Closure, 0), 1, 1);
    compiler.emit(Op::make(OpCode::GetProp, compiler.str_const("x")));
    compiler.emit(Op::make(OpCode::Const, compiler.add_const(Value::bigint(*BigInt::parse_digits("12", 10)))));
    // NO_TEXT stands for a call without a text constant and is listed as "-"; the next call
    // carries constant 0 and is listed as 0:"x".
    compiler.emit(Op::make(OpCode::Call, 0, NO_TEXT));
    compiler.emit(Op::make(OpCode::Call, 1, compiler.str_const("x")));
    compiler.emit(Op::num(-0.0));
    compiler.emit(Op::make(OpCode::Return));
    // Asking for the same string again returns its existing index, so the constant table keeps
    // just "x" at 0 and 12n at 1.
    EXPECT_EQ(compiler.str_const("x"), 0U);
    auto program = compiler.finish("", true, 0, 0, text("(a=>a).x;;"));
    EXPECT_EQ(program->own_cost, 6U);
    EXPECT_EQ(child->local_count, 1U);

    // Compares the whole listing, so indentation and spacing count as well. The child unit follows
    // its parent's instructions, indented one level deeper.
    EXPECT_EQ(disassemble(*program), "unit \"\" Normal program params 0 simple length 0 locals 0 own_cost 6\n"
                                     "  consts: 0:\"x\" 1:12n\n"
                                     "     0 @1:1 Closure child 0\n"
                                     "     1 @1:1 GetProp 0:\"x\"\n"
                                     "     2 @1:1 Const 1:12n\n"
                                     "     3 @1:1 Call 0 -\n"
                                     "     4 @1:1 Call 1 0:\"x\"\n"
                                     "     5 @1:1 Num 0 (-0)\n"
                                     "     6 @1:1 Return\n"
                                     "    child 0:\n"
                                     "    unit \"g\" Arrow params 1 simple length 1 locals 1 own_cost 4\n"
                                     "      locals: 0:a*\n"
                                     "         0 @1:5 Load 0:a\n"
                                     "         1 @1:5 Return\n");

    // Both methods carry the full 18-byte class text as their source. The children add up to 36
    // bytes against the unit's 19, and the cost must stop at 0 instead of going below it.
    Compiler classes("c.js");
    classes.push_state(FState(FnKind::Normal, false));
    for (int i = 0; i < 2; ++i) {
        classes.push_state(FState(FnKind::Method, true));
        auto method = classes.finish("m", true, 0, 0, text("class A { m() {} }"));
        classes.state().children.push_back(method);
    }
    EXPECT_EQ(classes.finish("", true, 0, 0, text("class A { m() {} };"))->own_cost, 0U);
}

} // namespace
} // namespace hv::jsvm
