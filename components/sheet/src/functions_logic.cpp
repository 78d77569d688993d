// Logical and information functions. The choosers (IF, IFS, IFERROR, IFNA, SWITCH,
// CHOOSE) evaluate only the arguments they need and hand back the chosen argument's
// operand unchanged, so a chosen range stays a range.
#include <cmath>
#include <cstdint>
#include <limits>

#include "function_families.hpp"
#include "saturate.hpp"

namespace hv::sheet::functions {

namespace {

Operand boolean(bool b)
{
    return Value::boolean(b);
}

Operand error(ErrorKind kind)
{
    return Operand::error(kind);
}

// AND, OR and XOR: numbers and booleans counted, texts and empties ignored, the first
// error the result. Returns the count of TRUE values and of all counted values.
std::expected<std::pair<std::size_t, std::size_t>, ErrorKind> truths(const Args& args)
{
    std::size_t true_count = 0;
    std::size_t counted = 0;
    for (const Value& v : args.values()) {
        switch (v.kind()) {
        case Value::Kind::Number:
            ++counted;
            // The comparison adds 1 or 0, so any nonzero number, negative ones included, counts as
            // TRUE.
            true_count += *v.if_number() != 0;
            break;
        case Value::Kind::Bool:
            ++counted;
            true_count += *v.if_bool();
            break;
        case Value::Kind::Error: return std::unexpected(*v.if_error());
        default: break;
        }
    }
    // With nothing to count the result is "#VALUE!"; otherwise AND would find 0 == 0 and report
    // TRUE.
    if (counted == 0)
        return std::unexpected(ErrorKind::Value);
    return std::pair(true_count, counted);
}

// Returns the address of its parameter, so the result is valid only as long as the value passed
// in. f_iserror passes a temporary, which lives to the end of the full expression, and only
// compares the pointer with null.
const Value* error_of(const Value& v)
{
    return v.if_error() ? &v : nullptr;
}

} // namespace

Operand f_and(const Args& args)
{
    auto t = truths(args);
    return t ? boolean(t->first == t->second) : error(t.error());
}

Operand f_or(const Args& args)
{
    auto t = truths(args);
    return t ? boolean(t->first > 0) : error(t.error());
}

// TRUE for an odd number of TRUE values, so three of them give TRUE and two give FALSE.
Operand f_xor(const Args& args)
{
    auto t = truths(args);
    return t ? boolean(t->first % 2 == 1) : error(t.error());
}

Operand f_not(const Args& args)
{
    auto b = args.boolean(0);
    return b ? boolean(!*b) : error(b.error());
}

Operand f_true(const Args&)
{
    return boolean(true);
}

Operand f_false(const Args&)
{
    return boolean(false);
}

Operand f_na(const Args&)
{
    return error(ErrorKind::NA);
}

Operand f_if(const Args& args)
{
    // 1. The condition.
    auto condition = args.boolean(0);
    if (!condition)
        return error(condition.error());

    // 2. and 3. The branch taken; an omitted branch is 0, a missing one the condition.
    std::size_t branch = *condition ? 1 : 2;
    // IF(FALSE, 5) has no argument 2 and gives FALSE, whereas IF(TRUE, , 5) has an omitted
    // argument 1 and gives 0.
    if (args.absent(branch))
        return boolean(*condition);
    if (args.omitted(branch))
        return Value::number(0);
    return args.operand(branch);
}

// Takes condition and result pairs in order and stops at the first TRUE or the first error. A last
// condition without a result is never read, and running out of pairs gives "#N/A".
Operand f_ifs(const Args& args)
{
    for (std::size_t k = 0; k + 1 < args.count(); k += 2) {
        auto condition = args.boolean(k);
        if (!condition)
            return error(condition.error());
        if (*condition)
            return args.operand(k + 1);
    }
    return error(ErrorKind::NA);
}

Operand f_switch(const Args& args)
{
    // 1. The value switched on.
    Value subject = args.value(0);
    if (subject.if_error())
        return Operand(subject);

    // 2. The first pair whose value equals it.
    std::size_t k = 1;
    // The loop runs only while a full pair remains, which leaves k on a lone last argument if
    // there is one. With four arguments k stops at 3, the default; with three it also stops at 3,
    // now past the end, and there is no default. A pair that cannot be compared counts as no
    // match.
    for (; k + 1 < args.count(); k += 2) {
        auto order = value::formula_compare(subject, args.value(k));
        if (order && *order == 0)
            return args.operand(k + 1);
    }

    // 3. A default left over, or no match.
    if (k < args.count())
        return args.operand(k);
    return error(ErrorKind::NA);
}

Operand f_choose(const Args& args)
{
    auto index = args.num(0);
    if (!index)
        return error(index.error());
    std::int64_t i = saturate_to_i64(*index);
    // Argument 0 is the index itself, so the choices run from 1 to count - 1. Testing i < 1 first
    // means only positive values reach the unsigned cast.
    if (i < 1 || static_cast<std::uint64_t>(i) >= args.count())
        return error(ErrorKind::Value);
    return args.operand(static_cast<std::size_t>(i));
}

// Decides by the form of the first operand. An array goes back whole, whatever errors its elements
// hold, and a plain value is tested directly. Anything else is tested through a scalar made from a
// clone, so the original operand is still intact to be returned.
Operand f_iferror(const Args& args)
{
    Operand first = args.operand(0);
    if (first.if_array())
        return first;
    if (const Value* v = first.if_value())
        return v->if_error() ? args.operand(1) : first;
    if (args.eval().to_scalar(first.clone()).if_error())
        return args.operand(1);
    return first;
}

// Tests the first argument as a single value but returns it as an operand, so a range that is not
// "#N/A" comes back as a range. Other errors pass through unchanged.
Operand f_ifna(const Args& args)
{
    Value first = args.value(0);
    if (const ErrorKind* kind = first.if_error(); kind && *kind == ErrorKind::NA)
        return args.operand(1);
    return args.operand(0);
}

Operand f_isblank(const Args& args)
{
    return boolean(args.value(0).is_empty());
}

// TRUE for every error kind except "#N/A", which f_isna covers; f_iserror accepts both.
Operand f_iserr(const Args& args)
{
    Value v = args.value(0);
    const ErrorKind* kind = v.if_error();
    return boolean(kind && *kind != ErrorKind::NA);
}

Operand f_iserror(const Args& args)
{
    return boolean(error_of(args.value(0)) != nullptr);
}

Operand f_isna(const Args& args)
{
    Value v = args.value(0);
    const ErrorKind* kind = v.if_error();
    return boolean(kind && *kind == ErrorKind::NA);
}

Operand f_islogical(const Args& args)
{
    return boolean(args.value(0).if_bool() != nullptr);
}

Operand f_isnumber(const Args& args)
{
    return boolean(args.value(0).if_number() != nullptr);
}

Operand f_istext(const Args& args)
{
    return boolean(args.value(0).if_text() != nullptr);
}

Operand f_isnontext(const Args& args)
{
    return boolean(args.value(0).if_text() == nullptr);
}

Operand f_iseven(const Args& args)
{
    auto x = args.num(0);
    return x ? boolean(saturate_to_i64(*x) % 2 == 0) : error(x.error());
}

Operand f_isodd(const Args& args)
{
    auto x = args.num(0);
    // Compared with 0 and not with 1 because the remainder of a negative odd number is -1: -3 % 2
    // gives -1.
    return x ? boolean(saturate_to_i64(*x) % 2 != 0) : error(x.error());
}

// Errors and numbers pass through, booleans become 1 or 0, and what remains, text or an empty
// value, becomes 0.
Operand f_n(const Args& args)
{
    Value v = args.value(0);
    if (v.if_error())
        return v;
    if (const bool* b = v.if_bool())
        return Value::number(*b ? 1 : 0);
    if (v.if_number())
        return v;
    return Value::number(0);
}

Operand f_t(const Args& args)
{
    Value v = args.value(0);
    if (v.if_error() || v.if_text())
        return v;
    return Value::text("");
}

Operand f_type(const Args& args)
{
    if (args.count() == 0)
        return Value::number(1);
    Operand o = args.operand(0);
    // Arrays are recognised before the operand is moved into to_scalar, which would reduce them to
    // one value. Numbers and empty values share the default code 1.
    if (o.if_array())
        return Value::number(64);
    switch (args.eval().to_scalar(std::move(o)).kind()) {
    case Value::Kind::Text: return Value::number(2);
    case Value::Kind::Bool: return Value::number(4);
    case Value::Kind::Error: return Value::number(16);
    default: return Value::number(1);
    }
}

// Gives the number of an error kind, and "#N/A" when the value is no error. A circular reference
// has no number of its own and shares 4 with "#REF!".
Operand f_error_type(const Args& args)
{
    const Value v = args.value(0);
    const ErrorKind* kind = v.if_error();
    if (!kind)
        return error(ErrorKind::NA);
    switch (*kind) {
    case ErrorKind::Null: return Value::number(1);
    case ErrorKind::Div0: return Value::number(2);
    case ErrorKind::Value: return Value::number(3);
    case ErrorKind::Ref: return Value::number(4);
    case ErrorKind::Name: return Value::number(5);
    case ErrorKind::Num: return Value::number(6);
    case ErrorKind::NA: return Value::number(7);
    case ErrorKind::Circular: return Value::number(4);
    }
    // Reached only by a kind that no case above names; it gives the function a result on every
    // path.
    return Value::number(4);
}

} // namespace hv::sheet::functions
