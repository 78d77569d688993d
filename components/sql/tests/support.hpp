// What the SQL tests share: a compact text form of syntax trees (Mul(Concat(a, b), c)),
// short value constructors, and parsing helpers with their failure tables.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "hv/sql/ast.hpp"

namespace sqltest {

std::string show(const hv::sql::Expr& e);
std::string show(const hv::sql::Select& s);
std::string show(const hv::sql::FromItem& f);

inline hv::sql::Value I(std::int64_t v) { return hv::sql::Value::integer(v); }
inline hv::sql::Value R(double v) { return hv::sql::Value::real(v); }
inline hv::sql::Value T(std::string v) { return hv::sql::Value::text(std::move(v)); }
inline hv::sql::Value B(std::string v) { return hv::sql::Value::blob(hv::Bytes(v.begin(), v.end())); }

// The one statement of a text; a test failure (and VACUUM) otherwise.
hv::sql::Stmt one(const std::string& text);

struct Failure {
    const char* text;
    const char* message;
    std::optional<std::size_t> offset;
};

// Each text fails to parse with the message at the offset, and the generic code.
void expect_failures(std::span<const Failure> cases);

} // namespace sqltest
