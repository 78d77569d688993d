// Conditional formats: the rules a sheet keeps in priority order, each tying one Rule
// to the rectangles it covers. A Rule is a condition with the partial style (Dxf) laid
// over the cells it matches, or a graded display (data bar, colour scale, icon set)
// scaled between thresholds (Cfvo). These are the records and their JSON form; the
// numbers of thresholds compare as doubles (0 equals -0, a NaN equals nothing).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "hv/json/forward.hpp"
#include "hv/sheet/address.hpp"
#include "hv/sheet/style.hpp"

namespace hv::sheet::conditional {

enum class CellOp : std::uint8_t { Between, NotBetween, Equal, NotEqual, Greater, Less, GreaterEqual, LessEqual };
HV_JSON_DECLARE_ENUM(CellOp);

enum class TextOp : std::uint8_t { Contains, NotContains, BeginsWith, EndsWith };
HV_JSON_DECLARE_ENUM(TextOp);

enum class Period : std::uint8_t { Yesterday, Today, Tomorrow, Last7Days, LastWeek, ThisWeek, NextWeek, LastMonth, ThisMonth, NextMonth };
HV_JSON_DECLARE_ENUM(Period);

// The partial style a matching rule lays over a cell.
struct Dxf {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<Color> color; // the font colour
    std::optional<Color> fill;
};
HV_JSON_DECLARE(Dxf);

// A threshold: "Min", "Max", {"Num": 10.0}, {"Percent": 50.0}, {"Percentile": 90.0} or
// {"Formula": "A1"}.
struct Cfvo {
    struct Min { };
    struct Max { };
    struct Num {
        double value;
    };
    struct Percent {
        double value;
    };
    struct Percentile {
        double value;
    };
    struct Formula {
        std::string text;
    };
    std::variant<Min, Max, Num, Percent, Percentile, Formula> data;
};
HV_JSON_DECLARE_VARIANT(Cfvo::Min);
HV_JSON_DECLARE_VARIANT(Cfvo::Max);
HV_JSON_DECLARE(Cfvo::Num);
HV_JSON_DECLARE(Cfvo::Percent);
HV_JSON_DECLARE(Cfvo::Percentile);
HV_JSON_DECLARE(Cfvo::Formula);
HV_JSON_DECLARE(Cfvo);

// The rule kinds. Formulas are kept as typed after "=".
struct CellIs {
    CellOp op = CellOp::Between;
    std::vector<std::string> formulas;
    Dxf style;
};
struct Text {
    TextOp op = TextOp::Contains;
    std::string text;
    Dxf style;
};
struct Dates {
    Period period = Period::Yesterday;
    Dxf style;
};
struct Duplicates {
    bool unique = false;
    Dxf style;
};
struct Top {
    bool bottom = false;
    std::uint32_t rank = 0;
    bool percent = false;
    Dxf style;
};
struct Average {
    bool below = false;
    bool equal = false;
    Dxf style;
};
struct Blanks {
    bool blanks = false;
    Dxf style;
};
struct Errors {
    bool errors = false;
    Dxf style;
};
struct Expression {
    std::string formula;
    Dxf style;
};
struct DataBar {
    Color color;
    Cfvo min;
    Cfvo max;
};
struct ColorScale {
    std::vector<std::pair<Cfvo, Color>> stops;
};
struct IconSet {
    std::string set; // as the file formats name it, "3Arrows"
    std::vector<Cfvo> points;
    bool reverse = false;
    bool show_value = true;
};
HV_JSON_DECLARE_VARIANT(CellIs);
HV_JSON_DECLARE_VARIANT(Text);
HV_JSON_DECLARE_VARIANT(Dates);
HV_JSON_DECLARE_VARIANT(Duplicates);
HV_JSON_DECLARE_VARIANT(Top);
HV_JSON_DECLARE_VARIANT(Average);
HV_JSON_DECLARE_VARIANT(Blanks);
HV_JSON_DECLARE_VARIANT(Errors);
HV_JSON_DECLARE_VARIANT(Expression);
HV_JSON_DECLARE_VARIANT(DataBar);
HV_JSON_DECLARE_VARIANT(ColorScale);
HV_JSON_DECLARE_VARIANT(IconSet);

// {"CellIs": {...}}, one member named by the kind.
struct Rule {
    std::variant<CellIs, Text, Dates, Duplicates, Top, Average, Blanks, Errors, Expression, DataBar, ColorScale, IconSet> data;
};
HV_JSON_DECLARE(Rule);

struct CondFormat {
    std::vector<Range> ranges;
    Rule rule;
    bool stop_if_true = false;
};
HV_JSON_DECLARE(CondFormat);

} // namespace hv::sheet::conditional
