// Names of the JavaScript engine's types, for headers that only pass them along.
#pragma once

namespace hv::jsvm {

class BigInt;
class Counted;
template<typename T>
class Rc;
class JsStr;
struct Symbol;
class Key;
class Value;
class Fnv;
// The object record; its fields, kinds and ownership belong to the interpreter.
struct ObjData;
using Obj = Rc<ObjData>;

// The front end.
struct Pos;
struct ParseError;
struct Tok;
struct Token;

namespace ast {
struct Expr;
struct Pattern;
struct Stmt;
struct Func;
struct Class;
} // namespace ast

namespace parser {
struct Program;
} // namespace parser

} // namespace hv::jsvm
