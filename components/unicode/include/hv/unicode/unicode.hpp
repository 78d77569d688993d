// Unicode character data: general categories, the Alphabetic, Uppercase, Lowercase and
// White_Space properties and the simple case mappings, from tables generated from ICU
// (scripts/gen_unicode_tables.py) and committed, so answers never change with the
// machine. Used by the regular-expression engine and the script lexers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hv/base/utf8.hpp"

namespace hv::unicode {

// The Unicode version of the tables ("15.0").
std::string_view version();

enum class GeneralCategory : std::uint8_t {
    Lu, Ll, Lt, Lm, Lo,         // letters
    Mn, Mc, Me,                 // marks
    Nd, Nl, No,                 // numbers
    Pc, Pd, Ps, Pe, Pi, Pf, Po, // punctuation
    Sm, Sc, Sk, So,             // symbols
    Zs, Zl, Zp,                 // separators
    Cc, Cf, Cs, Co, Cn,         // others; Cn is every unassigned code point
};

namespace detail {

enum : std::uint8_t {
    category_mask = 0x1F,
    alphabetic_bit = 0x20,
    uppercase_bit = 0x40,
    lowercase_bit = 0x80,
};

// The property byte of a code point past ASCII (or past U+10FFFF: that of Cn).
std::uint8_t properties_slow(char32_t c);

// Property bytes of ASCII, in the layout of the generated tables.
inline constexpr std::uint8_t ascii_properties[128] = {
#define HV_CC static_cast<std::uint8_t>(GeneralCategory::Cc)
#define HV_P(cat) static_cast<std::uint8_t>(GeneralCategory::cat)
#define HV_UP (static_cast<std::uint8_t>(GeneralCategory::Lu) | alphabetic_bit | uppercase_bit)
#define HV_LO (static_cast<std::uint8_t>(GeneralCategory::Ll) | alphabetic_bit | lowercase_bit)
    HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC,
    HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC, HV_CC,
    HV_P(Zs), HV_P(Po), HV_P(Po), HV_P(Po), HV_P(Sc), HV_P(Po), HV_P(Po), HV_P(Po), // space ! " # $ % & '
    HV_P(Ps), HV_P(Pe), HV_P(Po), HV_P(Sm), HV_P(Po), HV_P(Pd), HV_P(Po), HV_P(Po), // ( ) * + , - . /
    HV_P(Nd), HV_P(Nd), HV_P(Nd), HV_P(Nd), HV_P(Nd), HV_P(Nd), HV_P(Nd), HV_P(Nd), // 0-7
    HV_P(Nd), HV_P(Nd), HV_P(Po), HV_P(Po), HV_P(Sm), HV_P(Sm), HV_P(Sm), HV_P(Po), // 8 9 : ; < = > ?
    HV_P(Po), HV_UP, HV_UP, HV_UP, HV_UP, HV_UP, HV_UP, HV_UP,                      // @ A-G
    HV_UP, HV_UP, HV_UP, HV_UP, HV_UP, HV_UP, HV_UP, HV_UP,                         // H-O
    HV_UP, HV_UP, HV_UP, HV_UP, HV_UP, HV_UP, HV_UP, HV_UP,                         // P-W
    HV_UP, HV_UP, HV_UP, HV_P(Ps), HV_P(Po), HV_P(Pe), HV_P(Sk), HV_P(Pc),          // X Y Z [ \ ] ^ _
    HV_P(Sk), HV_LO, HV_LO, HV_LO, HV_LO, HV_LO, HV_LO, HV_LO,                      // ` a-g
    HV_LO, HV_LO, HV_LO, HV_LO, HV_LO, HV_LO, HV_LO, HV_LO,                         // h-o
    HV_LO, HV_LO, HV_LO, HV_LO, HV_LO, HV_LO, HV_LO, HV_LO,                         // p-w
    HV_LO, HV_LO, HV_LO, HV_P(Ps), HV_P(Sm), HV_P(Pe), HV_P(Sm), HV_CC,             // x y z { | } ~ DEL
#undef HV_CC
#undef HV_P
#undef HV_UP
#undef HV_LO
};

inline std::uint8_t properties(char32_t c)
{
    return c < 128 ? ascii_properties[c] : properties_slow(c);
}

char32_t simple_lowercase_slow(char32_t c);
char32_t simple_uppercase_slow(char32_t c);

} // namespace detail

inline GeneralCategory general_category(char32_t c)
{
    return static_cast<GeneralCategory>(detail::properties(c) & detail::category_mask);
}

// The derived properties Alphabetic, Uppercase and Lowercase.
inline bool is_alphabetic(char32_t c) { return detail::properties(c) & detail::alphabetic_bit; }
inline bool is_uppercase(char32_t c) { return detail::properties(c) & detail::uppercase_bit; }
inline bool is_lowercase(char32_t c) { return detail::properties(c) & detail::lowercase_bit; }

// General category Nd, Nl or No.
inline bool is_number(char32_t c)
{
    auto category = general_category(c);
    return category == GeneralCategory::Nd || category == GeneralCategory::Nl || category == GeneralCategory::No;
}

// The White_Space property (held by hv::utf8).
constexpr bool is_white_space(char32_t c) { return utf8::is_white_space(c); }

// The simple (one code point) case mappings; a code point without one maps to itself.
inline char32_t simple_lowercase(char32_t c)
{
    if (c < 128)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    return detail::simple_lowercase_slow(c);
}

inline char32_t simple_uppercase(char32_t c)
{
    if (c < 128)
        return c >= 'a' && c <= 'z' ? c - 32 : c;
    return detail::simple_uppercase_slow(c);
}

// Whether the full (unconditional) lowercase or uppercase mapping of c is more than one
// code point: U+0130 lowercases to "i" and a combining dot, U+00DF uppercases to "SS".
bool lowercase_expands(char32_t c);
bool uppercase_expands(char32_t c);

// Appends the full (unconditional) lowercase or uppercase mapping of c to `out` as
// UTF-8: the simple mapping, or the several code points of an expanding one ("SS" for
// U+00DF). Context-dependent and language-specific mappings are not applied.
void append_full_lowercase(std::string& out, char32_t c);
void append_full_uppercase(std::string& out, char32_t c);

// The text with every character replaced by its full lowercase or uppercase mapping;
// ill-formed UTF-8 becomes U+FFFD first.
std::string full_lowercase(std::string_view text);
std::string full_uppercase(std::string_view text);

} // namespace hv::unicode
