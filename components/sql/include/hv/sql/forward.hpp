// Names of the SQL engine's types, for headers that only pass them along.
#pragma once

namespace hv::sql {

struct SqlError;
class Value;
class Collation;
class Affinity;
struct Key;
struct Token;
struct Expr;
struct Select;
struct SelectCore;
struct FromItem;
struct Stmt;
class Parser;

} // namespace hv::sql
