// Selectors: the model (lists of complex selectors made of compound selectors made of
// simple selectors), the parser over component values, specificity, resolution of the
// nesting selector "&", and the canonical text.
//
//   auto list = parse_selector_list("ul > li:nth-child(2n+1)");
//   if (!list) report(list.error().message);
//   std::string text = list->spec_to_string();   // "ul > li:nth-child(2n+1)"
//
// Namespace prefixes are accepted and dropped. Parsing never panics; the first error of
// a strict list ends it, a forgiving list (:is, :where) drops the pieces that fail. A
// selector holding functions or blocks nested past max_nesting fails with
// "selector nested too deeply", which even a forgiving list passes on.
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hv/web/css/token.hpp"

namespace hv::web::css {

struct ComplexSelector;
struct RelativeSelector;
struct SelectorDeps;

struct Specificity {
    std::uint32_t ids = 0;
    std::uint32_t classes = 0;
    std::uint32_t types = 0;

    friend auto operator<=>(const Specificity&, const Specificity&) = default;
    friend Specificity operator+(Specificity a, Specificity b)
    {
        return { a.ids + b.ids, a.classes + b.classes, a.types + b.types };
    }
};

enum class SelectorErrorKind : std::uint8_t {
    Empty,
    Syntax,
    UnsupportedPseudoClass,
    UnsupportedPseudoElement,
    ColumnCombinator,
    NestedHas,
};

// "Empty", "Syntax", ...
const char* name_of(SelectorErrorKind kind);

struct SelectorError {
    SelectorErrorKind kind = SelectorErrorKind::Syntax;
    std::string message;

    friend bool operator==(const SelectorError&, const SelectorError&) = default;
};

// The message of a selector that holds functions or blocks nested past max_nesting.
inline constexpr std::string_view too_deep_message = "selector nested too deeply";

template <typename T>
using SelectorResult = std::expected<T, SelectorError>;

enum class Combinator : std::uint8_t {
    Descendant,
    Child,
    NextSibling,
    SubsequentSibling,
};

enum class PseudoElement : std::uint8_t {
    Before,
    After,
    Marker,
    Placeholder,
    Selection,
    FirstLine,
    FirstLetter,
};

// "before", "after", "marker", "placeholder", "selection", "first-line", "first-letter".
const char* name_of(PseudoElement element);

struct SelectorList {
    std::vector<ComplexSelector> selectors;

    // The forgiving list of :is() and :where(): pieces that fail are dropped. Fails only
    // when a piece holds nesting past max_nesting.
    static SelectorResult<SelectorList> parse_forgiving_in(std::span<const ComponentValue> values, bool inside_has);

    // The greatest specificity of the list; none when it is empty.
    std::optional<Specificity> max_specificity() const;
    bool contains_nesting() const;
    // The list with "&" replaced: by :is(<parent>) under a parent, by :scope without.
    SelectorList resolve_nesting(const SelectorList* parent) const;
    // The canonical text: the selectors joined by ", ".
    std::string spec_to_string() const;
    void write(std::string& out) const;
    // How many simple selectors the list holds, those inside pseudo-class arguments
    // included (what a copy of it costs).
    std::uint64_t size() const;
};
bool operator==(const SelectorList& a, const SelectorList& b);

enum class AttributeOperator : std::uint8_t {
    Exists,
    Equals,
    Includes,
    DashMatch,
    Prefix,
    Suffix,
    Substring,
};

enum class AttributeCase : std::uint8_t {
    Default,
    Insensitive,
    Sensitive,
};

enum class NthKind : std::uint8_t {
    NthChild,
    NthLastChild,
    NthOfType,
    NthLastOfType,
};

// "nth-child", "nth-last-child", "nth-of-type", "nth-last-of-type".
const char* name_of(NthKind kind);

// The 37 pseudo-classes. The variant's data lives in the fields its kind names.
struct PseudoClass {
    enum class Kind : std::uint8_t {
#define HV_CSS_PSEUDO_CLASS(kind, name, text) kind,
#include "hv/web/css/pseudo_classes.def"
    };

    Kind kind = Kind::Root;
    // Nth: the function, the parsed An+B and the optional "of S" list.
    NthKind nth = NthKind::NthChild;
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::optional<SelectorList> of;
    // Not, Is, Where: the argument list.
    SelectorList list;
    // Has: the relative selectors.
    std::vector<RelativeSelector> relative;
    // Lang: the ranges, as written.
    std::vector<std::string> ranges;
    // Dir: rtl (true) or ltr.
    bool rtl = false;

    void write(std::string& out) const;
};
bool operator==(const PseudoClass& a, const PseudoClass& b);

struct SimpleSelector {
    struct Type {
        std::string name;
        friend bool operator==(const Type&, const Type&) = default;
    };
    struct Universal {
        friend bool operator==(const Universal&, const Universal&) = default;
    };
    struct Id {
        std::string name;
        friend bool operator==(const Id&, const Id&) = default;
    };
    struct Class {
        std::string name;
        friend bool operator==(const Class&, const Class&) = default;
    };
    struct Attribute {
        std::string name;
        std::string value; // empty for Exists
        AttributeCase case_ = AttributeCase::Default;
        AttributeOperator op = AttributeOperator::Exists;
        friend bool operator==(const Attribute&, const Attribute&) = default;
    };
    struct Nesting {
        friend bool operator==(const Nesting&, const Nesting&) = default;
    };

    std::variant<Type, Universal, Id, Class, Attribute, PseudoClass, Nesting> value;

    const PseudoClass* if_pseudo_class() const { return std::get_if<PseudoClass>(&value); }
    PseudoClass* if_pseudo_class() { return std::get_if<PseudoClass>(&value); }

    Specificity specificity() const;
    bool contains_nesting() const;
    void write(std::string& out) const;
};
bool operator==(const SimpleSelector& a, const SimpleSelector& b);

struct CompoundSelector {
    std::vector<SimpleSelector> simples;

    bool contains_nesting() const;
    // The simple selectors one after another; "*" when there are none.
    void write(std::string& out) const;
};
bool operator==(const CompoundSelector& a, const CompoundSelector& b);

struct ComplexSelector {
    std::vector<CompoundSelector> compounds; // never empty
    std::vector<Combinator> combinators;     // one fewer than compounds
    std::optional<PseudoElement> pseudo_element;

    Specificity specificity() const;
    bool contains_nesting() const;
    void write(std::string& out) const;
    std::string to_string() const;
    // What the selector reads, nested selectors included (css/dependencies.hpp).
    SelectorDeps dependencies() const;
};
bool operator==(const ComplexSelector& a, const ComplexSelector& b);

// A selector led by a combinator (Descendant when none is written): the arguments of
// :has() and the selectors of nested style rules.
struct RelativeSelector {
    ComplexSelector selector;
    Combinator combinator = Combinator::Descendant;

    // The complex selector with "&" resolved against the parent, which is joined in front
    // (with this combinator) when the selector holds no "&".
    ComplexSelector resolve_nesting(const SelectorList* parent) const;
    // How many copies of the parent resolve_nesting makes under a parent.
    std::uint64_t parent_copies() const;
    void write(std::string& out) const;
};
bool operator==(const RelativeSelector& a, const RelativeSelector& b);

// The text of a combinator: " ", " > ", " + ", " ~ ".
const char* text_of(Combinator combinator);

// The cursor of the selector grammar over component values.
struct Parser {
    std::span<const ComponentValue> input;
    std::size_t pos = 0;
    bool inside_has = false;

    // A strict comma-separated list that must use up the input.
    SelectorResult<SelectorList> parse_list();
    // One complex selector from `pos`; stops before the first value that cannot continue it.
    SelectorResult<ComplexSelector> parse_complex();

private:
    bool at_end() const { return pos >= input.size(); }
    const ComponentValue& peek(std::size_t ahead = 0) const { return input[pos + ahead]; }
    bool has(std::size_t ahead) const { return pos + ahead < input.size(); }
    void skip_whitespace();
    SelectorResult<SimpleSelector> parse_pseudo_class_function(const ComponentValue::Function& function);
    SelectorResult<SelectorList> parse_selector_argument(std::span<const ComponentValue> values, std::string_view function);
};

// A selector text (from a script) as a list.
SelectorResult<SelectorList> parse_selector_list(std::string_view text);
// A list over component values (a style rule's prelude).
SelectorResult<SelectorList> parse_selector_list(std::span<const ComponentValue> values);
// A strict list of selectors that may each begin with ">", "+" or "~".
SelectorResult<std::vector<RelativeSelector>> parse_relative_list(std::span<const ComponentValue> values, bool inside_has);

// The values cut at every top-level comma; an empty input gives one empty piece.
std::vector<std::span<const ComponentValue>> split_commas(std::span<const ComponentValue> values);
// The CSS text of one value, for messages.
std::string describe(const ComponentValue& value);
// An An+B value at the front of `values` from `pos`; on success `pos` moves past it.
std::optional<std::pair<std::int32_t, std::int32_t>> parse_anb_prefix(std::span<const ComponentValue> values, std::size_t& pos);
// "n-" followed by digits: minus their value.
std::optional<std::int32_t> ndash_digits(std::string_view text);
// The canonical An+B text: "0", "n", "-n", "2n+1", "3n-7".
std::string format_anb(std::int32_t a, std::int32_t b);

} // namespace hv::web::css
