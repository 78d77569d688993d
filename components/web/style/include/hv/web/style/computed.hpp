// The computed style of one element: every longhand's computed value in integer fixed
// point (1/64 px, hundredths of a percent, thousandths, milliseconds), the propagated
// text decoration and the custom properties. The cascade fills it; layout, painting and
// the script realm read it. Keyword fields are one byte, numbered in the order of their
// enums below; the initial value is the first keyword unless `initial()` says otherwise.
//
//   ComputedStyle child = ComputedStyle::inherit_from(parent);
//   std::optional<std::string> text = child.serialize("margin-top");
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "hv/text/typeface.hpp"
#include "hv/web/css/token.hpp"
#include "hv/web/values/color.hpp"
#include "hv/web/values/length.hpp"

namespace hv::web::style {

using values::Color;
using values::LengthPercentage;

enum class Display : std::uint8_t { Inline, Block, InlineBlock, ListItem, Flex, InlineFlex, Grid, InlineGrid, Table, InlineTable,
    TableRowGroup, TableHeaderGroup, TableFooterGroup, TableRow, TableCell, TableColumnGroup, TableColumn, TableCaption, FlowRoot,
    Contents, None };
enum class Position : std::uint8_t { Static, Relative, Absolute, Fixed, Sticky };
enum class Float : std::uint8_t { None, Left, Right };
enum class Clear : std::uint8_t { None, Left, Right, Both };
enum class Visibility : std::uint8_t { Visible, Hidden, Collapse };
enum class BoxSizing : std::uint8_t { ContentBox, BorderBox };
enum class Direction : std::uint8_t { Ltr, Rtl };
enum class Overflow : std::uint8_t { Visible, Hidden, Clip, Scroll, Auto };
enum class TextAlign : std::uint8_t { Start, End, Left, Right, Center, Justify, WebkitCenter };
enum class TextTransform : std::uint8_t { None, Uppercase, Lowercase, Capitalize };
enum class TextOverflow : std::uint8_t { Clip, Ellipsis };
enum class WhiteSpace : std::uint8_t { Normal, Nowrap, Pre, PreWrap, PreLine, BreakSpaces };
enum class WordBreak : std::uint8_t { Normal, BreakAll, KeepAll, BreakWord };
enum class OverflowWrap : std::uint8_t { Normal, Anywhere, BreakWord };
enum class ScrollbarWidth : std::uint8_t { Auto, Thin, None };
enum class ListStyleType : std::uint8_t { Disc, Circle, Square, Decimal, DecimalLeadingZero, LowerAlpha, UpperAlpha, LowerRoman,
    UpperRoman, None };
enum class ListStylePosition : std::uint8_t { Outside, Inside };
enum class TableLayout : std::uint8_t { Auto, Fixed };
enum class BorderCollapse : std::uint8_t { Separate, Collapse };
enum class CaptionSide : std::uint8_t { Top, Bottom };
enum class EmptyCells : std::uint8_t { Show, Hide };
enum class FlexWrap : std::uint8_t { Nowrap, Wrap, WrapReverse };
enum class FlexDirection : std::uint8_t { Row, RowReverse, Column, ColumnReverse };
enum class JustifyContent : std::uint8_t { FlexStart, FlexEnd, Center, SpaceBetween, SpaceAround, SpaceEvenly, Start, End, Left,
    Right, Stretch };
enum class AlignItems : std::uint8_t { Stretch, FlexStart, FlexEnd, Center, Baseline, Start, End, SelfStart, SelfEnd };
enum class AlignSelf : std::uint8_t { Auto, Stretch, FlexStart, FlexEnd, Center, Baseline, Start, End };
enum class AlignContent : std::uint8_t { Normal, FlexStart, FlexEnd, Center, SpaceBetween, SpaceAround, SpaceEvenly, Stretch, Start,
    End };
enum class Cursor : std::uint8_t { Auto, Default, Pointer, Text, Move, NotAllowed, Grab, Grabbing, Crosshair, Wait, Progress, Help,
    ColResize, RowResize, NsResize, EwResize, NeswResize, NwseResize, None };
enum class PointerEvents : std::uint8_t { Auto, None };
enum class UserSelect : std::uint8_t { Auto, None, Text, All };
enum class Appearance : std::uint8_t { Auto, None };
enum class ObjectFit : std::uint8_t { Fill, Contain, Cover, None, ScaleDown };
enum class BoxOrient : std::uint8_t { Horizontal, Vertical };
enum class BorderStyle : std::uint8_t { None, Hidden, Solid, Dashed, Dotted, Double, Groove, Ridge, Inset, Outset };
enum class TextDecorationStyle : std::uint8_t { Solid, Double, Dotted, Dashed, Wavy };
enum class FontVariant : std::uint8_t { Normal, SmallCaps };
enum class FontStyle : std::uint8_t { Normal, Italic, Oblique };
enum class BackgroundBox : std::uint8_t { PaddingBox, BorderBox, ContentBox };
enum class AnimationDirection : std::uint8_t { Normal, Reverse, Alternate, AlternateReverse };
enum class AnimationFillMode : std::uint8_t { None, Forwards, Backwards, Both };

// The CSS keyword of each variant, in variant order (for serialization and parsing).
std::string_view keyword_text(Display v);
std::string_view keyword_text(BorderStyle v);

// width, height, min-/max- sizes and flex-basis.
struct Sizing {
    enum class Kind : std::uint8_t { Auto, LengthPercentage, MinContent, MaxContent, FitContent, None };
    Kind kind = Kind::Auto;
    LengthPercentage value; // LengthPercentage only
    friend bool operator==(const Sizing&, const Sizing&) = default;
};

struct BorderSide {
    std::int32_t width = 0;
    Color color { 0, 0, 0, 255 };
    BorderStyle style = BorderStyle::None;
    friend bool operator==(const BorderSide&, const BorderSide&) = default;
};

struct Font {
    std::string family;
    std::int32_t size = 1024;
    std::uint16_t weight = 400;
    FontVariant variant = FontVariant::Normal;
    FontStyle style = FontStyle::Normal;
    text::Lang lang = text::Lang::none;
    text::Typeface typeface = text::Typeface::deja_vu;
    friend bool operator==(const Font&, const Font&) = default;
};

struct TextDecoration {
    bool underline = false;
    bool overline = false;
    bool line_through = false;
    std::optional<Color> color; // none: the element's color
    TextDecorationStyle style = TextDecorationStyle::Solid;
    friend bool operator==(const TextDecoration&, const TextDecoration&) = default;
};

struct LineHeight {
    enum class Kind : std::uint8_t { Normal, Number, Length };
    Kind kind = Kind::Normal;
    std::int32_t value = 0; // Number: thousandths of the font size; Length: 1/64 px
    friend bool operator==(const LineHeight&, const LineHeight&) = default;
};

struct VerticalAlign {
    enum class Kind : std::uint8_t { Baseline, Sub, Super, TextTop, TextBottom, Middle, Top, Bottom, LengthPercentage };
    Kind kind = Kind::Baseline;
    LengthPercentage value; // LengthPercentage only
    friend bool operator==(const VerticalAlign&, const VerticalAlign&) = default;
};

struct TextShadow {
    std::int32_t offset_x = 0, offset_y = 0, blur = 0;
    Color color;
    friend bool operator==(const TextShadow&, const TextShadow&) = default;
};

struct BoxShadow {
    std::int32_t offset_x = 0, offset_y = 0, blur = 0, spread = 0;
    Color color;
    bool inset = false;
    friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

struct GradientStop {
    std::optional<LengthPercentage> position;
    Color color;
    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

struct BackgroundImage {
    struct None {
        friend bool operator==(const None&, const None&) = default;
    };
    struct Url {
        std::string url;
        friend bool operator==(const Url&, const Url&) = default;
    };
    struct Linear {
        std::int32_t angle = 0; // hundredths of a degree
        std::vector<GradientStop> stops;
        friend bool operator==(const Linear&, const Linear&) = default;
    };
    struct Radial {
        bool circle = false;
        std::vector<GradientStop> stops;
        friend bool operator==(const Radial&, const Radial&) = default;
    };
    std::variant<None, Url, Linear, Radial> value;
    friend bool operator==(const BackgroundImage&, const BackgroundImage&) = default;
};

struct BackgroundSize {
    enum class Kind : std::uint8_t { Explicit, Auto, Cover, Contain };
    Kind kind = Kind::Auto;
    std::optional<LengthPercentage> width;  // Explicit; none = auto
    std::optional<LengthPercentage> height; // Explicit; none = auto
    friend bool operator==(const BackgroundSize&, const BackgroundSize&) = default;
};

// One comma-separated background layer; a default-constructed layer is the default layer.
struct BackgroundLayer {
    BackgroundImage image;
    std::uint8_t repeat = 0; // repeat, repeat-x, repeat-y, no-repeat, space, round
    BackgroundSize size;
    LengthPercentage position_x;
    LengthPercentage position_y;
    BackgroundBox origin = BackgroundBox::PaddingBox;
    BackgroundBox clip = BackgroundBox::BorderBox;
    bool attachment = false; // true: fixed
    friend bool operator==(const BackgroundLayer&, const BackgroundLayer&) = default;
};

struct TransformFunction {
    enum class Kind : std::uint8_t { Translate, Scale, Rotate, SkewX, SkewY, Matrix };
    Kind kind = Kind::Translate;
    LengthPercentage x, y;          // Translate
    std::int32_t scale_x = 1000;    // Scale, thousandths
    std::int32_t scale_y = 1000;    // Scale, thousandths
    std::int32_t angle = 0;         // Rotate, SkewX, SkewY: hundredths of a degree
    // Matrix: a, b, c, d and the translation e, f (in px), each in millionths, as written;
    // a rotated or skewed matrix() (a written-back rotation or skew reads back as one).
    std::array<std::int64_t, 6> matrix {};
    friend bool operator==(const TransformFunction&, const TransformFunction&) = default;
};

struct TrackBreadth {
    enum class Kind : std::uint8_t { Lp, Fr, Auto, MinContent, MaxContent };
    Kind kind = Kind::Auto;
    LengthPercentage lp;  // Lp
    std::int32_t fr = 0;  // Fr, thousandths
    friend bool operator==(const TrackBreadth&, const TrackBreadth&) = default;
};

struct TrackSize {
    enum class Kind : std::uint8_t { Lp, Fr, Auto, MinContent, MaxContent, MinMax, FitContent };
    Kind kind = Kind::Auto;
    LengthPercentage lp;   // Lp, FitContent
    std::int32_t fr = 0;   // Fr, thousandths
    TrackBreadth min, max; // MinMax
    friend bool operator==(const TrackSize&, const TrackSize&) = default;
};

struct AutoRepeat {
    std::vector<TrackSize> tracks;
    std::vector<std::vector<std::string>> line_names;
    std::uint32_t index = 0;
    bool fill = false;
    friend bool operator==(const AutoRepeat&, const AutoRepeat&) = default;
};

// No tracks and no auto repeat is "none".
struct TrackList {
    std::vector<TrackSize> tracks;
    std::vector<std::vector<std::string>> line_names;
    std::optional<AutoRepeat> auto_repeat;
    friend bool operator==(const TrackList&, const TrackList&) = default;
};

struct GridLine {
    enum class Kind : std::uint8_t { Auto, Line, Span, Name };
    Kind kind = Kind::Auto;
    std::int32_t number = 0;          // Line (never 0), Span (at least 1)
    std::optional<std::string> name;  // Line, Span; Name holds its text here
    friend bool operator==(const GridLine&, const GridLine&) = default;
};

struct TimingFunction {
    enum class Kind : std::uint8_t { Ease, Linear, EaseIn, EaseOut, EaseInOut, StepStart, StepEnd, CubicBezier, Steps };
    Kind kind = Kind::Ease;
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // CubicBezier, thousandths
    bool jump_start = false;                     // Steps
    std::int32_t count = 0;                      // Steps
    friend bool operator==(const TimingFunction&, const TimingFunction&) = default;
};

struct Transition {
    std::string property;
    TimingFunction timing_function;
    std::int32_t duration = 0;
    std::int32_t delay = 0;
    friend bool operator==(const Transition&, const Transition&) = default;
};

struct Animation {
    std::string name;
    std::optional<std::int32_t> iteration_count; // thousandths; none = infinite
    TimingFunction timing_function;
    std::int32_t duration = 0;
    std::int32_t delay = 0;
    bool running = true;
    AnimationDirection direction = AnimationDirection::Normal;
    AnimationFillMode fill_mode = AnimationFillMode::None;
    friend bool operator==(const Animation&, const Animation&) = default;
};

// The four transition longhands; every list holds at least one entry.
struct TransitionList {
    std::vector<std::string> properties { "all" };
    std::vector<std::int32_t> durations { 0 };
    std::vector<TimingFunction> timing_functions { TimingFunction {} };
    std::vector<std::int32_t> delays { 0 };

    static TransitionList default_list() { return {}; }
    // One entry per property not named "none", the other lists repeated cyclically.
    std::vector<Transition> items() const;
    friend bool operator==(const TransitionList&, const TransitionList&) = default;
};

// The eight animation longhands; every list holds at least one entry.
struct AnimationList {
    std::vector<std::string> names { "none" };
    std::vector<std::int32_t> durations { 0 };
    std::vector<TimingFunction> timing_functions { TimingFunction {} };
    std::vector<std::int32_t> delays { 0 };
    std::vector<std::optional<std::int32_t>> iteration_counts { 1000 };
    std::vector<AnimationDirection> directions { AnimationDirection::Normal };
    std::vector<AnimationFillMode> fill_modes { AnimationFillMode::None };
    std::vector<bool> play_states { true };

    static AnimationList default_list() { return {}; }
    // One entry per name not "none", the other lists repeated cyclically.
    std::vector<Animation> items() const;
    friend bool operator==(const AnimationList&, const AnimationList&) = default;
};

struct ContentItem {
    enum class Kind : std::uint8_t { String, Attr, Counter, OpenQuote, CloseQuote, Url };
    Kind kind = Kind::String;
    std::string text; // String, Attr (the attribute name), Counter (the name), Url
    ListStyleType style = ListStyleType::Decimal; // Counter
    friend bool operator==(const ContentItem&, const ContentItem&) = default;
};

struct Content {
    enum class Kind : std::uint8_t { Normal, None, Items };
    Kind kind = Kind::Normal;
    std::vector<ContentItem> items;
    friend bool operator==(const Content&, const Content&) = default;
};

struct AspectRatio {
    bool has_ratio = false;
    std::int64_t width = 0;  // millionths
    std::int64_t height = 0; // millionths
    bool is_auto = false;
    friend bool operator==(const AspectRatio&, const AspectRatio&) = default;
};

using LengthPercentagePair = std::pair<LengthPercentage, LengthPercentage>;

struct ComputedStyle {
    // Fonts.
    Font font;
    std::optional<std::uint8_t> font_size_keyword = 3; // medium
    LineHeight line_height;

    // Colours.
    Color color { 0, 0, 0, 255 };
    Color background_color { 0, 0, 0, 0 };

    // Box lengths.
    std::optional<LengthPercentage> margin_top = LengthPercentage {}, margin_right = LengthPercentage {},
                                    margin_bottom = LengthPercentage {}, margin_left = LengthPercentage {};
    std::optional<LengthPercentage> top, right, bottom, left;
    LengthPercentage padding_top, padding_right, padding_bottom, padding_left, row_gap, column_gap;
    Sizing width, height, min_width, min_height, flex_basis;
    Sizing max_width { Sizing::Kind::None, {} }, max_height { Sizing::Kind::None, {} };
    BorderSide border_top, border_right, border_bottom, border_left, outline;
    std::int32_t outline_offset = 0;
    LengthPercentagePair border_top_left_radius, border_top_right_radius, border_bottom_right_radius, border_bottom_left_radius;
    std::pair<std::int32_t, std::int32_t> border_spacing { 0, 0 };
    std::int32_t flex_grow = 0;
    std::int32_t flex_shrink = 1000;
    std::int32_t order = 0;
    std::optional<std::int32_t> z_index;
    std::uint8_t opacity = 255;
    AspectRatio aspect_ratio;
    std::optional<std::uint32_t> line_clamp;

    // Keywords.
    Display display = Display::Inline;
    Position position = Position::Static;
    Float float_ = Float::None;
    Clear clear = Clear::None;
    Visibility visibility = Visibility::Visible;
    BoxSizing box_sizing = BoxSizing::ContentBox;
    Overflow overflow_x = Overflow::Visible, overflow_y = Overflow::Visible;
    Direction direction = Direction::Ltr;
    FlexDirection flex_direction = FlexDirection::Row;
    FlexWrap flex_wrap = FlexWrap::Nowrap;
    JustifyContent justify_content = JustifyContent::FlexStart;
    AlignItems align_items = AlignItems::Stretch;
    AlignItems justify_items = AlignItems::Stretch; // written "normal"
    AlignSelf align_self = AlignSelf::Auto, justify_self = AlignSelf::Auto;
    AlignContent align_content = AlignContent::Normal;
    TableLayout table_layout = TableLayout::Auto;
    BorderCollapse border_collapse = BorderCollapse::Separate;
    CaptionSide caption_side = CaptionSide::Top;
    EmptyCells empty_cells = EmptyCells::Show;
    Cursor cursor = Cursor::Auto;
    PointerEvents pointer_events = PointerEvents::Auto;
    UserSelect user_select = UserSelect::Auto;
    Appearance appearance = Appearance::Auto;
    ObjectFit object_fit = ObjectFit::Fill;
    BoxOrient webkit_box_orient = BoxOrient::Horizontal;
    ScrollbarWidth scrollbar_width = ScrollbarWidth::Auto;
    ListStyleType list_style_type = ListStyleType::Disc;
    ListStylePosition list_style_position = ListStylePosition::Outside;

    // Text.
    TextAlign text_align = TextAlign::Start;
    LengthPercentage text_indent;
    TextTransform text_transform = TextTransform::None;
    TextDecoration text_decoration;
    TextDecoration propagated_decoration;
    TextOverflow text_overflow = TextOverflow::Clip;
    WhiteSpace white_space = WhiteSpace::Normal;
    WordBreak word_break = WordBreak::Normal;
    OverflowWrap overflow_wrap = OverflowWrap::Normal;
    std::int32_t letter_spacing = 0;
    std::int32_t word_spacing = 0;
    VerticalAlign vertical_align;
    std::uint8_t tab_size = 8;

    // Backgrounds, shadows and transforms.
    std::vector<BackgroundLayer> background_layers;
    std::vector<BoxShadow> box_shadow;
    std::vector<TextShadow> text_shadow;
    std::vector<TransformFunction> transform;
    LengthPercentagePair transform_origin { LengthPercentage::of_percentage(5000), LengthPercentage::of_percentage(5000) };

    // Grid.
    TrackList grid_template_rows, grid_template_columns;
    std::vector<std::vector<std::string>> grid_template_areas;
    std::vector<TrackSize> grid_auto_rows { TrackSize {} }, grid_auto_columns { TrackSize {} };
    std::uint8_t grid_auto_flow = 0; // bit 0 column, bit 1 dense
    GridLine grid_row_start, grid_row_end, grid_column_start, grid_column_end;

    // Transitions and animations.
    TransitionList transition_list;
    AnimationList animation_list;

    // Generated content.
    Content content;
    std::vector<std::pair<std::string, std::string>> quotes { { "\u201C", "\u201D" }, { "\u2018", "\u2019" } };
    std::vector<std::pair<std::string, std::int32_t>> counter_reset, counter_increment;

    // Custom properties by name ("--" included), in name order.
    std::map<std::string, std::vector<css::ComponentValue>> custom_properties;

    // A new style with every longhand at its initial value.
    static ComputedStyle initial() { return {}; }
    // The initial style with the inherited longhands and the custom properties of the parent.
    static ComputedStyle inherit_from(const ComputedStyle& parent);
    // The same into a style that holds the initial values.
    static void inherit_into(ComputedStyle& child, const ComputedStyle& parent);

    // A property's computed value as CSS text: a custom property's component values, or a
    // longhand (any case, vendor prefixes and aliases allowed) by its serializer; none for
    // a name that is no longhand.
    std::optional<std::string> serialize(std::string_view property) const;
    // One longhand's computed value as CSS text, by its id (0 to 139); none for any other id.
    std::optional<std::string> serialize_longhand(std::uint16_t id) const;

    friend bool operator==(const ComputedStyle&, const ComputedStyle&) = default;
};

} // namespace hv::web::style
