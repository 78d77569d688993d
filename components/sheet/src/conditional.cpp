/*
 * Describes how conditional formats are written to and read from JSON. A CondFormat holds its
 * ranges, one rule and a stop flag that may be missing. The rule is a tagged union: the tag names
 * the kind, and the kind decides which members follow. Cfvo is a second tagged union, in which Min
 * and Max carry nothing and the other four alternatives carry one value each. The enumerations are
 * written as words, so stored data does not depend on the numeric order of the enumerators.
 */
#include "hv/sheet/conditional.hpp"

#include "hv/json/record.hpp"
#include "json_forms.hpp"

namespace hv::sheet::conditional {

// The words in these tables and the tags in the unions below are the stored spelling: changing one
// makes data written with the former spelling unreadable, even if the C++ name stays. A new
// enumerator needs its pair here, and a new kind of rule needs both its own member list and an
// entry in the Rule union. Members marked or_default, such as reverse and show_value of IconSet,
// may be absent from the data and then read as their defaults.
HV_SHEET_ENUM(CellOp,
    { CellOp::Between, "Between" },
    { CellOp::NotBetween, "NotBetween" },
    { CellOp::Equal, "Equal" },
    { CellOp::NotEqual, "NotEqual" },
    { CellOp::Greater, "Greater" },
    { CellOp::Less, "Less" },
    { CellOp::GreaterEqual, "GreaterEqual" },
    { CellOp::LessEqual, "LessEqual" })

HV_SHEET_ENUM(TextOp,
    { TextOp::Contains, "Contains" },
    { TextOp::NotContains, "NotContains" },
    { TextOp::BeginsWith, "BeginsWith" },
    { TextOp::EndsWith, "EndsWith" })

HV_SHEET_ENUM(Period,
    { Period::Yesterday, "Yesterday" },
    { Period::Today, "Today" },
    { Period::Tomorrow, "Tomorrow" },
    { Period::Last7Days, "Last7Days" },
    { Period::LastWeek, "LastWeek" },
    { Period::ThisWeek, "ThisWeek" },
    { Period::NextWeek, "NextWeek" },
    { Period::LastMonth, "LastMonth" },
    { Period::ThisMonth, "ThisMonth" },
    { Period::NextMonth, "NextMonth" })

// Every member may be missing; an empty object changes nothing.
HV_JSON_RECORD(Dxf, "Dxf",
    HV_FIELD(bold).or_default(),
    HV_FIELD(italic).or_default(),
    HV_FIELD(underline).or_default(),
    HV_FIELD(color),
    HV_FIELD(fill))

HV_JSON_VARIANT(Cfvo::Min, "Cfvo::Min")
HV_JSON_VARIANT(Cfvo::Max, "Cfvo::Max")
HV_JSON_NEWTYPE(Cfvo::Num, HV_FIELD(value))
HV_JSON_NEWTYPE(Cfvo::Percent, HV_FIELD(value))
HV_JSON_NEWTYPE(Cfvo::Percentile, HV_FIELD(value))
HV_JSON_NEWTYPE(Cfvo::Formula, HV_FIELD(text))
HV_JSON_EXTERNAL_UNION(Cfvo, &Cfvo::data,
    unit_variant<Cfvo::Min>("Min"),
    unit_variant<Cfvo::Max>("Max"),
    newtype_variant<Cfvo::Num>("Num"),
    newtype_variant<Cfvo::Percent>("Percent"),
    newtype_variant<Cfvo::Percentile>("Percentile"),
    newtype_variant<Cfvo::Formula>("Formula"))

HV_JSON_VARIANT(CellIs, "Rule::CellIs", HV_FIELD(op), HV_FIELD(formulas), HV_FIELD(style))
HV_JSON_VARIANT(Text, "Rule::Text", HV_FIELD(op), HV_FIELD(text), HV_FIELD(style))
HV_JSON_VARIANT(Dates, "Rule::Dates", HV_FIELD(period), HV_FIELD(style))
HV_JSON_VARIANT(Duplicates, "Rule::Duplicates", HV_FIELD(unique), HV_FIELD(style))
HV_JSON_VARIANT(Top, "Rule::Top", HV_FIELD(bottom), HV_FIELD(rank), HV_FIELD(percent), HV_FIELD(style))
HV_JSON_VARIANT(Average, "Rule::Average", HV_FIELD(below), HV_FIELD(equal), HV_FIELD(style))
HV_JSON_VARIANT(Blanks, "Rule::Blanks", HV_FIELD(blanks), HV_FIELD(style))
HV_JSON_VARIANT(Errors, "Rule::Errors", HV_FIELD(errors), HV_FIELD(style))
HV_JSON_VARIANT(Expression, "Rule::Expression", HV_FIELD(formula), HV_FIELD(style))
HV_JSON_VARIANT(DataBar, "Rule::DataBar", HV_FIELD(color), HV_FIELD(min), HV_FIELD(max))
HV_JSON_VARIANT(ColorScale, "Rule::ColorScale", HV_FIELD(stops))
HV_JSON_VARIANT(IconSet, "Rule::IconSet", HV_FIELD(set), HV_FIELD(points), HV_FIELD(reverse).or_default(), HV_FIELD(show_value).or_default())

HV_JSON_EXTERNAL_UNION(Rule, &Rule::data,
    struct_variant<CellIs>("CellIs"),
    struct_variant<Text>("Text"),
    struct_variant<Dates>("Dates"),
    struct_variant<Duplicates>("Duplicates"),
    struct_variant<Top>("Top"),
    struct_variant<Average>("Average"),
    struct_variant<Blanks>("Blanks"),
    struct_variant<Errors>("Errors"),
    struct_variant<Expression>("Expression"),
    struct_variant<DataBar>("DataBar"),
    struct_variant<ColorScale>("ColorScale"),
    struct_variant<IconSet>("IconSet"))

HV_JSON_RECORD(CondFormat, "CondFormat", HV_FIELD(ranges), HV_FIELD(rule), HV_FIELD(stop_if_true).or_default())

} // namespace hv::sheet::conditional
