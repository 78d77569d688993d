// Small tests on tree builder tokens shared by the insertion modes.
#pragma once

#include <initializer_list>
#include <string_view>

#include "hv/base/ascii.hpp"
#include "hv/web/html/tree_builder.hpp"

namespace hv::web::html::tree_builder {

using tokenizer::TokenKind;

inline bool is_start(const Tok& t) { return t.kind == TokenKind::StartTag; }
inline bool is_end(const Tok& t) { return t.kind == TokenKind::EndTag; }
// The comparison is exact, so names have to be given in lower case, the form in which the
// tokenizer stores ASCII tag names.
inline bool is_start(const Tok& t, std::string_view name) { return is_start(t) && t.tag.name == name; }
inline bool is_end(const Tok& t, std::string_view name) { return is_end(t) && t.tag.name == name; }
// Looks at the name alone, whatever the token's kind; `is_start_in` and `is_end_in` add the kind
// test. An empty list gives false.
inline bool name_in(const Tok& t, std::initializer_list<std::string_view> names)
{
    for (std::string_view name : names) {
        if (t.tag.name == name)
            return true;
    }
    return false;
}
inline bool is_start_in(const Tok& t, std::initializer_list<std::string_view> names) { return is_start(t) && name_in(t, names); }
inline bool is_end_in(const Tok& t, std::initializer_list<std::string_view> names) { return is_end(t) && name_in(t, names); }
// Such a token also satisfies `is_characters`, so a caller that treats the two differently has to
// ask this first.
inline bool is_whitespace(const Tok& t) { return t.kind == TokenKind::Characters && t.char_class == CharClass::Whitespace; }
inline bool is_characters(const Tok& t) { return t.kind == TokenKind::Characters; }

// The tag's first attribute named "type" says "hidden" in any letter case.
inline bool has_hidden_type(const Tag& tag)
{
    for (const auto& attribute : tag.attrs) {
        if (attribute.name == "type")
            return ascii::equal_ignoring_case(attribute.value, "hidden");
    }
    return false;
}

// `cls` is taken as given and not checked against `text`; `is_whitespace` later relies on it.
inline Tok make_characters(std::string_view text, CharClass cls)
{
    Tok t;
    t.kind = TokenKind::Characters;
    t.text = text;
    t.char_class = cls;
    return t;
}

// Only the kind and name are set, so attributes and the self-closing flag keep the defaults of
// `Tok`.
inline Tok make_start(std::string_view name)
{
    Tok t;
    t.kind = TokenKind::StartTag;
    t.tag.name = name;
    return t;
}

} // namespace hv::web::html::tree_builder
