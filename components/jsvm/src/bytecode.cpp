/*
 * Renders compiled units as a readable listing and supplies the lookups that tell, for each
 * operation, its name and what its operand words mean. Both lookup tables are expanded from one
 * operation list and reached through one checked index, so the listing and the jump test rely on
 * the same operand shapes. A listing starts at a root unit and walks its children with an explicit
 * stack, appending everything to one string: a unit's header and tables first, then its
 * instructions. The rest is small support: source ranges that share ownership of one text, and
 * instruction comparison.
 */
#include "hv/jsvm/bytecode.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "hv/base/assert.hpp"
#include "hv/jsvm/ast.hpp"
#include "hv/jsvm/bigint.hpp"
#include "hv/jsvm/numconv.hpp"

namespace hv::jsvm {

namespace {

// Entries stand in the order of ops.def, so OpCode values must follow that same order. A surplus
// entry fails to compile, but a shortfall would silently leave empty names at the end.
constexpr std::array<std::string_view, OP_COUNT> op_names = {
#define HV_JS_OP(name, a, b, c) #name,
#include "hv/jsvm/ops.def"
#undef HV_JS_OP
};

// The a, b and c of a list entry become the roles of an instruction's a, b and c words.
constexpr std::array<OpShape, OP_COUNT> op_shapes = {
#define HV_JS_OP(name, a, b, c) OpShape { Operand::a, Operand::b, Operand::c },
#include "hv/jsvm/ops.def"
#undef HV_JS_OP
};

std::size_t op_index(OpCode code)
{
    auto index = static_cast<std::size_t>(code);
    HV_ASSERT(index < OP_COUNT, "operation code out of range");
    return index;
}

// A constant as the listings show it: strings quoted, BigInts with their "n".
std::string const_text(const Value& value)
{
    switch (value.tag()) {
    case Value::Tag::String:
        return ast::quote(value.as_string().text());
    case Value::Tag::BigInt:
        return value.as_bigint().to_str_radix(10) + "n";
    case Value::Tag::Number:
        return numconv::number_to_string(value.as_number());
    case Value::Tag::Undefined:
        return "undefined";
    case Value::Tag::Null:
        return "null";
    case Value::Tag::Bool:
        return value.as_bool() ? "true" : "false";
    default:
        return "<value>";
    }
}

// An index with what it names (or "?" when out of range): " 3:name".
void write_indexed(std::string& out, std::string_view prefix, std::uint32_t word, std::string_view shown)
{
    // The prefix keeps number spaces apart: capture 2 named x gives " ^2:x", while local slot 2
    // gives " 2:x".
    fmt::format_to(std::back_inserter(out), " {}{}:{}", prefix, word, shown);
}

// One operand: its number, and beside indices into the constant pool the constant.
void write_operand(std::string& out, const Code& code, const Op& op, Operand role, std::uint32_t word)
{
    switch (role) {
    case Operand::None:
        return;
    case Operand::F64:
        out += ' ';
        out += numconv::number_to_string(op.number());
        // Negative zero compares equal to 0, so only the sign bit can tell the two apart.
        if (op.number() == 0 && std::signbit(op.number()))
            out += " (-0)";
        return;
    case Operand::Text:
        // Words from NO_TEXT_MIN up mean that there is no text. They must be caught before the
        // fallthrough, or they would be looked up as constant indices.
        if (word >= NO_TEXT_MIN) {
            out += " -";
            return;
        }
        [[fallthrough]];
    case Operand::Const:
    case Operand::Name:
        // The chosen text is a temporary string that lives until the call ends, which is long
        // enough for the view parameter.
        write_indexed(out, "", word, word < code.consts.size() ? const_text(code.consts[word]) : "?");
        return;
    case Operand::Slot:
        write_indexed(out, "", word, word < code.local_names.size() ? code.local_names[word].text() : "?");
        return;
    case Operand::Capture:
        write_indexed(out, "^", word, word < code.capture_names.size() ? code.capture_names[word].text() : "?");
        return;
    case Operand::Target:
        fmt::format_to(std::back_inserter(out), " ->{}", word);
        return;
    case Operand::Child:
        fmt::format_to(std::back_inserter(out), " child {}", word);
        return;
    case Operand::Template:
        fmt::format_to(std::back_inserter(out), " template {}", word);
        return;
    case Operand::U32:
    case Operand::Kind:
        fmt::format_to(std::back_inserter(out), " {}", word);
        return;
    case Operand::Flag:
        out += word ? " true" : " false";
        return;
    }
}

// Writes one unit without its children; empty tables get no line at all. Side tables are checked
// against their own length, so a shorter one costs detail in the listing rather than an
// out-of-range read.
void write_unit(std::string& out, const Code& code, const std::string& indent)
{
    // Header: name, kind and flags, parameter layout, counts.
    fmt::format_to(std::back_inserter(out), "{}unit {} {}", indent, ast::quote(code.name.text()),
                   fn_kind_name(code.kind));
    if (code.is_program)
        out += " program";
    if (code.strict)
        out += " strict";
    if (code.is_async)
        out += " async";
    if (code.is_generator)
        out += " generator";
    fmt::format_to(std::back_inserter(out), " params {}{} length {} locals {} own_cost {}\n", code.param_count,
                   code.simple_params ? " simple" : "", code.length, code.local_count, code.own_cost);

    // Locals (cells marked with *) and the hidden-binding slots.
    if (!code.local_names.empty()) {
        fmt::format_to(std::back_inserter(out), "{}  locals:", indent);
        for (std::size_t i = 0; i < code.local_names.size(); ++i) {
            // A slot beyond the end of cell_slots is shown as a plain local.
            bool cell = i < code.cell_slots.size() && code.cell_slots[i];
            fmt::format_to(std::back_inserter(out), " {}:{}{}", i, code.local_names[i].text(), cell ? "*" : "");
        }
        out += '\n';
    }
    if (!code.captures.empty()) {
        fmt::format_to(std::back_inserter(out), "{}  captures:", indent);
        for (std::size_t i = 0; i < code.captures.size(); ++i) {
            const auto& capture = code.captures[i];
            // After the equals sign comes the origin: "local 3" is a slot number, "outer ^3" a
            // capture number.
            fmt::format_to(std::back_inserter(out), " ^{}:{}={}{}", i,
                           i < code.capture_names.size() ? code.capture_names[i].text() : std::string_view("?"),
                           capture.from == Capture::From::Local ? "local " : "outer ^", capture.index);
        }
        out += '\n';
    }
    if (!code.consts.empty()) {
        fmt::format_to(std::back_inserter(out), "{}  consts:", indent);
        for (std::size_t i = 0; i < code.consts.size(); ++i)
            fmt::format_to(std::back_inserter(out), " {}:{}", i, const_text(code.consts[i]));
        out += '\n';
    }
    for (std::size_t i = 0; i < code.templates.size(); ++i) {
        fmt::format_to(std::back_inserter(out), "{}  template {}:", indent, i);
        const auto& site = code.templates[i];
        for (std::size_t j = 0; j < site.raw.size(); ++j) {
            // The nullopt branch makes this expression a temporary optional, which the const
            // reference keeps alive for the loop body. A missing cooked string, as a tagged
            // template has for an invalid escape, is printed as "-".
            const auto& cooked = j < site.cooked.size() ? site.cooked[j] : std::nullopt;
            fmt::format_to(std::back_inserter(out), " {}/{}", cooked ? ast::quote(cooked->text()) : "-",
                           ast::quote(site.raw[j].text()));
        }
        out += '\n';
    }

    // Instructions.
    for (std::size_t i = 0; i < code.ops.size(); ++i) {
        const Op& op = code.ops[i];
        // An instruction without a recorded position is shown at 0:0.
        Pos pos = i < code.positions.size() ? code.positions[i] : Pos { 0, 0 };
        fmt::format_to(std::back_inserter(out), "{}  {:>4} @{}:{} {}", indent, i, pos.line, pos.col,
                       op_name(op.code));
        // Operands with the role None print nothing, so an operation without operands is just its
        // name.
        auto shape = op_shape(op.code);
        write_operand(out, code, op, shape.first, op.a);
        write_operand(out, code, op, shape.second, op.b);
        write_operand(out, code, op, shape.third, op.c);
        out += '\n';
    }
}

} // namespace

std::string_view op_name(OpCode code) { return op_names[op_index(code)]; }

OpShape op_shape(OpCode code) { return op_shapes[op_index(code)]; }

// The length is read from the stored string because the parameter has been moved from. This needs
// m_whole to be declared before m_length in the class.
SourceText::SourceText(std::string text)
    : m_whole(std::make_shared<const std::string>(std::move(text)))
    , m_length(m_whole->size())
{
}

SourceText::SourceText(std::shared_ptr<const std::string> whole, std::size_t offset, std::size_t length)
    : m_whole(std::move(whole))
{
    // Clamps the range to the text, with a null text counting as empty. For size 10, offset 8 and
    // length 5 give 8 and 2, while offset 12 gives 10 and 0. Clamping the offset first keeps the
    // subtraction from wrapping around.
    std::size_t size = m_whole ? m_whole->size() : 0;
    m_offset = std::min(offset, size);
    m_length = std::min(length, size - m_offset);
}

// Only the first operand is examined, so a jump has to carry its target in word a.
bool is_jump(OpCode code) { return op_shape(code).first == Operand::Target; }

bool Op::eq(const Op& other) const
{
    if (code != other.code)
        return false;
    if (code == OpCode::Num)
        return number() == other.number();
    return a == other.a && b == other.b && c == other.c;
}

std::string_view fn_kind_name(FnKind kind)
{
    switch (kind) {
    case FnKind::Normal:
        return "Normal";
    case FnKind::Arrow:
        return "Arrow";
    case FnKind::Getter:
        return "Getter";
    case FnKind::Setter:
        return "Setter";
    case FnKind::Method:
        return "Method";
    case FnKind::BaseConstructor:
        return "BaseConstructor";
    case FnKind::DerivedConstructor:
        return "DerivedConstructor";
    case FnKind::Initializer:
        return "Initializer";
    }
    HV_UNREACHABLE("unknown function kind");
}

std::string disassemble(const Code& code)
{
    // Depth-first, each unit before its children, children in order.
    std::string out;
    // A unit waiting to be written. The pointer is borrowed from the tree under the root, which
    // must stay unchanged during the walk.
    struct Pending {
        const Code* code;
        std::size_t depth;
        std::size_t index; // place among its parent's children
        bool has_parent;
    };
    std::vector<Pending> stack { { &code, 0, 0, false } };
    while (!stack.empty()) {
        // Copied out, since pop_back destroys the element and the pushes below may reallocate the
        // stack.
        auto item = stack.back();
        stack.pop_back();
        std::string indent(item.depth * 4, ' ');
        if (item.has_parent)
            fmt::format_to(std::back_inserter(out), "{}child {}:\n", indent, item.index);
        write_unit(out, *item.code, indent);
        // Pushed last to first so that child 0 is popped next. With children 0, 1 and 2, the whole
        // subtree of 0 is written before 1 begins. The countdown form also copes with zero
        // children, although the index is unsigned.
        for (std::size_t i = item.code->children.size(); i-- > 0;)
            stack.push_back({ item.code->children[i].get(), item.depth + 1, i, true });
    }
    return out;
}

} // namespace hv::jsvm
