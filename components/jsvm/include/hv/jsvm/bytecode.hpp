// Bytecode: the units the compiler produces and the interpreter runs. A `Code` is one
// function, class constructor, class initializer or program: a flat vector of `Op`
// instructions for a stack machine with one source position per instruction, its
// constant pool, the units defined directly inside it, and the layout of its local slots
// and captured cells. A finished `Code` is shared and never changed, apart from the two
// run-time caches (`template_cache`, `started`).
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/jsvm/token.hpp"
#include "hv/jsvm/value.hpp"

namespace hv::jsvm {

// Operation codes, numbered by their order in ops.def.
enum class OpCode : std::uint8_t {
#define HV_JS_OP(name, a, b, c) name,
#include "hv/jsvm/ops.def"
#undef HV_JS_OP
};

inline constexpr std::size_t OP_COUNT = 150;

// What an operand means: how the disassembler shows it and how the checkers read it.
enum class Operand : std::uint8_t {
    None,
    F64,      // the number of `Num`
    Const,    // an index into `consts`
    Name,     // an index into `consts` of an identifier or property name
    Text,     // an index into `consts` of an expression's text for messages, or NO_TEXT
    Slot,     // a local slot
    Capture,  // a captured-cell index
    Target,   // an instruction index (a label index until `finish`)
    Child,    // an index into `children`
    Template, // an index into `templates`
    U32,      // a count or index of the instruction's own
    Kind,     // a small kind (u8)
    Flag,     // a bool
};

// The operand written for "no text"; every value from NO_TEXT_MIN up means the same.
inline constexpr std::uint32_t NO_TEXT = 4'294'967'295U;
inline constexpr std::uint32_t NO_TEXT_MIN = 4'294'967'294U;

// The name of an operation ("GetProp") and the roles of its three operands.
std::string_view op_name(OpCode code);
struct OpShape {
    Operand first;
    Operand second;
    Operand third;
};
OpShape op_shape(OpCode code);
// Whether the first operand is a jump target that `finish` patches.
bool is_jump(OpCode code);

// One instruction: an operation code and up to three operands, by value. The first two
// operands are u32 words; the third (only ever a kind or flag) a byte. `Num` keeps its
// f64 across both words.
struct Op {
    OpCode code = OpCode::Nop;
    std::uint8_t c = 0;
    std::uint32_t a = 0;
    std::uint32_t b = 0;

    static constexpr Op make(OpCode code, std::uint32_t a = 0, std::uint32_t b = 0, std::uint8_t c = 0)
    {
        return Op { code, c, a, b };
    }
    static Op num(double value)
    {
        auto bits = std::bit_cast<std::uint64_t>(value);
        return make(OpCode::Num, static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32));
    }
    double number() const { return std::bit_cast<double>(static_cast<std::uint64_t>(b) << 32 | a); }

    // Same operation and equal operands; `Num` compares its numbers (NaN unequal to
    // itself, 0 equal to -0).
    bool eq(const Op& other) const;
};

// The kind of a function unit.
enum class FnKind : std::uint8_t {
    Normal = 0,
    Arrow = 1,
    Getter = 2,
    Setter = 3,
    Method = 4,
    BaseConstructor = 5,
    DerivedConstructor = 6,
    // The two compiler-made class initializers (instance members, static members).
    Initializer = 7,
};
std::string_view fn_kind_name(FnKind kind);

// Where one captured cell of a new closure comes from, read against the frame that makes
// the closure: one of its local (cell) slots, or one of its own captured cells.
struct Capture {
    enum class From : std::uint8_t { Local, Outer };
    From from = From::Local;
    std::uint32_t index = 0;

    friend bool operator==(const Capture&, const Capture&) = default;
};

struct Code;
using CodeRef = std::shared_ptr<const Code>;

// A tagged template site: cooked strings (absent where an escape is invalid) and raw
// strings.
struct TemplateSite {
    std::vector<std::optional<JsStr>> cooked;
    std::vector<JsStr> raw;
};

// The source text of a unit: a span of its compilation's program text. Every unit of one
// compilation shares that one text, so nested functions cost no copy of their source.
class SourceText {
public:
    SourceText() = default;
    // The whole of `text`.
    explicit SourceText(std::string text);
    // `length` bytes of `whole` from `offset`, clamped to it.
    SourceText(std::shared_ptr<const std::string> whole, std::size_t offset, std::size_t length);

    std::string_view view() const
    {
        return m_whole ? std::string_view(*m_whole).substr(m_offset, m_length) : std::string_view();
    }
    std::size_t size() const { return m_length; }
    // The program text the span lies in (null for an empty source made without one).
    const std::shared_ptr<const std::string>& whole() const { return m_whole; }

private:
    std::shared_ptr<const std::string> m_whole;
    std::size_t m_offset = 0;
    std::size_t m_length = 0;
};

struct Code {
    Code() = default;
    explicit Code(JsStr name_) : name(std::move(name_)) { }

    std::vector<Op> ops;
    std::vector<Pos> positions; // one per instruction
    std::vector<Value> consts;
    std::vector<CodeRef> children;
    std::vector<JsStr> local_names;
    std::vector<bool> cell_slots;
    std::uint32_t local_count = 0;
    std::vector<Capture> captures;
    std::vector<JsStr> capture_names;
    std::vector<TemplateSite> templates;
    // One entry per template site: absent until the interpreter makes the site's frozen
    // strings array, then that array (an object value) for good.
    mutable std::vector<std::optional<Value>> template_cache;
    bool simple_params = true;
    std::uint32_t param_count = 0;
    std::optional<std::uint32_t> this_slot;
    std::optional<std::uint32_t> new_target_slot;
    std::optional<std::uint32_t> home_slot;
    std::optional<std::uint32_t> fn_slot;
    std::optional<std::uint32_t> arguments_slot;
    JsStr name;
    std::shared_ptr<const std::string> file;
    SourceText source;
    std::uint32_t length = 0;
    // Bytes of `source` not inside a child's source; charged on the first activation.
    std::uint64_t own_cost = 0;
    mutable bool started = false;
    bool is_async = false;
    bool is_generator = false;
    bool strict = false;
    bool is_program = false;
    FnKind kind = FnKind::Normal;
};

// A readable listing of a unit and, indented under it, every unit inside it: the
// header (name, kind, flags, counts, own cost), locals (cells marked), captures,
// constants, template sites, then one line per instruction with its index, position,
// name and operands (names, texts and constants shown beside their indices). Walks the
// children with its own stack, so unit nesting costs no native stack.
std::string disassemble(const Code& code);

} // namespace hv::jsvm
