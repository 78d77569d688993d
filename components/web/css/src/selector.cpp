// Specificity, nesting resolution and the canonical text of selectors.
#include "hv/web/css/selector.hpp"

#include "hv/base/ascii.hpp"

namespace hv::web::css {

namespace {

// Weighs parsed selectors, replaces "&" in them with the parent rule's selector list, compares
// them and turns them back into CSS text. The data nests in a cycle: a list holds complex
// selectors made of compounds of simple selectors, and a pseudo-class among those can hold further
// selectors, so the walks here recurse. resolve_nesting returns a new selector and leaves its
// input unchanged; specificity must be taken from that result if "&" is to count with the parent's
// weight. size and parent_copies let a caller work out the growth before resolving. The write
// methods append to the caller's string, so nested parts share one buffer.
std::optional<Specificity> max_of(const std::vector<ComplexSelector>& selectors)
{
    std::optional<Specificity> best;
    for (const ComplexSelector& c : selectors) {
        Specificity s = c.specificity();
        if (!best || !(s < *best))
            best = s;
    }
    return best;
}

bool any_nesting(const std::vector<CompoundSelector>& compounds)
{
    for (const CompoundSelector& c : compounds) {
        if (c.contains_nesting())
            return true;
    }
    return false;
}

// Declared ahead because the two overloads call each other: a simple selector may hold complex
// ones in its pseudo-class arguments.
std::uint64_t size_of(const ComplexSelector& complex);

// Counts the simple selector itself plus everything inside its arguments. For ":is(.b, #c)" that
// gives 1 + 2 = 3. Combinators and pseudo-elements add nothing to the size.
std::uint64_t size_of(const SimpleSelector& simple)
{
    std::uint64_t size = 1;
    if (const PseudoClass* p = simple.if_pseudo_class()) {
        size += p->list.size();
        if (p->of)
            size += p->of->size();
        for (const RelativeSelector& r : p->relative)
            size += size_of(r.selector);
    }
    return size;
}

std::uint64_t size_of(const ComplexSelector& complex)
{
    std::uint64_t size = 0;
    for (const CompoundSelector& compound : complex.compounds) {
        for (const SimpleSelector& s : compound.simples)
            size += size_of(s);
    }
    return size;
}

std::uint64_t copies_in(const ComplexSelector& complex);

// The copies a list makes when it is resolved because one of its members holds "&":
// every member without "&" gets the parent as a prefix.
std::uint64_t copies_in_list(const SelectorList& list)
{
    // resolve_in_place leaves a list without "&" untouched, so such a list costs no copies. With
    // ":is(&, .b)" the count is 2: one for the "&" and one for the prefix that ".b" receives.
    if (!list.contains_nesting())
        return 0;
    std::uint64_t copies = 0;
    for (const ComplexSelector& c : list.selectors)
        copies += copies_in(c) + (c.contains_nesting() ? 0 : 1);
    return copies;
}

// Mirrors the walk of resolve_in_place and has to change together with it, or the count no longer
// matches what resolving inserts.
std::uint64_t copies_in(const ComplexSelector& complex)
{
    std::uint64_t copies = 0;
    for (const CompoundSelector& compound : complex.compounds) {
        for (const SimpleSelector& s : compound.simples) {
            if (std::holds_alternative<SimpleSelector::Nesting>(s.value)) {
                ++copies;
            } else if (const PseudoClass* p = s.if_pseudo_class()) {
                copies += copies_in_list(p->list);
                if (p->of)
                    copies += copies_in_list(*p->of);
                for (const RelativeSelector& r : p->relative) {
                    // Unlike list members, a :has() argument without "&" gets no parent prefix, so
                    // there is no extra 1 to add here.
                    if (any_nesting(r.selector.compounds))
                        copies += copies_in(r.selector);
                }
            }
        }
    }
    return copies;
}

// Rewrites the selector it is given, so callers pass a copy. Only arguments that hold "&" are
// resolved; the others must stay as written, because resolving a list also prefixes its members
// that lack "&".
void resolve_in_place(ComplexSelector& complex, const SelectorList* parent, const SimpleSelector& replacement)
{
    for (CompoundSelector& compound : complex.compounds) {
        for (SimpleSelector& s : compound.simples) {
            if (std::holds_alternative<SimpleSelector::Nesting>(s.value)) {
                s = replacement;
                // The inserted replacement is not searched again; its list comes from the parent
                // and is taken as it stands.
                continue;
            }
            PseudoClass* p = s.if_pseudo_class();
            if (!p)
                continue;
            if (p->list.contains_nesting())
                p->list = p->list.resolve_nesting(parent);
            if (p->of && p->of->contains_nesting())
                p->of = p->of->resolve_nesting(parent);
            for (RelativeSelector& r : p->relative) {
                // The Descendant passed here has no effect, since a selector with "&" is never
                // prefixed. The argument's own leading combinator stays in r.combinator, so
                // ":has(> &)" keeps its ">".
                if (any_nesting(r.selector.compounds))
                    r.selector = RelativeSelector { r.selector, Combinator::Descendant }.resolve_nesting(parent);
            }
        }
    }
}

const char* nth_name(NthKind kind)
{
    switch (kind) {
    case NthKind::NthChild: return "nth-child";
    case NthKind::NthLastChild: return "nth-last-child";
    case NthKind::NthOfType: return "nth-of-type";
    case NthKind::NthLastOfType: return "nth-last-of-type";
    }
    return "nth-child";
}

// Each entry of the .def file expands to one case that returns its text. PseudoClass::write adds
// no colon for these kinds, so the text has to bring its own.
const char* keyword_text(PseudoClass::Kind kind)
{
    switch (kind) {
#define HV_CSS_PSEUDO_CLASS(kind, name, text) \
    case PseudoClass::Kind::kind: return text;
#include "hv/web/css/pseudo_classes.def"
    }
    return "";
}

// Writes a range bare only if it starts with neither a digit nor "-" and consists of ASCII
// letters, digits and "-". Thus "en-US" stays bare, while "*-CH" and an empty range go through
// serialize_string.
void write_lang_range(const std::string& range, std::string& out)
{
    bool plain = !range.empty() && range[0] != '-' && !ascii::is_digit(range[0]);
    for (char c : range)
        plain = plain && (ascii::is_alnum(c) || c == '-');
    if (plain)
        out += range;
    else
        serialize_string(range, out);
}

} // namespace

const char* name_of(NthKind kind) { return nth_name(kind); }

const char* name_of(PseudoElement element)
{
    switch (element) {
    case PseudoElement::Before: return "before";
    case PseudoElement::After: return "after";
    case PseudoElement::Marker: return "marker";
    case PseudoElement::Placeholder: return "placeholder";
    case PseudoElement::Selection: return "selection";
    case PseudoElement::FirstLine: return "first-line";
    case PseudoElement::FirstLetter: return "first-letter";
    }
    return "before";
}

const char* text_of(Combinator combinator)
{
    switch (combinator) {
    case Combinator::Descendant: return " ";
    case Combinator::Child: return " > ";
    case Combinator::NextSibling: return " + ";
    case Combinator::SubsequentSibling: return " ~ ";
    }
    return " ";
}

// Equality, member by member.

bool operator==(const SelectorList& a, const SelectorList& b) { return a.selectors == b.selectors; }

// Compares every field whatever the kind, so a value left in a field that the kind does not use
// still makes two pseudo-classes unequal. List order counts as well: ":is(a, b)" differs from
// ":is(b, a)".
bool operator==(const PseudoClass& a, const PseudoClass& b)
{
    return a.kind == b.kind && a.nth == b.nth && a.a == b.a && a.b == b.b && a.of == b.of && a.list == b.list
        && a.relative == b.relative && a.ranges == b.ranges && a.rtl == b.rtl;
}

bool operator==(const SimpleSelector& a, const SimpleSelector& b) { return a.value == b.value; }
bool operator==(const CompoundSelector& a, const CompoundSelector& b) { return a.simples == b.simples; }

bool operator==(const ComplexSelector& a, const ComplexSelector& b)
{
    return a.compounds == b.compounds && a.combinators == b.combinators && a.pseudo_element == b.pseudo_element;
}

bool operator==(const RelativeSelector& a, const RelativeSelector& b)
{
    return a.combinator == b.combinator && a.selector == b.selector;
}

// Specificity.

Specificity SimpleSelector::specificity() const
{
    return std::visit(
        [](const auto& s) -> Specificity {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, Type>)
                return { 0, 0, 1 };
            else if constexpr (std::is_same_v<S, Id>)
                return { 1, 0, 0 };
            else if constexpr (std::is_same_v<S, Class> || std::is_same_v<S, Attribute>)
                return { 0, 1, 0 };
            else if constexpr (std::is_same_v<S, PseudoClass>) {
                switch (s.kind) {
                case PseudoClass::Kind::Not:
                // The heaviest argument decides, whichever one matches: ":is(.a, #b)" weighs
                // (1,0,0). An empty list weighs nothing.
                case PseudoClass::Kind::Is: return s.list.max_specificity().value_or(Specificity {});
                case PseudoClass::Kind::Where: return {};
                case PseudoClass::Kind::Has: {
                    std::optional<Specificity> best;
                    for (const RelativeSelector& r : s.relative) {
                        Specificity one = r.selector.specificity();
                        if (!best || !(one < *best))
                            best = one;
                    }
                    return best.value_or(Specificity {});
                }
                case PseudoClass::Kind::Nth:
                    // The pseudo-class counts as a class, and the heaviest selector after "of" is
                    // added to it: ":nth-child(2n of #a, .b)" gives (0,1,0) + (1,0,0) = (1,1,0).
                    return Specificity { 0, 1, 0 } + (s.of ? s.of->max_specificity().value_or(Specificity {}) : Specificity {});
                // :scope lands here, so a top-level "&" weighs nothing before resolving and
                // (0,1,0) afterwards.
                default: return { 0, 1, 0 };
                }
            } else
                return {};
        },
        value);
}

// Sums over all compounds; combinators carry no weight. "ul li.a::before" gives (0,1,3): two types
// and the pseudo-element in the last place, one class in the middle.
Specificity ComplexSelector::specificity() const
{
    Specificity total;
    for (const CompoundSelector& compound : compounds) {
        for (const SimpleSelector& s : compound.simples)
            total = total + s.specificity();
    }
    if (pseudo_element)
        total = total + Specificity { 0, 0, 1 };
    return total;
}

// Returns nullopt for an empty list, which keeps "no selectors" apart from a real weight of zero.
std::optional<Specificity> SelectorList::max_specificity() const { return max_of(selectors); }

// Nesting.

bool SimpleSelector::contains_nesting() const
{
    if (std::holds_alternative<Nesting>(value))
        return true;
    const PseudoClass* p = if_pseudo_class();
    if (!p)
        return false;
    // Looks only at the argument that belongs to the kind, and recurses, so an "&" deep inside
    // ":not(:is(&))" is found.
    switch (p->kind) {
    case PseudoClass::Kind::Not:
    case PseudoClass::Kind::Is:
    case PseudoClass::Kind::Where: return p->list.contains_nesting();
    case PseudoClass::Kind::Nth: return p->of && p->of->contains_nesting();
    case PseudoClass::Kind::Has:
        for (const RelativeSelector& r : p->relative) {
            if (any_nesting(r.selector.compounds))
                return true;
        }
        return false;
    default: return false;
    }
}

bool CompoundSelector::contains_nesting() const
{
    for (const SimpleSelector& s : simples) {
        if (s.contains_nesting())
            return true;
    }
    return false;
}

bool ComplexSelector::contains_nesting() const { return any_nesting(compounds); }

bool SelectorList::contains_nesting() const
{
    for (const ComplexSelector& c : selectors) {
        if (c.contains_nesting())
            return true;
    }
    return false;
}

// With parent ".a, #b", the selector ".c" and combinator Child become ":is(.a, #b) > .c", and
// "&.c" becomes ":is(.a, #b).c". With a null parent nothing is prefixed, and the combinator does
// not appear in the result.
ComplexSelector RelativeSelector::resolve_nesting(const SelectorList* parent) const
{
    // 1. What "&" becomes: :is(<parent>), or :scope at the top.
    PseudoClass replacement;
    if (parent) {
        // Wrapping the whole list in :is() makes it one simple selector, which fits wherever "&"
        // stood in a compound. It also gives each use the weight of the parent's heaviest member.
        replacement.kind = PseudoClass::Kind::Is;
        replacement.list = *parent;
    } else {
        replacement.kind = PseudoClass::Kind::Scope;
    }
    SimpleSelector replacement_selector { std::move(replacement) };

    // 2-4. A copy with every "&" replaced, inside pseudo-class arguments too.
    ComplexSelector out = selector;
    // Must be read before resolve_in_place, which removes the very "&" that this test looks for.
    bool had_nesting = any_nesting(out.compounds);
    resolve_in_place(out, parent, replacement_selector);

    // 5. Without "&", the parent is joined in front with this selector's combinator.
    if (parent && !had_nesting) {
        // Both vectors grow at the front together, so combinators[i] still joins compounds[i] and
        // compounds[i + 1], as write expects.
        out.compounds.insert(out.compounds.begin(), CompoundSelector { { std::move(replacement_selector) } });
        out.combinators.insert(out.combinators.begin(), combinator);
    }
    return out;
}

// Members are resolved one by one and keep their order and number. With parent ".a", the list "&,
// .b" becomes ":is(.a), :is(.a) .b".
SelectorList SelectorList::resolve_nesting(const SelectorList* parent) const
{
    SelectorList out;
    out.selectors.reserve(selectors.size());
    for (const ComplexSelector& c : selectors)
        out.selectors.push_back(RelativeSelector { c, Combinator::Descendant }.resolve_nesting(parent));
    return out;
}

std::uint64_t SelectorList::size() const
{
    std::uint64_t size = 0;
    for (const ComplexSelector& c : selectors)
        size += size_of(c);
    return size;
}

// Number of times resolve_nesting inserts a non-null parent: "& &" gives 2, and ".c" gives 1 for
// its prefix. Each copy brings the parent's size plus 1 for the :is() around it, so nesting "& &"
// repeatedly more than doubles the selector at every level.
std::uint64_t RelativeSelector::parent_copies() const
{
    return copies_in(selector) + (any_nesting(selector.compounds) ? 0 : 1);
}

// Text.

std::string format_anb(std::int32_t a, std::int32_t b)
{
    // Without an n term the offset is written even when it is 0, so the result is never empty.
    // Other cases: (2,1) gives "2n+1", (-1,3) gives "-n+3" and (1,0) gives "n".
    if (a == 0)
        return std::to_string(b);
    std::string out = a == 1 ? "n" : a == -1 ? "-n" : std::to_string(a) + "n";
    if (b > 0)
        out += "+" + std::to_string(b);
    else if (b < 0)
        out += std::to_string(b);
    return out;
}

void PseudoClass::write(std::string& out) const
{
    switch (kind) {
    case Kind::Nth:
        out += ':';
        out += nth_name(nth);
        out += '(';
        out += format_anb(a, b);
        if (of) {
            out += " of ";
            of->write(out);
        }
        out += ')';
        return;
    case Kind::Not:
    case Kind::Is:
    case Kind::Where:
        out += kind == Kind::Not ? ":not(" : kind == Kind::Is ? ":is(" : ":where(";
        list.write(out);
        out += ')';
        return;
    case Kind::Has:
        out += ":has(";
        for (std::size_t i = 0; i < relative.size(); ++i) {
            if (i > 0)
                out += ", ";
            relative[i].write(out);
        }
        out += ')';
        return;
    case Kind::Lang:
        out += ":lang(";
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            if (i > 0)
                out += ", ";
            write_lang_range(ranges[i], out);
        }
        out += ')';
        return;
    case Kind::Dir: out += rtl ? ":dir(rtl)" : ":dir(ltr)"; return;
    default: out += keyword_text(kind); return;
    }
}

void SimpleSelector::write(std::string& out) const
{
    std::visit(
        [&](const auto& s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, Type>) {
                serialize_identifier(s.name, out);
            } else if constexpr (std::is_same_v<S, Universal>) {
                out += '*';
            } else if constexpr (std::is_same_v<S, Id>) {
                out += '#';
                serialize_identifier(s.name, out);
            } else if constexpr (std::is_same_v<S, Class>) {
                out += '.';
                serialize_identifier(s.name, out);
            } else if constexpr (std::is_same_v<S, Attribute>) {
                out += '[';
                serialize_identifier(s.name, out);
                if (s.op != AttributeOperator::Exists) {
                    // Indexed by the numeric value of the operator, so the entries must keep the
                    // order in which AttributeOperator declares its values.
                    static constexpr const char* operators[] = { "", "=", "~=", "|=", "^=", "$=", "*=" };
                    out += operators[static_cast<int>(s.op)];
                    serialize_string(s.value, out);
                    if (s.case_ == AttributeCase::Insensitive)
                        out += " i";
                    else if (s.case_ == AttributeCase::Sensitive)
                        out += " s";
                }
                out += ']';
            } else if constexpr (std::is_same_v<S, PseudoClass>) {
                s.write(out);
            } else {
                out += '&';
            }
        },
        value);
}

void CompoundSelector::write(std::string& out) const
{
    // An empty compound still needs text, or a combinator would have nothing beside it. With only
    // a pseudo-element set, the result reads "*::before".
    if (simples.empty())
        out += '*';
    for (const SimpleSelector& s : simples)
        s.write(out);
}

void ComplexSelector::write(std::string& out) const
{
    for (std::size_t i = 0; i < compounds.size(); ++i) {
        // Needs one combinator fewer than there are compounds; a shorter vector would be read past
        // its end.
        if (i > 0)
            out += text_of(combinators[i - 1]);
        compounds[i].write(out);
    }
    if (pseudo_element) {
        out += "::";
        out += name_of(*pseudo_element);
    }
}

std::string ComplexSelector::to_string() const
{
    std::string out;
    write(out);
    return out;
}

void RelativeSelector::write(std::string& out) const
{
    // Adding 1 to the pointer skips the leading space of the combinator text, so " > " is written
    // as "> " and the result reads ":has(> img)". A descendant combinator is implied at the start
    // and is left out.
    if (combinator != Combinator::Descendant)
        out += text_of(combinator) + 1;
    selector.write(out);
}

void SelectorList::write(std::string& out) const
{
    for (std::size_t i = 0; i < selectors.size(); ++i) {
        if (i > 0)
            out += ", ";
        selectors[i].write(out);
    }
}

std::string SelectorList::spec_to_string() const
{
    std::string out;
    write(out);
    return out;
}

} // namespace hv::web::css
