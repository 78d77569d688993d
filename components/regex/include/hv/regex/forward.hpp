// The names of hv_regex's types, for headers that only mention them.
#pragma once

namespace hv::regex {

enum class Syntax : unsigned char;
struct Flags;
struct RegexError;
struct GroupName;
struct Span;
struct ExecResult;
struct ExecOptions;
class Regex;
struct Program;

} // namespace hv::regex
